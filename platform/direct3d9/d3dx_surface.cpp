// Surface saving.
#include "platform/direct3d9/d3dx_surface.h"

#include "platform/direct3d9/device_controls.h"
#include "platform/direct3d9/png_writer.h"
#include "platform/direct3d9/resources.h"

// Writes a rectangle of one of this device's surfaces to a PNG file: the arguments are checked
// first, then the pixels are encoded in memory, and the file is written last.
HRESULT WINAPI D3DXSaveSurfaceToFileA(LPCSTR path, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* surface, const PALETTEENTRY*,
                                      const RECT* rect) {
  platform::d3d::Surface* ours = platform::d3d::AsSurface(surface);
  // Bump texels are no picture.
  if (path == nullptr || format != D3DXIFF_PNG || ours == nullptr || ours->pixels().bumpTexels()) {
    return D3DERR_INVALIDCALL;
  }
  platform::d3d::PixelBuffer& pixels = ours->pixels();
  // Right and bottom are exclusive. A rectangle that is empty, inverted or reaches outside the
  // surface is refused, not clipped.
  const RECT area = rect != nullptr ? *rect : RECT{0, 0, pixels.width(), pixels.height()};
  if (area.left < 0 || area.top < 0 || area.right > pixels.width() ||
      area.bottom > pixels.height() || area.left >= area.right || area.top >= area.bottom) {
    return D3DERR_INVALIDCALL;
  }
  const HRESULT fault = platform::d3d::TakeFault(platform::d3d::Fault::kSaveSurface);
  if (FAILED(fault)) {
    return fault;
  }
  // The encoder starts at the rectangle's first pixel and steps by the whole surface's row, given
  // in 4-byte pixels.
  const std::vector<std::uint8_t> png =
      platform::d3d::EncodePng(pixels.Row(area.top) + area.left, area.right - area.left,
                               area.bottom - area.top, pixels.pitch() / 4);
  return !png.empty() && platform::d3d::WriteFileBytes(path, png) ? D3D_OK : E_FAIL;
}
