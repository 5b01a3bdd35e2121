// The document form of a tile set (".KGT"): a header, the tiles with their
// palette, alpha masks and solidity, and the tile animations; plus the
// editing interface and the ripper that cuts tiles out of a picture, which
// serve tools built on the library. Every operation answers false, null or
// -1 and prints nothing.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/files/Palette.h"
#include "engine/templates/KTVectorP.h"

class KHuffman;
class TSClass;
class TSTileClass;

// The top-left corner of a tile the ripper cut.
class MyPoint final : public KTItemBaseClass {
 public:
  MyPoint() = default;
  MyPoint(std::int32_t px, std::int32_t py) : x(px), y(py) {}
  MyPoint(const MyPoint&) = default;
  MyPoint& operator=(const MyPoint& other) {
    x = other.x;
    y = other.y;
    return *this;
  }

  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct TSRipImageStruct {
  std::int32_t imageWidth = 0;
  std::int32_t imageHeight = 0;
  std::int32_t imageBitsPerPixel = 0;  // 8, 24 or 32
  // Rows from the top without padding; red, green, blue (and alpha) bytes.
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;  // 8-bit pictures: red, green, blue triples
  std::int32_t paletteSize = 0;
  // 8-bit pictures: a palette index; otherwise an 0xRRGGBB colour.
  std::int32_t transparentValue = 0;
  std::int32_t tileSetID = -1;
  std::int32_t tileSetColorDepth = 8;
  std::int32_t tileWidth = 0;
  std::int32_t tileHeight = 0;
  unsigned char append = 0;
  // Used when a true-colour picture becomes an 8-bit tile set.
  PaletteOptions paletteOptions;

  // Filled by the ripper.
  unsigned char* tileBuffer = nullptr;
  const unsigned char* currentSource = nullptr;
  std::int32_t sourceBytesPerPixel = 0;
  std::int32_t tileBytesPerPixel = 0;
  std::int32_t sourceRowSize = 0;
  std::int32_t tileRowSize = 0;
  std::int32_t backgroundValue = 0;
};

// After each cut tile: its corner in the picture and which of its edges
// hold no background pixel.
struct TSRipStatusStruct {
  std::int32_t x = 0;
  std::int32_t y = 0;
  unsigned char left = 0;
  unsigned char top = 0;
  unsigned char right = 0;
  unsigned char bottom = 0;
};

using TSRipStatusFunc = void (*)(TSRipStatusStruct*);

class TSHeaderClass {
 public:
  static constexpr std::uint32_t Signature = 0xFEDCBA00u;
  // Larger tiles, or sets whose pixels would pass this many bytes, are
  // refused: tile sizes come from files and must not size absurd buffers.
  static constexpr std::int32_t MaxTileSide = 1024;

  explicit TSHeaderClass(TSClass* owner);
  ~TSHeaderClass();

  TSHeaderClass(const TSHeaderClass&) = delete;
  TSHeaderClass& operator=(const TSHeaderClass&) = delete;

  bool New(int id, int tileWidth, int tileHeight, int colorDepth);
  bool Read(FILE* file);
  bool Write(FILE* file);
  bool Rip(TSRipImageStruct* rip);
  // True when ReadTileSet would accept these fields.
  bool FieldsValid() const;

  void ChangeID(int id) { id_ = id; }
  void ChangeTransparentValue(int value) { transparentValue_ = value; }
  // Kept for tools; a depth or size change is not supported.
  bool ChangeColorDepth(int) { return true; }
  bool ChangeTileDimensions(int, int) { return true; }
  void AddBoundLevel(int levelID);
  void RemoveBoundLevel(int levelID);
  void ClearBoundLevels();

  int GetID() const { return id_; }
  int GetColorDepth() const { return colorDepth_; }
  int GetPaletteSize() const { return paletteSize_; }
  int GetTransparentValue() const { return transparentValue_; }
  int GetTileWidth() const { return tileWidth_; }
  int GetTileHeight() const { return tileHeight_; }
  // -1 outside the list.
  int GetBoundLevelID(int index) const;
  int GetNumBoundLevels() const { return boundLevels_->NumItems(); }

 private:
  friend class TSClass;
  friend class TSTilesClass;

  bool RipFieldsValid(const TSRipImageStruct& rip) const;

  TSClass* owner_;
  std::int32_t id_ = -1;
  KTVector<int>* boundLevels_;
  std::int32_t colorDepth_ = 0;
  std::int32_t paletteSize_ = 0;
  std::int32_t transparentValue_ = 0;
  std::int32_t tileWidth_ = 0;
  std::int32_t tileHeight_ = 0;
};

class TSTileClass {
 public:
  explicit TSTileClass(TSClass* owner) : owner_(owner) {}
  ~TSTileClass() { Free(); }

  TSTileClass(const TSTileClass&) = delete;
  TSTileClass& operator=(const TSTileClass&) = delete;

  void Free();
  // Fresh buffers: the graphic all transparent, both masks clear.
  bool New();
  void ChangeGraphicData(const unsigned char* graphic);
  void ChangeAlphaMask(const unsigned char* alpha);
  void ChangeSolidityMask(const unsigned char* solidity);
  void NewAlphaMask();
  void NewSolidityMask();
  void SetSolidityInfo(unsigned char number);
  // The highest predefined mask equal to the solidity mask, 0 when none is.
  unsigned char GetSolidityInfo() const;
  void Copy(TSTileClass* to) const;
  bool Rip(TSRipImageStruct* rip, TSRipStatusStruct* status);

  // The raw buffers, for tools; the tile-set file packs them instead.
  bool Read(FILE* file);
  bool Write(FILE* file);
  void Compress();
  void UnCompress();

  unsigned char* GetGraphicData() const { return graphic_; }
  unsigned char* GetAlphaMask() const { return alpha_; }
  unsigned char* GetSolidityMask() const { return solidityMask_; }
  unsigned char GetSolidity() const { return solidity_; }

 private:
  friend class TSTilesClass;

  void ConvertRow(const TSRipImageStruct& rip, const unsigned char* from, unsigned char* to) const;

  TSClass* owner_;
  unsigned char* graphic_ = nullptr;
  unsigned char* alpha_ = nullptr;
  unsigned char* solidityMask_ = nullptr;
  unsigned char solidity_ = 0;
};

class TSTilesClass {
 public:
  // Tile IDs are 16 bits and 0xFFFF means none.
  static constexpr std::int32_t MaxTiles = 65535;
  // Graphic and alpha bytes of every tile together.
  static constexpr std::int64_t MaxPixelBytes = std::int64_t{1} << 26;

  explicit TSTilesClass(TSClass* owner);
  ~TSTilesClass();

  TSTilesClass(const TSTilesClass&) = delete;
  TSTilesClass& operator=(const TSTilesClass&) = delete;

  bool New();
  bool Read(FILE* file);
  bool Write(FILE* file);
  // index -1 appends, 0 .. count inserts before that tile.
  bool Add(unsigned char* graphic, unsigned char* alpha, unsigned char* solidity, int index);
  bool Move(int from, int to, int count);
  bool Copy(int from, int to, int count);
  bool Delete(int index, int count);

  TSTileClass* GetTile(int index) const;
  int GetNumTiles() const { return tiles_->NumItems(); }
  unsigned char* GetPalette() const { return palette_; }
  int GetGraphicSize() const { return graphicSize_; }
  int GetAlphaMaskSize() const { return alphaMaskSize_; }
  int GetSolidityMaskSize() const { return solidityMaskSize_; }
  int GetSolidityMaskRowSize() const;
  // Kept for tools; replacing the palette is not supported.
  void ChangePalette(unsigned char*, int) {}

 protected:
  static unsigned char* MergePalettes(const unsigned char* palA, int countA, const unsigned char* palB, int countB,
                                      int* outCount);
  bool Rip(TSRipImageStruct* rip, TSRipStatusFunc status);

 private:
  friend class TSClass;

  bool ComputeSizes();
  bool CreateSolidityMasks();
  bool DecodeBody(KHuffman& coder, std::int32_t count);
  int PaletteBytes() const;
  bool BodyFitsHeader(const KHuffman& coder, std::int32_t count) const;
  void* NewTile();
  void* CopyTile(void* to, void* from);
  bool SetRipPalette(TSRipImageStruct& rip);
  void ReplacePalette(unsigned char* palette, int count);
  void CutTiles(TSRipImageStruct& rip, TSRipStatusFunc status);

  TSClass* owner_;
  KTVectorP<TSTileClass*>* tiles_;
  unsigned char* palette_ = nullptr;
  std::int32_t graphicSize_ = 0;
  std::int32_t alphaMaskSize_ = 0;
  std::int32_t solidityMaskSize_ = 0;
};

class TSAnimSetTileClass {
 public:
  explicit TSAnimSetTileClass(TSClass* owner);
  TSAnimSetTileClass(TSClass* owner, int tile, int delay);

  bool Set(int tile, int delay);
  int GetTileIndex() const { return tile_; }
  int GetDelay() const { return delay_; }
  bool Read(FILE* file);
  bool Write(FILE* file);
  bool IsValid() const;

  // Hooks for tile edits; frames do not follow them.
  void ModifyForTileCopy(int, int, int) {}
  void ModifyForTileMove(int, int, int) {}
  void ModifyForTileInsert(int, int) {}
  void ModifyForTileDelete(int, int) {}

 private:
  bool Accepts(int tile, int delay) const;

  TSClass* owner_;
  std::int32_t tile_ = 0;
  std::int32_t delay_ = 1;
};

class TSAnimSetClass {
 public:
  explicit TSAnimSetClass(TSClass* owner);
  ~TSAnimSetClass();

  TSAnimSetClass(const TSAnimSetClass&) = delete;
  TSAnimSetClass& operator=(const TSAnimSetClass&) = delete;

  // A frame of tile 0 and delay 1; null when the tile set has no tiles.
  TSAnimSetTileClass* Add();
  // Null, and nothing added, for a tile outside the set or a delay below 1.
  TSAnimSetTileClass* Add(int tile, int delay);
  bool Delete(int index);
  TSAnimSetTileClass* GetAnimTile(int index) const;
  int GetNumAnimTiles() const { return frames_->NumItems(); }
  bool Read(FILE* file);
  bool Write(FILE* file);
  // True when ReadTileSet would accept the animation.
  bool IsValid() const;

  void ModifyForTileCopy(int, int, int) {}
  void ModifyForTileMove(int, int, int) {}
  void ModifyForTileInsert(int, int) {}
  void ModifyForTileDelete(int, int) {}

 private:
  friend class TSAnimClass;

  TSClass* owner_;
  KTVectorP<TSAnimSetTileClass*>* frames_;
};

class TSAnimClass {
 public:
  explicit TSAnimClass(TSClass* owner);
  ~TSAnimClass();

  TSAnimClass(const TSAnimClass&) = delete;
  TSAnimClass& operator=(const TSAnimClass&) = delete;

  bool New() { return true; }
  // A new animation of two frames, each tile 0 with delay 1.
  TSAnimSetClass* Add();
  bool Delete(int index);
  TSAnimSetClass* GetSet(int index) const;
  int GetNumSets() const { return sets_->NumItems(); }
  bool Read(FILE* file);
  bool Write(FILE* file);
  bool IsValid() const;

  void ModifyForTileCopy(int, int, int) {}
  void ModifyForTileMove(int, int, int) {}
  void ModifyForTileInsert(int, int) {}
  void ModifyForTileDelete(int, int) {}

 private:
  TSClass* owner_;
  KTVectorP<TSAnimSetClass*>* sets_;
};

class TSClass {
 public:
  static constexpr int NumSolidityMasks = 10;

  TSClass();
  ~TSClass();

  TSClass(const TSClass&) = delete;
  TSClass& operator=(const TSClass&) = delete;

  bool New(int id, int tileWidth, int tileHeight, int colorDepth);
  bool ReadTileSet(FILE* file);
  // Refuses a set that ReadTileSet would refuse.
  bool SaveTileSet(FILE* file);
  static int PeekAtTileSetID(FILE* file);
  bool RipTileSet(TSRipImageStruct* rip, TSRipStatusFunc status);

  TSHeaderClass* GetHeader() const { return header_; }
  TSTilesClass* GetTiles() const { return tiles_; }
  TSAnimClass* GetAnimSets() const { return anims_; }
  bool IsInitialized() const { return initialized_ != 0; }
  int GetVersion() const { return version_; }
  // Predefined mask 0 to 9 for the current tile size; null before one is set.
  const unsigned char* GetSolidityMask(int number) const;

 private:
  friend class TSTilesClass;
  friend class TSTileClass;

  KHuffman* StartCoder(FILE* file);
  void EndCoder();
  void FreeSolidityMasks();

  TSHeaderClass* header_;
  TSTilesClass* tiles_;
  TSAnimClass* anims_;
  unsigned char initialized_ = 0;
  std::int32_t version_ = 0;
  KHuffman* workingCoder_ = nullptr;
  unsigned char* solidityMasks_[NumSolidityMasks] = {};
};
