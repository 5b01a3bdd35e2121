// Timer resolution requests: counted, and harmless when unbalanced.
#include "platform/timer_period.h"

#include <gtest/gtest.h>

namespace {

// If the refused first call had lowered a count below zero, the matched end after the begin would
// be refused too.
TEST(TimerPeriodTest, EndWithoutBeginIsRefusedAndChangesNothing) {
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);
}

// Requests are counted per period: closing 5 leaves both requests for 1 open. Each test closes
// what it opened, so no request carries over into the next.
TEST(TimerPeriodTest, EachBeginNeedsItsOwnEnd) {
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(5), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(5), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(5), TIMERR_NOCANDO);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);
}

TEST(TimerPeriodTest, PeriodZeroIsRefused) {
  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  EXPECT_EQ(timeEndPeriod(0), TIMERR_NOCANDO);
}

}  // namespace
