// Loading PNG and PCX pictures into memory surfaces as 32-bit pixels with a
// transparent colour key.
#include <cstdio>
#include <memory>
#include <cstring>
#include <new>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "engine/files/PCX.h"
#include "engine/files/PNG.h"
#include "platform/file_system.h"
#include "platform/text_case.h"

namespace {

// LoadSurface picks a reader by the file's extension, describes the decoded picture in a Picture,
// finds or makes the target surface, and lets ConvertRows write the pixels at the requested
// position. A Picture only borrows the reader's pixels and palette, so the reader must stay alive
// until the conversion is over. ResolveKey first turns the caller's key into a value that
// ConvertRows can compare for the picture's bit depth.
constexpr std::uint32_t kKeyNone = 0xFFFFFFFF;
constexpr std::uint32_t kKeyFirstPixel = 0xFFFFFFFE;

// What either reader leaves: rows of width x bits / 8 bytes, and for 8 bits
// a 256-entry RGB palette.
struct Picture {
  const unsigned char* pixels;
  int width;
  int height;
  int bits;
  int rowSize;
  const unsigned char* palette;
};

// The first byte is the lowest, so the bytes 0x10, 0x20, 0x30 become 0x302010.
std::uint32_t Read24(const unsigned char* p) { return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16); }
// The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
std::uint32_t Read32(const unsigned char* p) { return Read24(p) | (static_cast<std::uint32_t>(p[3]) << 24); }

// The result depends on the depth: a palette index for 8 bits, a colour without alpha for 24 and a
// colour with alpha for 32. With no key, 24-bit black turns transparent because the key becomes 0,
// while an 8-bit picture keeps kKeyNone and is handled by the keyNone flag in ConvertRows.
std::uint32_t ResolveKey(std::uint32_t key, const Picture& picture) {
  if (key == kKeyNone && (picture.bits == 24 || picture.bits == 32)) return 0;
  if (key != kKeyFirstPixel) return key;
  if (picture.bits == 8) return picture.pixels[0];
  if (picture.bits == 24) return Read24(picture.pixels);
  return Read32(picture.pixels) | 0xFF000000;
}

void ConvertRows(const Picture& picture, std::uint32_t key, bool keyNone, KGDirect3DMemorySurface* surface, int x,
                 int y) {
  std::uint32_t table[256];
  // Palette entries are stored red first, unlike the pixels that Read24 takes, so they are
  // assembled here in the opposite order.
  if (picture.bits == 8) {
    for (int i = 0; i < 256; ++i) {
      const unsigned char* entry = picture.palette + 3 * i;
      table[i] = 0xFF000000 | static_cast<std::uint32_t>(entry[0]) << 16 | static_cast<std::uint32_t>(entry[1]) << 8 | entry[2];
    }
  }
  for (int row = 0; row < picture.height; ++row) {
    const unsigned char* in = picture.pixels + static_cast<std::ptrdiff_t>(row) * picture.rowSize;
    // Steps by the surface's width, not the picture's, since the picture may cover only part of
    // the surface.
    std::uint32_t* out = surface->pixels + static_cast<std::ptrdiff_t>(y + row) * surface->width + x;
    for (int column = 0; column < picture.width; ++column) {
      std::uint32_t value;
      if (picture.bits == 8) {
        const unsigned char index = in[column];
        value = table[index];
        // Only the low byte of the key counts, so 0x105 selects index 5. Without a key every index
        // whose colour is opaque black becomes transparent.
        const bool transparent = keyNone ? value == 0xFF000000 : index == (key & 0xFF);
        if (transparent) value = 0;
      } else if (picture.bits == 24) {
        value = Read24(in + column * 3);
        // The comparison comes before alpha is added, so a 24-bit key must have a zero top byte to
        // match.
        value = value == key ? 0 : value | 0xFF000000;
      } else {
        value = Read32(in + column * 4);
        if (value == key) value = 0;
      }
      out[column] = value;
    }
  }
}

}  // namespace

KGError KGraphicsEngineDirect3D::LoadSurface(const char* path, int surfaceId, int x, int y, std::uint32_t colorKey,
                                             bool user) {
  if (x < 0 || y < 0) return KGError("Invalid Coordinates\nFile: %s", path);
  // A sprite surface needs a free id, whereas an existing user surface is reused below and drawn
  // into.
  if (!user && d3d->GetMemorySurface(surfaceId, false) != nullptr)
    return KGError("Surface ID Already In Use\nFile: %s", path);
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) return KGError("Image File Has No Filename Extension\nFile: %s", path);
  const char* extension = dot + 1;
  FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return KGError("Can't Open Image File\nFile: %s", path);

  std::unique_ptr<PCXClass> pcx;
  std::unique_ptr<PNGClass> png;
  Picture picture{};
  if (platform::CompareIgnoringCase(extension, "PCX") == 0) {
    pcx.reset(new (std::nothrow) PCXClass());
    if (pcx == nullptr) {
      std::fclose(file);
      return KGError("PCX Class Allocation Failure\nFile %s", path);
    }
    const bool read = pcx->Read(file, true);
    // The file is closed before the result is tested, so a failed read does not leave it open.
    std::fclose(file);
    if (!read) return KGError("Invalid PCX File\nFile: %s", path);
    picture = Picture{pcx->pixels, static_cast<int>(pcx->width), static_cast<int>(pcx->height),
                      static_cast<int>(pcx->bitsPerPixel), static_cast<int>(pcx->rowSize), pcx->palette};
  } else if (platform::CompareIgnoringCase(extension, "PNG") == 0) {
    png.reset(new (std::nothrow) PNGClass());
    if (png == nullptr) {
      std::fclose(file);
      return KGError("PNG Class Allocation Failure\nFile: %s", path);
    }
    const bool read = png->Read(file, true);
    std::fclose(file);
    if (!read) return KGError("Invalid PNG File\nFile: %s", path);
    picture = Picture{png->pixels, static_cast<int>(png->width), static_cast<int>(png->height),
                      static_cast<int>(png->bitsPerPixel), static_cast<int>(png->rowSize), png->palette};
  } else {
    std::fclose(file);
    return KGError("Unsupported Image File Type\nFile: %s", path);
  }

  KGDirect3DMemorySurface* surface = d3d->GetMemorySurface(surfaceId, user);
  if (surface == nullptr) surface = d3d->CreateMemorySurface(surfaceId, picture.width, picture.height, user);
  if (surface == nullptr) return KGError("Failed To Create New Surface\nFile: %s", path);
  // A new surface has exactly the picture's size, so an offset above zero fits only into a larger
  // surface that already exists: 64 pixels at x 32 need a width of 96.
  if (x + picture.width > surface->width || y + picture.height > surface->height) {
    d3d->RemoveMemorySurface(surfaceId, user);
    return KGError("Invalid Coordinates\nFile: %s", path);
  }
  // ConvertRows treats every depth other than 8 and 24 as 32 and reads the palette untested, so
  // this check must come before it.
  const bool supported = (picture.bits == 8 && picture.palette != nullptr) || picture.bits == 24 || picture.bits == 32;
  if (!supported) {
    d3d->RemoveMemorySurface(surfaceId, user);
    return KGError("Image Has An Unsupported Bit-depth: %i\nFile: %s", picture.bits, path);
  }
  ConvertRows(picture, ResolveKey(colorKey, picture), colorKey == kKeyNone, surface, x, y);
  return KGError();
}
