// The level document and its header, the tile-set registry and the ".KGL"
// header record.
#include "engine/files/KLevel.h"

#include "engine/files/FileWords.h"
#include "engine/files/KHuffman.h"

using file_words::ReadInt;
using file_words::ReadWord;
using file_words::WriteInt;
using file_words::WriteWord;

// Joins a level's header, layers and tile-set registry, and loads or saves the first two in a
// fixed order. The header goes first because the layer reader checks the primary layer and initial
// view stored there. New and Read work only on a level not yet initialized, while header edits
// need an initialized header and consult the layers through the owner. The registry needs neither
// step and is usable once construction succeeds. A static peek walks the same file layout without
// building a level, and the level lends the layers one Huffman coder at a time.
KTileSetInfo::KTileSetInfo(int id, int numTiles) {
  if (!SetID(id)) Clear();
  if (!SetNumTiles(numTiles)) numTiles_ = 0;
}

bool KTileSetInfo::SetID(int id) {
  if (id < 0) return false;
  id_ = id;
  return true;
}

bool KTileSetInfo::SetNumTiles(int numTiles) {
  // A refused count leaves the earlier one in place; zero is refused too.
  if (numTiles < 1) return false;
  numTiles_ = numTiles;
  return true;
}

void KTileSetInfo::Clear() {
  id_ = -1;
  numTiles_ = 0;
}

KLevelHeader::KLevelHeader(KLevel* owner) : owner_(owner), created_(owner != nullptr) {}

bool KLevelHeader::New(int id) {
  if (!CreatedSuccessfully() || IsInitialized() || id < 0) return false;
  id_ = id;
  primaryLayer_ = 0;
  initialViewType_ = KLayerInitialViewType{};
  initialViewColumn_ = 0;
  initialViewRow_ = 0;
  initialized_ = 1;
  return true;
}

bool KLevelHeader::Read(FILE* file) {
  if (!CreatedSuccessfully() || IsInitialized() || file == nullptr) return false;
  std::uint32_t signature = 0;
  std::uint32_t version = 0;
  if (!ReadWord(file, signature) || !ReadWord(file, version)) return false;
  if (signature != KLevel::Signature || version != KLevel::ClassVersion) return false;
  std::int32_t viewType = 0;
  // Fields are read straight into the members, so a short file can leave some of them changed. The
  // initialized flag stays 0 in that case, and Write and the Change methods keep refusing.
  if (!ReadInt(file, id_) || !ReadInt(file, primaryLayer_) || !ReadInt(file, viewType) ||
      !ReadWord(file, initialViewColumn_) || !ReadWord(file, initialViewRow_)) {
    return false;
  }
  initialViewType_ = static_cast<KLayerInitialViewType>(viewType);
  initialized_ = 1;
  return true;
}

bool KLevelHeader::Write(FILE* file) {
  if (!IsInitialized() || file == nullptr) return false;
  // The order must match Read, and also PeekAtNeededTileSetIDs, which skips the five words after
  // the version by count.
  return WriteWord(file, KLevel::Signature) && WriteWord(file, KLevel::ClassVersion) && WriteInt(file, id_) &&
         WriteInt(file, primaryLayer_) && WriteInt(file, initialViewType_) && WriteWord(file, initialViewColumn_) &&
         WriteWord(file, initialViewRow_);
}

bool KLevelHeader::ChangeID(int id) {
  if (!IsInitialized() || id < 0) return false;
  id_ = id;
  return true;
}

bool KLevelHeader::ChangeInitialViewType(KLayerInitialViewType type) {
  if (!IsInitialized()) return false;
  initialViewType_ = type;
  return true;
}

bool KLevelHeader::ChangePrimaryLayer(int index) {
  if (!IsInitialized()) return false;
  const KLayers* layers = owner_->GetLayers();
  const int count = layers != nullptr ? layers->GetNumLayers() : 0;
  // With no layers to compare against, any index is stored. With three layers, only 0 to 2 pass.
  if (count > 0 && (index < 0 || index >= count)) return false;
  primaryLayer_ = index;
  return true;
}

bool KLevelHeader::ChangeInitialView(unsigned int column, unsigned int row) {
  if (!IsInitialized()) return false;
  const KLayers* layers = owner_->GetLayers();
  const KLayer* primary = layers != nullptr ? layers->GetLayer(primaryLayer_) : nullptr;
  // The limits come from the current primary layer; if there is none, the position is stored
  // unchecked.
  if (primary != nullptr && (column >= primary->GetWidth() || row >= primary->GetHeight())) return false;
  initialViewColumn_ = column;
  initialViewRow_ = row;
  return true;
}

KLevel::KLevel()
    : header_(new KLevelHeader(this)),
      layers_(new KLayers(this)),
      tileSets_(new KTVectorP<KTileSetInfo*>(4, DefaultDeleteObject, VectorSortNone)) {
  created_ = header_->CreatedSuccessfully() && layers_->CreatedSuccessfully();
}

KLevel::~KLevel() {
  // Deleted ahead of the layers because it may still hold pointers into their tile maps.
  delete workingCoder_;
  delete header_;
  delete layers_;
  delete tileSets_;
}

bool KLevel::New(int levelID, int tileSetID, unsigned int width, unsigned int height, unsigned int numLayers) {
  if (!CreatedSuccessfully() || IsInitialized() || levelID < 0) return false;
  if (!header_->CreatedSuccessfully() || header_->IsInitialized()) return false;
  // The steps are not rolled back: if the layers fail, the header stays initialized and the check
  // above refuses another New on this level.
  if (!header_->New(levelID) || !layers_->New(tileSetID, width, height, numLayers)) return false;
  initialized_ = 1;
  return true;
}

bool KLevel::Read(FILE* file) {
  if (!CreatedSuccessfully() || IsInitialized()) return false;
  // The layers read the header's values through the owner, so these calls cannot be swapped. A
  // level whose header loaded but whose layers failed cannot be read again; use a fresh one.
  if (!header_->Read(file) || !layers_->Read(file)) return false;
  initialized_ = 1;
  return true;
}

bool KLevel::Write(FILE* file) {
  if (!IsInitialized()) return false;
  return header_->Write(file) && layers_->Write(file);
}

KTVector<int>* KLevel::PeekAtNeededTileSetIDs(FILE* file) {
  if (file == nullptr) return nullptr;
  std::uint32_t word = 0;
  std::uint32_t signature = 0;
  std::uint32_t version = 0;
  std::int32_t layerCount = 0;
  if (!ReadWord(file, signature) || !ReadWord(file, version)) return nullptr;
  if (signature != Signature || version != ClassVersion) return nullptr;
  // Skips the ID, primary layer, view type, and view column and row, which brings the file to the
  // layer count.
  for (int field = 0; field < 5; ++field) {
    if (!ReadWord(file, word)) return nullptr;
  }
  if (!ReadInt(file, layerCount) || layerCount < 1) return nullptr;
  auto* ids = new KTVector<int>(4);
  for (std::int32_t layer = 0; layer < layerCount; ++layer) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t tileSet = 0;
    std::uint32_t settings = 0;
    bool ok = ReadInt(file, width) && ReadInt(file, height) && ReadInt(file, tileSet) && width >= 1 &&
              height >= 1 && tileSet >= 0;
    // Six words lie between the tile-set ID and the settings word. Testing ok in the loop
    // condition stops the reading at the first failure.
    for (int skipped = 0; ok && skipped < 6; ++skipped) ok = ReadWord(file, word);
    ok = ok && ReadWord(file, settings);
    // The low ten bits of the settings word give the number of words that follow it, at most 1023.
    // For example, 0xC03 masks to 3, so three words are skipped before the next record.
    for (std::uint32_t skipped = 0; ok && skipped < (settings & 0x3FFu); ++skipped) ok = ReadWord(file, word);
    if (!ok) {
      delete ids;
      return nullptr;
    }
    // Layers using sets 5, 2 and 5 yield the list 5, 2.
    if (ids->FindExactItem(tileSet) < 0) ids->Add(tileSet);
  }
  // The stream's error flag is sticky, so an error left from before the call also discards the
  // list.
  if (std::ferror(file) != 0) {
    delete ids;
    return nullptr;
  }
  return ids;
}

int KLevel::FindTileSet(int id) const {
  for (int i = 0; i < tileSets_->NumItems(); ++i) {
    if (tileSets_->Get(i)->GetID() == id) return i;
  }
  return -1;
}

bool KLevel::AddTileSet(KTileSetInfo info) {
  // IDs are unique in the registry, which lets FindTileSet stop at the first match.
  if (!CreatedSuccessfully() || FindTileSet(info.GetID()) >= 0) return false;
  tileSets_->Add(new KTileSetInfo(info));
  return true;
}

bool KLevel::UpdateTileSet(KTileSetInfo info) {
  if (!CreatedSuccessfully()) return false;
  const int index = FindTileSet(info.GetID());
  if (index < 0) return false;
  tileSets_->Get(index)->SetNumTiles(info.GetNumTiles());
  return true;
}

bool KLevel::RemoveTileSet(int id) {
  if (!CreatedSuccessfully()) return false;
  const int index = FindTileSet(id);
  return index >= 0 && tileSets_->Remove(index);
}

KTileSetInfo* KLevel::GetTileSet(int id) const {
  if (!CreatedSuccessfully()) return nullptr;
  const int index = FindTileSet(id);
  // The registry keeps ownership of the returned object, so callers must not delete it or hold it
  // past RemoveTileSet.
  return index >= 0 ? tileSets_->Get(index) : nullptr;
}

KHuffman* KLevel::StartCoder(FILE* file) {
  // Ends any earlier coder first, so a pointer from a previous StartCoder is dead after this call.
  // The level owns the new one, and callers release it through EndCoder.
  EndCoder();
  workingCoder_ = new KHuffman(KHuffmanBlockSizeBest);
  workingCoder_->UseFile(file);
  return workingCoder_;
}

void KLevel::EndCoder() {
  delete workingCoder_;
  // Clearing the pointer lets EndCoder run again, or the destructor follow, without a double
  // delete.
  workingCoder_ = nullptr;
}
