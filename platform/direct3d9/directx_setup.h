// The DirectX setup library's version query, which the engine calls to make
// sure the runtime is version 9 or later.
#pragma once

#include "platform/win_types.h"

// Version 4.9 (0x00040009) in the low/high words the library uses. Non-zero
// on success; fails when either pointer is null.
std::int32_t WINAPI DirectXSetupGetVersion(DWORD* version, DWORD* revision);
