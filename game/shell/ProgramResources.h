// The program's resource table: window title and class name, the two icons
// and the accelerator table.
#pragma once

#include "platform/win_types.h"

inline constexpr UINT kWindowTitleString = 103;
inline constexpr UINT kWindowClassString = 109;
inline constexpr UINT kLargeIcon = 107;
inline constexpr UINT kSmallIcon = 108;
inline constexpr UINT kAccelerators = 109;
inline constexpr WORD kSwallowedCommand = 104;

void RegisterWindhoundResources();
