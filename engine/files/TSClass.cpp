// The tile-set document: reading, writing and peeking at ".KGT" files, and
// ripping a tile set out of a picture.
#include "engine/files/TSClass.h"

#include "engine/files/FileWords.h"
#include "engine/files/KHuffman.h"

// Ties a header, the tiles and the animations into one document and keeps what they share: the
// solidity masks and the coder of the body being read or written. The parts are always filled in
// that order, because the tiles take their sizes from the header and the frames are checked
// against the tiles. The initialized flag is set only once every step has succeeded.
TSClass::TSClass() : header_(new TSHeaderClass(this)), tiles_(new TSTilesClass(this)), anims_(new TSAnimClass(this)) {}

TSClass::~TSClass() {
  FreeSolidityMasks();
  delete workingCoder_;
  delete header_;
  delete tiles_;
  delete anims_;
}

void TSClass::FreeSolidityMasks() {
  for (unsigned char*& mask : solidityMasks_) {
    // Cleared so that GetSolidityMask answers null until new masks are made.
    delete[] mask;
    mask = nullptr;
  }
}

const unsigned char* TSClass::GetSolidityMask(int number) const {
  if (number < 0 || number >= NumSolidityMasks) return nullptr;
  return solidityMasks_[number];
}

bool TSClass::New(int id, int tileWidth, int tileHeight, int colorDepth) {
  if (IsInitialized() || !header_->New(id, tileWidth, tileHeight, colorDepth) || !tiles_->New()) return false;
  initialized_ = 1;
  return true;
}

bool TSClass::ReadTileSet(FILE* file) {
  // The order is that of the file. A document that is already initialized is refused.
  if (IsInitialized() || !header_->Read(file) || !tiles_->Read(file) || !anims_->Read(file)) return false;
  initialized_ = 1;
  return true;
}

bool TSClass::SaveTileSet(FILE* file) {
  // All checks come before the first write, so a refused set leaves the file untouched.
  if (!IsInitialized() || !header_->FieldsValid() || tiles_->GetNumTiles() < 1 ||
      tiles_->GetNumTiles() > TSTilesClass::MaxTiles || !anims_->IsValid()) {
    return false;
  }
  return header_->Write(file) && tiles_->Write(file) && anims_->Write(file);
}

// Moves the file position past three words; the caller must go back before a full read.
int TSClass::PeekAtTileSetID(FILE* file) {
  if (file == nullptr) return -1;
  std::uint32_t signature = 0;
  std::int32_t version = 0;
  std::int32_t id = 0;
  if (!file_words::ReadWord(file, signature) || !file_words::ReadInt(file, version) ||
      !file_words::ReadInt(file, id)) {
    return -1;
  }
  if (signature != TSHeaderClass::Signature || version < 0 || std::ferror(file) != 0) return -1;
  return id;
}

bool TSClass::RipTileSet(TSRipImageStruct* rip, TSRipStatusFunc status) {
  if (rip == nullptr) return false;
  // An ID of -1 takes over the current set's values, which lets an appending rip pass the header's
  // match of size and depth.
  if (IsInitialized() && rip->tileSetID == -1) {
    rip->tileSetID = header_->GetID();
    rip->tileSetColorDepth = header_->GetColorDepth();
    rip->tileWidth = header_->GetTileWidth();
    rip->tileHeight = header_->GetTileHeight();
  }
  if (!header_->Rip(rip) || !tiles_->Rip(rip, status)) return false;
  initialized_ = 1;
  return true;
}

KHuffman* TSClass::StartCoder(FILE* file) {
  // At most one coder exists at a time; a leftover one is dropped first.
  EndCoder();
  workingCoder_ = new KHuffman(KHuffmanBlockSizeBest);
  workingCoder_->UseFile(file);
  return workingCoder_;
}

void TSClass::EndCoder() {
  delete workingCoder_;
  workingCoder_ = nullptr;
}
