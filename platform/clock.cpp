// The process clock and the Windows clock calls that read it.
#include "platform/clock.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace platform {
namespace {

constexpr std::uint64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr std::uint64_t kNanosecondsPerMicrosecond = 1'000;
constexpr std::uint64_t kDefaultVirtualStepNanoseconds = 100 * kNanosecondsPerMicrosecond;
constexpr std::uint64_t kVirtualStartMonotonicNanoseconds = 1'000 * kNanosecondsPerMillisecond;
constexpr std::int64_t kVirtualStartUtcMilliseconds = 1'767'225'600'000;  // 2026-01-01 00:00:00

// Reads the setting once, when the first caller needs the process's own clock; later changes to
// the environment have no effect.
Clock* MakeOwnClock() {
  const std::optional<std::uint64_t> step =
      VirtualClockStepFromSetting(std::getenv("PLATFORM_CLOCK"));
  if (step) {
    return new ManualClock(kVirtualStartMonotonicNanoseconds, kVirtualStartUtcMilliseconds, *step);
  }
  return new SystemClock();
}

// Never destroyed, so that clock calls made by other static destructors at
// exit still find a clock.
Clock& OwnClock() {
  static Clock* const clock = MakeOwnClock();
  return *clock;
}

// Null means the process's own clock is in use. The pointer is borrowed, so an installed clock
// must outlive its installation.
Clock* installedClock = nullptr;

}  // namespace

Clock::~Clock() = default;

std::uint64_t SystemClock::MonotonicNanoseconds() {
  // The steady clock's starting point is unspecified, so only differences between readings mean
  // anything.
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count());
}

std::int64_t SystemClock::UtcMilliseconds() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
}

void SystemClock::SleepMilliseconds(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ManualClock::ManualClock(std::uint64_t startMonotonicNanoseconds, std::int64_t startUtcMilliseconds,
                         std::uint64_t nanosecondsPerRead)
    : startMonotonicNanoseconds_(startMonotonicNanoseconds),
      startUtcMilliseconds_(startUtcMilliseconds),
      nanosecondsPerRead_(nanosecondsPerRead) {}

void ManualClock::Advance(std::uint64_t nanoseconds) { elapsedNanoseconds_ += nanoseconds; }

// Returns the time before the step is added. With the default virtual clock the first read gives
// 1,000,000,000 ns and the second 1,000,100,000.
std::uint64_t ManualClock::MonotonicNanoseconds() {
  const std::uint64_t now = startMonotonicNanoseconds_ + elapsedNanoseconds_;
  AdvanceAfterRead();
  return now;
}

// Shares the elapsed count with the monotonic reading, so reading either moves both. Whole
// milliseconds only: at 100 microseconds a read, the first ten reads give the start value and the
// eleventh gives one more.
std::int64_t ManualClock::UtcMilliseconds() {
  const std::int64_t now =
      startUtcMilliseconds_ +
      static_cast<std::int64_t>(elapsedNanoseconds_ / kNanosecondsPerMillisecond);
  AdvanceAfterRead();
  return now;
}

// Returns at once; the sleep only adds to the elapsed time. The constant is 64 bits wide, so the
// product cannot overflow.
void ManualClock::SleepMilliseconds(std::uint32_t milliseconds) {
  Advance(milliseconds * kNanosecondsPerMillisecond);
}

void ManualClock::AdvanceAfterRead() { Advance(nanosecondsPerRead_); }

// Chosen anew on each call, so SetClock takes effect from the next clock call on.
Clock& CurrentClock() { return installedClock != nullptr ? *installedClock : OwnClock(); }

Clock* SetClock(Clock* clock) {
  Clock* const previous = installedClock;
  installedClock = clock;
  return previous;
}

ScopedClock::ScopedClock(Clock& clock) : previous_(SetClock(&clock)) {}

// Scopes must end in the reverse order of their start, or an outer clock is put back at the wrong
// time. A null previous_ returns to the process's own clock.
ScopedClock::~ScopedClock() { SetClock(previous_); }

// Matching is exact and case-sensitive: "Virtual" gives the system clock.
std::optional<std::uint64_t> VirtualClockStepFromSetting(const char* setting) {
  if (setting == nullptr) {
    return std::nullopt;
  }
  std::string_view value(setting);
  if (value == "virtual") {
    return kDefaultVirtualStepNanoseconds;
  }
  constexpr std::string_view kStepPrefix = "virtual:";
  if (!value.starts_with(kStepPrefix)) {
    return std::nullopt;
  }
  value.remove_prefix(kStepPrefix.size());
  std::uint32_t microseconds = 0;
  const auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), microseconds);
  // The whole rest must be a number that fits 32 bits. "virtual:250" gives 250,000 ns, while
  // "virtual:", "virtual:5x" and "virtual:-1" fall back to 100,000.
  if (error != std::errc() || end != value.data() + value.size()) {
    return kDefaultVirtualStepNanoseconds;
  }
  return microseconds * kNanosecondsPerMicrosecond;
}

}  // namespace platform

DWORD timeGetTime() {
  const std::uint64_t nanoseconds = platform::CurrentClock().MonotonicNanoseconds();
  // Divides in 64 bits before cutting to 32, so the result wraps cleanly and unsigned differences
  // stay right across the wrap.
  return static_cast<DWORD>(nanoseconds / platform::kNanosecondsPerMillisecond);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) {
    return FALSE;
  }
  count->QuadPart = static_cast<std::int64_t>(platform::CurrentClock().MonotonicNanoseconds());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) {
    return FALSE;
  }
  // Must match the unit of QueryPerformanceCounter, which hands out plain nanoseconds.
  frequency->QuadPart = 1'000'000'000;
  return TRUE;
}

void Sleep(DWORD milliseconds) { platform::CurrentClock().SleepMilliseconds(milliseconds); }

void GetSystemTime(SYSTEMTIME* time) {
  if (time == nullptr) {
    return;
  }
  using namespace std::chrono;
  // A single reading feeds all the fields, so they cannot disagree across a midnight, and a
  // virtual clock steps only once.
  const sys_time<milliseconds> now{milliseconds{platform::CurrentClock().UtcMilliseconds()}};
  // floor rounds down even before 1970, which keeps the time of day from going negative.
  const sys_days day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> timeOfDay{now - day};
  time->wYear = static_cast<WORD>(static_cast<int>(date.year()));
  time->wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
  // c_encoding counts from Sunday as 0, as wDayOfWeek does; 2026-01-01, a Thursday, gives 4.
  time->wDayOfWeek = static_cast<WORD>(weekday{day}.c_encoding());
  time->wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
  time->wHour = static_cast<WORD>(timeOfDay.hours().count());
  time->wMinute = static_cast<WORD>(timeOfDay.minutes().count());
  time->wSecond = static_cast<WORD>(timeOfDay.seconds().count());
  time->wMilliseconds = static_cast<WORD>(timeOfDay.subseconds().count());
}
