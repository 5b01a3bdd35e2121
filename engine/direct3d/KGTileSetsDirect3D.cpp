// Tile textures, page packing and the dynamic level drawing's count buffer.
#include "engine/direct3d/KGTileSetsDirect3D.h"

#include <cstring>
#include <new>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "engine/files/TSClass.h"
#include "engine/templates/KGeometry.h"

namespace {
// Loads tiles into textures of their own and, when the engine has a tile border, copies them into
// large shared page textures with their edge pixels repeated around them. Load drives this:
// CreateTile fills the single textures while the document is open, then AfterCreation plans the
// pages and has BuildPage fill them in turn. FrameTile and BuildPage pass pixels through one
// scratch buffer, so AfterCreation allocates it first. A packed tile gets a chunk with its page
// number and texture coordinates, and chunks also carry the counts that GetDynamicLevelBuffer
// gathers.
constexpr D3DPOOL kPoolByUsage = static_cast<D3DPOOL>(-1);
}  // namespace

// Orders by bytes, not by the 16-bit values: on a little-endian machine 0x0100 (bytes 00 01) sorts
// before 0x0001 (bytes 01 00). Changing this changes the order that chunks_ is kept in.
int KGTileChunkDirect3D::Sort(void* a, void* b) {
  const int order = std::memcmp(static_cast<KGTileChunkDirect3D*>(a)->key, static_cast<KGTileChunkDirect3D*>(b)->key,
                                sizeof(key));
  return order > 0 ? 1 : (order < 0 ? -1 : 0);
}

// Example: 1000 tiles of 64x32 with border 1 on a 1024x1024 limit are padded to 66x34, giving 15
// per row, 67 rows, 30 rows per page and 3 pages. The last page holds 7 rows, so it needs 238
// lines instead of 1024.
KGTilePagePlan PlanTilePages(int tileCount, int tileWidth, int tileHeight, int border, std::uint32_t maxWidth,
                             std::uint32_t maxHeight, std::uint32_t maxAspectRatio) {
  KGTilePagePlan plan;
  plan.paddedWidth = tileWidth + 2 * border;
  plan.paddedHeight = tileHeight + 2 * border;
  const int w = static_cast<int>(maxWidth);
  const int h = static_cast<int>(maxHeight);
  if (tileCount < 1 || plan.paddedWidth > w || plan.paddedHeight > h) return plan;
  plan.packed = true;
  plan.tilesPerRow = w / plan.paddedWidth;
  // Rounds up without losing the exact case: 15 tiles at 15 per row give 14 / 15 + 1 = 1 row, 16
  // give 2. The early return keeps tileCount at 1 or more and tilesPerRow above zero.
  const int rows = (tileCount - 1) / plan.tilesPerRow + 1;
  plan.rowsPerPage = h / plan.paddedHeight;
  plan.pages = (rows - 1) / plan.rowsPerPage + 1;
  plan.pageWidth = w;
  plan.pageHeight = h;
  int last = (rows - (plan.pages - 1) * plan.rowsPerPage) * plan.paddedHeight;
  last += last & 1;
  if (maxAspectRatio != 0) {
    // A short last page could be too wide for its height. With a width of 1024 and a ratio limit
    // of 4 it must be at least 256 high, so the 238 lines of the example become 256.
    const int minimum = static_cast<int>(RoundUpToMultipleReal(static_cast<double>(maxWidth / maxAspectRatio), 2.0));
    if (minimum > last) last = minimum;
  }
  plan.lastPageHeight = last;
  return plan;
}

// With size 32 and border 1, positions 0 and 1 both give 0, position 32 gives 31, and position 33
// is clamped to 31 as well.
int FramedSourceIndex(int position, int size, int border) {
  const int inner = position - border;
  return inner < 0 ? 0 : (inner >= size ? size - 1 : inner);
}

KGError KGTileDirect3D::Load(KGTileSetDirect3D* set, TSTileClass* fileTile, TSClass* document) {
  TSHeaderClass* header = document->GetHeader();
  const int width = header->GetTileWidth();
  const int height = header->GetTileHeight();
  const int depth = header->GetColorDepth();
  KGDirect3DObjects* objects = set->GetD3DObjects();
  D3DLOCKED_RECT locked{};
  // A tile that only feeds a page goes to system memory, where Direct3D 9 lets it be locked again;
  // FrameTile depends on that to read the pixels back.
  texture_ = objects->CreateAndLockTexture(width, height, &locked, 0, 0, D3DFMT_A8R8G8B8,
                                           set->PacksTiles() ? D3DPOOL_SYSTEMMEM : kPoolByUsage);
  if (texture_ == nullptr) return KGError("Could Not Create Direct 3D Texture");
  // The source rows are taken as tightly packed: a 32 pixel wide tile at 24 bits has a stride of 3
  // * 32 = 96 bytes. A palette size is passed for 8-bit tiles and 0 otherwise.
  const bool filled = objects->BlitTile(locked.pBits, locked.Pitch, fileTile->GetGraphicData(), depth / 8 * width,
                                        fileTile->GetAlphaMask(), width, height, depth, document->GetTiles()->GetPalette(),
                                        static_cast<unsigned int>(header->GetTransparentValue()),
                                        depth == 8 ? header->GetPaletteSize() : 0);
  // Unlocked before the result is tested, so a failed blit leaves no lock behind. The texture
  // stays with the tile, whose destructor deletes it.
  objects->UnlockTexture(texture_);
  if (!filled) return KGError("Could Not Create Direct 3D Texture");
  transparent_ = objects->IsTransparent();
  return KGError();
}

KGTileSetDirect3D::KGTileSetDirect3D(KGraphicsEngine* engine, int id)
    : KGTileSet(engine, id), d3dEngine_(static_cast<KGraphicsEngineDirect3D*>(engine)),
      objects_(d3dEngine_->GetD3DObjects()),
      pages_(new KTVectorP<KGTilePageDirect3D*>(64, DefaultDeleteObject, VectorSortNone)),
      chunks_(new KTVectorP<KGTileChunkDirect3D*>(256, DefaultDeleteObject, VectorSortAscending)) {
  // The ascending vector needs its comparison before the first chunk is added or looked up.
  chunks_->RegisterSortFunc(KTVectorP<KGTileChunkDirect3D*>::SortFunc(&KGTileChunkDirect3D::Sort));
}

KGTileSetDirect3D::~KGTileSetDirect3D() {
  delete[] dynamicBuffer_;
  delete[] scratch_;
  delete pages_;
  delete chunks_;
}

// Plans for a single tile because only the fit of one framed tile matters here, not the number of
// pages. The native tile size must be known by the time a tile loads.
bool KGTileSetDirect3D::PacksTiles() const {
  const int border = d3dEngine_->GetTileBorderSize();
  if (border <= 0) return false;
  const D3DCAPS9& caps = *d3dEngine_->GetD3DCaps();
  return PlanTilePages(1, nativeTileWidth_, nativeTileHeight_, border, caps.MaxTextureWidth, caps.MaxTextureHeight,
                       caps.MaxTextureAspectRatio)
      .packed;
}

KGError KGTileSetDirect3D::Load(const char* path) {
  KGError error = KGTileSet::Load(path);
  if (error.IsError()) {
    DeleteDocument();
    return error;
  }
  // Cleared so that a failure without a tile error of its own, such as a failed allocation, does
  // not report one left from an earlier load.
  tileError_ = KGError();
  const bool appended = AppendDocumentTiles();
  DeleteDocument();
  if (!appended) return tileError_.IsError() ? tileError_ : KGError("Tileset Tile Creation Failure");
  AfterCreation();
  return KGError();
}

// Returns null on failure and leaves a loading error in tileError_, from where Load passes it on.
// document_ must still be open, so Load deletes it only after the tiles are appended.
KGTile* KGTileSetDirect3D::CreateTile(TSTileClass* fileTile, int) {
  auto* tile = new (std::nothrow)
      KGTileDirect3D(fileTile->GetSolidityInfo(), fileTile->GetSolidityMask(), maskRowBytes_, nativeTileWidth_,
                     nativeTileHeight_);
  if (tile == nullptr) return nullptr;
  tileError_ = tile->Load(this, fileTile, document_);
  if (!tileError_.IsError()) return tile;
  delete tile;
  return nullptr;
}

bool KGTileSetDirect3D::CreateAsVirtual(int internalId, int width, int height, int count) {
  if (!KGTileSet::CreateAsVirtual(internalId, width, height, count)) return false;
  AfterCreation();
  return true;
}

// Without a border there is neither scratch buffer nor chunk. With forced smooth scrolling the
// scratch buffer is still made, but no pages are built here.
void KGTileSetDirect3D::AfterCreation() {
  const int border = d3dEngine_->GetTileBorderSize();
  if (border <= 0) return;
  const int pw = nativeTileWidth_ + 2 * border;
  const int ph = nativeTileHeight_ + 2 * border;
  // Room for one framed tile at 32 bits a pixel: 32x32 with border 1 takes 34 * 34 = 1156 words.
  // An existing buffer is kept.
  if (scratch_ == nullptr) scratch_ = new std::uint32_t[static_cast<std::size_t>(pw) * ph];
  if (d3dEngine_->GetForceSmoothScrolling()) return;
  if (IsVirtual()) {
    // A virtual set gets one empty chunk per tile and no page, so its chunks hold no usable
    // texture coordinates yet.
    for (int i = 0; i < GetNumTiles(); ++i) chunks_->Add(new KGTileChunkDirect3D());
    return;
  }
  const D3DCAPS9& caps = *d3dEngine_->GetD3DCaps();
  const KGTilePagePlan plan = PlanTilePages(GetNumTiles(), nativeTileWidth_, nativeTileHeight_, border,
                                            caps.MaxTextureWidth, caps.MaxTextureHeight, caps.MaxTextureAspectRatio);
  if (!plan.packed) return;
  // Runs on across the pages: BuildPage advances it through the pointer, so each page starts where
  // the one before ended.
  int nextTile = 0;
  for (int page = 0; page < plan.pages; ++page)
    if (!BuildPage(plan, page, &nextTile)) return;
}

// False stops the packing: the tiles after this point get no chunk.
bool KGTileSetDirect3D::BuildPage(const KGTilePagePlan& plan, int page, int* nextTile) {
  const int pageHeight = page == plan.pages - 1 ? plan.lastPageHeight : plan.pageHeight;
  D3DLOCKED_RECT locked{};
  KGDirect3DTexture* texture =
      objects_->CreateAndLockTexture(plan.pageWidth, pageHeight, &locked, 0, 0, D3DFMT_A8R8G8B8, kPoolByUsage);
  if (texture == nullptr) return false;
  auto* record = new KGTilePageDirect3D();
  record->texture = texture;
  const int perPage = plan.rowsPerPage * plan.tilesPerRow;
  const int left = GetNumTiles() - *nextTile;
  record->tileCount = perPage < left ? perPage : left;
  // Added before any pixel is copied, so pages_ owns the texture even if a tile fails below.
  // pages_ is unsorted, so the index kept in the chunks is not shifted by later pages.
  pages_->Add(record);
  const int pageIndex = pages_->GetNewestItem();
  const int border = d3dEngine_->GetTileBorderSize();
  auto* bits = static_cast<unsigned char*>(locked.pBits);
  for (int t = 0; t < record->tileCount; ++t) {
    const int row = t / plan.tilesPerRow;
    const int column = t % plan.tilesPerRow;
    if (!FrameTile(static_cast<KGTileDirect3D*>(GetTile((*nextTile)++)), plan)) {
      objects_->UnlockTexture(texture);
      return false;
    }
    auto* chunk = new KGTileChunkDirect3D();
    chunk->page = static_cast<std::uint16_t>(pageIndex);
    // The coordinates leave out the border. With 66x34 padded tiles, 15 per row and a 1024 wide
    // page, tile 17 lies in row 1, column 2: left is (2 * 66 + 1) / 1024 = 133 / 1024 and right is
    // 197 / 1024. The vertical ones divide by this page's own height, which may be smaller on the
    // last page.
    chunk->left = static_cast<float>(column * plan.paddedWidth + border) / static_cast<float>(plan.pageWidth);
    chunk->top = static_cast<float>(row * plan.paddedHeight + border) / static_cast<float>(pageHeight);
    chunk->right = chunk->left + static_cast<float>(nativeTileWidth_) / static_cast<float>(plan.pageWidth);
    chunk->bottom = chunk->top + static_cast<float>(nativeTileHeight_) / static_cast<float>(pageHeight);
    chunks_->Add(chunk);
    // Here the border is included, since the scratch tile brings it along. For that same tile 17
    // the offset is 34 pitches plus 2 * 66 * 4 = 528 bytes.
    unsigned char* at = bits + static_cast<std::ptrdiff_t>(row * plan.paddedHeight) * locked.Pitch +
                        column * plan.paddedWidth * 4;
    KGDirect3DObjects::BlitHack(reinterpret_cast<unsigned char*>(scratch_), plan.paddedWidth * 4, at, locked.Pitch,
                                plan.paddedWidth, plan.paddedHeight, plan.paddedWidth, plan.paddedHeight);
  }
  objects_->UnlockTexture(texture);
  return true;
}

// Copies the tile with its edges repeated into the scratch buffer.
bool KGTileSetDirect3D::FrameTile(KGTileDirect3D* tile, const KGTilePagePlan& plan) {
  D3DLOCKED_RECT* locked = objects_->LockTexture(tile != nullptr ? tile->GetTextureObject() : nullptr);
  if (locked == nullptr) return false;
  const int border = d3dEngine_->GetTileBorderSize();
  const auto* source = static_cast<const unsigned char*>(locked->pBits);
  const int pitch = locked->Pitch;
  for (int y = 0; y < plan.paddedHeight; ++y) {
    // Rows are stepped by the locked pitch, which can be larger than the tile width times 4.
    const auto* row = source + static_cast<std::ptrdiff_t>(FramedSourceIndex(y, nativeTileHeight_, border)) * pitch;
    for (int x = 0; x < plan.paddedWidth; ++x)
      std::memcpy(&scratch_[y * plan.paddedWidth + x], row + FramedSourceIndex(x, nativeTileWidth_, border) * 4, 4);
  }
  objects_->UnlockTexture(tile->GetTextureObject());
  return true;
}

KGTilePageDirect3D* KGTileSetDirect3D::GetTilePage(unsigned short n) {
  return n < pages_->NumItems() ? pages_->Get(n) : nullptr;
}

KGTileChunkDirect3D* KGTileSetDirect3D::GetTileChunk(unsigned int n) {
  return n < static_cast<unsigned int>(chunks_->NumItems()) ? chunks_->Get(static_cast<int>(n)) : nullptr;
}

// Reads nine 16-bit values from key. Sort compares nothing but the key, so the probe's other
// fields can stay at their defaults. 0xFFFF means not found.
unsigned short KGTileSetDirect3D::GetTileChunkIndex(unsigned short* const key) {
  KGTileChunkDirect3D probe;
  std::memcpy(probe.key, key, sizeof(probe.key));
  const int index = chunks_->FindExactItem(&probe);
  return index < 0 ? 0xFFFF : static_cast<unsigned short>(index);
}

KGTileChunkDirect3D* KGTileSetDirect3D::GetTileChunk(unsigned short* const key) {
  const unsigned short index = GetTileChunkIndex(key);
  // The range test also turns the 0xFFFF of a failed lookup into null, as long as the set holds no
  // more than 65535 chunks.
  return index < chunks_->NumItems() ? chunks_->Get(index) : nullptr;
}

int KGTileSetDirect3D::GetDynamicLevelBufferEntries() const {
  return d3dEngine_->GetTileBorderSize() > 0 ? chunks_->NumItems() : GetNumTiles();
}

// Hands out three words per entry: the first n take the chunks' frameCount when there is a border,
// the other 2n are zero. The set keeps ownership, and the next call resets the contents and may
// free the buffer.
std::uint32_t* KGTileSetDirect3D::GetDynamicLevelBuffer() {
  const int n = GetDynamicLevelBufferEntries();
  if (dynamicBuffer_ == nullptr || 3 * n > dynamicCapacity_) {
    delete[] dynamicBuffer_;
    // Grows in steps of 256 entries, counted in words: n = 300 gives 512 entries and 1536 words.
    dynamicCapacity_ = 3 * ((n + 255) / 256 * 256);
    dynamicBuffer_ = new std::uint32_t[static_cast<std::size_t>(dynamicCapacity_)];
  }
  std::memset(dynamicBuffer_, 0, sizeof(std::uint32_t) * 3 * static_cast<std::size_t>(n));
  if (d3dEngine_->GetTileBorderSize() > 0)
    for (int i = 0; i < n; ++i) dynamicBuffer_[i] = chunks_->Get(i)->frameCount;
  return dynamicBuffer_;
}

void KGTileSetDirect3D::ClearTileChunkCounts() {
  for (int i = 0; i < chunks_->NumItems(); ++i) chunks_->Get(i)->frameCount = 0;
}

void KGTileSetDirect3D::BindToLevel(int) { ++boundLevels_; }

// Does its work when the last level lets go. With forced smooth scrolling the pages and chunks are
// then dropped, so pointers from GetTilePage and GetTileChunk must not be kept beyond that.
void KGTileSetDirect3D::UnbindFromLevel(int) {
  if (--boundLevels_ > 0) return;
  if (d3dEngine_->GetForceSmoothScrolling()) {
    pages_->Clear();
    chunks_->Clear();
  }
  // Stops an unmatched unbind from leaving a negative count, which would make a later bind count
  // for too little.
  boundLevels_ = 0;
}

// Gives null when the set object itself cannot be allocated.
KGTileSet* KGTileSetsDirect3D::CreateTileSet(int id) { return new (std::nothrow) KGTileSetDirect3D(engine_, id); }
