// The setup library's version query.
#include "platform/direct3d9/directx_setup.h"

// Reports fixed version words, leaving both outputs untouched if either pointer is null.
std::int32_t WINAPI DirectXSetupGetVersion(DWORD* version, DWORD* revision) {
  if (version == nullptr || revision == nullptr) {
    return 0;
  }
  *version = 0x00040009;
  *revision = 0x00000384;
  return 1;
}
