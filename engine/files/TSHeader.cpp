// The ".KGT" header record: identity, colour depth, palette size,
// transparent value, tile size and the levels bound to the set.
#include <vector>

#include "engine/files/FileWords.h"
#include "engine/files/TSClass.h"

using file_words::ReadInt;
using file_words::ReadWord;
using file_words::WriteInt;
using file_words::WriteWord;

// Holds the fields from which the tiles derive their buffer sizes, and fills them in three ways:
// fresh values, a file, or a rip request. Each way checks the ranges, and the check used after
// reading is also the one made before saving. Read and Write must keep the same field order. The
// list of bound levels is replaced but never null, so the accessors use it without a test.
TSHeaderClass::TSHeaderClass(TSClass* owner) : owner_(owner), boundLevels_(new KTVector<int>(4)) {}

TSHeaderClass::~TSHeaderClass() { delete boundLevels_; }

bool TSHeaderClass::New(int id, int tileWidth, int tileHeight, int colorDepth) {
  // Checked before any member changes, so a refusal leaves the header as it was.
  if (id < 0 || tileWidth < 4 || tileHeight < 4 || tileWidth > MaxTileSide || tileHeight > MaxTileSide) return false;
  if (colorDepth != 8 && colorDepth != 24) return false;
  delete boundLevels_;
  boundLevels_ = new KTVector<int>(4);
  id_ = id;
  tileWidth_ = tileWidth;
  tileHeight_ = tileHeight;
  colorDepth_ = colorDepth;
  transparentValue_ = 0;
  // An 8-bit set starts with a full palette; TSTilesClass::New then allocates 256 black entries to
  // match.
  paletteSize_ = colorDepth == 8 ? 256 : 0;
  return true;
}

bool TSHeaderClass::FieldsValid() const {
  if (id_ < 0 || tileWidth_ < 4 || tileHeight_ < 4 || tileWidth_ > MaxTileSide || tileHeight_ > MaxTileSide) {
    return false;
  }
  for (int i = 0; i < boundLevels_->NumItems(); ++i) {
    // A negative ID could not be told from the -1 that GetBoundLevelID answers outside the list.
    if (boundLevels_->Get(i) < 0) return false;
  }
  if (colorDepth_ == 8) {
    // The transparent value is a palette index here: with 16 entries only 0 to 15 pass.
    return paletteSize_ >= 1 && paletteSize_ <= 256 && transparentValue_ >= 0 && transparentValue_ < paletteSize_;
  }
  return colorDepth_ == 24 && transparentValue_ < 0x1000000;
}

// The level IDs are gathered before the list is sized: the count comes
// from the file, the IDs only as far as the file goes.
bool TSHeaderClass::Read(FILE* file) {
  if (file == nullptr) return false;
  std::uint32_t signature = 0;
  std::int32_t version = 0;
  // Any version from 0 up is accepted and then dropped; Write stores the owner's version.
  if (!ReadWord(file, signature) || signature != Signature || !ReadInt(file, version) || version < 0) return false;
  std::int32_t levelCount = 0;
  // From here on values go straight into the members, so a failed read can leave the header partly
  // overwritten. TSClass::ReadTileSet then does not mark the document as initialized.
  if (!ReadInt(file, id_) || !ReadInt(file, levelCount)) return false;
  std::vector<std::int32_t> levels;
  for (std::int32_t i = 0; i < levelCount; ++i) {
    std::int32_t level = 0;
    if (!ReadInt(file, level)) return false;
    levels.push_back(level);
  }
  delete boundLevels_;
  boundLevels_ = new KTVector<int>(4);
  boundLevels_->SetNumItems(static_cast<int>(levels.size()));
  for (std::size_t i = 0; i < levels.size(); ++i) boundLevels_->items[i] = levels[i];
  if (!ReadInt(file, colorDepth_)) return false;
  // Only 8-bit files hold a palette size; Write makes the same distinction.
  if (colorDepth_ == 8 && !ReadInt(file, paletteSize_)) return false;
  if (!ReadInt(file, transparentValue_) || !ReadInt(file, tileWidth_) || !ReadInt(file, tileHeight_)) return false;
  // A negative level count skips the loop above and is refused only here.
  return levelCount >= 0 && FieldsValid();
}

bool TSHeaderClass::Write(FILE* file) {
  if (file == nullptr) return false;
  bool ok = WriteWord(file, Signature) && WriteInt(file, owner_->GetVersion()) && WriteInt(file, id_) &&
            WriteInt(file, boundLevels_->NumItems());
  for (int i = 0; ok && i < boundLevels_->NumItems(); ++i) ok = WriteInt(file, boundLevels_->Get(i));
  ok = ok && WriteInt(file, colorDepth_);
  if (colorDepth_ == 8) ok = ok && WriteInt(file, paletteSize_);
  return ok && WriteInt(file, transparentValue_) && WriteInt(file, tileWidth_) && WriteInt(file, tileHeight_);
}

// Appending needs a loaded set of the same tile size and depth, or the cut
// tiles would not fit the set's buffers.
bool TSHeaderClass::RipFieldsValid(const TSRipImageStruct& rip) const {
  if (rip.tileWidth < 4 || rip.tileHeight < 4 || rip.tileWidth > MaxTileSide || rip.tileHeight > MaxTileSide) {
    return false;
  }
  // At least one whole tile must fit into the picture.
  if (rip.imageWidth < rip.tileWidth || rip.imageHeight < rip.tileHeight) return false;
  if (rip.imageWidth < tileWidth_ || rip.imageHeight < tileHeight_ || rip.tileSetID < 0) return false;
  if (rip.imageBitsPerPixel != 8 && rip.imageBitsPerPixel != 24 && rip.imageBitsPerPixel != 32) return false;
  if ((rip.tileSetColorDepth != 8 && rip.tileSetColorDepth != 24) || rip.pixels == nullptr) return false;
  if (rip.imageBitsPerPixel == 8) {
    if (rip.palette == nullptr || rip.paletteSize < 1 || rip.paletteSize > 256 || rip.transparentValue > 256) {
      return false;
    }
  } else if (rip.transparentValue > 0xFFFFFF) {
    return false;
  }
  if (rip.append == 0) return true;
  return owner_->IsInitialized() && rip.tileWidth == tileWidth_ && rip.tileHeight == tileHeight_ &&
         rip.tileSetColorDepth == colorDepth_;
}

bool TSHeaderClass::Rip(TSRipImageStruct* rip) {
  if (rip == nullptr || !RipFieldsValid(*rip)) return false;
  // An appending rip keeps the set's own ID, transparent value and bound levels.
  if (rip->append != 0) return true;
  if (!New(rip->tileSetID, rip->tileWidth, rip->tileHeight, rip->tileSetColorDepth)) return false;
  // Must follow New, which resets the value to 0. When a true-colour picture becomes an 8-bit set
  // this is still a colour; TSTilesClass::SetRipPalette later replaces it with a palette index.
  transparentValue_ = rip->transparentValue;
  return true;
}

void TSHeaderClass::AddBoundLevel(int levelID) {
  // Each level is listed once; adding it again changes nothing.
  if (boundLevels_->FindExactItem(levelID) < 0) boundLevels_->Add(levelID);
}

void TSHeaderClass::RemoveBoundLevel(int levelID) { boundLevels_->RemoveItem(levelID); }

void TSHeaderClass::ClearBoundLevels() { boundLevels_->Clear(); }

int TSHeaderClass::GetBoundLevelID(int index) const {
  if (index < 0 || index >= boundLevels_->NumItems()) return -1;
  return boundLevels_->Get(index);
}
