// Result code names.
#include "platform/direct3d9/d3d_errors.h"

#include "platform/direct3d9/direct3d9.h"

// Turns a result code into its symbolic name by searching a constant table from the top and
// returning the first match. The strings are literals, so a caller never frees them, and a code
// without an entry gives kUnknownErrorName instead of null, which keeps the result printable.
const char* WINAPI DXGetErrorString9(HRESULT result) {
  struct Name {
    HRESULT code;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {D3D_OK, "S_OK"},
      {S_FALSE, "S_FALSE"},
      {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
      {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
      {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_FAIL, "E_FAIL"},
      {E_NOINTERFACE, "E_NOINTERFACE"},
      {E_POINTER, "E_POINTER"},
  };
  for (const Name& entry : kNames) {
    if (entry.code == result) {
      return entry.name;
    }
  }
  return kUnknownErrorName;
}
