// Tile sets at run time: the engine's collection, one set's tile size and
// tiles with their solidity, and the tile animations the game defines in
// code. The pixels belong to each back end's subclasses, which the
// collection makes through its factory slot.
#pragma once

#include <cstdint>

#include "engine/core/KGError.h"
#include "engine/templates/KTVector.h"
#include "engine/templates/KTVectorP.h"

class KGraphicsEngine;
class KGTileSet;
class TSClass;
class TSHeaderClass;
class TSTileClass;
class TSTilesClass;

// One step of a tile animation, stored by value.
class KGTileAnimTile : public KTItemBaseClass {
 public:
  static constexpr int NoTile = 65535;

  KGTileAnimTile() = default;
  KGTileAnimTile(int tile, std::uint32_t length) : tileId(tile), duration(length) {}
  KGTileAnimTile(const KGTileAnimTile&) = default;
  KGTileAnimTile& operator=(const KGTileAnimTile&) = default;

  int tileId = NoTile;
  // Engine clock units (milliseconds).
  std::uint32_t duration = 0;
};

class KGTileAnimSequence {
 public:
  explicit KGTileAnimSequence(KGTileSet* owner);
  virtual ~KGTileAnimSequence();

  KGTileAnimSequence(const KGTileAnimSequence&) = delete;
  KGTileAnimSequence& operator=(const KGTileAnimSequence&) = delete;

  // Steps naming no tile of the owner, or lasting 0, are ignored; the first
  // step's tile starts the animation unless it already starts another.
  void Add(KGTileAnimTile step);
  // 0xFFFF without steps. A boundary time belongs to the earlier step.
  std::uint16_t GetTileID(std::uint32_t time) const;
  class KGTile* GetTile(std::uint32_t time) const;

  int GetNumSteps() const { return steps_->NumItems(); }
  std::uint32_t GetTotalDuration() const { return total_; }

 private:
  KGTileSet* owner_;
  KTVector<KGTileAnimTile>* steps_;
  std::uint32_t total_ = 0;
};

class KGTile {
 public:
  KGTile() = default;
  KGTile(std::uint8_t solidity, const std::uint8_t* maskBits, int rowBytes, int width, int height);
  virtual ~KGTile();

  KGTile(const KGTile&) = delete;
  KGTile& operator=(const KGTile&) = delete;

  // Expands a packed mask (most significant bit first, rows rowBytes apart)
  // to one byte per pixel; a null mask leaves the tile without one.
  void SetSolidityMask(std::uint8_t solidity, const std::uint8_t* maskBits, int rowBytes, int width, int height);

  std::uint8_t GetSolidity() const { return solidity_; }
  void SetSolidity(std::uint8_t solidity) { solidity_ = solidity; }
  bool IsSolid() const { return anySolid_ != 0; }
  const std::uint8_t* GetSolidityMask() const { return mask_; }
  KGTileAnimSequence* GetAnimSequence() const { return animSequence_; }
  void SetAnimSequence(KGTileAnimSequence* sequence) { animSequence_ = sequence; }

 private:
  KGTileAnimSequence* animSequence_ = nullptr;
  std::uint8_t* mask_ = nullptr;
  std::uint8_t solidity_ = 0;
  std::uint8_t anySolid_ = 0;
};

class KGTileSet {
 public:
  KGTileSet(KGraphicsEngine* engine, int id);
  virtual ~KGTileSet();

  KGTileSet(const KGTileSet&) = delete;
  KGTileSet& operator=(const KGTileSet&) = delete;

  // Copy pixels at the engine's colour depth into rows padded to the
  // alignment; each back end defines its own.
  virtual bool CopyTileToMemory(int tile, unsigned char* destination, int alignment, bool mirror, bool flip) = 0;
  virtual bool CopyTilesToMemory(int first, int count, unsigned char* destination, int alignment, bool mirror,
                                 void (*progress)()) = 0;
  // Reads the file into the document and takes its sizes; makes no tiles.
  virtual KGError Load(const char* path);
  virtual bool CreateAsVirtual(int internalId, int width, int height, int count);
  virtual void ResizeVirtual(int count);

  int GetID() const { return id_; }
  int GetInternalID() const { return internalId_; }
  bool IsVirtual() const { return virtual_ != 0; }
  int GetNumTiles() const { return IsVirtual() ? virtualCount_ : tiles_->NumItems(); }
  // Null outside the tiles (0xFFFF, the empty cell, included).
  KGTile* GetTile(int n) { return tiles_->Get(n); }
  KGTile** GetTileData() { return tiles_->items; }
  int GetTileWidth() const { return tileWidth_; }
  int GetTileHeight() const { return tileHeight_; }
  int GetNativeTileWidth() const { return nativeTileWidth_; }
  int GetNativeTileHeight() const { return nativeTileHeight_; }
  double GetHorzTileRatio() const { return horzRatio_; }
  double GetVertTileRatio() const { return vertRatio_; }
  std::uint32_t GetTransparentColor() const { return transparent_; }
  int GetSolidityMaskSize() const { return nativeTileWidth_ * nativeTileHeight_; }
  // `alignment` must be at least 1.
  std::uint32_t GetNeededMemorySize(int alignment) const;
  KGTileAnimSequence* AddAnimSequence();
  int GetNumAnimSequences() const { return sequences_->NumItems(); }

 protected:
  // Appends one tile per tile of the document, in file order, through
  // CreateTile; back ends call it after Load and then fill their pixels.
  bool AppendDocumentTiles();
  // The tile for the document's tile n; the base makes a plain tile.
  virtual KGTile* CreateTile(TSTileClass* fileTile, int n);
  void DeleteDocument();

  KGraphicsEngine* engine_;
  int id_;
  int internalId_ = -1;
  std::uint32_t virtual_ = 0;
  int virtualCount_ = 0;
  KTVectorP<KGTile*>* tiles_;
  KTVectorP<KGTileAnimSequence*>* sequences_;
  int nativeTileWidth_ = 0;
  int nativeTileHeight_ = 0;
  int tileWidth_ = 0;
  int tileHeight_ = 0;
  double horzRatio_ = 0.0;
  double vertRatio_ = 0.0;
  std::uint32_t transparent_ = 0;
  int maskRowBytes_ = 0;
  TSClass* document_ = nullptr;
  TSHeaderClass* header_ = nullptr;
  TSTilesClass* fileTiles_ = nullptr;
  int bytesPerPixel_ = 0;
  int bytesPerFileRow_ = 0;
};

class KGTileSets {
 public:
  explicit KGTileSets(KGraphicsEngine* engine);
  virtual ~KGTileSets();

  KGTileSets(const KGTileSets&) = delete;
  KGTileSets& operator=(const KGTileSets&) = delete;

  virtual KGError Free(int id);
  virtual void Free();
  // Both check the ids first, then make the set through CreateTileSet; a
  // back end without a factory cannot make sets, so both then fail.
  virtual KGError Load(const char* path, int id);
  virtual KGError NewVirtual(int id, int internalId, int width, int height, int count);

  KGTileSet* Get(int id);
  KGTileSet* GetInternal(int internalId);
  KGTileSet* GetIndex(int index) { return tileSets_->Get(index); }
  int GetNumTileSets() const { return tileSets_->NumItems(); }

 protected:
  // The back end's tile-set class; null when it cannot make one.
  virtual KGTileSet* CreateTileSet(int id);
  KGError CheckLoad(const char* path, int id);
  KGError CheckNewVirtual(int id, int internalId);

  KGraphicsEngine* engine_;
  KTVectorP<KGTileSet*>* tileSets_;
};
