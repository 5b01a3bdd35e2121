// Dynamic layer drawing: every frame the visible cells are counted per tile
// (or chunk), grouped by texture page, draw class and tile, written as cell
// records, and streamed batch by batch through the shared vertex buffer,
// each run of one page and class drawn with one call.
#include <algorithm>
#include <cstring>

#include "engine/direct3d/KGLayerDirect3D.h"
#include "engine/direct3d/KGTileSetsDirect3D.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"

namespace {

// Draws the visible cells in two walks over the map: the first counts them per tile, the second
// puts each cell into the slot range those counts reserved, so cells of one tile lie side by side
// without the cells being sorted. DynamicDraw carries the state between the steps, and its arrays
// change meaning on the way, so the steps must run in DrawDynamic's order. The records then go
// into the locked vertex buffer, and RenderDynamicData unlocks, draws and relocks it per batch.
// The hook gives a tile's draw class during counting and may later write vertices, prepare a group
// or draw claimed cells.
constexpr std::uint32_t kEmptyTile = 0xFFFF;
// A count word holds the number of cells in bits 0 to 19, the draw class in bits 20 and 21 and the
// page in bits 22 to 31: page 3, class 1 and 5 cells give 0x00D00005.
constexpr std::uint32_t kCountMask = 0x000FFFFFu;
constexpr std::uint32_t kGroupKeyMask = 0xFFF00000u;
// A start word keeps the index of a tile's first record in its low 30 bits and the draw class in
// the top two.
constexpr std::uint32_t kStartMask = 0x3FFFFFFFu;
constexpr std::uint32_t kFlipBits = 6;
constexpr int kCellVertices = 6;

std::uint32_t DrawClassOf(std::uint32_t word) { return (word >> 20) & 3; }
std::uint32_t PageOf(std::uint32_t word) { return word >> 22; }

struct VisibleCell {
  std::uint32_t tile;
  std::uint32_t settings;
  int column;
  int row;
  float x;
  float y;
};

// Hands a cell on with its shown tile; empty cells and ids the set has no
// entry for (a level file may hold any id) are left out.
template <class Visit>
void VisitCell(KGLayer& layer, KGTileSet* set, int entries, bool smooth, unsigned int cell, int column, int row,
               float x, float y, Visit& visit) {
  std::uint16_t tile = static_cast<std::uint16_t>(cell >> 16);
  std::uint32_t settings = cell & 0xFFFF;
  // Force-smooth scrolling takes the stored tile as it is, without ComputeActualTile, and keeps
  // just the flip bits of the settings.
  if (smooth) {
    settings = cell & kFlipBits;
  } else if (tile != kEmptyTile && !set->IsVirtual()) {
    layer.ComputeActualTile(set->GetTile(tile), &tile);
  }
  // The shown tile can differ from the stored one, so these tests must come after
  // ComputeActualTile. The range test also protects the per-tile arrays, which are indexed by this
  // id.
  if (tile == kEmptyTile || tile >= entries) return;
  visit(VisibleCell{tile, settings, column, row, x, y});
}

// The rectangle of the layer's own state, rows and columns wrapping into
// the map.
template <class Visit>
void WalkFlatCells(KGLayer& layer, KGTileSet* set, int entries, bool smooth, Visit visit) {
  const int width = static_cast<int>(layer.GetWidth());
  if (layer.firstCell == nullptr || width == 0) return;
  const float stepX = static_cast<float>(layer.GetTileWidth() * layer.zoom);
  const float stepY = static_cast<float>(layer.GetTileHeight() * layer.zoom);
  unsigned int* rowStart = layer.firstCell;
  unsigned int* rowEnd = layer.firstRowEnd;
  int mapRow = layer.wrappedFirstRow;
  float y = static_cast<float>(layer.subTileScreenY - layer.screenTop);
  // Both spans are inclusive: a rowSpan of 3 visits four rows.
  for (int r = 0; r <= layer.rowSpan; ++r) {
    unsigned int* cell = rowStart;
    int column = layer.wrappedFirstColumn;
    float x = static_cast<float>(layer.subTileScreenX - layer.screenLeft);
    for (int k = 0; k <= layer.columnSpan; ++k) {
      VisitCell(layer, set, entries, smooth, *cell, column, mapRow, x, y, visit);
      ++cell;
      ++column;
      x += stepX;
      // The pointer wraps within its map row. On a map 10 cells wide, a first column of 8 and a
      // columnSpan of 3 visit columns 8, 9, 0 and 1.
      if (cell == rowEnd) {
        cell -= width;
        column = 0;
      }
    }
    rowStart += width;
    rowEnd += width;
    ++mapRow;
    // Both pointers go back by the whole map together; otherwise the column wrap would compare
    // against the end of another row.
    if (rowStart >= layer.mapEnd) {
      rowStart -= layer.cellCount;
      rowEnd -= layer.cellCount;
      mapRow = 0;
    }
    y += stepY;
  }
}

// The runs of the isometric row list, placed relative to the camera.
template <class Visit>
void WalkIsometricCells(KGLayer& layer, KGTileSet* set, int entries, bool smooth, Visit visit) {
  const int width = static_cast<int>(layer.GetWidth());
  const float stepX = static_cast<float>(layer.GetTileWidth() * layer.zoom);
  for (int i = 0; i < layer.isoRows->NumItems(); ++i) {
    const KGLayerStateIsoRow& row = layer.isoRows->Get(i);
    unsigned int* cell = row.firstCell;
    if (cell == nullptr) continue;
    int column = row.firstColumn;
    float x = static_cast<float>(row.x * layer.zoom);
    const float y = static_cast<float>(row.y * layer.zoom);
    for (int k = 0; k < row.tileCount; ++k) {
      VisitCell(layer, set, entries, smooth, *cell, column, row.mapRow, x, y, visit);
      ++cell;
      ++column;
      x += stepX;
      // The run wraps at the end of its own map row, so row.mapRow holds for all its cells.
      if (cell == row.rowEnd) {
        cell -= width;
        column = 0;
      }
    }
  }
}

}  // namespace

// Everything one dynamic layer draw works with.
struct KGLayerDirect3D::DynamicDraw {
  // One info record serves all calls, so fields that a call kind does not set keep their earlier
  // values. The answer means the class bits for KGDrawTileAsk and "vertices written" for
  // KGDrawTileWriteVertices; for the other two kinds it is ignored.
  int Ask(KGDrawTileCallKind kind, std::uint32_t tile) {
    info.callKind = kind;
    info.tileId = static_cast<std::uint16_t>(tile);
    return (*hook)(engine, &info);
  }
  // Splits one block of 3 * entries words, so entries must be set before the call.
  void TakeArrays(std::uint32_t* arrays) {
    counts = arrays;
    starts = arrays + entries;
    order = arrays + 2 * entries;
  }
  template <class Visit>
  void Walk(KGLayerDirect3D& layer, Visit visit) {
    if (isometric)
      WalkIsometricCells(layer, set, entries, smooth, visit);
    else
      WalkFlatCells(layer, set, entries, smooth, visit);
  }

  KGraphicsEngine* engine;
  const KGDrawTileFunc* hook;
  KGTileSetDirect3D* set;
  KGDirect3DObjects* objects;
  KGDirect3DVertexBuffer* buffer;
  bool border;
  bool smooth;
  bool isometric;
  int entries;
  // Per tile (or chunk) the counts N, the starts S and the order O; after
  // grouping, O holds the groups and S their sizes.
  std::uint32_t* counts = nullptr;
  std::uint32_t* starts = nullptr;
  std::uint32_t* order = nullptr;
  int groupCount = 0;
  int total = 0;
  // Borrowed from the engine's layerScratch, which must have room for total records.
  KGLayerCellRecord* records;
  KGDrawTileInfoD3D info;
};

// A filled batch: its cell count and the number of records written so far.
struct KGLayerDirect3D::DynamicBatch {
  int cells;
  int written;
};

// Works from the layer's current view state (first cell, spans and wrapped start, or the isometric
// rows), which must be up to date before the call.
void KGLayerDirect3D::DrawDynamic(KGDirect3DVertexBuffer* buffer, bool isometric) {
  KGTileSetDirect3D* set = GetD3DTileSet();
  DynamicDraw draw{};
  draw.engine = engine;
  draw.hook = &engine->GetDrawTileFunc();
  draw.set = set;
  draw.objects = engine->GetD3DObjects();
  draw.buffer = buffer;
  draw.border = engine->GetTileBorderSize() > 0;
  draw.smooth = engine->GetForceSmoothScrolling();
  draw.isometric = isometric;
  draw.records = static_cast<KGLayerCellRecord*>(engine->layerScratch);
  // A count of zero marks a chunk as not yet met in CountCells. Leftovers from an earlier draw
  // would suppress the question to the hook and inflate the total.
  if (draw.border) set->ClearTileChunkCounts();
  if (draw.smooth)
    UpdateChunkBuffer(KTRect<int>(wrappedFirstColumn, wrappedFirstRow, wrappedFirstColumn + columnSpan + 1,
                                  wrappedFirstRow + rowSpan + 1));
  // The vertices already carry the cells' final positions in the layer, so the world transform
  // must not move them again.
  draw.objects->GetDevice()->SetTransform(D3DTS_WORLD, &g_worldIdentity);
  draw.entries = set->GetDynamicLevelBufferEntries();
  // With a border the counts live in the chunks until the arrays take them.
  if (!draw.border) draw.TakeArrays(set->GetDynamicLevelBuffer());
  CountCells(draw);
  if (draw.border) draw.TakeArrays(set->GetDynamicLevelBuffer());
  GroupCells(draw);
  WriteCellRecords(draw);
  FillAndDraw(draw);
}

void KGLayerDirect3D::CountCells(DynamicDraw& draw) {
  draw.Walk(*this, [&draw](const VisibleCell& cell) {
    if (!draw.border) {
      std::uint32_t& count = draw.counts[cell.tile];
      // Zero means the tile was not met yet, so the hook is asked on its first cell only. Answer 2
      // and three cells leave 0x00200003. The page bits stay zero here, so groups are ordered by
      // class and then tile.
      if (count == 0) count = (static_cast<std::uint32_t>(draw.Ask(KGDrawTileAsk, cell.tile)) & 3) << 20;
      ++count;
      return;
    }
    KGTileChunkDirect3D* chunk = draw.set->GetTileChunk(static_cast<unsigned int>(cell.tile));
    if (chunk->frameCount == 0) {
      const auto answer = static_cast<std::uint32_t>(draw.Ask(KGDrawTileAsk, cell.tile));
      // With a virtual set, an answer of 13 (binary 1101) gives class 1 and group 3: bits 2 and up
      // land at bit 22, where other sets store the page.
      chunk->frameCount = (answer & 3) << 20;
      // A virtual set has no pages: the hook's group number orders its cells.
      chunk->frameCount |= draw.set->IsVirtual() ? (answer & ~3u) << 20 : static_cast<std::uint32_t>(chunk->page) << 22;
    }
    ++chunk->frameCount;
  });
}

// Turns the counts into reserved record ranges, ordered so that groups sharing a page and class
// are neighbours.
void KGLayerDirect3D::GroupCells(DynamicDraw& draw) {
  const int n = draw.entries;
  for (int i = 0; i < n; ++i) {
    // The tile number replaces the count in the low 20 bits, so comparing whole words sorts by
    // page, then class, then tile.
    draw.order[i] = (draw.counts[i] & kGroupKeyMask) | static_cast<std::uint32_t>(i);
    draw.counts[i] &= kCountMask;
  }
  // An insertion sort works in place and is quick when the entries are nearly in order. Tiles
  // without cells are sorted along; FillAndDraw drops them.
  for (int i = 1; i < n; ++i) {
    const std::uint32_t entry = draw.order[i];
    int j = i;
    for (; j > 0 && draw.order[j - 1] > entry; --j) draw.order[j] = draw.order[j - 1];
    draw.order[j] = entry;
  }
  // Each start is the sum of the counts before it. If tile 4 with 2 cells is followed by tile 7
  // with 3, they start at records 0 and 2, and the total is 5.
  std::uint32_t start = 0;
  for (int j = 0; j < n; ++j) {
    const std::uint32_t tile = draw.order[j] & kCountMask;
    draw.starts[tile] = start | (DrawClassOf(draw.order[j]) << 30);
    start += draw.counts[tile];
  }
  draw.total = static_cast<int>(start);
  // From here on a count is the tile's write position within its range, so it must begin at zero;
  // WriteCellRecords raises it back to the number of cells.
  std::memset(draw.counts, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(n));
}

// Repeats the walk of CountCells and relies on meeting the same cells, since the ranges were sized
// from that walk.
void KGLayerDirect3D::WriteCellRecords(DynamicDraw& draw) {
  const float w = static_cast<float>(GetTileWidth() * zoom);
  const float h = static_cast<float>(GetTileHeight() * zoom);
  const bool virtualSet = draw.set->IsVirtual();
  draw.Walk(*this, [&](const VisibleCell& cell) {
    const std::uint32_t start = draw.starts[cell.tile];
    const std::uint32_t index = (start & kStartMask) + draw.counts[cell.tile];
    // Only a hook that changed the map while asked could bring more cells.
    if (index >= static_cast<std::uint32_t>(draw.total)) return;
    ++draw.counts[cell.tile];
    KGLayerCellRecord& record = draw.records[index];
    const bool claimed = (start >> 30) != 0;
    record.tileId = cell.tile;
    // This value decides whether FillAndDraw offers the cell to the hook for writing. kEngineDrawn
    // skips the question, while an unclaimed cell of a virtual set gets 0 and is still offered.
    record.settings = claimed ? cell.settings : (virtualSet ? 0 : KGLayerCellRecord::kEngineDrawn);
    record.column = cell.column;
    record.row = cell.row;
    record.x = cell.x;
    record.y = cell.y;
    const KGTileTexCoords uv = GetCellTexCoords(draw.set, cell.tile, cell.settings);
    const KGLayerCellRecord::Vertex topLeft{cell.x, cell.y, 1.0f, uv.left, uv.top};
    const KGLayerCellRecord::Vertex topRight{cell.x + w, cell.y, 1.0f, uv.right, uv.top};
    const KGLayerCellRecord::Vertex bottomLeft{cell.x, cell.y + h, 1.0f, uv.left, uv.bottom};
    const KGLayerCellRecord::Vertex bottomRight{cell.x + w, cell.y + h, 1.0f, uv.right, uv.bottom};
    const KGLayerCellRecord::Vertex order[kCellVertices] = {topLeft,  topRight,    bottomLeft,
                                                            topRight, bottomRight, bottomLeft};
    std::copy(order, order + kCellVertices, record.vertices);
  });
}

void KGLayerDirect3D::FillAndDraw(DynamicDraw& draw) {
  for (int j = 0; j < draw.entries; ++j) {
    const std::uint32_t entry = draw.order[j];
    const std::uint32_t cells = draw.counts[entry & kCountMask];
    if (cells == 0) continue;
    // Packs the non-empty groups to the front. groupCount never passes j, so no unread order entry
    // is overwritten, and the per-tile starts are no longer needed once the records are placed.
    draw.order[draw.groupCount] = entry;
    draw.starts[draw.groupCount] = cells;
    ++draw.groupCount;
  }
  // Counts whole cells, so no quad is split between batches: 1000 vertices hold 166 cells.
  const int capacity = draw.buffer->vertexCount / kCellVertices;
  auto* write = static_cast<char*>(draw.objects->LockVertexBuffer(draw.buffer, 0));
  if (write == nullptr) return;
  // With a capacity of 0 the loop would write past the buffer. The lock is already held here, so
  // this exit has to release it.
  if (draw.total == 0 || capacity == 0) {
    draw.objects->UnlockVertexBuffer(draw.buffer);
    return;
  }
  const auto size = static_cast<unsigned long>(draw.buffer->vertexSize);
  int batch = 0;
  for (int r = 0; r < draw.total; ++r) {
    // Testing before the write means a flush happens only when another cell follows, so the last
    // batch is never empty. With a capacity of 100 and 250 records, flushes come at r = 100 and r
    // = 200, and the final call draws 50.
    if (batch == capacity) {
      if (!RenderDynamicData(draw, DynamicBatch{batch, r}, &write)) return;
      batch = 0;
    }
    KGLayerCellRecord* record = &draw.records[r];
    bool written = false;
    if (record->settings != KGLayerCellRecord::kEngineDrawn) {
      // The hook may fill the six vertices in the locked buffer itself; on answer 0 the prepared
      // ones are written. The slot is used up either way, which keeps records and vertices in
      // step.
      draw.info.cellRecord = record;
      draw.info.vertexWrite = write;
      written = draw.Ask(KGDrawTileWriteVertices, record->tileId) != 0;
    }
    if (!written) {
      for (int v = 0; v < kCellVertices; ++v)
        WriteLayerVertex(write + v * size, size, texCoordOffset, record->vertices[v]);
    }
    write += kCellVertices * size;
    ++batch;
  }
  RenderDynamicData(draw, DynamicBatch{batch, draw.total}, nullptr);
}

// Draws the batch.cells records that end just before batch.written, then locks the buffer for the
// next batch unless lockTarget is null. False means that lock failed; the buffer is then unlocked
// and the caller stops.
bool KGLayerDirect3D::RenderDynamicData(DynamicDraw& draw, const DynamicBatch& batch, char** lockTarget) {
  const int first = batch.written - batch.cells;
  int group = 0;
  int groupStart = 0;
  // Finds the group holding the batch's first record. With groups of 40, 100 and 110 cells and
  // first = 100, it stops at the second group with groupStart = 40, so 60 of its cells were drawn
  // earlier.
  while (group < draw.groupCount && groupStart + static_cast<int>(draw.starts[group]) <= first)
    groupStart += static_cast<int>(draw.starts[group++]);
  // Direct3D 9 cannot draw from a vertex buffer that is still locked.
  draw.objects->UnlockVertexBuffer(draw.buffer);
  if (draw.border)
    DrawBatchRuns(draw, group, first - groupStart, first, batch.cells);
  else
    DrawBatchGroups(draw, group, first - groupStart, first, batch.cells);
  if (lockTarget == nullptr) return true;
  *lockTarget = static_cast<char*>(draw.objects->LockVertexBuffer(draw.buffer, 0));
  return *lockTarget != nullptr;
}

// With a tile border: consecutive groups of one page and draw class form a
// run, drawn by one call unless the hook claimed it.
void KGLayerDirect3D::DrawBatchRuns(DynamicDraw& draw, int group, int offset, int record, int cells) {
  const bool textures = (tileTextureStage & kStageTextures) != 0;
  const int stage = static_cast<int>(tileTextureStage & 0xFF);
  // Pages have ten bits, so this value matches none and the first run sets its texture.
  std::uint32_t lastPage = ~0u;
  int vertex = 0;
  while (cells > 0 && group < draw.groupCount) {
    const std::uint32_t key = draw.order[group] & kGroupKeyMask;
    const std::uint32_t drawClass = DrawClassOf(key);
    if (textures && PageOf(key) != lastPage) {
      lastPage = PageOf(key);
      if (KGTilePageDirect3D* page = draw.set->GetTilePage(static_cast<unsigned short>(lastPage)))
        draw.objects->SetTexture(stage, page->texture);
    }
    int runCells = 0;
    for (; cells > 0 && group < draw.groupCount && (draw.order[group] & kGroupKeyMask) == key; ++group) {
      // The offset skips cells of the first group that the previous batch drew, and the minimum
      // stops at the batch's end; later groups start at their first cell.
      const int inBatch = std::min(static_cast<int>(draw.starts[group]) - offset, cells);
      offset = 0;
      const std::uint32_t tile = draw.order[group] & kCountMask;
      // The hook is told of each tile in the run, although an unclaimed run is drawn only after
      // all of them.
      if (!textures) draw.Ask(KGDrawTileBeforeGroup, tile);
      if (drawClass != 0) AskForCells(draw, tile, record, inBatch, &vertex);
      record += inBatch;
      runCells += inBatch;
      cells -= inBatch;
    }
    if (drawClass == 0) {
      // Two triangles per cell. For claimed runs AskForCells has already moved vertex on.
      draw.objects->GetDevice()->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(vertex),
                                               static_cast<UINT>(2 * runCells));
      vertex += kCellVertices * runCells;
    }
  }
}

// Without a border every tile has its own texture: one call per group.
void KGLayerDirect3D::DrawBatchGroups(DynamicDraw& draw, int group, int offset, int record, int cells) {
  const bool textures = (tileTextureStage & kStageTextures) != 0;
  const int stage = static_cast<int>(tileTextureStage & 0xFF);
  int vertex = 0;
  for (; cells > 0 && group < draw.groupCount; ++group) {
    const int inBatch = std::min(static_cast<int>(draw.starts[group]) - offset, cells);
    offset = 0;
    const std::uint32_t tile = draw.order[group] & kCountMask;
    auto* own =
        draw.set->IsVirtual() ? nullptr : static_cast<KGTileDirect3D*>(draw.set->GetTile(static_cast<int>(tile)));
    // If no texture is set here, the hook gets its chance to prepare the device before the group
    // is drawn.
    if (textures && own != nullptr)
      draw.objects->SetTexture(stage, own->GetTextureObject());
    else
      draw.Ask(KGDrawTileBeforeGroup, tile);
    if (DrawClassOf(draw.order[group]) != 0) {
      AskForCells(draw, tile, record, inBatch, &vertex);
    } else {
      draw.objects->GetDevice()->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(vertex),
                                               static_cast<UINT>(2 * inBatch));
      vertex += kCellVertices * inBatch;
    }
    record += inBatch;
    cells -= inBatch;
  }
}

// The hook draws each cell of a claimed group from its six vertices.
void KGLayerDirect3D::AskForCells(DynamicDraw& draw, std::uint32_t tile, int firstRecord, int cells, int* vertexStart) {
  // The vertex start advances by six per cell whatever the hook answers, so the following groups
  // still find their own vertices.
  for (int c = 0; c < cells; ++c) {
    const KGLayerCellRecord& record = draw.records[firstRecord + c];
    draw.info.settings = static_cast<std::uint16_t>(record.settings);
    draw.info.column = record.column;
    draw.info.row = record.row;
    draw.info.x = record.x;
    draw.info.y = record.y;
    draw.info.vertexStart = *vertexStart;
    draw.Ask(KGDrawTileDraw, tile);
    *vertexStart += kCellVertices;
  }
}
