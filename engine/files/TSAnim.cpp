// Tile animations of a tile set: each a list of frames (tile index and
// delay), stored after the tiles in the ".KGT" file.
#include "engine/files/FileWords.h"
#include "engine/files/TSClass.h"

using file_words::ReadInt;
using file_words::WriteInt;

// Keeps animations as lists of frames and checks each frame against the tile count its owner has
// at that moment. The check runs when a frame is set and again in IsValid, because the tiles can
// change in between. On disk come the number of animations, then for each one its frame count and
// its tile and delay pairs. Tiles must be loaded before animations are read, or every frame would
// be refused.
TSAnimSetTileClass::TSAnimSetTileClass(TSClass* owner) : owner_(owner) {}

// A refused pair leaves the defaults, tile 0 and delay 1, and the caller gets no sign of it.
TSAnimSetTileClass::TSAnimSetTileClass(TSClass* owner, int tile, int delay) : owner_(owner) { Set(tile, delay); }

// With 10 tiles the indices 0 to 9 pass.
bool TSAnimSetTileClass::Accepts(int tile, int delay) const {
  return tile >= 0 && tile < owner_->GetTiles()->GetNumTiles() && delay >= 1;
}

bool TSAnimSetTileClass::Set(int tile, int delay) {
  if (!Accepts(tile, delay)) return false;
  tile_ = tile;
  delay_ = delay;
  return true;
}

bool TSAnimSetTileClass::IsValid() const { return Accepts(tile_, delay_); }

bool TSAnimSetTileClass::Read(FILE* file) {
  std::int32_t tile = 0;
  std::int32_t delay = 0;
  // Both numbers are read before Set, so a short file leaves the frame unchanged.
  return ReadInt(file, tile) && ReadInt(file, delay) && Set(tile, delay);
}

bool TSAnimSetTileClass::Write(FILE* file) { return WriteInt(file, tile_) && WriteInt(file, delay_); }

TSAnimSetClass::TSAnimSetClass(TSClass* owner)
    : owner_(owner), frames_(new KTVectorP<TSAnimSetTileClass*>(5, DefaultDeleteObject, VectorSortNone)) {}

TSAnimSetClass::~TSAnimSetClass() { delete frames_; }

TSAnimSetTileClass* TSAnimSetClass::Add() {
  if (owner_->GetTiles()->GetNumTiles() < 1) return nullptr;
  return frames_->Add(new TSAnimSetTileClass(owner_, 0, 1));
}

TSAnimSetTileClass* TSAnimSetClass::Add(int tile, int delay) {
  // Built bare and then set, because the constructor that takes values cannot report a refusal.
  auto* frame = new TSAnimSetTileClass(owner_);
  if (!frame->Set(tile, delay)) {
    delete frame;
    return nullptr;
  }
  return frames_->Add(frame);
}

bool TSAnimSetClass::Delete(int index) { return frames_->Remove(index); }

TSAnimSetTileClass* TSAnimSetClass::GetAnimTile(int index) const {
  if (index < 0 || index >= frames_->NumItems()) return nullptr;
  return frames_->Get(index);
}

bool TSAnimSetClass::IsValid() const {
  // Add can leave an animation with a single frame; it counts as invalid until a second one joins.
  if (frames_->NumItems() < 2) return false;
  for (int i = 0; i < frames_->NumItems(); ++i) {
    if (!frames_->Get(i)->IsValid()) return false;
  }
  return true;
}

bool TSAnimSetClass::Read(FILE* file) {
  std::int32_t count = 0;
  if (!ReadInt(file, count) || count < 2) return false;
  // Frames are allocated one by one, so an inflated count ends at the first failed read.
  for (std::int32_t i = 0; i < count; ++i) {
    auto* frame = new TSAnimSetTileClass(owner_);
    if (!frame->Read(file)) {
      delete frame;
      // Frames read so far stay in the list; TSAnimClass::Read deletes the whole animation on
      // failure.
      return false;
    }
    frames_->Add(frame);
  }
  return true;
}

bool TSAnimSetClass::Write(FILE* file) {
  bool ok = WriteInt(file, frames_->NumItems());
  for (int i = 0; ok && i < frames_->NumItems(); ++i) ok = frames_->Get(i)->Write(file);
  return ok;
}

TSAnimClass::TSAnimClass(TSClass* owner)
    : owner_(owner), sets_(new KTVectorP<TSAnimSetClass*>(10, DefaultDeleteObject, VectorSortNone)) {}

TSAnimClass::~TSAnimClass() { delete sets_; }

TSAnimSetClass* TSAnimClass::Add() {
  auto* set = new TSAnimSetClass(owner_);
  // Goes past TSAnimSetClass::Add, which refuses when there are no tiles. Two frames are the least
  // IsValid accepts.
  for (int frame = 0; frame < 2; ++frame) set->frames_->Add(new TSAnimSetTileClass(owner_));
  return sets_->Add(set);
}

bool TSAnimClass::Delete(int index) { return sets_->Remove(index); }

TSAnimSetClass* TSAnimClass::GetSet(int index) const {
  if (index < 0 || index >= sets_->NumItems()) return nullptr;
  return sets_->Get(index);
}

bool TSAnimClass::IsValid() const {
  for (int i = 0; i < sets_->NumItems(); ++i) {
    if (!sets_->Get(i)->IsValid()) return false;
  }
  return true;
}

bool TSAnimClass::Read(FILE* file) {
  std::int32_t count = 0;
  // No animations at all is a valid set, whereas an animation needs two frames.
  if (!ReadInt(file, count) || count < 0) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    auto* set = new TSAnimSetClass(owner_);
    if (!set->Read(file)) {
      delete set;
      return false;
    }
    sets_->Add(set);
  }
  return true;
}

bool TSAnimClass::Write(FILE* file) {
  bool ok = WriteInt(file, sets_->NumItems());
  for (int i = 0; ok && i < sets_->NumItems(); ++i) ok = sets_->Get(i)->Write(file);
  return ok;
}
