// Saving a surface to a file, as the Direct3D extension library does for
// screen captures. Only PNG is written.
#pragma once

#include "platform/direct3d9/direct3d9.h"

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
};

// Palettes only matter for palettised surfaces, which this device has none of.
struct PALETTEENTRY;

// `rect` null saves the whole surface. D3DERR_INVALIDCALL for other formats
// and for surfaces that are not this device's; E_FAIL when writing fails.
HRESULT WINAPI D3DXSaveSurfaceToFileA(LPCSTR path, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* surface, const PALETTEENTRY* palette,
                                      const RECT* rect);
