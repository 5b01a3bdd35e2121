/*
 * Looks a DirectDraw result code up in a constant table, the first match winning, and falls back
 * to one general sentence, so a caller gets a text for every code and never a null pointer.
 */
#include "engine/directdraw/KGDirectDrawErrors.h"

#include "platform/directdraw7/ddraw.h"

namespace {

struct ErrorText {
  HRESULT result;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {DDERR_UNSUPPORTED, "Operation Not Supported"},
    {DDERR_GENERIC, "Generic / Undefined Error"},
    {DDERR_OUTOFMEMORY, "Out Of Memory"},
    {DDERR_INVALIDPARAMS, "Invalid Parameters"},
    {DDERR_INVALIDMODE, "Unsupported Mode"},
    {DDERR_INVALIDOBJECT, "Invalid Object"},
    {DDERR_LOCKEDSURFACES, "Required Surfaces Are Currently Locked"},
    {DDERR_NOEXCLUSIVEMODE, "Operation Requires Exclusive Mode"},
    {DDERR_SURFACEBUSY, "Surface Is Currently Busy"},
    {DDERR_WASSTILLDRAWING, "Surface Is Still In The Process Of Drawing"},
    {DDERR_HWNDSUBCLASSED, "Main Window Has Been Subclassed"},
    {DDERR_HWNDALREADYSET, "Main Window's Cooperative Level Was Already Set"},
    {DDERR_EXCLUSIVEMODEALREADYSET, "Exclusive Cooperative Mode Already Set"},
    {DDERR_UNSUPPORTEDMODE, "Display Mode Not Supported"},
};

}  // namespace

// Both returns hand out string literals, which live as long as the program, so the caller may keep
// the pointer and must not free it.
const char* GetDDErrorString(HRESULT result) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.result == result) return entry.text;
  }
  return "Error Description Does Not Currently Exist";
}
