// The 8-bit palette work of the device owner: colours placed into free or
// nearest entries of the primary palette, the per-index use counts that
// conversions keep, and one palette built from the saved surface contents.
#include <cstring>
#include <new>

#include "engine/directdraw/KGDirectDrawObjects.h"
#include "engine/files/Palette.h"

namespace {

// Colours live in two places that must agree, the 768-byte memory palette and the DirectDraw
// palette, and AddColorsToPalette writes both. Two count arrays steer the choice of entries: lock
// counts mark entries as taken, while use counts record the indices a conversion wrote.
// LockUsedPaletteEntries carries the second into the first. ComputeOptimalPalette fills the
// palette from saved images ahead of any restoring.
constexpr int kEntries = 256;

}  // namespace

// Entry 0 stays black; once every other entry holds a colour, a new colour
// replaces the nearest one.
KGError KGDirectDrawObjects::AddColorsToPalette(const unsigned char* colours, int count, int skipIndex) {
  for (int i = 0; i < count; ++i) {
    if (i == skipIndex) continue;
    const unsigned char* colour = colours + 3 * i;
    int entry = 1;
    while (entry < kEntries && paletteLockCounts[entry] != 0) ++entry;
    // The search leaves out entry 0 by starting 3 bytes in with 255 entries, so its result is one
    // too low. A result of 4 means entry 5, stored at bytes 15 to 17.
    if (entry == kEntries)
      entry = 1 + KGDirectDrawConversion::FindClosestPaletteEntry(colour, systemMemoryPalette + 3, kEntries - 1);
    std::memcpy(systemMemoryPalette + 3 * entry, colour, 3);
    const PALETTEENTRY value{colour[0], colour[1], colour[2], 0};
    if (primaryPalette == nullptr ||
        primaryPalette->SetEntries(0, static_cast<DWORD>(entry), 1, &value) != DD_OK)
      return KGError("Palette Entry Modification Failure");
    // A count, not a flag: an entry replaced while taken goes from 1 to 2.
    ++paletteLockCounts[entry];
  }
  return KGError();
}

// Drops earlier counts first. If the allocation fails, the conversion is given null, the same as
// after KillPaletteUseCount.
void KGDirectDrawObjects::InitPaletteUseCount() {
  KillPaletteUseCount();
  paletteUseCounts = new (std::nothrow) std::uint32_t[kEntries]();
  conversion.SetPaletteUseCounts(paletteUseCounts);
}

void KGDirectDrawObjects::ClearPaletteUseCount() {
  if (paletteUseCounts != nullptr) std::memset(paletteUseCounts, 0, kEntries * sizeof *paletteUseCounts);
}

void KGDirectDrawObjects::KillPaletteUseCount() {
  delete[] paletteUseCounts;
  paletteUseCounts = nullptr;
  conversion.SetPaletteUseCounts(nullptr);
}

// Adds one per used entry however often the index was written.
void KGDirectDrawObjects::LockUsedPaletteEntries() {
  if (paletteUseCounts == nullptr || paletteLockCounts == nullptr) return;
  for (int entry = 1; entry < kEntries; ++entry)
    if (paletteUseCounts[entry] != 0) ++paletteLockCounts[entry];
}

KGError KGDirectDrawObjects::ComputeOptimalPalette() {
  KGDirectDrawSavedList* saved[] = {savedTilePages, savedSprites, savedOthers};
  KGDirectDrawSurfaceList* surfaces[] = {tilePageSurfaces, spriteSurfaces, otherSurfaces};
  int images = 0;
  for (KGDirectDrawSavedList* list : saved) images += list->NumItems();
  // Nothing was saved, so the palette stays as it is.
  if (images == 0) return KGError();
  RawImageSet set;
  set.ResetImageList(images);
  // Saved item i belongs to surface i of the matching list; the size comes from the record.
  for (int list = 0; list < 3; ++list)
    for (int i = 0; i < saved[list]->NumItems(); ++i) {
      const KGDirectDrawSurfaceInfo* info = saved[list]->Get(i);
      const KGDirectDrawSurface* record = surfaces[list]->Get(i);
      RawImageStruct image;
      image.pixels = info->pixels;
      image.bitsPerPixel = static_cast<std::uint32_t>(info->bitsPerPixel);
      image.palette = info->palette;
      image.paletteEntries = static_cast<std::uint32_t>(info->paletteEntries);
      image.width = record != nullptr ? static_cast<std::uint32_t>(record->width) : 0;
      image.height = record != nullptr ? static_cast<std::uint32_t>(record->height) : 0;
      set.images->Add(image);
    }
  set.excludedColors->Add(0);
  int count = 0;
  unsigned char* palette = BuildOptimalPalette(set, PaletteOptions{nullptr, 0, 5, 5}, &count);
  if (palette == nullptr) return KGError("Tileset Palette Retrieval Failure");
  KGError error = AddColorsToPalette(palette, count, -1);
  delete[] palette;
  if (error.IsError()) return error;
  // The colours stay in the palette but every entry counts as free again. Restoring the surfaces
  // then locks just the entries they use.
  std::memset(paletteLockCounts, 0, kEntries * sizeof *paletteLockCounts);
  return KGError();
}
