// Tile sets on Direct3D: a texture per tile, and with a tile border the tiles
// packed into a few large texture pages, each tile framed by copies of its
// edge pixels so that filtering at its edges never reaches a neighbour.
#pragma once

#include <cstdint>

#include "engine/core/KGTileSets.h"
#include "engine/direct3d/KGDirect3DResources.h"
#include "engine/templates/KTVectorP.h"

class KGDirect3DObjects;
class KGraphicsEngineDirect3D;
class KGTileSetDirect3D;

struct KGTilePageDirect3D {
  KGTilePageDirect3D() = default;
  ~KGTilePageDirect3D() { delete texture; }
  KGTilePageDirect3D(const KGTilePageDirect3D&) = delete;
  KGTilePageDirect3D& operator=(const KGTilePageDirect3D&) = delete;

  KGDirect3DTexture* texture = nullptr;
  int boundLevel = -1;
  int tileCount = 0;
};

struct KGTileChunkDirect3D {
  // The 18 key bytes compared like memcmp.
  static int Sort(void* a, void* b);

  std::uint16_t key[9] = {};
  std::uint16_t page = 0;
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  // The dynamic level drawing's count word for this chunk.
  std::uint32_t frameCount = 0;
};

// How the tiles of a set fall onto pages of the device's largest texture.
struct KGTilePagePlan {
  // False when a framed tile does not fit a texture: no pages then.
  bool packed = false;
  int paddedWidth = 0;
  int paddedHeight = 0;
  int tilesPerRow = 0;
  int rowsPerPage = 0;
  int pages = 0;
  int pageWidth = 0;
  int pageHeight = 0;
  int lastPageHeight = 0;
};

// An aspect ratio limit of 0 counts as none.
KGTilePagePlan PlanTilePages(int tileCount, int tileWidth, int tileHeight, int border, std::uint32_t maxWidth,
                             std::uint32_t maxHeight, std::uint32_t maxAspectRatio);

// The source column (or row) of each framed position: edges repeated
// `border` times on each side.
int FramedSourceIndex(int position, int size, int border);

class KGTileDirect3D : public KGTile {
 public:
  KGTileDirect3D() = default;
  KGTileDirect3D(std::uint8_t solidity, const std::uint8_t* maskBits, int rowBytes, int width, int height)
      : KGTile(solidity, maskBits, rowBytes, width, height) {}
  ~KGTileDirect3D() override { delete texture_; }

  KGError Load(KGTileSetDirect3D* set, TSTileClass* fileTile, TSClass* document);
  IDirect3DTexture9* GetTexture() const { return texture_ != nullptr ? texture_->texture : nullptr; }
  KGDirect3DTexture* GetTextureObject() const { return texture_; }
  bool GetTransparent() const { return transparent_; }

 private:
  KGDirect3DTexture* texture_ = nullptr;
  bool transparent_ = false;
};

class KGTileSetDirect3D : public KGTileSet {
 public:
  KGTileSetDirect3D(KGraphicsEngine* engine, int id);
  ~KGTileSetDirect3D() override;

  bool CopyTileToMemory(int, unsigned char*, int, bool, bool) override { return true; }
  bool CopyTilesToMemory(int, int, unsigned char*, int, bool, void (*)()) override { return true; }
  KGError Load(const char* path) override;
  bool CreateAsVirtual(int internalId, int width, int height, int count) override;

  KGTilePageDirect3D* GetTilePage(unsigned short n);
  KGTileChunkDirect3D* GetTileChunk(unsigned int n);
  KGTileChunkDirect3D* GetTileChunk(unsigned short* const key);
  unsigned short GetTileChunkIndex(unsigned short* const key);
  int GetNumTileChunks() const { return chunks_->NumItems(); }
  int GetNumTilePages() const { return pages_->NumItems(); }
  int GetDynamicLevelBufferEntries() const;
  std::uint32_t* GetDynamicLevelBuffer();
  int GetDynamicLevelBufferCapacity() const { return dynamicCapacity_; }
  void ClearTileChunkCounts();
  // True when the tiles go onto pages, so their own textures only feed them.
  bool PacksTiles() const;
  KGDirect3DObjects* GetD3DObjects() const { return objects_; }
  KGraphicsEngineDirect3D* GetD3DEngine() const { return d3dEngine_; }

  void BindToLevel(int levelId);
  void UnbindFromLevel(int levelId);

 protected:
  KGTile* CreateTile(TSTileClass* fileTile, int n) override;
  void AfterCreation();

 private:
  bool BuildPage(const KGTilePagePlan& plan, int page, int* nextTile);
  bool FrameTile(KGTileDirect3D* tile, const KGTilePagePlan& plan);

  KGraphicsEngineDirect3D* d3dEngine_;
  KGDirect3DObjects* objects_;
  std::uint32_t* dynamicBuffer_ = nullptr;
  int dynamicCapacity_ = 0;
  KTVectorP<KGTilePageDirect3D*>* pages_;
  KTVectorP<KGTileChunkDirect3D*>* chunks_;
  std::uint32_t* scratch_ = nullptr;
  int boundLevels_ = 0;
  // The tile being made by CreateTile fails the load through this.
  KGError tileError_;
};

class KGTileSetsDirect3D : public KGTileSets {
 public:
  explicit KGTileSetsDirect3D(KGraphicsEngine* engine) : KGTileSets(engine) {}

 protected:
  KGTileSet* CreateTileSet(int id) override;
};
