// Static layer drawing: a system-memory buffer with one quad per cell (and
// a viewport's worth of repeated cells on a wrapping axis), tile lists that
// find each tile's visible cells by binary search, and the draw over them.
#include <algorithm>
#include <cstring>

#include "engine/core/KGViewPort.h"
#include "engine/direct3d/KGLayerDirect3D.h"
#include "engine/direct3d/KGTileSetsDirect3D.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"

namespace {

// Builds and draws a layer as a grid of quads. CreateVBuffer sizes the grid, then Update writes
// four vertices per cell and UpdateTileLists records, tile by tile, the first vertex of the cells
// that show it. Both read the map through CellAt and number cells as (r * columns + k) * 4, so a
// list entry leads straight to its quad; the two must change together. DrawStatic then goes
// through the lists tile by tile, which keeps texture changes few, and needs a buffer on which
// CreateVBuffer has succeeded.
constexpr std::uint32_t kEmptyTile = 0xFFFF;
// The flip flags sit in the low 16 bits of a cell, the tile id in the high 16: 0x00050006 is tile
// 5, flipped both ways.
constexpr std::uint32_t kFlipHorizontal = 2;
constexpr std::uint32_t kFlipVertical = 4;

}  // namespace

// Without a tile border a tile has a texture of its own and the quad spans it from 0 to 1. With a
// border, tiles share pages and the chunk gives the tile's part of its page; a missing chunk
// leaves the full span.
KGTileTexCoords GetCellTexCoords(KGTileSetDirect3D* set, std::uint32_t tile, std::uint32_t settings) {
  KGTileTexCoords uv{0.0f, 0.0f, 1.0f, 1.0f};
  const bool border = set != nullptr && set->GetD3DEngine()->GetTileBorderSize() > 0;
  if (border && tile != kEmptyTile) {
    if (const KGTileChunkDirect3D* chunk = set->GetTileChunk(static_cast<unsigned int>(tile)))
      uv = KGTileTexCoords{chunk->left, chunk->top, chunk->right, chunk->bottom};
  }
  // Swapping edges mirrors the picture and leaves the corner positions alone, so it works on a
  // page as well: 0.25 to 0.5 becomes 0.5 to 0.25.
  if ((settings & kFlipHorizontal) != 0) std::swap(uv.left, uv.right);
  if ((settings & kFlipVertical) != 0) std::swap(uv.top, uv.bottom);
  return uv;
}

// Copies by byte offset because the vertex layout is the caller's choice; bytes outside position
// and texture coordinates stay as they were. With a size of 20 and an offset of 12 the coordinates
// just fit (12 + 8 = 20).
void WriteLayerVertex(char* at, unsigned long vertexSize, unsigned long texCoordOffset,
                      const KGLayerCellRecord::Vertex& vertex) {
  std::memcpy(at, &vertex.x, 3 * sizeof(float));
  // A vertex type too small for its offset gets no texture coordinates.
  if (texCoordOffset + 2 * sizeof(float) <= vertexSize) std::memcpy(at + texCoordOffset, &vertex.u, 2 * sizeof(float));
}

// The rows hold their cell vectors as plain pointers, so these are deleted before the row vector
// that leads to them.
KGLayerTileList::~KGLayerTileList() {
  if (rows == nullptr) return;
  for (int i = 0; i < rows->NumItems(); ++i) delete rows->Get(i).value;
  delete rows;
}

// Cells must arrive row by row from the top, since the new top is compared with the last row
// alone. The rows are made on the first cell, so a tile that appears nowhere keeps a null pointer,
// which DrawStaticTile takes as nothing to draw.
void KGLayerTileList::AddCell(float top, float left, std::uint32_t firstVertex) {
  if (rows == nullptr) rows = new Rows(4, VectorSortAscending);
  if (rows->NumItems() == 0 || rows->GetLast().key != top) {
    KGLayerTileListItemDimension1 row(top);
    row.value = new Cells(4, VectorSortAscending);
    rows->Add(row);
  }
  KGLayerTileListItemDimension2 cell(left);
  cell.value = firstVertex;
  rows->GetLast().value->Add(cell);
}

int KGLayerTileList::GetMemUsed() {
  int total = 4;
  if (rows == nullptr) return total;
  total += rows->GetMemUsed();
  for (int i = 0; i < rows->NumItems(); ++i) total += rows->Get(i).value->GetMemUsed();
  return total;
}

KGLayerVBuffer::~KGLayerVBuffer() { DestroyBuffers(); }

// Nulls the pointers so that CreateVBuffer can call this on a fresh object and the destructor can
// call it again later.
void KGLayerVBuffer::DestroyBuffers() {
  delete vertexBuffer;
  vertexBuffer = nullptr;
  delete tileLists;
  tileLists = nullptr;
}

// Counts the tile lists but not the vertex buffer.
int KGLayerVBuffer::GetMemUsed() {
  if (tileLists == nullptr) return 0;
  int total = tileLists->GetMemUsed();
  for (int i = 0; i < tileLists->NumItems(); ++i) total += tileLists->Get(i)->GetMemUsed();
  return total;
}

// Can be called again to rebuild, since old buffers go first. viewPortId is read here, not set, so
// it must be in place before the call. On failure the tile lists stay null.
KGError KGLayerVBuffer::CreateVBuffer(KGraphicsEngineDirect3D* owner, KGLevelDirect3D* ownerLevel,
                                      KGLayerDirect3D* ownerLayer, unsigned long vertexFormat, unsigned long vertexSize,
                                      unsigned long offset) {
  DestroyBuffers();
  engine = owner;
  level = ownerLevel;
  layer = ownerLayer;
  texCoordOffset = offset;
  tileWidth = layer->GetTileWidth();
  tileHeight = layer->GetTileHeight();
  const KGViewPort* view = engine->GetViewPort(viewPortId);
  // Extra cells on a wrapping axis, rounded up to cover the view: 640 pixels of 32-pixel tiles
  // give 639 / 32 + 1 = 20, and 641 give 21. With them a view that starts near the layer's end can
  // be drawn without a second pass.
  const auto extra = [view](bool wraps, int viewSize, int tileSize) {
    return wraps && view != nullptr && tileSize > 0 ? (viewSize - 1) / tileSize + 1 : 0;
  };
  columns = static_cast<int>(layer->GetWidth()) +
            extra(layer->GetHorzWrapping(), view != nullptr ? view->viewWidth : 0, tileWidth);
  rows = static_cast<int>(layer->GetHeight()) +
         extra(layer->GetVertWrapping(), view != nullptr ? view->viewHeight : 0, tileHeight);
  vertexBuffer = engine->GetD3DObjects()->CreateVertexBuffer(static_cast<unsigned long>(columns) * rows * 4,
                                                             vertexFormat, vertexSize, true, 0, nullptr);
  if (vertexBuffer == nullptr) return KGError("Failed To Create Vertex Buffer");
  Update();
  UpdateTileLists();
  return KGError();
}

// The remainder folds the extra cells back onto the map: in a layer 10 cells wide, column 23 shows
// column 3.
std::uint32_t KGLayerVBuffer::CellAt(int k, int r) const {
  const int width = static_cast<int>(layer->GetWidth());
  const int height = static_cast<int>(layer->GetHeight());
  const unsigned int* map = layer->GetTileMap();
  // Must precede the remainders, which would divide by zero on an empty layer.
  if (map == nullptr || width == 0 || height == 0) return kEmptyTile << 16;
  return map[(r % height) * width + k % width];
}

// Writes only a buffer marked lost; one that is not keeps its contents and counts as success.
// False means there is no buffer or the lock failed.
bool KGLayerVBuffer::Update() {
  if (vertexBuffer == nullptr) return false;
  if (!vertexBuffer->lost) return true;
  KGDirect3DObjects* objects = engine->GetD3DObjects();
  auto* data = static_cast<char*>(objects->LockVertexBuffer(vertexBuffer, 0));
  if (data == nullptr) return false;
  const unsigned long size = static_cast<unsigned long>(vertexBuffer->vertexSize);
  KGTileSetDirect3D* set = layer->GetD3DTileSet();
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) {
      const std::uint32_t cell = CellAt(k, r);
      const KGTileTexCoords uv = GetCellTexCoords(set, cell >> 16, cell & 0xFFFF);
      const float x = static_cast<float>(k * tileWidth);
      const float y = static_cast<float>(r * tileHeight);
      const float right = x + static_cast<float>(tileWidth);
      const float bottom = y + static_cast<float>(tileHeight);
      // Corners run top left, top right, bottom left, bottom right, the order of the two-triangle
      // strip in DrawStaticTile. Positions are layer pixels; scrolling is left to the world
      // matrix.
      const KGLayerCellRecord::Vertex quad[4] = {{x, y, 1.0f, uv.left, uv.top},
                                                 {right, y, 1.0f, uv.right, uv.top},
                                                 {x, bottom, 1.0f, uv.left, uv.bottom},
                                                 {right, bottom, 1.0f, uv.right, uv.bottom}};
      // Empty cells get a quad too, which keeps the position computable: with 30 columns, row 2
      // and column 5 start at vertex (60 + 5) * 4 = 260.
      char* at = data + static_cast<std::size_t>(r * columns + k) * 4 * size;
      for (int i = 0; i < 4; ++i) WriteLayerVertex(at + i * size, size, texCoordOffset, quad[i]);
    }
  }
  objects->UnlockVertexBuffer(vertexBuffer);
  return true;
}

// Ids the tile set does not hold (from a level file, say) are left out
// like empty cells.
bool KGLayerVBuffer::UpdateTileLists() {
  delete tileLists;
  KGTileSetDirect3D* set = layer->GetD3DTileSet();
  const int count = set != nullptr ? set->GetNumTiles() : 0;
  tileLists = new KTVectorP<KGLayerTileList*>(count, DefaultDeleteObject, VectorSortNone);
  // A list's index is its tile id, so tiles without cells need a list as well.
  for (int t = 0; t < count; ++t) tileLists->Add(new KGLayerTileList());
  // Row by row, left to right, as AddCell requires.
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) {
      const std::uint32_t tile = CellAt(k, r) >> 16;
      if (tile == kEmptyTile || tile >= static_cast<std::uint32_t>(count)) continue;
      tileLists->Get(static_cast<int>(tile))
          ->AddCell(static_cast<float>(r * tileHeight), static_cast<float>(k * tileWidth),
                    static_cast<std::uint32_t>((r * columns + k) * 4));
    }
  }
  return true;
}

void KGLayerDirect3D::DrawStatic(KGLayerVBuffer* buffer) {
  D3DXMATRIX world;
  // Moves the layer against the scroll position: a vertex at x 320 lands at 20 when subViewLeft is
  // 300.
  D3DXMatrixTranslation(&world, -static_cast<float>(subViewLeft), -static_cast<float>(subViewTop), 0.0f);
  engine->GetD3DObjects()->GetDevice()->SetTransform(D3DTS_WORLD, &world);
  KGDrawTileInfoD3D info;
  // Carried from tile to tile so that a page shared by successive tiles is bound once; -1 stands
  // for no page yet.
  int lastPage = -1;
  for (int t = 0; t < buffer->tileLists->NumItems(); ++t) DrawStaticTile(buffer, t, &lastPage, &info);
}

void KGLayerDirect3D::DrawStaticTile(KGLayerVBuffer* buffer, int tile, int* lastPage, KGDrawTileInfoD3D* info) {
  KGLayerTileList::Rows* tileRows = buffer->tileLists->Get(tile)->GetRows();
  if (tileRows == nullptr) return;
  const float left = static_cast<float>(subViewLeft);
  const float top = static_cast<float>(subViewTop);
  const float rightBound = left + static_cast<float>(viewWidth);
  const float bottomBound = top + static_cast<float>(viewHeight);
  // A row is visible from one tile height above the view's top. With top 100 and height 32 the
  // search is for 68, so of rows at 64, 96 and 128 the walk starts at 96.
  int row = tileRows->FindItem(KGLayerTileListItemDimension1(top - static_cast<float>(buffer->tileHeight)), nullptr);
  if (row >= tileRows->NumItems()) return;
  KGTileSetDirect3D* set = GetD3DTileSet();
  KGDirect3DObjects* objects = engine->GetD3DObjects();
  IDirect3DDevice9* device = objects->GetDevice();
  const DWORD stage = tileTextureStage & 0xFF;
  const bool textures = (tileTextureStage & kStageTextures) != 0;
  // Must agree with the border setting in force when the buffer was filled, because that decided
  // whether the coordinates address a page or a whole texture.
  const bool border = engine->GetTileBorderSize() > 0;
  if (border) {
    const KGTileChunkDirect3D* chunk = set->GetTileChunk(static_cast<unsigned int>(tile));
    if (chunk != nullptr && textures && chunk->page != *lastPage) {
      if (KGTilePageDirect3D* page = set->GetTilePage(chunk->page))
        objects->SetTexture(static_cast<int>(stage), page->texture);
      *lastPage = chunk->page;
    }
  }
  const KGDrawTileFunc& hook = engine->GetDrawTileFunc();
  // Without borders the texture is bound at the first visible cell, so a tile whose cells all lie
  // outside the view costs no texture change.
  bool firstCell = true;
  std::uint16_t shownId = static_cast<std::uint16_t>(tile);
  // Keys ascend, so the first row at or past the bottom edge ends the walk; the cell loop stops at
  // the right edge in the same way.
  for (; row < tileRows->NumItems() && tileRows->Get(row).key < bottomBound; ++row) {
    KGLayerTileList::Cells* cells = tileRows->Get(row).value;
    int cell = cells->FindItem(KGLayerTileListItemDimension2(left - static_cast<float>(buffer->tileWidth)), nullptr);
    for (; cell < cells->NumItems() && cells->Get(cell).key < rightBound; ++cell) {
      if (!border && firstCell) {
        KGTile* shown = set->IsVirtual() ? nullptr : ComputeActualTile(set->GetTile(tile), &shownId);
        if (textures && shown != nullptr)
          objects->SetTexture(static_cast<int>(stage), static_cast<KGTileDirect3D*>(shown)->GetTextureObject());
      }
      firstCell = false;
      const std::uint32_t firstVertex = cells->Get(cell).value;
      *info = KGDrawTileInfoD3D{};
      info->callKind = KGDrawTileAsk;
      info->tileId = shownId;
      info->vertexStart = static_cast<std::int32_t>(firstVertex);
      // The record is reset before each call, so nothing a hook writes into it reaches the next
      // cell. A nonzero answer skips the engine's own draw of this cell.
      if (hook(engine, info) != 0) continue;
      device->DrawPrimitive(D3DPT_TRIANGLESTRIP, firstVertex, 2);
    }
  }
}
