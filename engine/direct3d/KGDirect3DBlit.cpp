// The pixel conversions that fill textures (file tiles, 32-bit surface
// rectangles, and the edge padding that keeps bilinear filtering inside an
// image's own colours) and the unit quad every 2-D draw scales.
#include <cstring>
#include <memory>
#include <new>

#include "engine/direct3d/KGDirect3DObjects.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"

namespace {

// Converts source pixels to 32-bit ones row by row and writes them to a texture, either directly
// or through a temporary buffer. When padding is wanted, the converted image goes to the buffer
// first and BlitHack then copies it out, giving transparent pixels the colour of their opaque
// neighbours. BlitTile reads palette or 24-bit tiles with a separate mask, while BlitOther reads
// 32-bit rectangles under a chosen mode. CreateUnitVBuffer stands apart: it refills the shared
// quad when its contents are lost.
std::uint32_t ReadPixel(const unsigned char* base, int pitch, int x, int y) {
  std::uint32_t value;
  std::memcpy(&value, base + static_cast<std::ptrdiff_t>(y) * pitch + x * 4, 4);
  return value;
}

void WritePixel(unsigned char* base, int pitch, int x, int y, std::uint32_t value) {
  std::memcpy(base + static_cast<std::ptrdiff_t>(y) * pitch + x * 4, &value, 4);
}

std::uint32_t Convert(std::uint32_t pixel, std::uint32_t color, KGDirect3DBlitMode mode, bool* written) {
  *written = true;
  switch (mode) {
    case KGBlitModeCopy:
      return pixel;
    case KGBlitModeColorKey:
      // The key ignores the top byte: with key 0x00FF00FF, pixel 0x80FF00FF matches too and
      // becomes fully transparent black. Mask mode below compares all four bytes instead.
      return (pixel & 0xFFFFFF) == (color & 0xFFFFFF) ? 0 : pixel;
    case KGBlitModeMask:
      return pixel == color ? 0 : 0xFFFFFFFF;
    case KGBlitModeBrightnessAlpha: {
      // Alpha becomes the plain average of the channels: 0x00FF8040 sums to 255 + 128 + 64 = 447,
      // a third is 149 (0x95), and the result is 0x95FF8040.
      const std::uint32_t sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
      return ((sum / 3) << 24) | (pixel & 0xFFFFFF);
    }
  }
  *written = false;
  return 0;
}

struct Neighbour {
  int dx;
  int dy;
};

constexpr Neighbour kNeighbours[] = {{-1, 0}, {-1, -1}, {-1, 1}, {1, 0}, {1, -1}, {1, 1}, {0, -1}, {0, 1}};

// Allocation failure gives null instead of an exception, and the callers turn that into a false
// return. The contents start uninitialised.
std::unique_ptr<std::uint32_t[]> WorkBuffer(int width, int height) {
  return std::unique_ptr<std::uint32_t[]>(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(width) * height]);
}

}  // namespace

// Source and destination must be separate memory: neighbours are read from the source while the
// destination is being written, and filled pixels must not feed into later averages.
void KGDirect3DObjects::BlitHack(const unsigned char* source, int sourcePitch, unsigned char* destination,
                                 int destinationPitch, int width, int height, int destinationWidth,
                                 int destinationHeight) {
  auto opaque = [&](int x, int y) {
    // A value above 0x00FFFFFF has a non-zero alpha byte. Testing the bounds first makes positions
    // outside the image count as transparent and keeps them from being read.
    return x >= 0 && y >= 0 && x < width && y < height && ReadPixel(source, sourcePitch, x, y) > 0x00FFFFFF;
  };
  for (int y = 0; y < destinationHeight; ++y) {
    for (int x = 0; x < destinationWidth; ++x) {
      if (opaque(x, y)) {
        WritePixel(destination, destinationPitch, x, y, ReadPixel(source, sourcePitch, x, y));
        continue;
      }
      std::uint32_t red = 0, green = 0, blue = 0, found = 0;
      for (const Neighbour& n : kNeighbours) {
        if (!opaque(x + n.dx, y + n.dy)) continue;
        const std::uint32_t pixel = ReadPixel(source, sourcePitch, x + n.dx, y + n.dy);
        red += (pixel >> 16) & 0xFF;
        green += (pixel >> 8) & 0xFF;
        blue += pixel & 0xFF;
        ++found;
      }
      // Only the colour is averaged and alpha stays 0, so the padding is invisible but filtering
      // blends towards the right colour. For a 30-pixel-wide image in a 32-pixel texture, column
      // 30 takes its colour from column 29, while column 31 has no opaque neighbour and becomes 0.
      const std::uint32_t value = found == 0 ? 0 : ((red / found) << 16) | ((green / found) << 8) | (blue / found);
      WritePixel(destination, destinationPitch, x, y, value);
    }
  }
}

bool KGDirect3DObjects::BlitTile(void* destination, int destinationPitch, const void* source, int sourcePitch,
                                 const void* alphaMask, int width, int height, int bits, const unsigned char* palette,
                                 unsigned int transparent, int paletteEntries) {
  transparencySeen = false;
  const bool padded = engine->GetTileBorderSize() == 0;
  std::unique_ptr<std::uint32_t[]> work;
  if (padded) {
    work = WorkBuffer(width, height);
    if (work == nullptr) return false;
  }
  auto* target = padded ? reinterpret_cast<unsigned char*>(work.get()) : static_cast<unsigned char*>(destination);
  const int targetPitch = padded ? width * 4 : destinationPitch;
  const auto* mask = static_cast<const unsigned char*>(alphaMask);
  for (int y = 0; y < height; ++y) {
    const auto* row = static_cast<const unsigned char*>(source) + static_cast<std::ptrdiff_t>(y) * sourcePitch;
    for (int x = 0; x < width; ++x) {
      // The mask is inverted, with 0 meaning opaque (alpha 255) and 255 meaning invisible (alpha
      // 0). Its rows are packed at width bytes each, whatever the source pitch, and it must not be
      // null.
      const std::uint32_t alpha = static_cast<std::uint32_t>(255 - mask[y * width + x]) << 24;
      std::uint32_t value;
      if (bits != 8) {
        const unsigned char* p = row + x * 3;
        value = static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
        // Compared before alpha is added, while the top byte is still 0, so the transparent colour
        // has to be given as 0x00RRGGBB.
        if (value == transparent) {
          transparencySeen = true;
          value = 0;
        } else {
          value |= alpha;
        }
      } else {
        const unsigned int index = row[x];
        // An index past the file's palette shows nothing rather than reading
        // beyond it.
        if (index == transparent || index >= static_cast<unsigned int>(paletteEntries)) {
          // Only the declared transparent index sets the flag; an out-of-range index is blanked
          // without being reported as transparency.
          transparencySeen = transparencySeen || index == transparent;
          value = 0;
        } else {
          const unsigned char* entry = palette + 3 * index;
          value = alpha | static_cast<std::uint32_t>(entry[0]) << 16 | static_cast<std::uint32_t>(entry[1]) << 8 | entry[2];
        }
      }
      WritePixel(target, targetPitch, x, y, value);
    }
  }
  // Pixels the mask made fully transparent are refilled here as well, since BlitHack looks only at
  // alpha.
  if (padded)
    BlitHack(target, width * 4, static_cast<unsigned char*>(destination), destinationPitch, width, height, width, height);
  return true;
}

bool KGDirect3DObjects::BlitOther(void* destination, int destinationPitch, const void* source, int sourcePitch,
                                  int sourceX, int sourceY, int width, int height, bool border, int destinationWidth,
                                  int destinationHeight, std::uint32_t color, KGDirect3DBlitMode mode) {
  std::unique_ptr<std::uint32_t[]> work;
  if (border) {
    work = WorkBuffer(width, height);
    if (work == nullptr) return false;
  }
  auto* target = border ? reinterpret_cast<unsigned char*>(work.get()) : static_cast<unsigned char*>(destination);
  const int targetPitch = border ? width * 4 : destinationPitch;
  const auto* from = static_cast<const unsigned char*>(source);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool written = false;
      const std::uint32_t value = Convert(ReadPixel(from, sourcePitch, sourceX + x, sourceY + y), color, mode, &written);
      if (written) WritePixel(target, targetPitch, x, y, value);
    }
  }
  auto* out = static_cast<unsigned char*>(destination);
  if (border) {
    BlitHack(target, width * 4, out, destinationPitch, width, height, destinationWidth, destinationHeight);
    return true;
  }
  // One column and one row just past the image are cleared, as bilinear filtering at the edge
  // reaches one texel further. A 30 by 30 image in a 32 by 32 texture clears column 30 and row 30
  // and leaves 31 untouched.
  if (destinationWidth > width)
    for (int y = 0; y < destinationHeight; ++y) WritePixel(out, destinationPitch, width, y, 0);
  if (destinationHeight > height && destinationWidth >= 1)
    for (int x = 0; x < destinationWidth; ++x) WritePixel(out, destinationPitch, x, height, 0);
  return true;
}

bool KGDirect3DObjects::CreateUnitVBuffer() {
  if (unitQuad == nullptr) return false;
  // A quad that is not marked lost still holds its vertices, so repeated calls cost nothing.
  if (!unitQuad->lost) return true;
  void* data = LockVertexBuffer(unitQuad, 0);
  if (data == nullptr) return false;
  struct UnitVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t diffuse;
    float u0, v0, u1, v1;
  };
  // Drawing steps through the buffer by kUnitVertexSize, so the structure must match that stride
  // exactly.
  static_assert(sizeof(UnitVertex) == kUnitVertexSize);
  // The corner order suits a triangle strip: the first three corners make one triangle and the
  // last three the other.
  const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
  auto* vertices = static_cast<UnitVertex*>(data);
  for (int i = 0; i < 4; ++i)
    vertices[i] = UnitVertex{corners[i][0], corners[i][1], 1.0f, 0.0f, 0.0f, -1.0f, 0xFFFFFFFF,
                             corners[i][0], corners[i][1], 0.0f, 0.0f};
  if (ready && unitQuad->buffer != nullptr) {
    unitQuad->buffer->Unlock();
    unitQuad->lost = false;
  }
  return true;
}
