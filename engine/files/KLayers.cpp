// The ordered layer list of a level document, and the part of the ".KGL"
// file it owns: the layer count, the layer records and the Huffman body
// holding every tile map.
#include <bit>

#include "engine/files/FileWords.h"
#include "engine/files/KHuffman.h"
#include "engine/files/KLevel.h"

// Holds a level's layers behind an initialized flag that New or Read can set once; until then
// edits, lookups and Write are refused. Reading goes in stages: the records give the map sizes,
// the shared Huffman body then fills the maps, and each map is checked before the list counts as
// loaded. Writing follows the same order. Only list position ties a record to its map, so both
// directions register the buffers through one function. Cells pass through as raw memory without
// byte swapping, hence the endianness check.
static_assert(std::endian::native == std::endian::little, "tile maps travel as little-endian cells");

KLayers::KLayers(KLevel* owner)
    : owner_(owner), created_(owner != nullptr), layers_(new KTVectorP<KLayer*>(4, DefaultDeleteObject, VectorSortNone)) {
  // KLayer's copy constructor is deleted, so the vector gets callbacks that create a blank layer
  // with the right owner and fill it through CopyFrom.
  layers_->RegisterNewFunc(KTVectorP<KLayer*>::NewFunc(this, &KLayers::NewKLayerFunc));
  layers_->RegisterCopyFunc(KTVectorP<KLayer*>::CopyFunc(this, &KLayers::CopyKLayerFunc));
}

KLayers::~KLayers() { delete layers_; }

bool KLayers::New(int tileSetID, unsigned int width, unsigned int height, unsigned int numLayers) {
  if (!CreatedSuccessfully() || IsInitialized() || width == 0 || height == 0 || numLayers == 0) return false;
  // Must be set before the loop, because Add refuses to work on an uninitialized list; it is taken
  // back if a layer cannot be made.
  initialized_ = 1;
  for (unsigned int i = 0; i < numLayers; ++i) {
    if (!Add(i, width, height, static_cast<unsigned int>(tileSetID), KLayerScrollType{}, KLayerScrollType{}, KPoint(),
             KPoint())) {
      initialized_ = 0;
      return false;
    }
  }
  return true;
}

bool KLayers::Add(unsigned int index, unsigned int width, unsigned int height, unsigned int tileSetID,
                  KLayerScrollType scrollX, KLayerScrollType scrollY, KPoint relativeOffset, KPoint constantScroll) {
  // An index equal to the count appends: with three layers, 3 is accepted and 4 is refused.
  if (!IsInitialized() || index > static_cast<unsigned int>(layers_->NumItems())) return false;
  auto* layer = new KLayer(owner_);
  if (!layer->New(width, height, tileSetID, scrollX, scrollY, relativeOffset, constantScroll)) {
    delete layer;
    return false;
  }
  // The vector owns the layer from here on; before this point a failed layer has to be deleted by
  // hand.
  layers_->Insert(layer, static_cast<int>(index));
  return true;
}

bool KLayers::Move(int from, int to) { return IsInitialized() && layers_->Move(from, to, 1, false); }

bool KLayers::Copy(int from, int to) { return IsInitialized() && layers_->Copy(from, to, 1); }

bool KLayers::Remove(int index) { return IsInitialized() && layers_->Remove(index); }

int KLayers::GetNumLayers() const { return IsInitialized() ? layers_->NumItems() : 0; }

KLayer* KLayers::GetLayer(int index) const {
  if (!IsInitialized() || index < 0 || index >= layers_->NumItems()) return nullptr;
  return layers_->Get(index);
}

void* KLayers::NewKLayerFunc() { return new KLayer(owner_); }

void* KLayers::CopyKLayerFunc(void* to, void* from) {
  static_cast<KLayer*>(to)->CopyFrom(*static_cast<KLayer*>(from));
  return to;
}

bool KLayers::Read(FILE* file) {
  if (!CreatedSuccessfully() || IsInitialized() || file == nullptr) return false;
  std::int32_t count = 0;
  if (!file_words::ReadInt(file, count) || count < 1) return false;
  const int primary = owner_->GetHeader()->GetPrimaryLayer();
  // The header must already be read. It stores the primary layer unchecked, and the range can be
  // tested only now that the count is known.
  if (primary < 0 || primary >= count) return false;
  if (!ReadLayerRecords(file, count) || !ReadTileMaps(file)) return false;
  for (int i = 0; i < layers_->NumItems(); ++i) {
    KLayer* layer = layers_->Get(i);
    if (!layer->TileMapValid()) return false;
    layer->RecomputeRowInfo(0, static_cast<int>(layer->GetHeight()));
  }
  // A separate pass, so that one bad map in a later layer stops the load before this loop marks
  // any layer.
  for (int i = 0; i < layers_->NumItems(); ++i) layers_->Get(i)->initialized_ = 1;
  initialized_ = 1;
  return true;
}

bool KLayers::ReadLayerRecords(FILE* file, int count) {
  const KLevelHeader* header = owner_->GetHeader();
  std::uint64_t cells = 0;
  for (int i = 0; i < count; ++i) {
    auto* layer = new KLayer(owner_);
    bool ok = layer->Read(file);
    // Widened to 64 bits before multiplying: 65536 by 65536 would wrap to 0 in 32 bits and slip
    // under the cap.
    cells += std::uint64_t{layer->GetWidth()} * layer->GetHeight();
    ok = ok && cells <= KLayer::MaxLevelCells;
    if (ok && i == header->GetPrimaryLayer()) {
      // The initial view is a cell of the primary layer, so a width of 20 allows columns 0 to 19.
      ok = header->GetInitialViewX() < layer->GetWidth() && header->GetInitialViewY() < layer->GetHeight();
    }
    if (!ok) {
      delete layer;
      return false;
    }
    layers_->Add(layer);
  }
  return true;
}

bool KLayers::ReadTileMaps(FILE* file) {
  KHuffman* coder = owner_->StartCoder(file);
  RegisterTileMaps(*coder);
  const bool decoded = coder->DecodeData();
  // Runs whether or not decoding succeeded, so the coder does not outlive this pass.
  owner_->EndCoder();
  return decoded;
}

// One item per layer, a row of cells per segment.
void KLayers::RegisterTileMaps(KHuffman& coder) const {
  for (int i = 0; i < layers_->NumItems(); ++i) {
    KLayer* layer = layers_->Get(i);
    // The size is in bytes and the segment length in cells: a 20 by 15 layer gives 1200 and 20.
    // The level cap of 2^26 cells keeps the byte size at 2^28 or less, which fits an int.
    coder.UseData(reinterpret_cast<char*>(layer->GetTileMap()),
                   static_cast<int>(layer->GetWidth() * layer->GetHeight() * 4), static_cast<int>(layer->GetWidth()));
  }
}

std::uint64_t KLayers::CountCells() const {
  std::uint64_t cells = 0;
  for (int i = 0; i < layers_->NumItems(); ++i) {
    cells += std::uint64_t{layers_->Get(i)->GetWidth()} * layers_->Get(i)->GetHeight();
  }
  return cells;
}

bool KLayers::Write(FILE* file) {
  if (!IsInitialized() || file == nullptr || layers_->NumItems() < 1) return false;
  // Checked before the first byte goes out, since Read would reject a level over the cap.
  if (CountCells() > KLayer::MaxLevelCells) return false;
  if (!file_words::WriteInt(file, layers_->NumItems())) return false;
  for (int i = 0; i < layers_->NumItems(); ++i) {
    if (!layers_->Get(i)->Write(file)) return false;
  }
  KHuffman* coder = owner_->StartCoder(file);
  RegisterTileMaps(*coder);
  const bool encoded = coder->EncodeData();
  owner_->EndCoder();
  return encoded;
}
