// Names of the result codes a player can do something about.
#include "game/input/KInputErrorText.h"

namespace {

const char* CodeName(HRESULT code) {
  switch (static_cast<DWORD>(code)) {
    case 0x80070005: return "Other Application Has Priority";
    case 0x80070015: return "Not Initialized";
    case 0x80070057: return "Invalid Parameters";
    default: return "Unknown Error";
  }
}

}  // namespace

std::string MakeInputErrorText(const char* message, HRESULT code, const std::string& detail) {
  std::string text = message;
  if (!detail.empty()) text += "\n\n" + detail;
  if (code != 0) text += std::string("\n\nError Code: ") + CodeName(code);
  return text;
}
