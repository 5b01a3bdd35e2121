// The enemies' angle helpers over tables worked out by hand: the short way
// round in degrees, turning towards a target by a signed step, and bringing
// radians into one turn.
#include <gtest/gtest.h>

#include <numbers>
#include <ostream>
#include <string>

#include "game/play/Angles.h"
#include "tests/support/case_names.h"

namespace {

// One full turn in radians, used for the expected values and as the upper bound that a result must
// stay below.
constexpr double kTurn = 2.0 * std::numbers::pi;

// `delta` is the signed turn that leads from a to b, positive where the angle grows.
struct DeltaCase {
  std::string name;
  float a;
  float b;
  float delta;
};

void PrintTo(const DeltaCase& c, std::ostream* os) { *os << c.name; }

class ShortestDelta : public testing::TestWithParam<DeltaCase> {};

TEST_P(ShortestDelta, TakesTheShortWayRound) {
  const DeltaCase& c = GetParam();
  EXPECT_NEAR(ShortestAngleDeltaDegrees(c.a, c.b), c.delta, 1e-4);
}

// From 350 to 10 the plain difference is -340, and a full turn more makes it 20. From 720 to -315
// it is -1035, and three turns more make 45. Exactly half a turn is ambiguous, and the table fixes
// its sign as the opposite of the plain difference.
INSTANTIATE_TEST_SUITE_P(
    Angles, ShortestDelta,
    testing::Values(DeltaCase{"clockwise", 10.0f, 30.0f, 20.0f}, DeltaCase{"anticlockwise", 30.0f, 10.0f, -20.0f},
                    DeltaCase{"clockwise across 0", 350.0f, 10.0f, 20.0f},
                    DeltaCase{"anticlockwise across 0", 10.0f, 350.0f, -20.0f},
                    DeltaCase{"half a turn up goes down", 0.0f, 180.0f, -180.0f},
                    DeltaCase{"half a turn down goes up", 180.0f, 0.0f, 180.0f},
                    DeltaCase{"outside one turn", 720.0f, -315.0f, 45.0f}, DeltaCase{"none", 90.0f, 450.0f, 0.0f}),
    test_support::ByPrintedCase());

// The sign of `step` sets the direction and its size the most that may be turned; the shorter way
// plays no part.
struct TurnCase {
  std::string name;
  float current;
  float target;
  float step;
  float result;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class RotateTowards : public testing::TestWithParam<TurnCase> {};

TEST_P(RotateTowards, TurnsByTheStepWithoutOvershooting) {
  const TurnCase& c = GetParam();
  EXPECT_NEAR(RotateTowardsDegrees(c.current, c.target, c.step), c.result, 1e-4);
}

// From 50 to 10 with +15 the result is 65, since the target lies 320 degrees ahead that way. From
// 10 with -15 the sum is -5, given as 355. A step of 100 over a distance of 40 ends on the target.
// A start of 370 counts as 10, so +15 gives 25.
INSTANTIATE_TEST_SUITE_P(
    Angles, RotateTowards,
    testing::Values(TurnCase{"positive step", 10.0f, 50.0f, 15.0f, 25.0f},
                    TurnCase{"positive step stops at the target", 10.0f, 50.0f, 100.0f, 50.0f},
                    TurnCase{"positive step across 0", 350.0f, 20.0f, 15.0f, 5.0f},
                    TurnCase{"positive step across 0 to the target", 350.0f, 20.0f, 100.0f, 20.0f},
                    TurnCase{"positive step goes the long way", 50.0f, 10.0f, 15.0f, 65.0f},
                    TurnCase{"negative step", 50.0f, 10.0f, -15.0f, 35.0f},
                    TurnCase{"negative step stops at the target", 50.0f, 10.0f, -100.0f, 10.0f},
                    TurnCase{"negative step across 0", 20.0f, 350.0f, -15.0f, 5.0f},
                    TurnCase{"negative step across 0 to the target", 20.0f, 350.0f, -100.0f, 350.0f},
                    TurnCase{"negative step goes the long way", 10.0f, 50.0f, -15.0f, 355.0f},
                    TurnCase{"current outside one turn", 370.0f, 50.0f, 15.0f, 25.0f},
                    TurnCase{"already there", 90.0f, 90.0f, 15.0f, 90.0f}),
    test_support::ByPrintedCase());

struct RadiansCase {
  std::string name;
  double angle;
  double result;
};

void PrintTo(const RadiansCase& c, std::ostream* os) { *os << c.name; }

class Radians : public testing::TestWithParam<RadiansCase> {};

TEST_P(Radians, ComeIntoOneTurn) {
  const RadiansCase& c = GetParam();
  const double result = NormalizeRadians(c.angle);
  EXPECT_NEAR(result, c.result, 1e-12);
  // The tolerance above would accept a tiny negative number for 0, so the range, with 0 included
  // and a full turn excluded, is checked by itself.
  EXPECT_GE(result, 0.0);
  EXPECT_LT(result, kTurn);
}

// The half in "three turns and a half" is half a radian. For -1e-17, adding a turn rounds to
// exactly one turn in a double, which is outside the range, so 0 is expected.
INSTANTIATE_TEST_SUITE_P(Angles, Radians,
                         testing::Values(RadiansCase{"zero", 0.0, 0.0}, RadiansCase{"inside", 1.0, 1.0},
                                         RadiansCase{"one turn exactly", kTurn, 0.0},
                                         RadiansCase{"beyond one turn", 7.0, 7.0 - kTurn},
                                         RadiansCase{"three turns and a half", 3 * kTurn + 0.5, 0.5},
                                         RadiansCase{"negative", -1.0, kTurn - 1.0},
                                         RadiansCase{"minus one turn", -kTurn, 0.0},
                                         RadiansCase{"a hair below zero", -1e-17, 0.0}),
                         test_support::ByPrintedCase());

}  // namespace
