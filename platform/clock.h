// The Windows clock calls (multimedia timer, performance counter, Sleep and
// the UTC date) over one replaceable process clock, so that tests and whole
// headless runs can use virtual time instead of the wall clock.
//
// Setting the environment variable PLATFORM_CLOCK before the first clock call
// chooses the process clock:
//   unset or anything else   the system clock
//   "virtual"                a ManualClock that starts at monotonic 1 second
//                            (so no reading is the 0 that code takes for "not
//                            yet set") and 2026-01-01 00:00:00 UTC, and moves
//                            100 microseconds forward on every read
//   "virtual:<microseconds>" the same with the given step per read (0: time
//                            moves only through Sleep); a malformed number
//                            keeps the 100 microsecond step
// The clocks are meant for the system's single thread.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/win_types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// Milliseconds of the process clock's monotonic time; wraps every 49.7 days.
DWORD timeGetTime();

// Nanoseconds of the process clock's monotonic time. FALSE for a null pointer.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

// Always 1000000000 counts per second. FALSE for a null pointer.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

void Sleep(DWORD milliseconds);

// The current UTC date and time of the process clock.
void GetSystemTime(SYSTEMTIME* time);

namespace platform {

class Clock {
 public:
  virtual ~Clock();
  virtual std::uint64_t MonotonicNanoseconds() = 0;
  // Milliseconds since 1970-01-01 00:00:00 UTC.
  virtual std::int64_t UtcMilliseconds() = 0;
  virtual void SleepMilliseconds(std::uint32_t milliseconds) = 0;
};

// The machine's clocks and a real sleep.
class SystemClock : public Clock {
 public:
  std::uint64_t MonotonicNanoseconds() override;
  std::int64_t UtcMilliseconds() override;
  void SleepMilliseconds(std::uint32_t milliseconds) override;
};

// Time that passes only when told: through Advance, through a sleep (the
// program asking for time to pass), and optionally by a fixed step after every
// read so that a loop polling the clock without sleeping still gets on.
// Both readings move together.
class ManualClock : public Clock {
 public:
  ManualClock(std::uint64_t startMonotonicNanoseconds, std::int64_t startUtcMilliseconds,
              std::uint64_t nanosecondsPerRead = 0);

  void Advance(std::uint64_t nanoseconds);

  std::uint64_t MonotonicNanoseconds() override;
  std::int64_t UtcMilliseconds() override;
  void SleepMilliseconds(std::uint32_t milliseconds) override;

 private:
  void AdvanceAfterRead();

  std::uint64_t startMonotonicNanoseconds_;
  std::int64_t startUtcMilliseconds_;
  std::uint64_t nanosecondsPerRead_;
  std::uint64_t elapsedNanoseconds_ = 0;
};

// The clock every clock call reads.
Clock& CurrentClock();

// Replaces the process clock; null restores the process's own clock (the one
// PLATFORM_CLOCK chose). The caller keeps ownership. Returns the clock that
// was installed before, null when it was the process's own.
Clock* SetClock(Clock* clock);

// Installs a clock for the lifetime of a scope and restores the previous one.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

// The nanoseconds per read of the virtual clock that a PLATFORM_CLOCK value
// asks for, or nothing when it asks for the system clock (null included).
std::optional<std::uint64_t> VirtualClockStepFromSetting(const char* setting);

}  // namespace platform
