// The multimedia timer's resolution requests. Sleeping and the clocks are
// precise to the millisecond on Linux anyway, so a request changes nothing;
// the calls only keep count, so that an end without a matching begin is
// refused harmlessly.
#pragma once

#include "platform/win_types.h"

using MMRESULT = UINT;

inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;

// TIMERR_NOCANDO for a period of 0.
MMRESULT timeBeginPeriod(UINT periodMilliseconds);

// TIMERR_NOCANDO when no begun request of that period is left.
MMRESULT timeEndPeriod(UINT periodMilliseconds);
