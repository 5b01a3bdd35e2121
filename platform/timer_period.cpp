// Counts of the timer resolution requests per period.
#include "platform/timer_period.h"

#include <map>

namespace {

std::map<UINT, int>& BegunPeriods() {
  static std::map<UINT, int> periods;
  return periods;
}

}  // namespace

MMRESULT timeBeginPeriod(UINT periodMilliseconds) {
  if (periodMilliseconds == 0) {
    return TIMERR_NOCANDO;
  }
  // A period not seen before starts at 0 in the map, so its first request makes the count 1.
  ++BegunPeriods()[periodMilliseconds];
  return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT periodMilliseconds) {
  auto& periods = BegunPeriods();
  const auto found = periods.find(periodMilliseconds);
  if (found == periods.end()) {
    return TIMERR_NOCANDO;
  }
  // Erasing at 0 is what makes the next unmatched end fail the lookup above: two begins of 5 allow
  // two ends of 5.
  if (--found->second == 0) {
    periods.erase(found);
  }
  return TIMERR_NOERROR;
}
