// The DirectDraw engine's image surfaces: empty user surfaces, PCX and PNG
// pictures converted into user or sprite surfaces, font pictures with a soft
// edge around every glyph, and sprites cut from the sheets.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "engine/directdraw/KGSpriteDirectDraw.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "engine/files/PCX.h"
#include "engine/files/PNG.h"
#include "platform/file_system.h"
#include "platform/text_case.h"

namespace {

// LoadFontToSurface makes and removes a user surface under this id, so a caller must not give it
// to a surface of its own.
constexpr int kTemporarySurfaceId = 0x7FFFFFFF;

// A decoded picture and the reader that holds its pixels.
struct Picture {
  std::unique_ptr<PCXClass> pcx;
  std::unique_ptr<PNGClass> png;
  // Points into the reader above and is valid only as long as this Picture lives.
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  int bits = 0;
  unsigned char* palette = nullptr;
  bool bgr = false;
};

// Reads with either reader into the picture; the file is closed either way.
template <class Reader>
KGError ReadPicture(std::FILE* file, bool swap, const char* kind, const char* path, std::unique_ptr<Reader>* reader,
                    Picture* picture) {
  reader->reset(new (std::nothrow) Reader());
  if (*reader == nullptr) {
    std::fclose(file);
    return KGError("%s Class Allocation Failure\nFile: %s", kind, path);
  }
  const bool read = (*reader)->Read(file, swap);
  std::fclose(file);
  if (!read) return KGError("Invalid %s File\nFile: %s", kind, path);
  picture->pixels = (*reader)->GetData();
  picture->width = static_cast<int>((*reader)->width);
  picture->height = static_cast<int>((*reader)->height);
  picture->bits = static_cast<int>((*reader)->bitsPerPixel);
  picture->palette = (*reader)->palette;
  picture->bgr = swap;
  return KGError();
}

// PCX pixels stay red-green-blue, PNG pixels come blue-green-red(-alpha).
KGError DecodePicture(const char* path, Picture* picture) {
  // The last dot counts, so "font.v2.png" goes to the PNG reader; the extension alone picks the
  // reader, whatever its case.
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) return KGError("Image File Has No Filename Extension\nFile: %s", path);
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return KGError("Can't Open Image File\nFile: %s", path);
  if (platform::CompareIgnoringCase(dot + 1, "PCX") == 0) return ReadPicture(file, false, "PCX", path, &picture->pcx, picture);
  if (platform::CompareIgnoringCase(dot + 1, "PNG") == 0) return ReadPicture(file, true, "PNG", path, &picture->png, picture);
  std::fclose(file);
  return KGError("Unsupported Image File Type\nFile: %s", path);
}

// Searches from the end because new records are appended: of several records with one id the
// newest is found. Returns -1 when there is none.
int LastWithId(KGDirectDrawSurfaceList* list, int id) {
  for (int i = list->NumItems() - 1; i >= 0; --i)
    if (list->Get(i)->id == id) return i;
  return -1;
}

// lPitch counts bytes, so the row is stepped in bytes before the cast: with a pitch of 4096, pixel
// (3, 2) lies at byte 8192 + 12 = 8204. Coordinates are not checked, and pixels must be 4 bytes
// wide.
std::uint32_t& PixelAt(const DDSURFACEDESC2& surface, int x, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface.lpSurface) + y * surface.lPitch)[x];
}

// A background pixel takes the mean colour of the glyph pixels around it,
// and as much cover as they are of its eight neighbours.
std::uint32_t SoftEdgePixel(const DDSURFACEDESC2& glyphs, int x, int y) {
  // The pixel worked out for (x, y) sits at (x + 1, y + 1) in the glyph surface, and the 3 by 3
  // window reaches x + 2 and y + 2. The glyph surface must therefore be two pixels wider and
  // taller than the target.
  const std::uint32_t centre = PixelAt(glyphs, x + 1, y + 1);
  // The value 0 marks background; any other pixel is glyph and becomes fully opaque in its own
  // colour.
  if (centre != 0) return centre | 0xFF000000;
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  int count = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1) continue;
      const std::uint32_t neighbour = PixelAt(glyphs, x + i, y + j);
      if (neighbour == 0) continue;
      ++count;
      red += (neighbour >> 16) & 0xFF;
      green += (neighbour >> 8) & 0xFF;
      blue += neighbour & 0xFF;
    }
  if (count == 0) return 0;
  // Three glyph neighbours give 3 / 9 * 256 = 85, all eight give 227, so an edge pixel stays below
  // opaque and the value fits its byte.
  const auto alpha = static_cast<std::uint32_t>(count / 9.0 * 256.0);
  return alpha << 24 | (red / count) << 16 | (green / count) << 8 | blue / count;
}

void ConvertPicture(KGDirectDrawConversion& conversion, const Picture& picture, DDSURFACEDESC2* locked, int x, int y,
                    std::uint32_t transparent) {
  conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitMemoryBuffer, picture.pixels);
  if (picture.bgr) conversion.SetBlitSurfaceRGB(KGBlitSurface0, 0);
  conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitSurfaceDescription, locked);
  conversion.SetBlitSurfaceDimensions(KGBlitSurface0, picture.width, picture.height, picture.bits);
  if (picture.palette != nullptr) conversion.SetBlitSurfacePalette(KGBlitSurface0, picture.palette, 256);
  conversion.SetBlitDimensions(KGBlitSurface0, picture.width, picture.height);
  conversion.SetBlitDimensions(KGBlitSurface1, picture.width, picture.height);
  conversion.SetSrcTransparent(KGBlitSurface0, transparent);
  // No clipping: the caller must have made sure that the picture fits at x, y, or Blit would write
  // outside the locked pixels.
  conversion.SetClipMode(KGDirectDrawClipNone);
  conversion.Blit(KGBlit0To1, 0, 0, x, y);
}

// Glyph cells lie two pixels apart, so no soft edge reaches another cell.
// The key is switched off first: a key left by an earlier load would cut
// glyph pixels out.
void ConvertGlyphs(KGDirectDrawConversion& conversion, const PNGClass& png, DDSURFACEDESC2* glyphs, int glyphWidth,
                   int glyphHeight, int columns, int rows) {
  conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitMemoryBuffer, png.GetData());
  conversion.SetBlitSurfaceDimensions(KGBlitSurface0, static_cast<int>(png.width), static_cast<int>(png.height),
                                      static_cast<int>(png.bitsPerPixel));
  if (png.palette != nullptr) conversion.SetBlitSurfacePalette(KGBlitSurface0, png.palette, 256);
  conversion.SetBlitDimensions(KGBlitSurface0, glyphWidth, glyphHeight);
  // LoadFontToSurface reads the PNG with swapping on, so its pixels come blue first.
  conversion.SetBlitSurfaceRGB(KGBlitSurface0, 0);
  conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitSurfaceDescription, glyphs);
  conversion.SetBlitDimensions(KGBlitSurface1, glyphWidth, glyphHeight);
  conversion.SetClipMode(KGDirectDrawClipNone);
  conversion.SetSrcTransparent(KGBlitSurface0, kNoTransparentColor);
  // With glyphs 8 wide, column 3 is read at x = 24 and written at 2 + 3 * 10 = 32 to 39; column 4
  // starts at 42. The leading 2 leaves a border for SoftEdgePixel at the left and top.
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < columns; ++k)
      conversion.Blit(KGBlit0To1, k * glyphWidth, r * glyphHeight, 2 + k * (glyphWidth + 2),
                      2 + r * (glyphHeight + 2));
}

}  // namespace

// An id already in use is not refused here; LoadBitmapToSurface and LoadFontToSurface look up the
// caller's id before they call.
KGError KGraphicsEngineDirectDraw::CreateUserSurface(int surfaceId, int surfaceWidth, int surfaceHeight) {
  if (!initialized) return KGError("Engine Not Initialized");
  KGDirectDrawSurface* record = device->CreateSurface(surfaceWidth, surfaceHeight, KGDirectDrawSystemMemory, true);
  if (record == nullptr) return KGError("Could Not Create Surface");
  record->id = surfaceId;
  // The slot is the index the record is about to get, so it is read before Add: 5 when the list
  // holds 5.
  record->slot = device->GetOtherSurfaces()->NumItems();
  device->GetOtherSurfaces()->Add(record);
  return KGError();
}

KGDirectDrawSurface* KGraphicsEngineDirectDraw::GetUserSurface(int surfaceId) {
  if (!initialized) return nullptr;
  return device->GetOtherSurface(surfaceId);
}

KGError KGraphicsEngineDirectDraw::RemoveUserSurface(int surfaceId) {
  if (!initialized) return KGError("Engine Not Initialized");
  if (!device->RemoveOtherSurface(surfaceId)) return KGError("Could Not Find Surface");
  return KGError();
}

KGError KGraphicsEngineDirectDraw::LoadBitmapToSurface(const char* path, int surfaceId, int x, int y,
                                                       std::uint32_t transparent) {
  if (!initialized) return KGError("Engine Not Initialized");
  // The copy is not clipped, so a negative position would write in front of the surface's pixels.
  if (x < 0 || y < 0) return KGError("Invalid Coordinates\nFile: %s", path);
  Picture picture;
  KGError error = DecodePicture(path, &picture);
  if (error.IsError()) return error;
  KGDirectDrawSurface* record = device->GetOtherSurface(surfaceId);
  // A new surface gets the picture's size, so an offset above zero fits only into a surface made
  // earlier.
  if (record == nullptr) {
    if (CreateUserSurface(surfaceId, picture.width, picture.height).IsError())
      return KGError("Failed to Create New Surface\nFile: %s", path);
    record = device->GetOtherSurface(surfaceId);
  }
  // A picture 64 wide fits a 256 wide surface at x = 192 but not at 193. On a misfit or a failed
  // lock the surface is removed, even if it existed before this call.
  if (x + picture.width > record->width || y + picture.height > record->height) {
    device->RemoveOtherSurface(surfaceId);
    return KGError("Invalid Coordinates\nFile: %s", path);
  }
  DDSURFACEDESC2 locked{};
  if (device->LockSurface(record->surface, &locked).IsError()) {
    device->RemoveOtherSurface(surfaceId);
    return KGError("Could Not Lock Surface\nFile: %s", path);
  }
  ConvertPicture(device->Conversion(), picture, &locked, x, y, transparent);
  device->UnlockSurface(record->surface);
  // The flag tells of the latest copy only, so it is read before another conversion runs.
  record->perPixelAlpha = device->Conversion().GetHasPerPixelTransparency();
  return KGError();
}

KGError KGraphicsEngineDirectDraw::LoadSpriteSurface(const char* path, int surfaceId) {
  if (!initialized) return KGError("Engine Not Initialized");
  KGDirectDrawSurfaceList* sheets = device->GetSpriteSurfaces();
  // Unlike LoadBitmapToSurface, which draws into an existing surface, this refuses an id in use,
  // and does so before any file is read.
  if (LastWithId(sheets, surfaceId) >= 0) return KGError("Sprite Surface ID Already In Use");
  Picture picture;
  KGError error = DecodePicture(path, &picture);
  if (error.IsError()) return error;
  // The unique_ptr owns the record until it is listed, so the return after a failed lock frees it.
  std::unique_ptr<KGDirectDrawSurface> record(
      device->CreateSurface(picture.width, picture.height, KGDirectDrawSystemMemory, true));
  if (record == nullptr) return KGError("Could Not Create Surface\nFile: %s", path);
  DDSURFACEDESC2 locked{};
  if (device->LockSurface(record->surface, &locked).IsError()) return KGError("Could Not Lock Surface\nFile: %s", path);
  ConvertPicture(device->Conversion(), picture, &locked, 0, 0, kFirstPixelTransparent);
  device->UnlockSurface(record->surface);
  record->perPixelAlpha = device->Conversion().GetHasPerPixelTransparency();
  record->id = surfaceId;
  record->slot = sheets->NumItems();
  sheets->Add(record.release());
  return KGError();
}

bool KGraphicsEngineDirectDraw::NewSprite(int spriteId, int surfaceId, int x, int y, int spriteWidth,
                                          int spriteHeight, int originX, int originY) {
  if (!initialized) return false;
  auto* sprite = new (std::nothrow) KGSpriteDirectDraw(this, spriteId);
  if (sprite == nullptr) return false;
  // AddSprite runs only if Init succeeded, and takes the sprite over when it returns true; in both
  // failing cases the sprite is still owned here and gets deleted.
  if (sprite->Init(surfaceId, x, y, spriteWidth, spriteHeight, originX, originY) && sprites->AddSprite(sprite))
    return true;
  delete sprite;
  return false;
}

// Works in two stages: ConvertGlyphs spreads the sheet's glyphs out on a temporary surface, then
// SoftEdgePixel reads that surface to fill the font surface. Both must be locked at the same time
// for the second stage.
KGError KGraphicsEngineDirectDraw::LoadFontToSurface(const char* path, int surfaceId, int glyphWidth,
                                                     int glyphHeight, int columns, int rows) {
  if (!initialized) return KGError("Engine Not Initialized");
  // PixelAt and SoftEdgePixel handle pixels as 32-bit values.
  if (colorDepth != 32) return KGError("Engine Must Be Running in 32-Bit Color Mode");
  KGDirectDrawSurfaceList* users = device->GetOtherSurfaces();
  if (device->GetOtherSurface(surfaceId) != nullptr) return KGError("Surface ID Already In Use");
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) return KGError("Image File Has No Filename Extension");
  if (platform::CompareIgnoringCase(dot + 1, "PNG") != 0) return KGError("Unsupported Image File Type");
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return KGError("Can't Open Image File");
  std::unique_ptr<PNGClass> png(new (std::nothrow) PNGClass());
  if (png == nullptr) {
    std::fclose(file);
    return KGError("PNG Class Allocation Failure");
  }
  const bool read = png->Read(file, true);
  std::fclose(file);
  if (!read) return KGError("Invalid PNG File");
  // The sheet must be an exact grid: 16 columns of 8 wide glyphs need a width of 128.
  if (static_cast<int>(png->width) != glyphWidth * columns || static_cast<int>(png->height) != glyphHeight * rows)
    return KGError("Font Image File Dimensions Are Invalid");

  const int cellWidth = glyphWidth + 2;
  const int cellHeight = glyphHeight + 2;
  // 16 columns of 8 wide glyphs make 16 * 10 + 2 = 162; the last two columns are what
  // SoftEdgePixel reads past the font's 160.
  if (CreateUserSurface(kTemporarySurfaceId, cellWidth * columns + 2, cellHeight * rows + 2).IsError())
    return KGError("Could Not Create Temporary Surface");
  const int temporaryIndex = LastWithId(users, kTemporarySurfaceId);
  if (temporaryIndex < 0) return KGError("Could Not Find Newly Created Temporary Surface");
  KGDirectDrawSurface* temporary = users->Get(temporaryIndex);
  DDSURFACEDESC2 glyphs{};
  if (device->LockSurface(temporary->surface, &glyphs).IsError()) {
    RemoveUserSurface(kTemporarySurfaceId);
    return KGError("Could Not Lock Temporary Surface");
  }
  ConvertGlyphs(device->Conversion(), *png, &glyphs, glyphWidth, glyphHeight, columns, rows);
  png.reset();

  // For use only while the temporary surface is locked; it unlocks that surface before removing
  // it.
  auto abandon = [&](const char* message) {
    device->UnlockSurface(temporary->surface);
    RemoveUserSurface(kTemporarySurfaceId);
    return KGError(message);
  };
  if (CreateUserSurface(surfaceId, cellWidth * columns, cellHeight * rows).IsError())
    return abandon("Could Not Create New Font Surface");
  const int fontIndex = LastWithId(users, surfaceId);
  if (fontIndex < 0) return abandon("Could Not Find Newly Created Font Surface");
  KGDirectDrawSurface* font = users->Get(fontIndex);
  DDSURFACEDESC2 target{};
  if (device->LockSurface(font->surface, &target).IsError()) {
    // The font surface is removed here, as abandon knows only the temporary one.
    RemoveUserSurface(surfaceId);
    return abandon("Could Not Lock Font Surface");
  }
  // In a cell 10 wide the glyph fills columns 1 to 8, and columns 0 and 9 take the soft edge.
  for (int y = 0; y < font->height; ++y)
    for (int x = 0; x < font->width; ++x) PixelAt(target, x, y) = SoftEdgePixel(glyphs, x, y);
  device->UnlockSurface(temporary->surface);
  device->UnlockSurface(font->surface);
  RemoveUserSurface(kTemporarySurfaceId);
  return KGError();
}

