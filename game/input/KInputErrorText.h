// The texts of input failures that came from the device layer: the message,
// the detail, and the name of the result code.
#pragma once

#include <string>

#include "platform/win_types.h"

// The message; "\n\n" and the detail when there is one; "\n\nError Code: "
// and the code's name when the code is not 0.
std::string MakeInputErrorText(const char* message, HRESULT code, const std::string& detail);
