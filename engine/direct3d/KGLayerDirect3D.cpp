// Direct3D layers: their vertex type and the share of the engine's dynamic
// buffer, viewport binding, the device state around a layer draw, the
// isometric trace corners and the force-smooth-scrolling chunk buffer.
#include "engine/direct3d/KGLayerDirect3D.h"

#include <new>

#include "engine/core/KGViewPort.h"
#include "engine/direct3d/KGLevelDirect3D.h"
#include "engine/direct3d/KGTileSetsDirect3D.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"

namespace {

// A layer draws from one of two kinds of vertex buffer. With dynamic levels it holds a counted
// share of an engine buffer matched by vertex format; otherwise it owns one KGLayerVBuffer for
// each viewport it is bound to. Draw picks the buffer, sets the device state, draws and puts the
// state back to fixed values. For isometric views InitIsoViewTrace builds the matrix with which
// NewIsoViewTraceCol turns tile corners into screen points. Separately, UpdateChunkBuffer keeps a
// cached chunk index for every map cell and looks up only the stale ones.
constexpr unsigned long kDefaultVertexFormat = D3DFVF_XYZ | D3DFVF_TEX1;
// Three position floats take 12 bytes and two texture coordinates 8, so the coordinates start at
// offset 12.
constexpr unsigned long kDefaultVertexSize = 20;
constexpr unsigned long kDefaultTexCoordOffset = 12;

float Radians(double degrees) { return static_cast<float>(degrees / 180.0 * 3.141592653589793); }

}  // namespace

KGLayerDirect3D::KGLayerDirect3D(KGraphicsEngine* engine, KGLevel* level)
    : KGBoundObjectBase(engine),
      KGLayer(engine, level),
      KGBoundObjectBaseDirect3D(engine),
      engine(static_cast<KGraphicsEngineDirect3D*>(engine)),
      level(static_cast<KGLevelDirect3D*>(level)),
      vertexBuffers(new KTVectorP<KGLayerVBuffer*>(4, DefaultDeleteObject, VectorSortNone)) {
  D3DXMatrixIdentity(&isoTraceMatrix);
  ResetTileTextureStage();
  SetVBufferType(kDefaultVertexFormat, kDefaultVertexSize, kDefaultTexCoordOffset);
}

KGLayerDirect3D::~KGLayerDirect3D() {
  DeleteBoundObjects();
  ReleaseDynamicShare();
  delete[] chunkBuffer;
  delete vertexBuffers;
}

KGTileSetDirect3D* KGLayerDirect3D::GetD3DTileSet() const { return static_cast<KGTileSetDirect3D*>(GetTileSet()); }

// Packs the stage number into the low byte with flags above it, which SetDeviceState takes apart
// again. A virtual tile set never gets the textures flag, whatever the caller asks for.
void KGLayerDirect3D::SetTileTextureStage(unsigned long stage, bool setUp, bool textures) {
  const bool virtualSet = GetTileSet() != nullptr && GetTileSet()->IsVirtual();
  tileTextureStage = static_cast<std::uint32_t>(stage & 0xFF) | (setUp ? kStageSetUp : 0u) |
                     (textures && !virtualSet ? kStageTextures : 0u);
}

void KGLayerDirect3D::SetVBufferType(unsigned long format, unsigned long size, unsigned long offset) {
  // Only the format is compared, so a new size or offset under the same format is ignored; both
  // must follow from the format.
  if (format == vertexFormat) return;
  vertexFormat = format;
  vertexSize = size;
  texCoordOffset = offset;
  // Buffers of viewports already bound are made again, because their vertices have the old layout.
  if (!engine->GetDynamicLevels()) {
    for (int i = 0; i < vertexBuffers->NumItems(); ++i)
      vertexBuffers->Get(i)->CreateVBuffer(engine, level, this, vertexFormat, vertexSize, texCoordOffset);
  }
  // Shares are matched by format, so the old one no longer fits and must be given back before
  // another is taken.
  ReleaseDynamicShare();
  if (engine->GetDynamicLevels()) TakeDynamicShare();
}

// Overwrites dynamicBuffer, so a share still held must be released first or its reference would
// never be given back.
bool KGLayerDirect3D::TakeDynamicShare() {
  return !engine->CreateDynamicVertexBuffer(&dynamicBuffer, vertexFormat, vertexSize).IsError();
}

// Release may destroy the record, so the pointer is cleared, which also makes a second call
// harmless.
void KGLayerDirect3D::ReleaseDynamicShare() {
  if (dynamicBuffer != nullptr) dynamicBuffer->Release();
  dynamicBuffer = nullptr;
}

int KGLayerDirect3D::FindVBuffer(int viewPortId) {
  for (int i = 0; i < vertexBuffers->NumItems(); ++i) {
    if (vertexBuffers->Get(i)->viewPortId == viewPortId) return i;
  }
  return -1;
}

KGLayerVBuffer* KGLayerDirect3D::GetVBuffer(int viewPortId) {
  const int index = FindVBuffer(viewPortId);
  return index < 0 ? nullptr : vertexBuffers->Get(index);
}

int KGLayerDirect3D::GetVBufferMemUsed() {
  int total = 0;
  for (int i = 0; i < vertexBuffers->NumItems(); ++i) total += vertexBuffers->Get(i)->GetMemUsed();
  return total;
}

KGError KGLayerDirect3D::BindToViewPort(int viewPortId) {
  if (GetD3DTileSet() != nullptr) GetD3DTileSet()->BindToLevel(level->GetID());
  if (engine->GetDynamicLevels()) return KGLayer::BindToViewPort(viewPortId);
  auto* buffer = new KGLayerVBuffer(viewPortId);
  KGError error = buffer->CreateVBuffer(engine, level, this, vertexFormat, vertexSize, texCoordOffset);
  // The base class binds the viewport only once the buffer exists, so a failed creation does not
  // leave the layer bound without one. The buffer joins vertexBuffers only after both steps
  // succeed and is deleted here otherwise.
  if (!error.IsError()) error = KGLayer::BindToViewPort(viewPortId);
  if (error.IsError()) {
    delete buffer;
    return error;
  }
  vertexBuffers->Add(buffer);
  return KGError();
}

KGError KGLayerDirect3D::UnbindFromViewPort(int viewPortId) {
  if (GetD3DTileSet() != nullptr) GetD3DTileSet()->UnbindFromLevel(level->GetID());
  // The base class unbinds first, so the viewport is let go even when no buffer is found and an
  // error is returned.
  KGLayer::UnbindFromViewPort(viewPortId);
  if (!engine->GetDynamicLevels() && !vertexBuffers->Remove(FindVBuffer(viewPortId), true))
    return KGError("Could Find Proper Vertex Buffer For Removal");
  return KGError();
}

// Room for every cell the layer can show through its current state.
bool KGLayerDirect3D::GrowLayerScratch(KGViewPort* view) {
  // A flat view counts one column and one row more than the spans: 20 by 15 needs 21 * 16 = 336
  // records.
  const int needed = view->IsIsometric() ? GetTotalIsoTiles() : (columnSpan + 1) * (rowSpan + 1);
  // The scratch memory belongs to the engine and is shared by its layers. It only grows, and its
  // contents are lost when it does.
  if (needed <= engine->layerScratchCapacity) return true;
  ::operator delete(engine->layerScratch);
  // Set to 0 before allocating, so that after a failure the capacity agrees with the null pointer
  // and the next call tries again.
  engine->layerScratchCapacity = 0;
  engine->layerScratch = ::operator new(sizeof(KGLayerCellRecord) * static_cast<std::size_t>(needed), std::nothrow);
  if (engine->layerScratch == nullptr) return false;
  engine->layerScratchCapacity = needed;
  return true;
}

KGError KGLayerDirect3D::Draw(int viewPortId) {
  KGViewPort* view = engine->GetViewPort(viewPortId);
  KGDirect3DObjects* objects = engine->GetD3DObjects();
  // Having nothing to draw with, or a device that is not ready, counts as success, so a lost
  // device does not raise errors from every layer.
  if (view == nullptr || GetD3DTileSet() == nullptr || !engine->IsD3DDeviceReady()) return KGError();
  const bool dynamic = engine->GetDynamicLevels();
  KGLayerVBuffer* staticBuffer = nullptr;
  KGDirect3DVertexBuffer* buffer = nullptr;
  if (dynamic) {
    // A level made while the device was lost could not take its share then.
    if (dynamicBuffer == nullptr) TakeDynamicShare();
    if (dynamicBuffer != nullptr) buffer = dynamicBuffer->buffer;
  } else {
    staticBuffer = GetVBuffer(viewPortId);
    if (staticBuffer != nullptr) buffer = staticBuffer->vertexBuffer;
  }
  // The wrapper can exist while its Direct3D buffer is null, as after a device reset that could
  // not make it again.
  if (buffer == nullptr || buffer->buffer == nullptr)
    return KGError("Could Not Find Proper Vertex Buffer For Rendering");
  // This comes before any device state is touched, so leaving here needs no restore.
  if (dynamic ? !GrowLayerScratch(view) : !staticBuffer->Update()) return KGError();
  IDirect3DDevice9* device = objects->GetDevice();
  SetDeviceState(device, buffer);
  if (dynamic)
    DrawDynamic(buffer, view->IsIsometric());
  else
    DrawStatic(staticBuffer);
  RestoreDeviceState(device);
  return KGError();
}

void KGLayerDirect3D::SetDeviceState(IDirect3DDevice9* device, KGDirect3DVertexBuffer* buffer) {
  device->SetFVF(static_cast<DWORD>(vertexFormat));
  device->SetSoftwareVertexProcessing(TRUE);
  device->SetStreamSource(0, buffer->buffer, 0, static_cast<UINT>(vertexSize));
  if ((tileTextureStage & kStageSetUp) != 0) {
    const DWORD stage = tileTextureStage & 0xFF;
    // The stage passes the texture's colour and alpha through alone, ignoring vertex colour and
    // earlier stages. Disabling the next stage ends the blending chain there.
    device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage + 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  }
  // The default vertex format has no normals, which lighting would need.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
}

// Puts back fixed values, not the ones found before the draw, so a caller's own settings for these
// states do not survive a layer. All blend stages are covered, not just the one the layer set up.
void KGLayerDirect3D::RestoreDeviceState(IDirect3DDevice9* device) {
  const DWORD stages = engine->GetD3DCaps()->MaxTextureBlendStages;
  for (DWORD stage = 0; stage < stages; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  }
  for (D3DRENDERSTATETYPE wrap : {D3DRS_WRAP0, D3DRS_WRAP1, D3DRS_WRAP2, D3DRS_WRAP3}) device->SetRenderState(wrap, 0);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetSoftwareVertexProcessing(FALSE);
  device->SetFVF(KGDirect3DObjects::kUnitFormat);
}

// The matrix comes first: the base trace already asks for the first tile's
// corners.
void KGLayerDirect3D::InitIsoViewTrace(KGIsoViewTraceFunc trace, KGViewPort* view) {
  // Without a view the matrix of the previous trace stays in use.
  if (view != nullptr) {
    D3DXMATRIX turnZ, tiltX, centre;
    D3DXMatrixRotationZ(&turnZ, Radians(view->turn));
    // A tilt of 90 gives no rotation, a view straight from above, while a tilt of 30 turns the
    // plane by 60 degrees.
    D3DXMatrixRotationX(&tiltX, Radians(90.0 - view->tilt));
    D3DXMatrixTranslation(&centre, static_cast<float>(view->viewWidth * 0.5),
                          static_cast<float>(view->viewHeight * 0.5), 0.0f);
    // D3DX applies the left matrix first, so points are turned, then tilted, then moved to the
    // middle of the view. Another order would rotate them about the wrong point.
    D3DXMatrixMultiply(&isoTraceMatrix, &turnZ, &tiltX);
    D3DXMatrixMultiply(&isoTraceMatrix, &isoTraceMatrix, &centre);
  }
  KGLayer::InitIsoViewTrace(trace, view);
}

// Works on the tile at the trace's current position, so trace_.x and trace_.y must be set before
// the call. The corners run from the tile's origin along x, then along y, and back, and a 32-wide
// tile at zoom 1.5 spans 48.
void KGLayerDirect3D::NewIsoViewTraceCol() {
  const float w = static_cast<float>(GetTileWidth() * zoom);
  const float h = static_cast<float>(GetTileHeight() * zoom);
  const float x = trace_.x;
  const float y = trace_.y;
  const D3DXVECTOR3 corners[4] = {{x, y, 1.0f}, {x + w, y, 1.0f}, {x + w, y + h, 1.0f}, {x, y + h, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    D3DXVECTOR3 moved;
    D3DXVec3TransformCoord(&moved, &corners[i], &isoTraceMatrix);
    trace_.corners[i] = KPoint(moved.x, moved.y);
  }
}

namespace {

// Bit 0 of a chunk-buffer entry: its chunk must be looked up again.
constexpr std::uint32_t kChunkStale = 1;
constexpr std::uint16_t kChunkKeyFill = 0xFFF8;

// Joins the cell's bits from 13 upwards, moved down to bit 0, with its bits 1 and 2, and keeps 16
// bits. Cell 0x20006 gives 0x10 | 6 = 0x16.
std::uint16_t ChunkCode(std::uint32_t cell) { return static_cast<std::uint16_t>((cell >> 13) | (cell & 6)); }

}  // namespace

// Covers the 3 x 3 block including the cell itself, which is how a changed cell gets its own stale
// bit. Positions that ValidateXY answers with a negative coordinate are skipped.
void KGLayerDirect3D::MarkChunkNeighbours(int column, int row) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const POINT at = ValidateXY(column + dx, row + dy, false);
      if (at.x >= 0 && at.y >= 0) chunkBuffer[at.y * chunkBufferWidth + at.x] |= kChunkStale;
    }
  }
}

// An entry holds the chunk index in its upper 16 bits, the cell's code in bits 1 to 15 and the
// stale flag in bit 0. The first pass compares codes with the map and marks changes, the second
// looks up the index of every stale entry.
void KGLayerDirect3D::UpdateChunkBuffer(KTRect<int> cells) {
  const int width = static_cast<int>(GetWidth());
  const int height = static_cast<int>(GetHeight());
  unsigned int* map = GetTileMap();
  if (map == nullptr || width == 0 || height == 0) return;
  const bool resized = chunkBuffer == nullptr || width != chunkBufferWidth || height != chunkBufferHeight;
  if (resized) {
    delete[] chunkBuffer;
    chunkBuffer = new std::uint32_t[static_cast<std::size_t>(width) * height];
    chunkBufferWidth = width;
    chunkBufferHeight = height;
    for (int i = 0; i < width * height; ++i) chunkBuffer[i] = 0xFFF0;
  }
  const bool inside = cells.left >= 0 && cells.top >= 0 && cells.right <= width && cells.bottom <= height;
  // A rectangle that leaves the map is not clipped but replaced by the whole map, as is any
  // rectangle after a resize, when no entry has been compared yet.
  if (resized || !inside) cells = KTRect<int>(0, 0, width, height);
  for (int row = cells.top; row < cells.bottom; ++row) {
    for (int column = cells.left; column < cells.right; ++column) {
      std::uint32_t& entry = chunkBuffer[row * width + column];
      // Bit 0 is masked off the code because the entry uses it as the stale flag.
      const std::uint32_t code = ChunkCode(map[row * width + column]) & 0xFFFEu;
      if ((entry & 0xFFFE) == code) continue;
      // The old index is kept until the second pass. This line also clears the stale flag, so the
      // marking must come after it.
      entry = (entry & 0xFFFF0000u) | code;
      MarkChunkNeighbours(column, row);
    }
  }
  KGTileSetDirect3D* set = GetD3DTileSet();
  // Runs over the whole map, since marked neighbours can lie outside the given cells. Without a
  // tile set the flags stay for a later call.
  for (int i = 0; set != nullptr && i < width * height; ++i) {
    if ((chunkBuffer[i] & kChunkStale) == 0) continue;
    unsigned short key[9];
    for (unsigned short& part : key) part = kChunkKeyFill;
    key[5] = static_cast<unsigned short>(chunkBuffer[i] & 0xFFFE);
    const std::uint32_t index = set->GetTileChunkIndex(key);
    // Stores the index and clears the flag in one step: index 3 with code 0x16 becomes 0x00030016.
    chunkBuffer[i] = (index << 16) | (chunkBuffer[i] & 0xFFFE);
  }
}
