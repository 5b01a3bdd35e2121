// One tile-map layer of a level document: its record in the ".KGL" file,
// cell access, resizing and the per-row summary that drawing uses to skip
// empty rows.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "engine/files/FileWords.h"
#include "engine/files/KLevel.h"

using file_words::ReadInt;
using file_words::ReadWord;
using file_words::WriteInt;
using file_words::WriteWord;

namespace {

// Keeps a rectangular map of 32-bit cells, with the tile ID in the upper half and the settings
// flags in the lower half, plus a summary for each row. New and Read set up a layer, and most
// editing needs initialized_ to be set. Operations that change the size build new arrays, copy
// from the old ones and hand the result to ReplaceMap, which frees the old arrays. The row summary
// depends on tile IDs and width, so edits that affect either must refresh it, while changes to
// settings need not. The tile set known to the owner limits which IDs are accepted.
constexpr unsigned int kEmptyCell = 0xFFFFFFFFu;
// Both constants hold tile ID 0xFFFF. Cells of a new map start with their settings clear, whereas
// cells added by ChangeDimensions, and the answer for cells outside the map, have all sixteen
// settings bits set.
constexpr unsigned int kNewCell = 0xFFFF0000u;
// The low ten bits of the first settings word give the number of words that follow it, so at most
// 1023.
constexpr unsigned int kSettingsCountMask = 0x3FFu;
constexpr int kFlagCount = 16;
enum FlagChange { kClearFlag, kSetFlag, kFlipFlag };

unsigned int TileIDOf(unsigned int cell) { return cell >> 16; }

bool IsCarryableSize(unsigned int width, unsigned int height) {
  // The product is taken in 64 bits because 65536 * 65536 would wrap to 0 in 32 bits and pass the
  // limit.
  return width >= 1 && height >= 1 && std::uint64_t{width} * height <= KLayer::MaxCells;
}

// Whole numbers in the file; out-of-range and NaN values must not reach a
// float-to-int conversion.
std::int32_t TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  // The float nearest to INT_MAX is 2147483648, so this comparison also catches the first value
  // that no longer fits. Other fractions are cut towards zero: 2.75 gives 2 and -1.7 gives -1.
  if (value >= 2147483647.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<std::int32_t>(value);
}

bool ReadPoint(FILE* file, KPoint& point) {
  std::int32_t x = 0;
  std::int32_t y = 0;
  if (!ReadInt(file, x) || !ReadInt(file, y)) return false;
  point = KPoint(static_cast<float>(x), static_cast<float>(y));
  return true;
}

bool WritePoint(FILE* file, const KPoint& point) {
  return WriteInt(file, TruncateToInt(point.x)) && WriteInt(file, TruncateToInt(point.y));
}

}  // namespace

// Without an owner the layer does not count as created, which makes New and Read refuse before
// they use owner_.
KLayer::KLayer(KLevel* owner) : owner_(owner), created_(owner != nullptr) {}

KLayer::~KLayer() {
  delete[] tileMap_;
  delete[] settings_;
  delete[] rowInfo_;
}

// The arrays pass to the caller, who hands them on to ReplaceMap. The cells are not initialized,
// so the caller has to fill them.
bool KLayer::AllocateMap(unsigned int width, unsigned int height, unsigned int*& map, KLayerRowInfo*& rowInfo) const {
  if (!IsCarryableSize(width, height)) return false;
  map = new (std::nothrow) unsigned int[std::size_t{width} * height];
  rowInfo = new (std::nothrow) KLayerRowInfo[height];
  if (map != nullptr && rowInfo != nullptr) return true;
  delete[] map;
  delete[] rowInfo;
  return false;
}

bool KLayer::New(unsigned int width, unsigned int height, unsigned int tileSetID, KLayerScrollType scrollX,
                 KLayerScrollType scrollY, KPoint relativeOffset, KPoint constantScroll) {
  if (!CreatedSuccessfully() || IsInitialized()) return false;
  // The tile set must already be known to the owner, otherwise no layer can refer to it.
  if (owner_->GetTileSet(static_cast<int>(tileSetID)) == nullptr) return false;
  unsigned int* map = nullptr;
  KLayerRowInfo* rowInfo = nullptr;
  if (!AllocateMap(width, height, map, rowInfo)) return false;
  std::fill(map, map + std::size_t{width} * height, kNewCell);
  ReplaceMap(width, height, map, rowInfo);
  tileSetID_ = tileSetID;
  scrollTypeX_ = scrollX;
  scrollTypeY_ = scrollY;
  relativeOffset_ = relativeOffset;
  constantScroll_ = constantScroll;
  // A single zero word means that no settings words follow.
  SetSettings(new unsigned int[1]{0});
  RecomputeRowInfo(0, static_cast<int>(height_));
  // Set last, so a call that fails earlier leaves the layer uninitialized.
  initialized_ = 1;
  return true;
}

// Reads the record in the order in which Write puts it out. On success the map has its size but
// its cells are not filled, and initialized_ is still unset. A failure can come after the offsets
// or the settings have been replaced.
bool KLayer::Read(FILE* file) {
  if (!CreatedSuccessfully() || IsInitialized() || file == nullptr) return false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t tileSetID = 0;
  std::int32_t scrollX = 0;
  std::int32_t scrollY = 0;
  std::uint32_t settingsWord = 0;
  if (!ReadWord(file, width) || !ReadWord(file, height) || !ReadWord(file, tileSetID) || !ReadInt(file, scrollX) ||
      !ReadInt(file, scrollY) || !ReadPoint(file, relativeOffset_) || !ReadPoint(file, constantScroll_) ||
      !ReadWord(file, settingsWord)) {
    return false;
  }
  // A settings word of 0x1403 announces 3 further words, so the array gets 4. The mask bounds the
  // allocation at 1024 words whatever the file holds.
  const std::uint32_t following = settingsWord & kSettingsCountMask;
  auto* settings = new unsigned int[following + 1];
  settings[0] = settingsWord;
  for (std::uint32_t i = 1; i <= following; ++i) {
    if (!ReadWord(file, settings[i])) {
      delete[] settings;
      return false;
    }
  }
  SetSettings(settings);
  if (std::ferror(file) != 0 || owner_->GetTileSet(static_cast<int>(tileSetID)) == nullptr) return false;
  unsigned int* map = nullptr;
  KLayerRowInfo* rowInfo = nullptr;
  if (!AllocateMap(width, height, map, rowInfo)) return false;
  ReplaceMap(width, height, map, rowInfo);
  tileSetID_ = tileSetID;
  scrollTypeX_ = static_cast<KLayerScrollType>(scrollX);
  scrollTypeY_ = static_cast<KLayerScrollType>(scrollY);
  return true;
}

// Stores the record without the cells. A map with a tile ID beyond the tile set is refused before
// a byte is written.
bool KLayer::Write(FILE* file) {
  if (!IsInitialized() || file == nullptr || !IsCarryableSize(width_, height_) || !TileMapValid()) return false;
  // A layer without settings is stored as one zero word, which Read turns into an array of one
  // word.
  const unsigned int settingsWord = settings_ != nullptr ? settings_[0] : 0;
  bool ok = WriteWord(file, width_) && WriteWord(file, height_) && WriteWord(file, tileSetID_) &&
            WriteInt(file, scrollTypeX_) && WriteInt(file, scrollTypeY_) && WritePoint(file, relativeOffset_) &&
            WritePoint(file, constantScroll_) && WriteWord(file, settingsWord);
  for (unsigned int i = 1; ok && settings_ != nullptr && i <= (settingsWord & kSettingsCountMask); ++i) {
    ok = WriteWord(file, settings_[i]);
  }
  return ok && std::ferror(file) == 0;
}

// Takes ownership of both arrays. Whatever is needed from the old map, including its width for row
// offsets, must be read before this call.
void KLayer::ReplaceMap(unsigned int width, unsigned int height, unsigned int* map, KLayerRowInfo* rowInfo) {
  delete[] tileMap_;
  delete[] rowInfo_;
  tileMap_ = map;
  rowInfo_ = rowInfo;
  width_ = width;
  height_ = height;
}

// Every layer keeps at least one row and one column: a layer without cells
// cannot be stored, and inserting has nothing to copy from.
bool KLayer::ChangeDimensions(unsigned int width, unsigned int height) {
  // An unchanged size also returns false, so false does not always mean that something failed.
  if (!IsInitialized() || (width == width_ && height == height_)) return false;
  unsigned int* map = nullptr;
  KLayerRowInfo* rowInfo = nullptr;
  if (!AllocateMap(width, height, map, rowInfo)) return false;
  const unsigned int keptRows = std::min(height, height_);
  const unsigned int keptColumns = std::min(width, width_);
  std::fill(map, map + std::size_t{width} * height, kEmptyCell);
  for (unsigned int row = 0; row < keptRows; ++row) {
    std::copy_n(tileMap_ + std::size_t{row} * width_, keptColumns, map + std::size_t{row} * width);
    rowInfo[row] = rowInfo_[row];
  }
  const unsigned int oldWidth = width_;
  const unsigned int oldHeight = height_;
  ReplaceMap(width, height, map, rowInfo);
  // A new width changes the column range of a row, even of an empty one, so every row is computed
  // again. With the same width the copied summaries still hold: going from 5 to 8 rows computes
  // rows 5, 6 and 7, and removing rows computes none.
  if (width != oldWidth) {
    RecomputeRowInfo(0, static_cast<int>(height));
  } else if (height > oldHeight) {
    RecomputeRowInfo(static_cast<int>(oldHeight), static_cast<int>(height - oldHeight));
  }
  return true;
}

bool KLayer::InsertRow(unsigned int at, unsigned int count) {
  // A position equal to the height appends. The last test keeps height_ + count from wrapping
  // around.
  if (!IsInitialized() || at > height_ || count < 1 || count > UINT_MAX - height_) return false;
  unsigned int* map = nullptr;
  KLayerRowInfo* rowInfo = nullptr;
  if (!AllocateMap(width_, height_ + count, map, rowInfo)) return false;
  // New rows repeat the row at the insertion point, or the last row when appending. With 4 rows,
  // inserting 2 at 2 takes the old rows 0, 1, 2, 2, 2, 3 in that order.
  const unsigned int source = std::min(at, height_ - 1);
  for (unsigned int row = 0; row < height_ + count; ++row) {
    unsigned int from = row;
    if (row >= at) from = row < at + count ? source : row - count;
    std::copy_n(tileMap_ + std::size_t{from} * width_, width_, map + std::size_t{row} * width_);
    rowInfo[row] = rowInfo_[from];
  }
  ReplaceMap(width_, height_ + count, map, rowInfo);
  RecomputeRowInfo(static_cast<int>(at), static_cast<int>(count));
  return true;
}

bool KLayer::InsertCol(unsigned int at, unsigned int count) {
  if (!IsInitialized() || at > width_ || count < 1 || count > UINT_MAX - width_) return false;
  unsigned int* map = nullptr;
  KLayerRowInfo* rowInfo = nullptr;
  const unsigned int width = width_ + count;
  if (!AllocateMap(width, height_, map, rowInfo)) return false;
  // New columns repeat the cell at the insertion point: inserting 2 at 1 turns a b c d into a b b
  // b c d, and inserting 2 at 4 gives a b c d d d.
  const unsigned int source = std::min(at, width_ - 1);
  for (unsigned int row = 0; row < height_; ++row) {
    const unsigned int* from = tileMap_ + std::size_t{row} * width_;
    unsigned int* to = map + std::size_t{row} * width;
    std::copy_n(from, at, to);
    std::fill_n(to + at, count, from[source]);
    std::copy(from + at, from + width_, to + at + count);
  }
  ReplaceMap(width, height_, map, rowInfo);
  RecomputeRowInfo(0, static_cast<int>(height_));
  return true;
}

bool KLayer::DeleteRow(unsigned int at, unsigned int count) {
  // Comparing count with height_ - at avoids the sum at + count, which could wrap. Deleting every
  // row is refused.
  if (!IsInitialized() || count < 1 || at >= height_ || count > height_ - at || count == height_) return false;
  unsigned int* map = nullptr;
  KLayerRowInfo* rowInfo = nullptr;
  if (!AllocateMap(width_, height_ - count, map, rowInfo)) return false;
  for (unsigned int row = 0; row < height_ - count; ++row) {
    // With 5 rows, deleting 2 at 1 keeps the old rows 0, 3 and 4. Each summary moves with its row
    // and stays right because the width is unchanged, so nothing is recomputed.
    const unsigned int from = row < at ? row : row + count;
    std::copy_n(tileMap_ + std::size_t{from} * width_, width_, map + std::size_t{row} * width_);
    rowInfo[row] = rowInfo_[from];
  }
  ReplaceMap(width_, height_ - count, map, rowInfo);
  return true;
}

bool KLayer::DeleteCol(unsigned int at, unsigned int count) {
  if (!IsInitialized() || count < 1 || at >= width_ || count > width_ - at || count == width_) return false;
  unsigned int* map = nullptr;
  KLayerRowInfo* rowInfo = nullptr;
  const unsigned int width = width_ - count;
  if (!AllocateMap(width, height_, map, rowInfo)) return false;
  for (unsigned int row = 0; row < height_; ++row) {
    const unsigned int* from = tileMap_ + std::size_t{row} * width_;
    unsigned int* to = map + std::size_t{row} * width;
    std::copy_n(from, at, to);
    // The cells after the gap close up: deleting 2 at 1 turns a b c d e into a d e. This shifts
    // column numbers, so the summaries are computed again below.
    std::copy(from + at + count, from + width_, to + at);
  }
  ReplaceMap(width, height_, map, rowInfo);
  RecomputeRowInfo(0, static_cast<int>(height_));
  return true;
}

bool KLayer::ChangeScrollTypeX(KLayerScrollType type) {
  if (!IsInitialized()) return false;
  scrollTypeX_ = type;
  return true;
}

bool KLayer::ChangeScrollTypeY(KLayerScrollType type) {
  if (!IsInitialized()) return false;
  scrollTypeY_ = type;
  return true;
}

bool KLayer::ChangeRelativeOffset(KPoint offset) {
  if (!IsInitialized()) return false;
  relativeOffset_ = offset;
  return true;
}

bool KLayer::ChangeConstantScroll(KPoint scroll) {
  if (!IsInitialized()) return false;
  constantScroll_ = scroll;
  return true;
}

bool KLayer::ChangeTileSetID(unsigned int tileSetID) {
  if (!IsInitialized()) return false;
  const KTileSetInfo* info = owner_->GetTileSet(static_cast<int>(tileSetID));
  if (info == nullptr) return false;
  const auto count = static_cast<unsigned int>(info->GetNumTiles());
  for (std::size_t i = 0; i < std::size_t{width_} * height_; ++i) {
    const unsigned int id = TileIDOf(tileMap_[i]);
    // Tiles that the new set lacks become NoTile but keep their settings: with 10 tiles, ID 9
    // stays and ID 10 is cleared. Rows can become empty this way, hence the recomputation that
    // follows.
    if (id != NoTile && id >= count) tileMap_[i] = (NoTile << 16) | (tileMap_[i] & 0xFFFFu);
  }
  tileSetID_ = tileSetID;
  RecomputeRowInfo(0, static_cast<int>(height_));
  return true;
}

bool KLayer::IsCellInMap(unsigned int column, unsigned int row) const {
  return IsInitialized() && tileMap_ != nullptr && column < width_ && row < height_;
}

// A tile set that can no longer be found counts as having no tiles, so IsTileIDAllowed then
// accepts NoTile alone.
int KLayer::TileCount() const {
  const KTileSetInfo* info = owner_->GetTileSet(static_cast<int>(tileSetID_));
  return info != nullptr ? info->GetNumTiles() : 0;
}

bool KLayer::IsTileIDAllowed(unsigned int id) const {
  return id == NoTile || id < static_cast<unsigned int>(TileCount());
}

unsigned int KLayer::GetTile(unsigned int column, unsigned int row) const {
  if (!IsCellInMap(column, row)) return kEmptyCell;
  return tileMap_[std::size_t{row} * width_ + column];
}

bool KLayer::SetTile(unsigned int column, unsigned int row, unsigned int cell) {
  if (!IsCellInMap(column, row) || !IsTileIDAllowed(TileIDOf(cell))) return false;
  tileMap_[std::size_t{row} * width_ + column] = cell;
  // One cell can empty its row or move the row's first or last used column, so just this row is
  // scanned again.
  RecomputeRowInfo(static_cast<int>(row), 1);
  return true;
}

unsigned short KLayer::GetTileID(unsigned int column, unsigned int row) const {
  return static_cast<unsigned short>(TileIDOf(GetTile(column, row)));
}

bool KLayer::SetTileID(unsigned int column, unsigned int row, unsigned short id) {
  if (!IsCellInMap(column, row) || !IsTileIDAllowed(id)) return false;
  unsigned int& cell = tileMap_[std::size_t{row} * width_ + column];
  // Replaces the upper half and keeps the settings in the lower half.
  cell = (static_cast<unsigned int>(id) << 16) | (cell & 0xFFFFu);
  RecomputeRowInfo(static_cast<int>(row), 1);
  return true;
}

unsigned short KLayer::GetTileSettings(unsigned int column, unsigned int row) const {
  return static_cast<unsigned short>(GetTile(column, row) & 0xFFFFu);
}

bool KLayer::SetTileSettings(unsigned int column, unsigned int row, unsigned short settings) {
  if (!IsCellInMap(column, row)) return false;
  unsigned int& cell = tileMap_[std::size_t{row} * width_ + column];
  // The tile ID is untouched, so the row summary remains valid without a new scan.
  cell = (cell & 0xFFFF0000u) | settings;
  return true;
}

// Only bits 0 to 15 are flags; other numbers would reach the tile ID.
bool KLayer::GetTileSettingsFlag(unsigned int column, unsigned int row, KTileSettingsFlagType flag) const {
  if (flag < 0 || flag >= kFlagCount) return false;
  // Outside the map GetTile returns kEmptyCell, so valid flag numbers read as set there.
  return ((GetTile(column, row) >> flag) & 1u) != 0;
}

// Shared by the set, clear and flip methods. Flag 3 works on bit value 8; a value of how other
// than kSetFlag or kClearFlag flips the bit.
bool KLayer::SetFlagBit(unsigned int column, unsigned int row, KTileSettingsFlagType flag, int how) {
  if (!IsCellInMap(column, row) || flag < 0 || flag >= kFlagCount) return false;
  unsigned int& cell = tileMap_[std::size_t{row} * width_ + column];
  const unsigned int bit = 1u << flag;
  if (how == kSetFlag) {
    cell |= bit;
  } else if (how == kClearFlag) {
    cell &= ~bit;
  } else {
    cell ^= bit;
  }
  return true;
}

bool KLayer::SetTileSettingsFlag(unsigned int column, unsigned int row, KTileSettingsFlagType flag, bool set) {
  return SetFlagBit(column, row, flag, set ? kSetFlag : kClearFlag);
}

bool KLayer::FlipTileSettingsFlag(unsigned int column, unsigned int row, KTileSettingsFlagType flag) {
  return SetFlagBit(column, row, flag, kFlipFlag);
}

// The pointer leads into rowInfo_ and becomes invalid when ReplaceMap runs, that is, after a
// successful change of size.
KLayerRowInfo* KLayer::GetRowInfo(unsigned int row) const {
  if (!IsInitialized() || row >= height_ || rowInfo_ == nullptr) return nullptr;
  return &rowInfo_[row];
}

// Takes ownership of an array made with new[]. It must hold as many further words as its first
// word announces, because Write and CopyFrom read that many.
void KLayer::SetSettings(unsigned int* settings) {
  delete[] settings_;
  settings_ = settings;
}

bool KLayer::TileMapValid() const {
  // A layer without a map has no cell that could be wrong and counts as valid.
  if (tileMap_ == nullptr) return true;
  const auto count = static_cast<unsigned int>(TileCount());
  for (std::size_t i = 0; i < std::size_t{width_} * height_; ++i) {
    const unsigned int id = TileIDOf(tileMap_[i]);
    if (id != NoTile && id >= count) return false;
  }
  return true;
}

// Rows beyond the height are skipped, so the range may reach past the end.
void KLayer::RecomputeRowInfo(int firstRow, int count) {
  if (tileMap_ == nullptr || rowInfo_ == nullptr) return;
  for (int row = firstRow; row < firstRow + count && row < static_cast<int>(height_); ++row) {
    // A row without tiles keeps these values: empty, columns 0 to width_ - 1. In a row of five
    // cells with tiles at columns 1 and 3, the first hit sets firstColumn to 1 and the last sets
    // lastColumn to 3.
    KLayerRowInfo info{true, 0, width_ - 1};
    const unsigned int* cells = tileMap_ + std::size_t(row) * width_;
    for (unsigned int column = 0; column < width_; ++column) {
      if (TileIDOf(cells[column]) == NoTile) continue;
      if (info.empty) info.firstColumn = column;
      info.empty = false;
      info.lastColumn = column;
    }
    rowInfo_[row] = info;
  }
}

// Copies the map, row summaries and settings into arrays of this layer's own. The owner is not
// taken over, so tile set lookups continue to go through this layer's level.
void KLayer::CopyFrom(const KLayer& from) {
  created_ = from.created_;
  initialized_ = from.initialized_;
  tileSetID_ = from.tileSetID_;
  scrollTypeX_ = from.scrollTypeX_;
  scrollTypeY_ = from.scrollTypeY_;
  relativeOffset_ = from.relativeOffset_;
  constantScroll_ = from.constantScroll_;
  unsigned int* map = nullptr;
  KLayerRowInfo* rowInfo = nullptr;
  if (from.tileMap_ != nullptr && AllocateMap(from.width_, from.height_, map, rowInfo)) {
    std::copy_n(from.tileMap_, std::size_t{from.width_} * from.height_, map);
    std::copy_n(from.rowInfo_, from.height_, rowInfo);
  }
  ReplaceMap(map != nullptr ? from.width_ : 0, map != nullptr ? from.height_ : 0, map, rowInfo);
  unsigned int* settings = nullptr;
  if (from.settings_ != nullptr) {
    // The array carries no separate length; its first word gives the count of further words, plus
    // one for itself.
    const unsigned int words = (from.settings_[0] & kSettingsCountMask) + 1;
    settings = new unsigned int[words];
    std::copy_n(from.settings_, words, settings);
  }
  SetSettings(settings);
}
