// Tile sets on the DirectDraw back end: every tile converted once, at load,
// into the screen's pixel format and packed into screen-sized tile pages, each
// page made twice (a video-memory and a system-memory copy holding the same
// tiles at the same places). Layers copy tiles from the system-memory pages.
#pragma once

#include <cstdint>

#include "engine/core/KGTileSets.h"
#include "engine/directdraw/KGDirectDrawSurface.h"
#include "platform/directdraw7/ddraw.h"

class KGDirectDrawObjects;
class KGraphicsEngineDirectDraw;

// How the tiles of a set fall onto pages no larger than the screen.
struct KGTilePageGeometry {
  int tilesPerRow = 0;
  int rowsPerPage = 0;
  int tilesPerPage = 0;
  int pages = 0;
};

// The tile size must be at least 1 and no larger than the screen.
KGTilePageGeometry PlanTilePages(int tileCount, int tileWidth, int tileHeight, int screenWidth, int screenHeight);
// The size of the page that takes the next of `tilesLeft` tiles.
SIZE TilePageSize(const KGTilePageGeometry& geometry, int tilesLeft, int tileWidth, int tileHeight);

class KGTileDirectDraw : public KGTile {
 public:
  KGTileDirectDraw() = default;
  KGTileDirectDraw(int x, int y, int width, int height, KGDirectDrawSurface* videoPage,
                   KGDirectDrawSurface* systemPage, bool transparent, std::uint8_t solidity,
                   const std::uint8_t* maskBits, int maskRowBytes, int maskWidth, int maskHeight);

  void Define(int x, int y, int width, int height, KGDirectDrawSurface* videoPage, KGDirectDrawSurface* systemPage,
              bool transparent);
  void SetVidSurface(KGDirectDrawSurface* page) { videoSurface = page; }
  void SetSysSurface(KGDirectDrawSurface* page) { systemSurface = page; }

  int GetSurfaceX() const { return surfaceX; }
  int GetSurfaceY() const { return surfaceY; }
  RECT GetRect() const { return rect; }
  KGDirectDrawSurface* GetVideoSurface() const { return videoSurface; }
  KGDirectDrawSurface* GetSystemSurface() const { return systemSurface; }
  // At least one pixel was converted as transparent.
  bool GetTransparent() const { return transparent; }

 private:
  int surfaceX = 0;
  int surfaceY = 0;
  RECT rect{0, 0, 0, 0};
  // The device's tile-page list owns both.
  KGDirectDrawSurface* videoSurface = nullptr;
  KGDirectDrawSurface* systemSurface = nullptr;
  bool transparent = false;
};

class KGTileSetDirectDraw : public KGTileSet {
 public:
  KGTileSetDirectDraw(KGraphicsEngine* engine, int id);
  // The pages go by owner id, then the tiles.
  ~KGTileSetDirectDraw() override;

  // The converted pixels of one tile, rows padded to the alignment; with
  // `copyNothing` the page is only locked and unlocked.
  bool CopyTileToMemory(int tile, unsigned char* destination, int alignment, bool copyNothing, bool mirror) override;
  // The tiles one after another into a destination that holds one, the
  // callback told after each; black pixels become transparent.
  bool CopyTilesToMemory(int first, int count, unsigned char* destination, int alignment, bool rgbOrder,
                         void (*delivered)()) override;
  KGError Load(const char* path) override;

 protected:
  KGError CreatePageOfTiles();
  bool CreateTile();

 private:
  KGError FeedScreenPalette();
  void ScaleTiles();
  KGError CreatePages(const KGTilePageGeometry& geometry, KGDirectDrawSurface** pairs);
  KGDirectDrawSurface* CreatePage(SIZE size, KGDirectDrawSurfaceType kind);
  void PrepareLoadConversion();
  KGError FillPages(const KGTilePageGeometry& geometry, KGDirectDrawSurface** pairs);
  KGError FillPage(KGDirectDrawSurface* page);

  KGraphicsEngineDirectDraw* ddEngine;
  KGDirectDrawObjects* device;
  DDSURFACEDESC2 pageLock{};
  DDBLTFX colorFill{};
  // The load cursor: the pair being filled, the page being filled, and where
  // the next tile goes.
  KGDirectDrawSurface* currentVideoPage = nullptr;
  KGDirectDrawSurface* currentSystemPage = nullptr;
  KGDirectDrawSurface* fillingRecord = nullptr;
  IDirectDrawSurface7* fillingSurface = nullptr;
  int screenWidth = 0;
  int screenHeight = 0;
  int tilesOnPage = 0;
  int tilesPerRow = 0;
  int currentTile = 0;
  int nextX = 0;
  int nextY = 0;
};

class KGTileSetsDirectDraw : public KGTileSets {
 public:
  explicit KGTileSetsDirectDraw(KGraphicsEngine* engine) : KGTileSets(engine) {}

  // This back end has no virtual tile sets: the ids are checked, nothing is
  // made.
  KGError NewVirtual(int id, int internalId, int width, int height, int count) override;

 protected:
  KGTileSet* CreateTileSet(int id) override;
};
