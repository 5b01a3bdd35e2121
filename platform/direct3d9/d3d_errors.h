// The symbolic names of result codes, for error messages, as the DirectX
// error library gives them.
#pragma once

#include "platform/win_types.h"

// The name of a code this platform returns, e.g. "D3DERR_DEVICELOST"; a fixed
// text for any other.
const char* WINAPI DXGetErrorString9(HRESULT result);

inline constexpr const char* kUnknownErrorName = "Unknown error";
