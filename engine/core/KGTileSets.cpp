// Tile sets: loading checks, the document part of loading, virtual sets,
// solidity-mask expansion and tile-animation timing.
#include "engine/core/KGTileSets.h"

#include <cstdio>
#include <new>

#include "engine/core/KGraphicsEngine.h"
#include "engine/files/TSClass.h"
#include "platform/file_system.h"

// Loads and registers tile sets, each known by the caller's id and by an internal id that comes
// from its file or, for a virtual set, from the caller. KGTileSets rejects an id already in use,
// obtains a set object, lets it load or become virtual, and adds it to its list only after that
// succeeded. Loading keeps the parsed document, from which the tiles are appended in a separate
// step. Tiles expand their packed solidity bits to one byte per pixel, and animation sequences
// turn a running time into the id of the tile to show.
KGTileAnimSequence::KGTileAnimSequence(KGTileSet* owner)
    : owner_(owner), steps_(new KTVector<KGTileAnimTile>(4, VectorSortNone)) {}

KGTileAnimSequence::~KGTileAnimSequence() { delete steps_; }

// The tile of the first accepted step becomes the animated one and is linked to this sequence. If
// that tile already has a sequence, the step is dropped and this sequence stays empty. Steps with
// an unknown tile or no duration are ignored as well.
void KGTileAnimSequence::Add(KGTileAnimTile step) {
  KGTile* tile = owner_->GetTile(step.tileId);
  if (tile == nullptr || step.duration == 0) return;
  if (steps_->NumItems() == 0) {
    if (tile->GetAnimSequence() != nullptr) return;
    tile->SetAnimSequence(this);
  }
  steps_->Add(step);
  total_ += step.duration;
}

std::uint16_t KGTileAnimSequence::GetTileID(std::uint32_t time) const {
  // Without steps the total is 0, and the modulo below would divide by zero.
  if (total_ == 0) return 0xFFFF;
  // The sequence repeats: with a total of 150, time 320 is treated as 20.
  const std::uint32_t t = time % total_;
  std::uint32_t sum = 0;
  for (int i = 0; i < steps_->NumItems(); ++i) {
    sum += steps_->Get(i).duration;
    if (sum >= t) return static_cast<std::uint16_t>(steps_->Get(i).tileId);
  }
  return 0xFFFF;
}

KGTile* KGTileAnimSequence::GetTile(std::uint32_t time) const { return owner_->GetTile(GetTileID(time)); }

KGTile::KGTile(std::uint8_t solidity, const std::uint8_t* maskBits, int rowBytes, int width, int height) {
  SetSolidityMask(solidity, maskBits, rowBytes, width, height);
}

KGTile::~KGTile() { delete[] mask_; }

void KGTile::SetSolidityMask(std::uint8_t solidity, const std::uint8_t* maskBits, int rowBytes, int width,
                             int height) {
  // The old mask goes first, so the method can be called again on the same tile. A null mask or an
  // empty size then leaves the tile without a mask and with anySolid_ at 0.
  delete[] mask_;
  mask_ = nullptr;
  solidity_ = solidity;
  anySolid_ = 0;
  if (maskBits == nullptr || width < 1 || height < 1) return;
  // One byte per pixel, so a 10 by 2 tile takes 20 bytes however its rows are packed in the
  // source.
  mask_ = new std::uint8_t[static_cast<std::size_t>(width) * height];
  const std::uint8_t* end = maskBits + static_cast<std::ptrdiff_t>(rowBytes) * height;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* byte = maskBits + static_cast<std::ptrdiff_t>(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* source = byte + x / 8;
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x80 >> 2 = 0x20. The
      // end test comes first, so nothing behind the mask is read and such pixels count as not
      // solid.
      const bool set = source < end && (*source & (0x80 >> (x % 8))) != 0;
      mask_[static_cast<std::size_t>(y) * width + x] = set ? 1 : 0;
      if (set) anySolid_ = 1;
    }
  }
}

KGTileSet::KGTileSet(KGraphicsEngine* engine, int id)
    : engine_(engine),
      id_(id),
      tiles_(new KTVectorP<KGTile*>(40, DefaultDeleteObject, VectorSortNone)),
      sequences_(new KTVectorP<KGTileAnimSequence*>(20, DefaultDeleteObject, VectorSortNone)) {}

KGTileSet::~KGTileSet() {
  delete tiles_;
  delete sequences_;
  DeleteDocument();
}

// The header and tile pointers were obtained from the document, so they are cleared with it;
// AppendDocumentTiles relies on the null to know that nothing is loaded.
void KGTileSet::DeleteDocument() {
  delete document_;
  document_ = nullptr;
  header_ = nullptr;
  fileTiles_ = nullptr;
}

// Reads the document and copies its measurements, but creates no tiles. AppendDocumentTiles does
// that and must run while the document is still held.
KGError KGTileSet::Load(const char* path) {
  FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return KGError(KGErrorFileOpen, "Tileset File");
  // Done only once the file has opened, so a failed open leaves an earlier document in place.
  DeleteDocument();
  document_ = new (std::nothrow) TSClass();
  if (document_ == nullptr) {
    std::fclose(file);
    return KGError(KGErrorCreation, "Standard Tileset Class Creation Failure");
  }
  if (!document_->ReadTileSet(file)) {
    std::fclose(file);
    // Drops the partly read document, so no later call can take tiles from it.
    DeleteDocument();
    return KGError(KGErrorEngine, "Tileset File");
  }
  std::fclose(file);
  header_ = document_->GetHeader();
  fileTiles_ = document_->GetTiles();
  internalId_ = header_->GetID();
  bytesPerPixel_ = header_->GetColorDepth() / 8;
  nativeTileWidth_ = tileWidth_ = header_->GetTileWidth();
  nativeTileHeight_ = tileHeight_ = header_->GetTileHeight();
  bytesPerFileRow_ = nativeTileWidth_ * bytesPerPixel_;
  transparent_ = static_cast<std::uint32_t>(header_->GetTransparentValue());
  // One bit per pixel, rounded up to whole bytes: width 8 needs 1 byte and width 10 needs 2.
  maskRowBytes_ = (tileWidth_ - 1) / 8 + 1;
  horzRatio_ = vertRatio_ = 1.0;
  return KGError();
}

// Tiles are added behind those already present, so a second call would add the document's tiles
// again. A failure partway keeps the tiles added before it.
bool KGTileSet::AppendDocumentTiles() {
  if (fileTiles_ == nullptr) return false;
  for (int n = 0; n < fileTiles_->GetNumTiles(); ++n) {
    KGTile* tile = CreateTile(fileTiles_->GetTile(n), n);
    if (tile == nullptr) return false;
    tiles_->Add(tile);
  }
  return true;
}

// The tile expands the mask into a buffer of its own, so it does not depend on the document's mask
// afterwards. The mask is read with the native size, which matches maskRowBytes_.
KGTile* KGTileSet::CreateTile(TSTileClass* fileTile, int) {
  return new (std::nothrow) KGTile(fileTile->GetSolidityInfo(), fileTile->GetSolidityMask(), maskRowBytes_,
                                   nativeTileWidth_, nativeTileHeight_);
}

bool KGTileSet::CreateAsVirtual(int internalId, int width, int height, int count) {
  // Checked before anything is assigned, so a refused call leaves the set unchanged. A count of 0
  // is allowed.
  if (width < 1 || height < 1 || count < 0) return false;
  internalId_ = internalId;
  tileWidth_ = nativeTileWidth_ = width;
  tileHeight_ = nativeTileHeight_ = height;
  virtualCount_ = count;
  virtual_ = 1;
  return true;
}

void KGTileSet::ResizeVirtual(int count) {
  // Sets that are not virtual, and negative counts, are left alone without an error.
  if (IsVirtual() && count >= 0) virtualCount_ = count;
}

// Uses the engine's colour depth, not that of the file. The alignment is a divisor and must not be
// 0.
std::uint32_t KGTileSet::GetNeededMemorySize(int alignment) const {
  int row = engine_->GetColorDepth() / 8 * tileWidth_;
  // Pads each row up to a multiple of the alignment: at 16 bits, a 33 pixel row has 66 bytes and
  // grows to 72 for alignment 8, so 32 rows need 2304 bytes.
  if (row % alignment != 0) row += alignment - row % alignment;
  return static_cast<std::uint32_t>(row) * static_cast<std::uint32_t>(tileHeight_);
}

KGTileAnimSequence* KGTileSet::AddAnimSequence() {
  auto* sequence = new KGTileAnimSequence(this);
  // The list owns the sequence, so the caller adds steps through the returned pointer but must not
  // delete it.
  sequences_->Add(sequence);
  return sequence;
}

KGTileSets::KGTileSets(KGraphicsEngine* engine)
    : engine_(engine), tileSets_(new KTVectorP<KGTileSet*>(4, DefaultDeleteObject, VectorSortNone)) {}

KGTileSets::~KGTileSets() { delete tileSets_; }

KGTileSet* KGTileSets::Get(int id) {
  for (int i = 0; i < tileSets_->NumItems(); ++i) {
    if (tileSets_->Get(i)->GetID() == id) return tileSets_->Get(i);
  }
  return nullptr;
}

KGTileSet* KGTileSets::GetInternal(int internalId) {
  for (int i = 0; i < tileSets_->NumItems(); ++i) {
    if (tileSets_->Get(i)->GetInternalID() == internalId) return tileSets_->Get(i);
  }
  return nullptr;
}

// A null answer makes Load and NewVirtual stop with an allocation error before the list is
// touched.
KGTileSet* KGTileSets::CreateTileSet(int) { return nullptr; }

KGError KGTileSets::CheckLoad(const char* path, int id) {
  if (Get(id) != nullptr) return KGError("Tileset ID Already In Use");
  FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return KGError("Could Not Open Tilset File For Peeking");
  // Reads only the internal id, so a set that is already loaded is found even under another path
  // or caller id.
  const int internalId = TSClass::PeekAtTileSetID(file);
  // Closed before the result is tested, so each later return leaves no open file.
  std::fclose(file);
  // -1 marks a failed peek, so a file whose own id is -1 cannot be loaded either.
  if (internalId == -1) return KGError("Peek at Tileset Failed");
  if (GetInternal(internalId) != nullptr) return KGError("Tileset Already Loaded");
  return KGError();
}

KGError KGTileSets::CheckNewVirtual(int id, int internalId) {
  if (Get(id) != nullptr) return KGError("Tileset ID Already In Use");
  if (GetInternal(internalId) != nullptr) return KGError("Tileset Already Loaded");
  return KGError();
}

KGError KGTileSets::Load(const char* path, int id) {
  KGError error = CheckLoad(path, id);
  if (error.IsError()) return error;
  KGTileSet* set = CreateTileSet(id);
  if (set == nullptr) return KGError("Tileset Allocation Failure");
  error = set->Load(path);
  if (error.IsError()) {
    // The set is not in the list yet, so it has to be deleted here.
    delete set;
    return error;
  }
  // From here on the list owns the set, and both lookups can find it.
  tileSets_->Add(set);
  return KGError();
}

KGError KGTileSets::NewVirtual(int id, int internalId, int width, int height, int count) {
  KGError error = CheckNewVirtual(id, internalId);
  if (error.IsError()) return error;
  KGTileSet* set = CreateTileSet(id);
  if (set == nullptr) return KGError("Tileset Allocation Failure");
  // Refuses a width or height below 1 and a negative count; the set is then deleted, and neither
  // id is taken.
  if (!set->CreateAsVirtual(internalId, width, height, count)) {
    delete set;
    return KGError("Failed to Create Virtual TileSet");
  }
  tileSets_->Add(set);
  return KGError();
}

KGError KGTileSets::Free(int id) {
  for (int i = 0; i < tileSets_->NumItems(); ++i) {
    if (tileSets_->Get(i)->GetID() == id) {
      tileSets_->Remove(i);
      // Returns at once, because after the removal the index no longer fits the list.
      return KGError();
    }
  }
  return KGError("Couldn't Free Tileset");
}

void KGTileSets::Free() { tileSets_->Clear(); }
