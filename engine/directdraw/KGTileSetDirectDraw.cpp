// DirectDraw tile sets: the page geometry, the load that converts and packs
// the tiles, and the two copies of converted tiles into memory.
#include "engine/directdraw/KGTileSetDirectDraw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "engine/directdraw/KGLockedSurfaceTable.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "engine/files/Palette.h"
#include "engine/files/TSClass.h"

namespace {

// Needs an alignment of at least 1. For 30 bytes at alignment 4, 33 / 4 = 8 and 8 * 4 = 32; 32
// bytes stay 32.
int RoundUpToAlignment(int bytes, int alignment) { return (bytes + alignment - 1) / alignment * alignment; }

// The native size times the ratio, truncated.
int ScaledSize(int native, double ratio) { return static_cast<int>(static_cast<double>(native) * ratio); }

// A native size of 0 means no scaling. 800 over a native 640 gives 1.25, so ScaledSize makes a
// 32-pixel tile 40 and a 33-pixel one 41.
double ResolutionRatio(int resolution, int native) {
  return native == 0 ? 1.0 : static_cast<double>(resolution) / static_cast<double>(native);
}

// Mirroring reverses the order of whole pixels, not of bytes, so a multi-byte colour stays intact.
void CopyRow(const std::uint8_t* source, std::uint8_t* destination, int pixels, int bytesPerPixel, bool mirror) {
  if (!mirror) {
    std::memcpy(destination, source, static_cast<std::size_t>(pixels) * bytesPerPixel);
    return;
  }
  for (int x = 0; x < pixels; ++x)
    std::memcpy(destination + x * bytesPerPixel, source + (pixels - 1 - x) * bytesPerPixel,
                static_cast<std::size_t>(bytesPerPixel));
}

}  // namespace

// Both tile sizes must lie between 1 and the screen's size, or a division by zero follows; Load
// checks this first. Tiles of 32 by 32 on 640 by 480 give 20 a row, 15 rows and 300 a page; 300
// tiles need 299 / 300 + 1 = 1 page, 301 need 2.
KGTilePageGeometry PlanTilePages(int tileCount, int tileWidth, int tileHeight, int screenWidth, int screenHeight) {
  KGTilePageGeometry geometry;
  geometry.tilesPerRow = screenWidth / tileWidth;
  geometry.rowsPerPage = screenHeight / tileHeight;
  geometry.tilesPerPage = geometry.tilesPerRow * geometry.rowsPerPage;
  geometry.pages = (tileCount - 1) / geometry.tilesPerPage + 1;
  return geometry;
}

// A page is cut down to what its tiles need. With 20 a row, 15 rows and tiles of 32 by 32, 7 tiles
// left get 224 by 32, 45 get 44 / 20 + 1 = 3 rows, so 640 by 96, and 400 are held to 15 rows.
SIZE TilePageSize(const KGTilePageGeometry& geometry, int tilesLeft, int tileWidth, int tileHeight) {
  if (tilesLeft < geometry.tilesPerRow) return SIZE{tileWidth * tilesLeft, tileHeight};
  const int rows = std::min((tilesLeft - 1) / geometry.tilesPerRow + 1, geometry.rowsPerPage);
  return SIZE{tileWidth * geometry.tilesPerRow, tileHeight * rows};
}

KGTileDirectDraw::KGTileDirectDraw(int x, int y, int width, int height, KGDirectDrawSurface* videoPage,
                                   KGDirectDrawSurface* systemPage, bool isTransparent, std::uint8_t solidity,
                                   const std::uint8_t* maskBits, int maskRowBytes, int maskWidth, int maskHeight)
    : KGTile(solidity, maskBits, maskRowBytes, maskWidth, maskHeight) {
  Define(x, y, width, height, videoPage, systemPage, isTransparent);
}

void KGTileDirectDraw::Define(int x, int y, int width, int height, KGDirectDrawSurface* videoPage,
                              KGDirectDrawSurface* systemPage, bool isTransparent) {
  surfaceX = x;
  surfaceY = y;
  // The right and bottom edges lie one past the last pixel, as DirectDraw expects of a RECT. One
  // position serves both surfaces, because the video and system copies of a page are laid out
  // alike.
  rect = RECT{x, y, x + width, y + height};
  videoSurface = videoPage;
  systemSurface = systemPage;
  transparent = isTransparent;
}

KGTileSetDirectDraw::KGTileSetDirectDraw(KGraphicsEngine* engine, int id)
    : KGTileSet(engine, id), ddEngine(static_cast<KGraphicsEngineDirectDraw*>(engine)),
      device(ddEngine->GetDirectDrawObjects()) {}

// The pages are held by the device and freed there by the set's id, which CreatePage wrote into
// each record.
KGTileSetDirectDraw::~KGTileSetDirectDraw() { device->FreeTileSetSurfaces(id_); }

// The order matters: the screen palette is fed before any conversion, tile sizes are scaled before
// the pages are planned, and pages exist before they are filled. The document supplies the pixels
// until FillPages ends, and every return has deleted it, success included.
KGError KGTileSetDirectDraw::Load(const char* path) {
  KGError error = KGTileSet::Load(path);
  if (error.IsError()) {
    DeleteDocument();
    return error;
  }
  if (ddEngine->GetColorDepth() == 8) error = FeedScreenPalette();
  if (!error.IsError()) {
    ScaleTiles();
    screenWidth = ddEngine->GetHorizResolution();
    screenHeight = ddEngine->GetVertResolution();
    // Outside input: a tile the pages cannot hold would leave no tile per
    // row or row per page.
    if (tileWidth_ < 1 || tileHeight_ < 1 || tileWidth_ > screenWidth || tileHeight_ > screenHeight)
      error = KGError("Tile Size Does Not Fit The Screen\nFile: %s", path);
  }
  if (error.IsError()) {
    DeleteDocument();
    return error;
  }
  const KGTilePageGeometry geometry =
      PlanTilePages(fileTiles_->GetNumTiles(), tileWidth_, tileHeight_, screenWidth, screenHeight);
  // Two entries per page: 2 * page is the video copy, 2 * page + 1 the system copy. The array only
  // borrows the records, which are listed with the device, and its entries start null.
  std::unique_ptr<KGDirectDrawSurface*[]> pairs(new (std::nothrow) KGDirectDrawSurface*[2 * geometry.pages]());
  if (pairs == nullptr) {
    DeleteDocument();
    return KGError("Surface Ptr List Allocation Failure");
  }
  error = CreatePages(geometry, pairs.get());
  if (!error.IsError()) {
    PrepareLoadConversion();
    error = FillPages(geometry, pairs.get());
  }
  DeleteDocument();
  return error;
}

// An 8-bit set brings its own palette, whose transparent index is to be skipped. A set of another
// depth has one built from all its tiles with the transparent colour excluded beforehand, so
// skipIndex stays -1.
KGError KGTileSetDirectDraw::FeedScreenPalette() {
  const int depth = header_->GetColorDepth();
  unsigned char* colours = nullptr;
  int count = 0;
  int skipIndex = -1;
  if (depth == 8) {
    colours = fileTiles_->GetPalette();
    count = header_->GetPaletteSize();
    skipIndex = static_cast<int>(transparent_);
  } else {
    RawImageSet set;
    set.ResetImageList(fileTiles_->GetNumTiles());
    for (int i = 0; i < fileTiles_->GetNumTiles(); ++i) {
      RawImageStruct image;
      image.pixels = fileTiles_->GetTile(i)->GetGraphicData();
      image.width = static_cast<std::uint32_t>(nativeTileWidth_);
      image.height = static_cast<std::uint32_t>(nativeTileHeight_);
      image.bitsPerPixel = static_cast<std::uint32_t>(depth);
      set.images->Add(image);
    }
    set.excludedColors->Add(transparent_);
    colours = BuildOptimalPalette(set, PaletteOptions{nullptr, 0, 5, 5}, &count);
  }
  KGError error = colours == nullptr || count == 0
                      ? KGError(KGErrorEngine, "Tileset Palette Retrieval Failure")
                      : device->AddColorsToPalette(colours, count, skipIndex);
  // Only the built palette is this method's to free; the 8-bit one came from the tile file's data.
  if (depth != 8) delete[] colours;
  return error;
}

void KGTileSetDirectDraw::ScaleTiles() {
  horzRatio_ = ResolutionRatio(ddEngine->GetHorizResolution(), ddEngine->GetNativeHorizResolution());
  vertRatio_ = ResolutionRatio(ddEngine->GetVertResolution(), ddEngine->GetNativeVertResolution());
  tileWidth_ = ScaledSize(nativeTileWidth_, horzRatio_);
  tileHeight_ = ScaledSize(nativeTileHeight_, vertRatio_);
}

// Each record takes the next place in the device's tile-page list as its
// number, the video copy before the system copy.
KGDirectDrawSurface* KGTileSetDirectDraw::CreatePage(SIZE size, KGDirectDrawSurfaceType kind) {
  KGDirectDrawSurface* record = device->CreateSurface(size.cx, size.cy, kind, true);
  if (record == nullptr) return nullptr;
  KGDirectDrawSurfaceList* list = device->GetTilePageSurfaces();
  // Taken before Add, so slot equals the record's index in the list; KGLockedSurfaceTable::Lock
  // checks that very match and refuses a record that fails it.
  record->slot = list->NumItems();
  record->id = id_;
  list->Add(record);
  return record;
}

KGError KGTileSetDirectDraw::CreatePages(const KGTilePageGeometry& geometry, KGDirectDrawSurface** pairs) {
  int tilesLeft = fileTiles_->GetNumTiles();
  for (int page = 0; page < geometry.pages; ++page) {
    const SIZE size = TilePageSize(geometry, tilesLeft, tileWidth_, tileHeight_);
    pairs[2 * page] = CreatePage(size, KGDirectDrawVideoMemory);
    pairs[2 * page + 1] = CreatePage(size, KGDirectDrawSystemMemory);
    // One copy of a page is enough to go on; only both missing is an error. FillPages skips the
    // copy whose entry is null.
    if (pairs[2 * page] == nullptr && pairs[2 * page + 1] == nullptr)
      return KGError(KGErrorEngine, "Tile Surface Object Creation Failure");
    tilesLeft -= geometry.tilesPerPage;
  }
  return KGError();
}

// Sets what stays the same for all tiles: surface 0 is a tile in the file's size and format,
// surface 1 its place on a page in the scaled size. The null data pointers are replaced later, by
// CreateTile for the source and CreatePageOfTiles for the destination.
void KGTileSetDirectDraw::PrepareLoadConversion() {
  KGDirectDrawConversion& conversion = device->Conversion();
  currentTile = 0;
  conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitMemoryBuffer, nullptr);
  conversion.SetBlitSurfaceDimensions(KGBlitSurface0, nativeTileWidth_, nativeTileHeight_, bytesPerPixel_ * 8);
  conversion.SetBlitSurfacePalette(KGBlitSurface0, fileTiles_->GetPalette(), header_->GetPaletteSize());
  conversion.SetBlitDimensions(KGBlitSurface0, nativeTileWidth_, nativeTileHeight_);
  conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitSurfaceDescription, nullptr);
  conversion.SetBlitDimensions(KGBlitSurface1, tileWidth_, tileHeight_);
  conversion.SetClipMode(KGDirectDrawClipNone);
  conversion.SetSrcTransparent(KGBlitSurface0, transparent_);
}

KGError KGTileSetDirectDraw::FillPages(const KGTilePageGeometry& geometry, KGDirectDrawSurface** pairs) {
  tilesPerRow = geometry.tilesPerRow;
  int tilesLeft = fileTiles_->GetNumTiles();
  for (int page = 0; page < geometry.pages; ++page) {
    currentVideoPage = pairs[2 * page];
    currentSystemPage = pairs[2 * page + 1];
    tilesOnPage = std::min(tilesLeft, geometry.tilesPerPage);
    // Zeroing the structure makes the fill colour 0, the value CopyTilesToMemory later sets as
    // transparent. DirectDraw needs dwSize filled in.
    colorFill = DDBLTFX{};
    colorFill.dwSize = sizeof colorFill;
    // Filling a page advances currentTile, so it is set back before the second copy; both pages
    // then hold the same tiles at the same places.
    const int firstTile = currentTile;
    KGError error;
    if (currentVideoPage != nullptr) error = FillPage(currentVideoPage);
    if (!error.IsError() && currentSystemPage != nullptr) {
      currentTile = firstTile;
      error = FillPage(currentSystemPage);
    }
    if (error.IsError()) return error;
    tilesLeft -= geometry.tilesPerPage;
  }
  return KGError();
}

KGError KGTileSetDirectDraw::FillPage(KGDirectDrawSurface* page) {
  fillingRecord = page;
  fillingSurface = page->surface;
  return CreatePageOfTiles();
}

KGError KGTileSetDirectDraw::CreatePageOfTiles() {
  // The fill must come before the lock, as DirectDraw does not blit to a locked surface. It gives
  // a known background to places no tile covers.
  fillingSurface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &colorFill);
  if (device->LockSurface(fillingSurface, &pageLock).IsError())
    return KGError(KGErrorEngine, "Couldn't Lock Tile Surface");
  KGDirectDrawConversion& conversion = device->Conversion();
  conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitSurfaceDescription, &pageLock);
  conversion.SetBlitDimensions(KGBlitSurface1, tileWidth_, tileHeight_);
  nextX = nextY = 0;
  for (int k = 0; k < tilesOnPage; ++k) {
    // The page is unlocked on this early end too: no surface stays locked.
    if (!CreateTile()) {
      device->UnlockSurface(fillingSurface);
      return KGError(KGErrorEngine, "Tile Creation Failure");
    }
    ++currentTile;
    nextX += tileWidth_;
    // With 20 tiles of 32 pixels a row, k = 19 ends the first row and k = 23 is placed at (96,
    // 32).
    if ((k + 1) % tilesPerRow == 0) {
      nextX = 0;
      nextY += tileHeight_;
    }
  }
  if (device->UnlockSurface(fillingSurface).IsError()) return KGError(KGErrorEngine, "Couldn't Unlock Tile Surface");
  return KGError();
}

// The first of a tile's two conversions makes it and sets its transparency;
// the second only adds its other page.
bool KGTileSetDirectDraw::CreateTile() {
  KGDirectDrawConversion& conversion = device->Conversion();
  TSTileClass* fileTile = fileTiles_->GetTile(currentTile);
  conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitMemoryBuffer, fileTile->GetGraphicData());
  conversion.Blit(KGBlit0To1, 0, 0, nextX, nextY);
  const bool videoPage = fillingRecord->requestedKind == KGDirectDrawVideoMemory;
  // Tiles are appended in file order, so index currentTile is still empty at a tile's first
  // conversion and holds it at the second. Its position needs no update then, as the second page
  // has the same layout.
  auto* tile = static_cast<KGTileDirectDraw*>(tiles_->Get(currentTile));
  if (tile != nullptr) {
    if (videoPage)
      tile->SetVidSurface(fillingRecord);
    else
      tile->SetSysSurface(fillingRecord);
    return true;
  }
  tile = new (std::nothrow) KGTileDirectDraw(nextX, nextY, tileWidth_, tileHeight_, videoPage ? fillingRecord : nullptr,
                                             videoPage ? nullptr : fillingRecord, conversion.GetHasTransparency(),
                                             fileTile->GetSolidity(), fileTile->GetSolidityMask(), maskRowBytes_,
                                             nativeTileWidth_, nativeTileHeight_);
  if (tile == nullptr) return false;
  tiles_->Add(tile);
  return true;
}

// Reads the system-memory copy. The destination must hold tileHeight_ rows of the aligned length:
// an 8-bit tile 30 wide at alignment 4 takes 32 bytes a row, the last 2 left untouched. With
// copyNothing set the destination must still be non-null, and the result just tells whether the
// page could be locked.
bool KGTileSetDirectDraw::CopyTileToMemory(int index, unsigned char* destination, int alignment, bool copyNothing,
                                           bool mirror) {
  auto* tile = static_cast<KGTileDirectDraw*>(GetTile(index));
  if (destination == nullptr || tile == nullptr || alignment < 1) return false;
  KGDirectDrawSurface* page = tile->GetSystemSurface();
  if (page == nullptr || page->surface == nullptr) return false;
  if (device->LockSurface(page->surface, &pageLock).IsError()) return false;
  if (!copyNothing) {
    const int bytesPerPixel = ddEngine->GetColorDepth() / 8;
    const int step = RoundUpToAlignment(tileWidth_ * bytesPerPixel, alignment);
    const auto* source = static_cast<const std::uint8_t*>(pageLock.lpSurface) +
                         static_cast<std::ptrdiff_t>(tile->GetSurfaceY()) * pageLock.lPitch +
                         tile->GetSurfaceX() * bytesPerPixel;
    for (int row = 0; row < tileHeight_; ++row)
      CopyRow(source + static_cast<std::ptrdiff_t>(row) * pageLock.lPitch,
              destination + static_cast<std::ptrdiff_t>(row) * step, tileWidth_, bytesPerPixel, mirror);
  }
  device->UnlockSurface(page->surface);
  return true;
}

bool KGTileSetDirectDraw::CopyTilesToMemory(int first, int count, unsigned char* destination, int alignment,
                                            bool rgbOrder, void (*delivered)()) {
  // Compared as unsigned, a negative index turns into a huge one, so a single test rejects both
  // ends of the range.
  const auto tiles = static_cast<unsigned int>(GetNumTiles());
  if (count < 1 || static_cast<unsigned int>(first) >= tiles ||
      static_cast<unsigned int>(first + count - 1) >= tiles || destination == nullptr || delivered == nullptr ||
      alignment < 1)
    return false;
  // The table keeps a page locked from its first tile on, so a run of tiles on one page costs one
  // lock.
  KGLockedSurfaceTable pageLocks;
  if (!pageLocks.Snapshot(device->GetTilePageSurfaces())) return false;
  KGDirectDrawConversion& conversion = device->Conversion();
  conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitSurfaceDescription, nullptr);
  conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitMemoryBuffer, destination);
  conversion.SetBlitSurfaceDimensions(KGBlitSurface1, tileWidth_, tileHeight_, ddEngine->GetColorDepth());
  conversion.SetBlitDimensions(KGBlitSurface0, tileWidth_, tileHeight_);
  conversion.SetBlitDimensions(KGBlitSurface1, tileWidth_, tileHeight_);
  conversion.SetBlitSurfaceAlignment(KGBlitSurface1, alignment);
  conversion.SetBlitSurfaceRGB(KGBlitSurface1, rgbOrder ? 1 : 0);
  conversion.SetClipMode(KGDirectDrawClipNone);
  conversion.SetSrcTransparent(KGBlitSurface0, 0);
  // A lock failure ends the run as delivered so far; a tile without a
  // system-memory page cannot be delivered at all.
  bool usable = true;
  for (int n = first; n < first + count; ++n) {
    auto* tile = static_cast<KGTileDirectDraw*>(GetTile(n));
    KGDirectDrawSurface* page = tile->GetSystemSurface();
    usable = page != nullptr;
    DDSURFACEDESC2* locked = usable ? pageLocks.Lock(device, page) : nullptr;
    if (locked == nullptr) break;
    conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitSurfaceDescription, locked);
    conversion.SetBlitDimensions(KGBlitSurface0, tileWidth_, tileHeight_);
    conversion.Blit(KGBlit0To1, tile->GetSurfaceX(), tile->GetSurfaceY(), 0, 0);
    // Each tile is written over the one before at the same destination, so the callback has to use
    // or copy it before returning.
    delivered();
  }
  // Needed however the loop ended: the table's destructor frees its arrays but unlocks nothing.
  pageLocks.Release(device);
  return usable;
}

KGTileSet* KGTileSetsDirectDraw::CreateTileSet(int id) { return new (std::nothrow) KGTileSetDirectDraw(engine_, id); }

// The last three arguments are ignored; the result rests on the two ids alone.
KGError KGTileSetsDirectDraw::NewVirtual(int id, int internalId, int, int, int) {
  return CheckNewVirtual(id, internalId);
}
