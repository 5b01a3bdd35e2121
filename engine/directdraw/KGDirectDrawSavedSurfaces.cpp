// Saving the pixels of the engine's surfaces into memory and restoring them
// into new surfaces of the same records, through the converting copy.
#include <new>

#include "engine/directdraw/KGDirectDrawObjects.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"

namespace {

// 1-byte pixels keep their indices: they refer to the palette of the time
// of saving, or the surfaces' own when none was kept.
void DescribeMemory(KGDirectDrawConversion& conversion, void* pixels, int width, int height, int bits,
                    unsigned char* palette, int entries) {
  conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitMemoryBuffer, pixels);
  conversion.SetBlitSurfaceDimensions(KGBlitSurface0, width, height, bits);
  conversion.SetBlitSurfacePalette(KGBlitSurface0, palette, entries);
  conversion.SetBlitDimensions(KGBlitSurface0, width, height);
}

// Surface 1 is the locked DirectDraw surface in both directions, surface 0 the memory block.
// Clipping to the surface and switching off the transparent colour make the copy take every pixel.
void DescribeLocked(KGDirectDrawConversion& conversion, DDSURFACEDESC2* locked, int width, int height) {
  conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitSurfaceDescription, locked);
  conversion.SetBlitDimensions(KGBlitSurface1, width, height);
  conversion.SetClipMode(KGDirectDrawClipToSurface);
  conversion.SetSrcTransparent(KGBlitSurface0, kNoTransparentColor);
}

}  // namespace

// Returns a new info for the caller, or null when the record, its surface, the lock or the memory
// fails.
KGDirectDrawSurfaceInfo* KGDirectDrawObjects::SaveSurfaceToMemory(KGDirectDrawSurface* record) {
  if (record == nullptr) return nullptr;
  auto* info = new (std::nothrow) KGDirectDrawSurfaceInfo;
  if (info == nullptr) return nullptr;
  DDSURFACEDESC2 locked{};
  if (record->surface == nullptr || LockSurface(record->surface, &locked).IsError()) {
    delete info;
    return nullptr;
  }
  const int width = static_cast<int>(locked.dwWidth);
  const int height = static_cast<int>(locked.dwHeight);
  const int bits = static_cast<int>(locked.ddpfPixelFormat.dwRGBBitCount);
  // Null pixels leave it to the conversion to provide the block; its address is read back after
  // the blit. Only 8-bit surfaces need a palette, since their pixels are indices.
  DescribeMemory(conversion, nullptr, width, height, bits, bits == 8 ? systemMemoryPalette : nullptr,
                 bits == 8 ? 256 : 0);
  DescribeLocked(conversion, &locked, width, height);
  conversion.Blit(KGBlit1To0, 0, 0, 0, 0);
  info->bitsPerPixel = bits;
  info->pixels = static_cast<std::uint8_t*>(conversion.GetBlitSurface(KGBlitSurface0).pixels);
  // The pointer itself is stored, so all infos share one palette copy, and ChangeScreenMode frees
  // that copy once the rebuild is over.
  info->palette = paletteCopy;
  info->paletteEntries = paletteCopy != nullptr ? 256 : 0;
  // Unlocked before the pixels are tested, so that the failure path does not leave the surface
  // locked.
  UnlockSurface(record->surface);
  if (info->pixels == nullptr) {
    delete info;
    return nullptr;
  }
  return info;
}

// Needs a surface that already exists, which is why RestoreSurfaceList calls RecreateSurface
// first. The block is read with the record's width and height, so these must not change between
// saving and restoring.
bool KGDirectDrawObjects::RestoreSurfaceFromMemory(KGDirectDrawSurface* record, KGDirectDrawSurfaceInfo* info) {
  if (record == nullptr || info == nullptr || record->surface == nullptr) return false;
  DDSURFACEDESC2 locked{};
  if (LockSurface(record->surface, &locked).IsError()) return false;
  // Without a kept palette, indices are read through the current memory palette with all 256
  // entries.
  unsigned char* palette = info->palette != nullptr ? info->palette : systemMemoryPalette;
  DescribeMemory(conversion, info->pixels, record->width, record->height, info->bitsPerPixel, palette,
                 info->palette != nullptr ? info->paletteEntries : 256);
  DescribeLocked(conversion, &locked, record->width, record->height);
  conversion.Blit(KGBlit0To1, 0, 0, 0, 0);
  UnlockSurface(record->surface);
  return true;
}

// Adds one info per surface in list order, which the restore relies on. A failure stops the loop
// and leaves the infos added so far in the list.
bool KGDirectDrawObjects::SaveSurfaceList(KGDirectDrawSurfaceList* surfaces, KGDirectDrawSavedList* saved) {
  for (int i = 0; i < surfaces->NumItems(); ++i) {
    KGDirectDrawSurfaceInfo* info = SaveSurfaceToMemory(surfaces->Get(i));
    if (info == nullptr) return false;
    saved->Add(info);
  }
  return true;
}

// Surfaces and infos are paired by index, so lists of different length are refused before any
// surface is touched.
bool KGDirectDrawObjects::RestoreSurfaceList(KGDirectDrawSurfaceList* surfaces, KGDirectDrawSavedList* saved) {
  if (surfaces->NumItems() != saved->NumItems()) return false;
  const bool eightBit = engine->GetColorDepth() == 8;
  for (int i = 0; i < surfaces->NumItems(); ++i) {
    // Cleared for each surface, so a lock count grows by one per surface using the entry. If two
    // surfaces both use index 7, its lock count rises by 2, however many pixels hold it.
    if (eightBit) ClearPaletteUseCount();
    KGDirectDrawSurface* record = surfaces->Get(i);
    if (!RecreateSurface(record) || !RestoreSurfaceFromMemory(record, saved->Get(i))) return false;
    if (eightBit) LockUsedPaletteEntries();
  }
  return true;
}

// savedData becomes true only when all three lists are complete, and RestoreSurfaceData does
// nothing without it.
bool KGDirectDrawObjects::SaveSurfaceData() {
  if (!SaveSurfaceList(tilePageSurfaces, savedTilePages) || !SaveSurfaceList(spriteSurfaces, savedSprites) ||
      !SaveSurfaceList(otherSurfaces, savedOthers))
    return false;
  savedData = true;
  return true;
}

// Stops at the first list that fails; the lists after it are not restored.
bool KGDirectDrawObjects::RestoreSurfaceData() {
  if (!savedData) return false;
  return RestoreSurfaceList(tilePageSurfaces, savedTilePages) && RestoreSurfaceList(spriteSurfaces, savedSprites) &&
         RestoreSurfaceList(otherSurfaces, savedOthers);
}

// Also clears lists left half filled by a failed save. The null test covers a list the constructor
// could not allocate.
void KGDirectDrawObjects::FreeSavedSurfaceData() {
  for (KGDirectDrawSavedList* saved : {savedTilePages, savedSprites, savedOthers})
    if (saved != nullptr) saved->Clear();
  savedData = false;
}
