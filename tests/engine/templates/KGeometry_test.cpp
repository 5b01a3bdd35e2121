// Tests of the point and rectangle values, the Windows rectangle helpers and
// the angle, extreme and rounding helpers.
#include "engine/templates/KGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Pins down the geometry helpers by tables of inputs and expected results, and by direct checks on
// the point and rectangle types. The cases concentrate on edges: wrap-around at a full turn, ties,
// NaN, negative values, empty input and rectangles that touch the outer border. The point tests
// also fix which operators change their left operand, a difference between KPoint and the real
// point types that callers can depend on.
constexpr float kHalfTurn = 3.1415927f;  // pi rounded to float
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct AngleCase {
  float angle;
  float expected;
};

// The result lies from 0 up to but not including 360. For example, -720.5 needs three turns added
// and gives 359.5, while 725 loses two and gives 5.
TEST(NormalizeDegrees, BringsAnglesIntoOneTurn) {
  const AngleCase cases[] = {
      {-360.0f, 0.0f},   {-90.0f, 270.0f}, {360.0f, 0.0f},     {725.0f, 5.0f},
      {359.5f, 359.5f},  {0.0f, 0.0f},     {-720.5f, 359.5f},  {1080.25f, 0.25f},
      // -1e-6 + 360 rounds to 360 in float: the answer must stay below a turn.
      {-1e-6f, 0.0f},
  };
  for (const AngleCase& c : cases) {
    EXPECT_FLOAT_EQ(NormalizeDegrees(c.angle), c.expected) << "angle " << c.angle;
  }
}

TEST(NormalizeRadians, BringsAnglesIntoOneTurn) {
  const float turn = static_cast<float>(kFullTurnRadians);
  const AngleCase cases[] = {
      {-turn, 0.0f},        {7.0f, 0.7168145f}, {1.0f, 1.0f},  {turn, 0.0f},
      {-1.0f, 5.2831855f},  {-1e-7f, 0.0f},     {3.0f * turn + 0.5f, 0.5f},
  };
  for (const AngleCase& c : cases) {
    const float result = NormalizeRadians(c.angle);
    // An absolute tolerance allows for float rounding in inputs such as 3 * turn + 0.5. The check
    // after it keeps the upper bound strict, so a full turn itself is never a valid answer.
    EXPECT_NEAR(result, c.expected, 1e-6) << "angle " << c.angle;
    EXPECT_LT(result, turn) << "angle " << c.angle;
  }
}

// NaN compares unequal to itself, so the results are tested with isnan instead of an equality
// check.
TEST(NormalizeAngles, PassNaNThroughUnchanged) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(NormalizeDegrees(nan)));
  EXPECT_TRUE(std::isnan(NormalizeRadians(nan)));
}

// The sign gives the direction. From 0.1 to 6.2 the direct way is 6.1, so the answer goes
// backwards: 6.1 less a full turn is about -0.183. Inputs outside one turn are brought into it
// first, as 7 counts as 0.7168145.
TEST(ShortestAngleDelta, TurnsTheShorterWayRound) {
  struct Case {
    float from;
    float to;
    float expected;
  };
  const Case cases[] = {
      {0.1f, 6.2f, -0.1831853f}, {6.2f, 0.1f, 0.1831853f}, {1.0f, 1.0f, 0.0f},
      {-0.5f, 0.5f, 1.0f},       {0.5f, -0.5f, -1.0f},     {7.0f, 1.0f, 1.0f - 0.7168145f},
      // Half a turn ties, and the other way round wins.
      {0.0f, kHalfTurn, -kHalfTurn}, {kHalfTurn, 0.0f, kHalfTurn},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ShortestAngleDelta(c.from, c.to), c.expected, 1e-5) << c.from << " -> " << c.to;
  }
  // Equal angles must give exactly zero, without the tolerance used in the table.
  EXPECT_EQ(ShortestAngleDelta(1.0f, 1.0f), 0.0f);
}

// minimum and maximum are the expected positions in values, not the values themselves; -1 stands
// for no position.
struct ExtremeCase {
  std::vector<double> values;
  int minimum;
  int maximum;
};

// A NaN later in the list is passed over: 1, NaN, 0 has its minimum at 2 and its maximum at 0. A
// NaN in first place stays the answer for both, as no comparison with it is true. Among equal
// values the first position wins, so 2, 5, 5 has its maximum at 1.
TEST(IndexOfExtremes, KeepTheFirstOfEqualValuesAndIgnoreNaN) {
  const ExtremeCase cases[] = {
      {{3, 1, 1, 2}, 1, 0},
      {{2, 5, 5}, 0, 1},
      {{7}, 0, 0},
      {{}, -1, -1},
      {{1, kNaN, 0}, 2, 0},
      {{kNaN, 1, 2}, 0, 0},
      {{-1, -3, 4, 4, -3}, 1, 2},
  };
  for (const ExtremeCase& c : cases) {
    const int count = static_cast<int>(c.values.size());
    EXPECT_EQ(IndexOfMinimum(c.values.data(), count), c.minimum);
    EXPECT_EQ(IndexOfMaximum(c.values.data(), count), c.maximum);
  }
  const double one = 1.0;
  // A negative count is treated like an empty list, even though the pointer is valid.
  EXPECT_EQ(IndexOfMinimum(&one, -2), -1);
}

// Rounds toward positive infinity, not away from zero: -5 by 4 gives -4, while 5 by 4 gives 8.
// Exact multiples, zero included, stay as they are.
TEST(RoundUpToMultiple, RoundsTowardTheNextStep) {
  struct Case {
    int value;
    int multiple;
    int expected;
  };
  const Case cases[] = {
      {5, 4, 8}, {8, 4, 8}, {0, 4, 0}, {-5, 4, -4}, {-8, 4, -8}, {1, 1, 1}, {14, 10, 20}, {1, 256, 256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundUpToMultiple(c.value, c.multiple), c.expected) << c.value << " by " << c.multiple;
  }
}

// Follows the same direction as the integer version, so -5.5 by 2 gives -4 and not -6.
TEST(RoundUpToMultipleReal, RoundsTowardTheNextStep) {
  struct Case {
    double value;
    double multiple;
    double expected;
  };
  const Case cases[] = {{5.5, 2.0, 6.0}, {-5.5, 2.0, -4.0}, {4.0, 2.0, 4.0}, {0.0, 2.0, 0.0}, {0.25, 0.5, 0.5}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(RoundUpToMultipleReal(c.value, c.multiple), c.expected) << c.value;
  }
}

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

TEST(WindowsRectangles, AreBuiltFromEdgesOrFromASize) {
  ExpectRect(CreateRECT(1, 2, 3, 4), 1, 2, 3, 4);
  // The last two arguments are a size: 10 + 30 gives the right edge 40 and 20 + 40 the bottom edge
  // 60.
  ExpectRect(CreateRECTWH(10, 20, 30, 40), 10, 20, 40, 60);
}

// Shared edges count as inside, so the outer rectangle contains itself, and an empty rectangle at
// 10, 10 is accepted. One whose right is less than its left, or bottom less than its top, is
// refused even when its corners lie within the outer one.
TEST(RectInsideRect, AcceptsOnlyWellFormedRectanglesWithinTheOuterOne) {
  struct Case {
    RECT inner;
    RECT outer;
    bool inside;
  };
  const RECT screen{0, 0, 640, 480};
  const Case cases[] = {
      {{0, 0, 640, 480}, screen, true},
      {{10, 10, 630, 470}, screen, true},
      {{10, 10, 10, 10}, screen, true},
      {{10, 10, 5, 20}, screen, false},
      {{10, 20, 30, 10}, screen, false},
      {{-1, 0, 10, 10}, screen, false},
      {{0, -1, 10, 10}, screen, false},
      {{0, 0, 641, 10}, screen, false},
      {{0, 0, 10, 481}, screen, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RectInsideRect(c.inner, c.outer), c.inside)
        << c.inner.left << "," << c.inner.top << "," << c.inner.right << "," << c.inner.bottom;
  }
}

TEST(KPoint, AdditionAndSubtractionChangeTheLeftOperand) {
  KPoint p(1, 2);
  const KPoint q(3, 4);
  const KPoint sum = p + q;
  EXPECT_TRUE(sum == KPoint(4, 6));
  EXPECT_TRUE(p == KPoint(4, 6));
  // The result is dropped because p itself changes, from (4, 6) to (1, 2) and then (-2, -2). The
  // second step reaches p only if the first returns a reference to it; a returned copy would leave
  // p at (1, 2).
  p - q - q;
  EXPECT_TRUE(p == KPoint(-2, -2));
  EXPECT_TRUE(q == KPoint(3, 4));
}

// Comparing the bytes would get the first two cases wrong: identical NaN values must be unequal,
// and 0.0 must equal -0.0 although their bits differ.
TEST(KPoint, EqualityIsFloatingPoint) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(KPoint(nan, 0) == KPoint(nan, 0));
  EXPECT_TRUE(KPoint(0.0f, -0.0f) == KPoint(-0.0f, 0.0f));
  EXPECT_FALSE(KPoint(1, 2) == KPoint(1, 3));
}

TEST(RealPoints, ArithmeticLeavesTheOperandsAlone) {
  const KGPointReal a(1.5, -2.0);
  const KGPointReal b(0.5, 4.0);
  const KGPointReal sum = a + b;
  const KGPointReal difference = a - b;
  const KGPointReal scaled = a * 2.0;
  EXPECT_DOUBLE_EQ(sum.x, 2.0);
  EXPECT_DOUBLE_EQ(sum.y, 2.0);
  EXPECT_DOUBLE_EQ(difference.x, 1.0);
  EXPECT_DOUBLE_EQ(difference.y, -6.0);
  EXPECT_DOUBLE_EQ(scaled.x, 3.0);
  EXPECT_DOUBLE_EQ(scaled.y, -4.0);
  EXPECT_DOUBLE_EQ(a.x, 1.5);
  EXPECT_DOUBLE_EQ(b.y, 4.0);

  const KTPoint<double> p(1, 2);
  // Works out as (1, 2) + (3, 4) - (1, 1) = (3, 5), halved to (1.5, 2.5), with p left unchanged.
  const KTPoint<double> q = (p + KTPoint<double>(3, 4) - KTPoint<double>(1, 1)) * 0.5;
  EXPECT_DOUBLE_EQ(q.x, 1.5);
  EXPECT_DOUBLE_EQ(q.y, 2.5);
  EXPECT_DOUBLE_EQ(p.x, 1.0);
}

// The negative coordinate tells truncation from rounding down: -1.7 must become -1, where a floor
// would give -2.
TEST(RealPoints, ConvertToIntegerPointsByTruncatingTowardZero) {
  const KGPointReal real(-1.7, 2.9);
  const KGPointInt asInt = real;
  const POINT asPoint = real;
  EXPECT_EQ(asInt.x, -1);
  EXPECT_EQ(asInt.y, 2);
  EXPECT_EQ(asPoint.x, -1);
  EXPECT_EQ(asPoint.y, 2);

  KGPointReal fromInt = KGPointInt(-3, 7);
  EXPECT_DOUBLE_EQ(fromInt.x, -3.0);
  // Covers assignment to an existing point, while the line that declares fromInt covers
  // initialization.
  fromInt = KGPointInt(5, -6);
  EXPECT_DOUBLE_EQ(fromInt.x, 5.0);
  EXPECT_DOUBLE_EQ(fromInt.y, -6.0);
}

TEST(Rectangles, MeasureFromEdgesAndMoveByPoints) {
  const KRect fromWindows(RECT{10, 20, 110, 70});
  EXPECT_DOUBLE_EQ(fromWindows.Width(), 100.0);
  EXPECT_DOUBLE_EQ(fromWindows.Height(), 50.0);

  const KRect moved = fromWindows + KGPointReal(1.5, -2.5);
  EXPECT_DOUBLE_EQ(moved.left, 11.5);
  EXPECT_DOUBLE_EQ(moved.right, 111.5);
  EXPECT_DOUBLE_EQ(moved.top, 17.5);
  EXPECT_DOUBLE_EQ(moved.bottom, 67.5);
  EXPECT_DOUBLE_EQ(fromWindows.left, 10.0);

  KRect assigned;
  assigned = RECT{-5, -6, 5, 6};
  assigned += KGPointReal(5, 6);
  EXPECT_DOUBLE_EQ(assigned.left, 0.0);
  EXPECT_DOUBLE_EQ(assigned.bottom, 12.0);

  KTRect<double> span(KTPoint<double>(1, 2), KTPoint<double>(4, 8));
  EXPECT_DOUBLE_EQ(span.Width(), 3.0);
  EXPECT_DOUBLE_EQ(span.Height(), 6.0);
  (span += KGPointReal(10, 20)) -= KGPointReal(1, 1);
  // The chain adds (10, 20) and takes away (1, 1), a net move of (9, 19) that turns 1, 2, 4, 8
  // into 10, 21, 13, 27. Both steps land in span only because += returns a reference to it.
  EXPECT_DOUBLE_EQ(span.left, 10.0);
  EXPECT_DOUBLE_EQ(span.top, 21.0);
  EXPECT_DOUBLE_EQ(span.right, 13.0);
  EXPECT_DOUBLE_EQ(span.bottom, 27.0);

  // The four numbers are edges in the order left, top, right, bottom, so the width is 12 - 2 and
  // the height 5 - 3.
  const KTRect<int> pixels(2, 3, 12, 5);
  EXPECT_EQ(pixels.Width(), 10);
  EXPECT_EQ(pixels.Height(), 2);
}

}  // namespace
