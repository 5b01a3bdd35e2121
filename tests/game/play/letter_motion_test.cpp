// The run-end letters' motion: one step worked out by hand per rule of the
// fall, the speed limit, the turns and the bounces.
#include <gtest/gtest.h>

#include <ostream>

#include "game/play/CourseTally.h"
#include "tests/support/case_names.h"

namespace {

// Checks MoveLetter one step at a time: each case gives a letter's row and its motion before and
// after. The values in braces are y, speed, acceleration and limit. Every case goes through the
// one parameterized test below, so a new rule needs only another entry in the list.
struct LetterStep {
  const char* name;
  LetterRow row;
  LetterMotion before;
  LetterMotion after;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const LetterStep& c, std::ostream* out) { *out << c.name; }

class LetterStepTest : public ::testing::TestWithParam<LetterStep> {};

// The position moves by the old speed: from 79, -0.1 * 20 gives 77. The speed then gains
// acceleration * 20 and is held to the old limit. Crossing the line reverses the acceleration and
// lowers the limit, to 0.8 of it for completion letters and to 1/1.5 for time-over letters.
// Time-over bounces also cut the acceleration to 0.8, but not below 0.00075: 0.0008 would give
// 0.00064.
INSTANTIATE_TEST_SUITE_P(
    Tally, LetterStepTest,
    ::testing::Values(
        LetterStep{"completion letter falling is held at its speed limit", LetterRow::kCompletion,
                   {-86.0f, 0.36f, 0.00072f, 0.36f}, {-78.8f, 0.36f, 0.00072f, 0.36f}},
        LetterStep{"completion letter crossing y 80 turns and slows its limit", LetterRow::kCompletion,
                   {75.0f, 0.36f, 0.00072f, 0.36f}, {82.2f, 0.36f, -0.00072f, 0.288f}},
        LetterStep{"completion letter back above y 80 turns down again", LetterRow::kCompletion,
                   {79.0f, -0.1f, -0.00072f, 0.288f}, {77.0f, -0.1144f, 0.00072f, 0.288f}},
        LetterStep{"completion letter's limit never drops below its floor", LetterRow::kCompletion,
                   {79.9f, 0.01f, 0.00072f, 0.00005f}, {80.1f, 0.00005f, -0.00072f, 0.000045f}},
        LetterStep{"upper time-over letter bounces off y 64", LetterRow::kTimeOverUpper,
                   {60.0f, 0.36f, 0.0015f, 0.36f}, {67.2f, 0.36f, -0.0012f, 0.24f}},
        LetterStep{"a soft bounce keeps its least acceleration", LetterRow::kTimeOverUpper,
                   {63.0f, 0.05f, 0.0008f, 0.1f}, {64.0f, 0.066f, -0.00075f, 0.1f / 1.5f}},
        LetterStep{"upper time-over letter above its line turns down", LetterRow::kTimeOverUpper,
                   {62.0f, -0.05f, -0.0012f, 0.24f}, {61.0f, -0.074f, 0.0012f, 0.24f}},
        LetterStep{"lower time-over letter bounces off y 256 from below", LetterRow::kTimeOverLower,
                   {260.0f, -0.36f, -0.0015f, 0.36f}, {252.8f, -0.36f, 0.0012f, 0.24f}},
        LetterStep{"lower time-over letter below its line turns up", LetterRow::kTimeOverLower,
                   {258.0f, 0.05f, 0.0012f, 0.24f}, {259.0f, 0.074f, -0.0012f, 0.24f}}),
    test_support::ByPrintedCase());

TEST_P(LetterStepTest, OneStepOfTwentyMilliseconds) {
  const LetterStep& c = GetParam();
  const LetterMotion after = MoveLetter(c.before, c.row, 20.0f);
  EXPECT_FLOAT_EQ(after.y, c.after.y);
  EXPECT_FLOAT_EQ(after.speed, c.after.speed);
  EXPECT_FLOAT_EQ(after.acceleration, c.after.acceleration);
  EXPECT_FLOAT_EQ(after.limit, c.after.limit);
}

}  // namespace
