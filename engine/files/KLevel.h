// The document form of a level (".KGL"): a header, an ordered list of tile
// map layers and the registry of tile sets the layers may use. The runtime
// level and the back ends build their own objects from it; it knows nothing
// of drawing. Every operation answers false, null or its getter's failure
// value and prints nothing.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/templates/KGeometry.h"
#include "engine/templates/KTVectorP.h"

class KHuffman;
class KLevel;

// How a layer follows the camera on one axis; interpreted by the layer view
// computation, stored unchanged here.
enum KLayerScrollType : std::int32_t {};
// Where the camera starts; interpreted by the runtime level.
enum KLayerInitialViewType : std::int32_t {};
// A bit number 0 to 15 in the settings half of a tile cell.
enum KTileSettingsFlagType : std::int32_t {};

struct KLayerRowInfo {
  bool empty = true;
  std::uint32_t firstColumn = 0;
  std::uint32_t lastColumn = 0;
};

// The level's knowledge of one tile set; not stored in the file.
class KTileSetInfo {
 public:
  KTileSetInfo() = default;
  KTileSetInfo(int id, int numTiles);

  bool SetID(int id);
  bool SetNumTiles(int numTiles);
  int GetID() const { return id_; }
  int GetNumTiles() const { return numTiles_; }

 private:
  void Clear();

  std::int32_t id_ = -1;
  std::int32_t numTiles_ = 0;
};

class KLevelHeader {
 public:
  explicit KLevelHeader(KLevel* owner);

  bool New(int id);
  bool Read(FILE* file);
  bool Write(FILE* file);

  bool ChangeID(int id);
  bool ChangeInitialViewType(KLayerInitialViewType type);
  bool ChangePrimaryLayer(int index);
  bool ChangeInitialView(unsigned int column, unsigned int row);

  int GetID() const { return id_; }
  int GetPrimaryLayer() const { return primaryLayer_; }
  KLayerInitialViewType GetInitialViewType() const { return initialViewType_; }
  unsigned int GetInitialViewX() const { return initialViewColumn_; }
  unsigned int GetInitialViewY() const { return initialViewRow_; }
  bool IsInitialized() const { return initialized_ != 0; }
  bool CreatedSuccessfully() const { return created_ != 0; }

 private:
  KLevel* owner_;
  unsigned char created_;
  unsigned char initialized_ = 0;
  std::int32_t id_ = -1;
  std::int32_t primaryLayer_ = 0;
  KLayerInitialViewType initialViewType_{};
  std::uint32_t initialViewColumn_ = 0;
  std::uint32_t initialViewRow_ = 0;
};

class KLayer {
 public:
  static constexpr unsigned int NoTile = 0xFFFF;
  // Sizes come from files: a layer holds at most this many cells (64 MiB),
  // a level at most MaxLevelCells in all its layers.
  static constexpr std::uint64_t MaxCells = std::uint64_t{1} << 24;
  static constexpr std::uint64_t MaxLevelCells = std::uint64_t{1} << 26;

  explicit KLayer(KLevel* owner);
  ~KLayer();

  KLayer(const KLayer&) = delete;
  KLayer& operator=(const KLayer&) = delete;

  bool New(unsigned int width, unsigned int height, unsigned int tileSetID, KLayerScrollType scrollX,
           KLayerScrollType scrollY, KPoint relativeOffset, KPoint constantScroll);
  // The layer record only; the tile map travels in the level's Huffman body.
  bool Read(FILE* file);
  bool Write(FILE* file);

  bool ChangeDimensions(unsigned int width, unsigned int height);
  bool InsertRow(unsigned int at, unsigned int count);
  bool InsertCol(unsigned int at, unsigned int count);
  bool DeleteRow(unsigned int at, unsigned int count);
  bool DeleteCol(unsigned int at, unsigned int count);

  bool ChangeScrollTypeX(KLayerScrollType type);
  bool ChangeScrollTypeY(KLayerScrollType type);
  bool ChangeRelativeOffset(KPoint offset);
  bool ChangeConstantScroll(KPoint scroll);
  bool ChangeTileSetID(unsigned int tileSetID);

  unsigned int GetTile(unsigned int column, unsigned int row) const;
  bool SetTile(unsigned int column, unsigned int row, unsigned int cell);
  unsigned short GetTileID(unsigned int column, unsigned int row) const;
  bool SetTileID(unsigned int column, unsigned int row, unsigned short id);
  unsigned short GetTileSettings(unsigned int column, unsigned int row) const;
  bool SetTileSettings(unsigned int column, unsigned int row, unsigned short settings);
  bool GetTileSettingsFlag(unsigned int column, unsigned int row, KTileSettingsFlagType flag) const;
  bool SetTileSettingsFlag(unsigned int column, unsigned int row, KTileSettingsFlagType flag, bool set);
  bool FlipTileSettingsFlag(unsigned int column, unsigned int row, KTileSettingsFlagType flag);

  KLayerRowInfo* GetRowInfo(unsigned int row) const;
  // Takes ownership of the block.
  void SetSettings(unsigned int* settings);

  unsigned int GetWidth() const { return width_; }
  unsigned int GetHeight() const { return height_; }
  unsigned int GetTileSetID() const { return tileSetID_; }
  KLayerScrollType GetScrollTypeX() const { return scrollTypeX_; }
  KLayerScrollType GetScrollTypeY() const { return scrollTypeY_; }
  KPoint GetRelativeOffset() const { return relativeOffset_; }
  KPoint GetConstantScroll() const { return constantScroll_; }
  unsigned int* GetSettings() const { return settings_; }
  unsigned int* GetTileMap() const { return tileMap_; }
  bool IsInitialized() const { return initialized_ != 0; }
  bool CreatedSuccessfully() const { return created_ != 0; }

 private:
  friend class KLayers;

  bool TileMapValid() const;
  void RecomputeRowInfo(int firstRow, int count);
  bool IsCellInMap(unsigned int column, unsigned int row) const;
  bool IsTileIDAllowed(unsigned int id) const;
  int TileCount() const;
  void CopyFrom(const KLayer& from);
  void ReplaceMap(unsigned int width, unsigned int height, unsigned int* map, KLayerRowInfo* rowInfo);
  bool AllocateMap(unsigned int width, unsigned int height, unsigned int*& map, KLayerRowInfo*& rowInfo) const;
  bool SetFlagBit(unsigned int column, unsigned int row, KTileSettingsFlagType flag, int how);

  KLevel* owner_;
  unsigned char created_;
  unsigned char initialized_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t tileSetID_ = 0xFFFFFFFFu;
  KLayerScrollType scrollTypeX_{};
  KLayerScrollType scrollTypeY_{};
  KPoint relativeOffset_;
  KPoint constantScroll_;
  unsigned int* settings_ = nullptr;
  unsigned int* tileMap_ = nullptr;
  KLayerRowInfo* rowInfo_ = nullptr;
};

class KLayers {
 public:
  explicit KLayers(KLevel* owner);
  ~KLayers();

  KLayers(const KLayers&) = delete;
  KLayers& operator=(const KLayers&) = delete;

  bool New(int tileSetID, unsigned int width, unsigned int height, unsigned int numLayers);
  bool Add(unsigned int index, unsigned int width, unsigned int height, unsigned int tileSetID,
           KLayerScrollType scrollX, KLayerScrollType scrollY, KPoint relativeOffset, KPoint constantScroll);
  bool Move(int from, int to);
  bool Copy(int from, int to);
  bool Remove(int index);

  int GetNumLayers() const;
  KLayer* GetLayer(int index) const;

  // The layer count, the layer records and the Huffman body of tile maps.
  bool Read(FILE* file);
  bool Write(FILE* file);

  void* NewKLayerFunc();
  void* CopyKLayerFunc(void* to, void* from);

  bool IsInitialized() const { return initialized_ != 0; }
  bool CreatedSuccessfully() const { return created_ != 0; }

 private:
  bool ReadLayerRecords(FILE* file, int count);
  bool ReadTileMaps(FILE* file);
  void RegisterTileMaps(KHuffman& coder) const;
  std::uint64_t CountCells() const;

  KLevel* owner_;
  unsigned char created_;
  unsigned char initialized_ = 0;
  KTVectorP<KLayer*>* layers_ = nullptr;
};

class KLevel {
 public:
  static constexpr std::uint32_t Signature = 0xFEDCBA01u;
  static constexpr std::uint32_t ClassVersion = 0;

  KLevel();
  ~KLevel();

  KLevel(const KLevel&) = delete;
  KLevel& operator=(const KLevel&) = delete;

  bool New(int levelID, int tileSetID, unsigned int width, unsigned int height, unsigned int numLayers);
  bool Read(FILE* file);
  bool Write(FILE* file);
  // The distinct tile-set IDs a level file needs, in order of first use; the
  // caller deletes the list. Leaves the file where the peek stopped.
  static KTVector<int>* PeekAtNeededTileSetIDs(FILE* file);

  bool AddTileSet(KTileSetInfo info);
  bool UpdateTileSet(KTileSetInfo info);
  bool RemoveTileSet(int id);
  KTileSetInfo* GetTileSet(int id) const;

  KLevelHeader* GetHeader() const { return header_; }
  KLayers* GetLayers() const { return layers_; }
  bool IsInitialized() const { return initialized_ != 0; }
  bool CreatedSuccessfully() const { return created_ != 0; }

 private:
  friend class KLayers;

  // The coder lives in the level while the layers use it, so a level
  // deleted meanwhile takes it along.
  KHuffman* StartCoder(FILE* file);
  void EndCoder();
  int FindTileSet(int id) const;

  KLevelHeader* header_;
  KLayers* layers_;
  KTVectorP<KTileSetInfo*>* tileSets_;
  unsigned char created_ = 0;
  unsigned char initialized_ = 0;
  KHuffman* workingCoder_ = nullptr;
};
