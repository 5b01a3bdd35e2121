// The fixed English texts of DirectDraw result codes, which the device
// owner's set-up messages carry.
#pragma once

#include "platform/win_types.h"

// "Error Description Does Not Currently Exist" for a code without a text
// (success included).
const char* GetDDErrorString(HRESULT result);
