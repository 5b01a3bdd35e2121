// Tile-map layers on Direct3D. A layer draws its visible cells either from a
// vertex buffer kept per viewport (static levels: every cell's quad written
// once, found again per tile through sorted tile lists) or, with dynamic
// levels, by regrouping the visible cells every frame by texture page and
// draw class into the engine's shared vertex buffer. Both ways consult the
// game's draw-tile hook; the records handed to it are read by the game in
// place, so their field order and widths must not change.
#pragma once

#include <cstdint>

#include "engine/core/KGDrawTileInfo.h"
#include "engine/core/KGLevel.h"
#include "engine/direct3d/KGBoundObjectBaseDirect3D.h"
#include "engine/direct3d/KGDirect3DResources.h"
#include "engine/direct3d/KGDynamicVertexBuffer.h"
#include "engine/templates/KTVector.h"
#include "engine/templates/KTVectorP.h"
#include "platform/direct3d9/d3dx_math.h"

class KGLayerDirect3D;
class KGLevelDirect3D;
class KGTileSetDirect3D;
class KGraphicsEngineDirect3D;

// One visible cell of a dynamic layer draw, in the engine's scratch buffer.
struct KGLayerCellRecord {
  // The settings value of a cell the engine draws itself.
  static constexpr std::uint32_t kEngineDrawn = 0xFFFF;

  struct Vertex {
    float x, y, z, u, v;
  };

  std::uint32_t tileId;
  std::uint32_t settings;
  std::int32_t column;
  std::int32_t row;
  float x;
  float y;
  // Top-left, top-right, bottom-left, top-right, bottom-right, bottom-left.
  Vertex vertices[6];
};

// What the Direct3D layers hand to the draw-tile hook.
struct KGDrawTileInfoD3D : KGDrawTileInfo {
  std::int32_t vertexStart = 0;
  KGLayerCellRecord* cellRecord = nullptr;
  void* vertexWrite = nullptr;
};

// The hook's call kinds.
enum KGDrawTileCallKind : std::uint32_t {
  KGDrawTileDraw = 0,
  KGDrawTileAsk = 1,
  KGDrawTileWriteVertices = 2,
  KGDrawTileBeforeGroup = 3,
};

// A tile's texture rectangle with the cell's flips applied.
struct KGTileTexCoords {
  float left, top, right, bottom;
};

// The chunk's rectangle on its page with a tile border, else the whole
// texture; also the whole texture for an empty cell or a tile without chunk.
KGTileTexCoords GetCellTexCoords(KGTileSetDirect3D* set, std::uint32_t tile, std::uint32_t settings);
// A vertex's position at its start, its texture coordinates at the offset.
void WriteLayerVertex(char* at, unsigned long vertexSize, unsigned long texCoordOffset,
                      const KGLayerCellRecord::Vertex& vertex);

// A sorted position in a tile list: a row's top (its cells as the value) or
// a cell's left (its first vertex as the value). Ordered by the key only.
template <class Value>
struct KGLayerTileListItem {
  KGLayerTileListItem() = default;
  explicit KGLayerTileListItem(float position) : key(position) {}
  bool operator==(const KGLayerTileListItem& other) const { return key == other.key; }
  bool operator<(const KGLayerTileListItem& other) const { return key < other.key; }
  bool operator>(const KGLayerTileListItem& other) const { return key > other.key; }

  float key = 0.0f;
  Value value{};
};

using KGLayerTileListItemDimension2 = KGLayerTileListItem<std::uint32_t>;
using KGLayerTileListItemDimension1 = KGLayerTileListItem<KTVector<KGLayerTileListItemDimension2>*>;

// Where one tile stands in a static layer buffer: its rows, and in each row
// its cells, both ascending.
class KGLayerTileList {
 public:
  using Cells = KTVector<KGLayerTileListItemDimension2>;
  using Rows = KTVector<KGLayerTileListItemDimension1>;

  KGLayerTileList() = default;
  ~KGLayerTileList();
  KGLayerTileList(const KGLayerTileList&) = delete;
  KGLayerTileList& operator=(const KGLayerTileList&) = delete;

  // Cells must come row by row, left to right.
  void AddCell(float top, float left, std::uint32_t firstVertex);
  // Null while the tile does not occur.
  Rows* GetRows() const { return rows; }
  int GetMemUsed();

 private:
  Rows* rows = nullptr;
};

// A static layer's quads for one viewport and the tile lists over them.
class KGLayerVBuffer {
 public:
  explicit KGLayerVBuffer(int viewPortId) : viewPortId(viewPortId) {}
  ~KGLayerVBuffer();
  KGLayerVBuffer(const KGLayerVBuffer&) = delete;
  KGLayerVBuffer& operator=(const KGLayerVBuffer&) = delete;

  KGError CreateVBuffer(KGraphicsEngineDirect3D* engine, KGLevelDirect3D* level, KGLayerDirect3D* layer,
                        unsigned long vertexFormat, unsigned long vertexSize, unsigned long texCoordOffset);
  // Refills the quads while the buffer's contents are lost.
  bool Update();
  bool UpdateTileLists();
  int GetMemUsed();

  KGraphicsEngineDirect3D* engine = nullptr;
  KGLevelDirect3D* level = nullptr;
  KGLayerDirect3D* layer = nullptr;
  int viewPortId;
  KGDirect3DVertexBuffer* vertexBuffer = nullptr;
  int tileWidth = 0;
  int tileHeight = 0;
  int columns = 0;
  int rows = 0;
  KTVectorP<KGLayerTileList*>* tileLists = nullptr;
  unsigned long texCoordOffset = 0;

 private:
  // The cell that buffer column k, row r repeats.
  std::uint32_t CellAt(int k, int r) const;
  void DestroyBuffers();
};

class KGLayerDirect3D : public KGLayer, public KGBoundObjectBaseDirect3D {
 public:
  // Bits of the tile texture stage word besides the stage.
  static constexpr std::uint32_t kStageSetUp = 0x80000000u;
  static constexpr std::uint32_t kStageTextures = 0x40000000u;

  KGLayerDirect3D(KGraphicsEngine* engine, KGLevel* level);
  ~KGLayerDirect3D() override;

  void SetVBufferType(unsigned long vertexFormat, unsigned long vertexSize, unsigned long texCoordOffset);
  void SetTileTextureStage(unsigned long stage, bool setUp, bool textures);
  unsigned long GetTileTextureStage() const { return tileTextureStage; }
  // Stage 0, set up, textures set unless the tile set is virtual.
  void ResetTileTextureStage() { SetTileTextureStage(0, true, true); }
  KGDynamicVertexBuffer* GetDynamicVertexBuffer() const { return dynamicBuffer; }

  KGError BindToViewPort(int viewPortId) override;
  KGError UnbindFromViewPort(int viewPortId) override;
  KGError Draw(int viewPortId) override;
  void InitIsoViewTrace(KGIsoViewTraceFunc trace, KGViewPort* view) override;
  const D3DXMATRIX& GetIsoTraceMatrix() const { return isoTraceMatrix; }

  KGLayerVBuffer* GetVBuffer(int viewPortId);
  int GetVBufferMemUsed();
  // Force-smooth-scrolling bookkeeping over a rectangle of cells.
  void UpdateChunkBuffer(KTRect<int> cells);
  KGTileSetDirect3D* GetD3DTileSet() const;

 protected:
  friend class KGLevelDirect3D;
  struct DynamicDraw;
  struct DynamicBatch;

  void NewIsoViewTraceCol() override;
  int FindVBuffer(int viewPortId);
  bool RenderDynamicData(DynamicDraw& draw, const DynamicBatch& batch, char** lockTarget);

 private:
  bool TakeDynamicShare();
  void ReleaseDynamicShare();
  void SetDeviceState(IDirect3DDevice9* device, KGDirect3DVertexBuffer* buffer);
  void RestoreDeviceState(IDirect3DDevice9* device);
  bool GrowLayerScratch(KGViewPort* view);
  void DrawStatic(KGLayerVBuffer* buffer);
  void DrawStaticTile(KGLayerVBuffer* buffer, int tile, int* lastPage, KGDrawTileInfoD3D* info);
  void DrawDynamic(KGDirect3DVertexBuffer* buffer, bool isometric);
  void CountCells(DynamicDraw& draw);
  void GroupCells(DynamicDraw& draw);
  void WriteCellRecords(DynamicDraw& draw);
  void FillAndDraw(DynamicDraw& draw);
  void DrawBatchRuns(DynamicDraw& draw, int group, int offset, int record, int cells);
  void DrawBatchGroups(DynamicDraw& draw, int group, int offset, int record, int cells);
  void AskForCells(DynamicDraw& draw, std::uint32_t tile, int firstRecord, int cells, int* vertexStart);
  void MarkChunkNeighbours(int column, int row);

  KGraphicsEngineDirect3D* engine;
  KGLevelDirect3D* level;
  KTVectorP<KGLayerVBuffer*>* vertexBuffers;
  KGDynamicVertexBuffer* dynamicBuffer = nullptr;
  std::uint32_t tileTextureStage = 0;
  // Zero until the constructor sets the default type, so that setting it
  // takes the dynamic share.
  unsigned long vertexFormat = 0;
  unsigned long vertexSize = 0;
  unsigned long texCoordOffset = 0;
  std::uint32_t* chunkBuffer = nullptr;
  int chunkBufferWidth = 0;
  int chunkBufferHeight = 0;
  D3DXMATRIX isoTraceMatrix{};
};
