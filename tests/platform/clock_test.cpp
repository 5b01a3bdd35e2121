// The Windows clock calls over a manual clock, the clock replacement, and the
// PLATFORM_CLOCK choice of a virtual process clock.
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// Most tests here build a ManualClock, install it with a ScopedClock and then call the Windows
// functions, which read whichever clock is current. A clock holds two times, monotonic nanoseconds
// and UTC milliseconds, and both move together on an advance, a sleep or a stepped read. The scope
// must end before its clock does, which the order of declaration ensures. The last test uses the
// process's own clock and therefore runs in a child process.
constexpr std::uint64_t kNanosecondsPerMillisecond = 1'000'000;
// Midnight UTC as milliseconds since 1970, a Monday, as the date table below spells out.
constexpr std::int64_t k2026December21Utc = 1'797'811'200'000;

TEST(ManualClockTest, TimePassesOnlyWhenTold) {
  platform::ManualClock clock(5 * kNanosecondsPerMillisecond, k2026December21Utc);
  const platform::ScopedClock scoped(clock);

  EXPECT_EQ(timeGetTime(), 5u);
  EXPECT_EQ(timeGetTime(), 5u);

  // One and a half milliseconds show that the fraction is kept: monotonic time reaches 6.5 ms
  // while UTC shows only the whole millisecond.
  clock.Advance(1'500'000);
  EXPECT_EQ(clock.MonotonicNanoseconds(), 6'500'000u);
  EXPECT_EQ(clock.UtcMilliseconds(), k2026December21Utc + 1);

  // Sleep moves the manual clock instead of waiting: 6.5 + 20 = 26.5 ms reads as 26, and UTC has
  // gained 21.5 ms, read as 21.
  Sleep(20);
  EXPECT_EQ(timeGetTime(), 26u);
  EXPECT_EQ(clock.UtcMilliseconds(), k2026December21Utc + 21);
}

TEST(ManualClockTest, EveryReadMovesTimeOnByTheStep) {
  // The third argument is the step in nanoseconds, added after a read has taken its value, so the
  // first read still gives 0.
  platform::ManualClock clock(0, 0, 250);
  EXPECT_EQ(clock.MonotonicNanoseconds(), 0u);
  EXPECT_EQ(clock.MonotonicNanoseconds(), 250u);
  EXPECT_EQ(clock.UtcMilliseconds(), 0);
  // The UTC read in between also took a step, from 500 to 750.
  EXPECT_EQ(clock.MonotonicNanoseconds(), 750u);
  clock.SleepMilliseconds(1);
  // The read before left 1,000 ns and the sleep added 1,000,000.
  EXPECT_EQ(clock.MonotonicNanoseconds(), 1'001'000u);
}

TEST(ClockReplacementTest, ScopesRestoreTheClockBefore) {
  platform::ManualClock outer(1'000 * kNanosecondsPerMillisecond, 0);
  platform::ManualClock inner(2'000 * kNanosecondsPerMillisecond, 0);
  platform::Clock* const own = &platform::CurrentClock();
  {
    const platform::ScopedClock outerScope(outer);
    {
      const platform::ScopedClock innerScope(inner);
      EXPECT_EQ(timeGetTime(), 2'000u);
    }
    EXPECT_EQ(timeGetTime(), 1'000u);
    // SetClock returns the replacement it displaces, and null stands for the process's own clock
    // both as argument and as result. The outer clock is put back afterwards so that the scope
    // ends in the state it set up.
    EXPECT_EQ(platform::SetClock(nullptr), &outer);
    EXPECT_EQ(&platform::CurrentClock(), own);
    EXPECT_EQ(platform::SetClock(&outer), nullptr);
  }
  EXPECT_EQ(&platform::CurrentClock(), own);
}

TEST(TimeGetTimeTest, CountsMillisecondsInThirtyTwoBits) {
  struct Case {
    std::uint64_t monotonicNanoseconds;
    DWORD expected;
  };
  // The 32-bit millisecond count starts again at 0 after 2^32 ms, about 49.7 days.
  constexpr std::uint64_t kWrap = std::uint64_t{1} << 32;
  // Parts of a millisecond are cut off, not rounded: 999,999 ns is still 0, and the last case
  // gives 5 although it is 1 ns short of 6.
  const Case cases[] = {
      {0, 0},
      {999'999, 0},
      {kNanosecondsPerMillisecond, 1},
      {(kWrap - 1) * kNanosecondsPerMillisecond, 0xFFFFFFFFu},
      {kWrap * kNanosecondsPerMillisecond, 0},
      {(kWrap + 5) * kNanosecondsPerMillisecond + 999'999, 5},
  };
  for (const Case& c : cases) {
    platform::ManualClock clock(c.monotonicNanoseconds, 0);
    const platform::ScopedClock scoped(clock);
    EXPECT_EQ(timeGetTime(), c.expected) << c.monotonicNanoseconds;
  }
}

TEST(TimeGetTimeTest, DifferencesSurviveTheWrap) {
  // Three milliseconds before the wrap the count is 0xFFFFFFFD; after 20 ms it is 17, and the
  // unsigned difference is still 20.
  platform::ManualClock clock(((std::uint64_t{1} << 32) - 3) * kNanosecondsPerMillisecond, 0);
  const platform::ScopedClock scoped(clock);
  const DWORD before = timeGetTime();
  Sleep(20);
  EXPECT_LT(timeGetTime(), before);
  EXPECT_EQ(static_cast<DWORD>(timeGetTime() - before), 20u);
}

TEST(PerformanceCounterTest, CountsNanosecondsOfTheProcessClock) {
  // The value needs more than 32 bits, so both halves of LARGE_INTEGER are checked.
  platform::ManualClock clock(0x1'2345'6789'ABCDull, 0);
  const platform::ScopedClock scoped(clock);
  LARGE_INTEGER count{};
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(QueryPerformanceCounter(&count));
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(count.QuadPart, 0x1'2345'6789'ABCDll);
  EXPECT_EQ(count.LowPart, 0x6789'ABCDu);
  EXPECT_EQ(count.HighPart, 0x1'2345);
  EXPECT_EQ(frequency.QuadPart, 1'000'000'000);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
  EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

TEST(SystemTimeTest, SplitsUtcMillisecondsIntoTheDate) {
  struct Case {
    std::int64_t utcMilliseconds;
    SYSTEMTIME expected;
  };
  // SYSTEMTIME puts the day of the week, with Sunday as 0, between month and day. The cases take
  // in the end of a leap day and a time before 1970, where -500 ms must round down to 23:59:59.500
  // of the day before and not give negative fields.
  const Case cases[] = {
      {k2026December21Utc, {2026, 12, 1, 21, 0, 0, 0, 0}},
      {1'709'251'199'999, {2024, 2, 4, 29, 23, 59, 59, 999}},
      {951'914'096'789, {2000, 3, 3, 1, 12, 34, 56, 789}},
      {0, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {-500, {1969, 12, 3, 31, 23, 59, 59, 500}},
  };
  for (const Case& c : cases) {
    platform::ManualClock clock(0, c.utcMilliseconds);
    const platform::ScopedClock scoped(clock);
    SYSTEMTIME time{};
    GetSystemTime(&time);
    const SYSTEMTIME& e = c.expected;
    EXPECT_EQ(time.wYear, e.wYear) << c.utcMilliseconds;
    EXPECT_EQ(time.wMonth, e.wMonth) << c.utcMilliseconds;
    EXPECT_EQ(time.wDayOfWeek, e.wDayOfWeek) << c.utcMilliseconds;
    EXPECT_EQ(time.wDay, e.wDay) << c.utcMilliseconds;
    EXPECT_EQ(time.wHour, e.wHour) << c.utcMilliseconds;
    EXPECT_EQ(time.wMinute, e.wMinute) << c.utcMilliseconds;
    EXPECT_EQ(time.wSecond, e.wSecond) << c.utcMilliseconds;
    EXPECT_EQ(time.wMilliseconds, e.wMilliseconds) << c.utcMilliseconds;
  }
}

TEST(ClockSettingTest, ChoosesTheVirtualClockAndItsStep) {
  struct Case {
    const char* setting;
    // Empty means that the setting does not ask for a virtual clock.
    std::optional<std::uint64_t> nanosecondsPerRead;
  };
  // The word must match exactly, including case. The number is in microseconds, so 250 gives
  // 250,000 ns; a missing, malformed, negative or far too large number still gives a virtual
  // clock, with the default step of 100 microseconds.
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"system", std::nullopt},
      {"Virtual", std::nullopt},
      {"virtually", std::nullopt},
      {"virtual", 100'000},
      {"virtual:0", 0},
      {"virtual:250", 250'000},
      {"virtual:", 100'000},
      {"virtual:abc", 100'000},
      {"virtual:12x", 100'000},
      {"virtual:-5", 100'000},
      {"virtual:99999999999", 100'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::VirtualClockStepFromSetting(c.setting), c.nanosecondsPerRead)
        << (c.setting != nullptr ? c.setting : "(null)");
  }
}

// The process clock is chosen once per process, so the choice is checked in a
// freshly started copy of this test program.
TEST(ClockSettingTest, EnvironmentMakesTheProcessClockVirtual) {
  // The "fast" style only forks, and the child would inherit a clock that earlier tests had
  // already made the process choose.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With a step of 1,000 microseconds the first read gives 1000, the step makes it 1001 and the
  // sleep 1021. The child reports through its exit status, and _Exit leaves without running exit
  // handlers.
  EXPECT_EXIT(
      {
        setenv("PLATFORM_CLOCK", "virtual:1000", 1);
        const DWORD start = timeGetTime();
        Sleep(20);
        const DWORD later = timeGetTime();
        SYSTEMTIME date{};
        GetSystemTime(&date);
        const bool expected = start == 1'000 && later == 1'021 && date.wYear == 2026 &&
                              date.wMonth == 1 && date.wDay == 1 && date.wHour == 0;
        std::_Exit(expected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
