// The tiles of a tile set: pixels, alpha and solidity of each, the palette,
// the ten predefined solidity masks, their place in the ".KGT" Huffman body,
// and cutting tiles out of a picture.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/files/FileWords.h"
#include "engine/files/KHuffman.h"
#include "engine/files/TSClass.h"

namespace {

// Derives the sizes of the graphic, alpha and solidity buffers from the header and builds, stores,
// loads and cuts tiles on top of them. ComputeSizes must run before masks or tiles are made, since
// each buffer is allocated and copied with those sizes. Reading and writing pass the whole body
// through the coder held by the owner, with solidity stored as a mask number rather than as bits.
// Ripping settles the palette first, then scans the picture and converts each tile row by row.
constexpr unsigned char kBlack[3] = {0, 0, 0};

// The caller owns the new[] copy. Null stays null, so copying a tile keeps its missing buffers
// missing.
unsigned char* CopyOf(const unsigned char* from, int size) {
  if (from == nullptr) return nullptr;
  auto* copy = new unsigned char[static_cast<std::size_t>(size)];
  std::memcpy(copy, from, static_cast<std::size_t>(size));
  return copy;
}

// Copies size bytes into *buffer, allocating it when absent.
void Overwrite(unsigned char*& buffer, const unsigned char* from, int size) {
  // A null source leaves the buffer alone, so the Change methods of a tile ignore null.
  if (from == nullptr) return;
  if (buffer == nullptr) buffer = new unsigned char[static_cast<std::size_t>(size)];
  std::memcpy(buffer, from, static_cast<std::size_t>(size));
}

// The empty parentheses clear the array; without them its bytes would be indeterminate.
unsigned char* Zeroed(int size) { return new unsigned char[static_cast<std::size_t>(size)](); }

// One byte for 8-bit pixels, otherwise the first three as 0xRRGGBB.
std::int32_t PixelValue(const unsigned char* pixel, int bytesPerPixel) {
  if (bytesPerPixel == 1) return pixel[0];
  // The fourth byte of a 32-bit pixel is left out, so pixels that differ only in alpha have the
  // same value.
  return (pixel[0] << 16) | (pixel[1] << 8) | pixel[2];
}

// An index beyond the picture's palette reads as black rather than beyond it.
const unsigned char* PaletteEntry(const TSRipImageStruct& rip, unsigned char index) {
  return index < rip.paletteSize ? rip.palette + 3 * index : kBlack;
}

// The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
void SetMaskBit(unsigned char* row, int x) { row[x / 8] = static_cast<unsigned char>(row[x / 8] | (0x80 >> (x % 8))); }

// The column where masks 6 to 9 start or end their solid run in row y.
int SlopeColumn(int number, int y, int width, int height) {
  // Masks 6 and 7, and likewise 8 and 9, are the left and right halves of one slope two tiles
  // wide. Column a runs over the double width and the right half subtracts one width. In an 8 by 8
  // tile, row 1 has share 0.25: a is 12 for masks 6 and 7, so mask 6 starts at 8, leaving the row
  // empty, and mask 7 starts at 4. For masks 8 and 9 a is 4, which gives ends of 4 and, after
  // clamping, 0.
  const double share = static_cast<double>(y + 1) / height;
  const int a = number <= 7 ? static_cast<int>((1.0 - share) * width * 2.0) : static_cast<int>(share * width * 2.0);
  const int n = (number == 7 || number == 9) ? a - width : a;
  return std::clamp(n, 0, width);
}

bool IsSolid(int number, int x, int y, int width, int height) {
  // Masks 2 to 5 are the upper left, upper right, lower left and lower right triangles. They step
  // one column per row whatever the height, so only in square tiles does the edge run from corner
  // to corner; masks 6 to 9 scale with the height.
  switch (number) {
    case 2:
      return x + y < width;
    case 3:
      return x >= y;
    case 4:
      return x <= y;
    case 5:
      return x + y >= width - 1;
    case 6:
    case 7:
      return x >= SlopeColumn(number, y, width, height);
    case 8:
    case 9:
      return x < SlopeColumn(number, y, width, height);
    // Masks 0 and 1 need no test per pixel; CreateSolidityMasks fills them whole.
    default:
      return false;
  }
}

}  // namespace

void TSTileClass::Free() {
  delete[] graphic_;
  delete[] alpha_;
  delete[] solidityMask_;
  // Cleared so that a second call or the destructor does not delete them again. The solidity
  // number is left alone; New, Copy and Rip set it themselves.
  graphic_ = nullptr;
  alpha_ = nullptr;
  solidityMask_ = nullptr;
}

bool TSTileClass::New() {
  const TSTilesClass* tiles = owner_->GetTiles();
  const TSHeaderClass* header = owner_->GetHeader();
  Free();
  graphic_ = new unsigned char[static_cast<std::size_t>(tiles->GetGraphicSize())];
  const int value = header->GetTransparentValue();
  if (header->GetColorDepth() == 8) {
    std::memset(graphic_, value & 0xFF, static_cast<std::size_t>(tiles->GetGraphicSize()));
  } else {
    for (int i = 0; i + 2 < tiles->GetGraphicSize(); i += 3) {
      // The value is 0xRRGGBB and the casts keep one byte each: 0x102030 is stored as 0x10, 0x20,
      // 0x30.
      graphic_[i] = static_cast<unsigned char>(value >> 16);
      graphic_[i + 1] = static_cast<unsigned char>(value >> 8);
      graphic_[i + 2] = static_cast<unsigned char>(value);
    }
  }
  // Alpha is stored inverted, as Rip shows, so a cleared mask means fully opaque.
  alpha_ = Zeroed(tiles->GetAlphaMaskSize());
  solidityMask_ = Zeroed(tiles->GetSolidityMaskSize());
  solidity_ = 0;
  return true;
}

// The source must hold GetGraphicSize() bytes; they are copied and the caller keeps its buffer.
void TSTileClass::ChangeGraphicData(const unsigned char* graphic) {
  Overwrite(graphic_, graphic, owner_->GetTiles()->GetGraphicSize());
}

void TSTileClass::ChangeAlphaMask(const unsigned char* alpha) {
  Overwrite(alpha_, alpha, owner_->GetTiles()->GetAlphaMaskSize());
}

void TSTileClass::ChangeSolidityMask(const unsigned char* solidity) {
  // Leaves the stored solidity number as it was; GetSolidityInfo compares the bits instead.
  Overwrite(solidityMask_, solidity, owner_->GetTiles()->GetSolidityMaskSize());
}

void TSTileClass::NewAlphaMask() {
  delete[] alpha_;
  alpha_ = Zeroed(owner_->GetTiles()->GetAlphaMaskSize());
}

void TSTileClass::NewSolidityMask() {
  delete[] solidityMask_;
  solidityMask_ = Zeroed(owner_->GetTiles()->GetSolidityMaskSize());
  solidity_ = 0;
}

void TSTileClass::SetSolidityInfo(unsigned char number) {
  const unsigned char* mask = owner_->GetSolidityMask(number);
  // A number above 9, or a call before the masks exist, changes nothing.
  if (mask == nullptr) return;
  ChangeSolidityMask(mask);
  solidity_ = number;
}

// The file stores only this number, so a mask that equals none of the predefined ones is written
// as 0.
unsigned char TSTileClass::GetSolidityInfo() const {
  if (solidityMask_ == nullptr) return 0;
  const auto size = static_cast<std::size_t>(owner_->GetTiles()->GetSolidityMaskSize());
  unsigned char found = 0;
  for (int number = 0; number < TSClass::NumSolidityMasks; ++number) {
    const unsigned char* mask = owner_->GetSolidityMask(number);
    if (mask != nullptr && std::memcmp(mask, solidityMask_, size) == 0) found = static_cast<unsigned char>(number);
  }
  return found;
}

void TSTileClass::Copy(TSTileClass* to) const {
  const TSTilesClass* tiles = owner_->GetTiles();
  // The target must be another tile, because its buffers are freed before the source is read.
  to->Free();
  to->owner_ = owner_;
  to->graphic_ = CopyOf(graphic_, tiles->GetGraphicSize());
  to->alpha_ = CopyOf(alpha_, tiles->GetAlphaMaskSize());
  to->solidityMask_ = CopyOf(solidityMask_, tiles->GetSolidityMaskSize());
  to->solidity_ = solidity_;
}

bool TSTileClass::Read(FILE* file) {
  const TSTilesClass* tiles = owner_->GetTiles();
  // New allocates buffers of the current sizes, which the file bytes then overwrite.
  if (file == nullptr || !New()) return false;
  const bool read = std::fread(graphic_, 1, static_cast<std::size_t>(tiles->GetGraphicSize()), file) ==
                        static_cast<std::size_t>(tiles->GetGraphicSize()) &&
                    std::fread(alpha_, 1, static_cast<std::size_t>(tiles->GetAlphaMaskSize()), file) ==
                        static_cast<std::size_t>(tiles->GetAlphaMaskSize()) &&
                    std::fread(solidityMask_, 1, static_cast<std::size_t>(tiles->GetSolidityMaskSize()), file) ==
                        static_cast<std::size_t>(tiles->GetSolidityMaskSize());
  // The raw form holds no solidity number, so it is worked out from the mask bits just read.
  solidity_ = GetSolidityInfo();
  return read;
}

bool TSTileClass::Write(FILE* file) {
  const TSTilesClass* tiles = owner_->GetTiles();
  if (file == nullptr || graphic_ == nullptr || alpha_ == nullptr || solidityMask_ == nullptr) return false;
  return std::fwrite(graphic_, 1, static_cast<std::size_t>(tiles->GetGraphicSize()), file) ==
             static_cast<std::size_t>(tiles->GetGraphicSize()) &&
         std::fwrite(alpha_, 1, static_cast<std::size_t>(tiles->GetAlphaMaskSize()), file) ==
             static_cast<std::size_t>(tiles->GetAlphaMaskSize()) &&
         std::fwrite(solidityMask_, 1, static_cast<std::size_t>(tiles->GetSolidityMaskSize()), file) ==
             static_cast<std::size_t>(tiles->GetSolidityMaskSize());
}

void TSTileClass::Compress() {
  KHuffman* coder = owner_->workingCoder_;
  // Works only between the owner's StartCoder and EndCoder; otherwise nothing is handed over.
  if (coder == nullptr || graphic_ == nullptr || alpha_ == nullptr) return;
  const TSHeaderClass* header = owner_->GetHeader();
  const TSTilesClass* tiles = owner_->GetTiles();
  coder->UseData(reinterpret_cast<char*>(graphic_), tiles->GetGraphicSize(),
                 header->GetColorDepth() / 8 * header->GetTileWidth());
  coder->UseData(reinterpret_cast<char*>(alpha_), tiles->GetAlphaMaskSize(), header->GetTileWidth());
}

void TSTileClass::UnCompress() {
  New();
  Compress();
}

void TSTileClass::ConvertRow(const TSRipImageStruct& rip, const unsigned char* from, unsigned char* to) const {
  const unsigned char* tilePalette = owner_->GetTiles()->GetPalette();
  const int tileColors = owner_->GetHeader()->GetPaletteSize();
  const int source = rip.sourceBytesPerPixel;
  for (int x = 0; x < rip.tileWidth; ++x) {
    const unsigned char* pixel = from + x * source;
    if (rip.tileBytesPerPixel == 3) {
      // A picture index is looked up in the picture's palette; a true-colour pixel gives its first
      // three bytes and loses its alpha.
      std::memcpy(to + 3 * x, source == 1 ? PaletteEntry(rip, pixel[0]) : pixel, 3);
    } else if (source == 1 && rip.append == 0) {
      // In a fresh 8-bit set the palette is a copy of the picture's, so the indices stay valid.
      to[x] = pixel[0];
    } else {
      // When appending, the merged palette may hold the colour at another index, and a true-colour
      // pixel has no index at all, so both are matched by colour.
      const unsigned char* rgb = source == 1 ? PaletteEntry(rip, pixel[0]) : pixel;
      to[x] = FindNearestPaletteColor(rgb, tilePalette, tileColors);
    }
  }
}

// Relies on TSTilesClass::Rip for the row sizes, background and tile buffer, and on CutTiles for
// the source corner and for edge flags that start at 1; this method only clears flags.
bool TSTileClass::Rip(TSRipImageStruct* rip, TSRipStatusStruct* status) {
  const TSTilesClass* tiles = owner_->GetTiles();
  const int width = rip->tileWidth;
  const int source = rip->sourceBytesPerPixel;
  Free();
  alpha_ = Zeroed(tiles->GetAlphaMaskSize());
  for (int y = 0; y < rip->tileHeight; ++y) {
    const unsigned char* row = rip->currentSource + static_cast<std::size_t>(y) * rip->sourceRowSize;
    auto isBackground = [&](int x) { return PixelValue(row + x * source, source) == rip->backgroundValue; };
    if (isBackground(0)) status->left = 0;
    if (isBackground(width - 1)) status->right = 0;
    // Corner pixels count for the left and right edges only. With a width of 16, columns 1 to 14
    // decide the top and bottom.
    for (int x = 1; (y == 0 || y == rip->tileHeight - 1) && x < width - 1; ++x) {
      if (!isBackground(x)) continue;
      if (y == 0) status->top = 0;
      if (y == rip->tileHeight - 1) status->bottom = 0;
    }
    ConvertRow(*rip, row, rip->tileBuffer + static_cast<std::size_t>(y) * rip->tileRowSize);
    if (source == 4) {
      // An opaque source pixel (255) becomes 0, in line with the cleared mask of other tiles.
      for (int x = 0; x < width; ++x) alpha_[y * width + x] = static_cast<unsigned char>(255 - row[4 * x + 3]);
    }
  }
  // The tile buffer is reused for the next tile, so this one needs its own copy.
  graphic_ = CopyOf(rip->tileBuffer, tiles->GetGraphicSize());
  solidityMask_ = Zeroed(tiles->GetSolidityMaskSize());
  solidity_ = 0;
  return true;
}

TSTilesClass::TSTilesClass(TSClass* owner)
    : owner_(owner), tiles_(new KTVectorP<TSTileClass*>(25, DefaultDeleteObject, VectorSortNone)) {
  // A tile has neither a default nor a copy constructor, so the list is given functions that
  // supply the owner and copy the buffers.
  tiles_->RegisterNewFunc(KTVectorP<TSTileClass*>::NewFunc(this, &TSTilesClass::NewTile));
  tiles_->RegisterCopyFunc(KTVectorP<TSTileClass*>::CopyFunc(this, &TSTilesClass::CopyTile));
}

TSTilesClass::~TSTilesClass() {
  delete tiles_;
  delete[] palette_;
}

void* TSTilesClass::NewTile() { return new TSTileClass(owner_); }

void* TSTilesClass::CopyTile(void* to, void* from) {
  // The target comes first in this hook, while TSTileClass::Copy is called on the source.
  static_cast<TSTileClass*>(from)->Copy(static_cast<TSTileClass*>(to));
  return to;
}

int TSTilesClass::GetSolidityMaskRowSize() const {
  const int width = owner_->GetHeader()->GetTileWidth();
  // Rounds up to whole bytes: 12 pixels take 2 bytes, 17 take 3. Without the test, a header with
  // no size yet would give 1.
  return width > 0 ? (width - 1) / 8 + 1 : 0;
}

// Sizes follow the header, whose tile sides are at most MaxTileSide.
bool TSTilesClass::ComputeSizes() {
  const TSHeaderClass* header = owner_->GetHeader();
  const int width = header->GetTileWidth();
  const int height = header->GetTileHeight();
  if (width < 4 || height < 4 || width > TSHeaderClass::MaxTileSide || height > TSHeaderClass::MaxTileSide) {
    return false;
  }
  // A 24-bit set of 16 by 16 tiles gets 768 graphic, 256 alpha and 32 solidity bytes.
  graphicSize_ = header->GetColorDepth() / 8 * width * height;
  alphaMaskSize_ = width * height;
  solidityMaskSize_ = GetSolidityMaskRowSize() * height;
  return true;
}

// Needs the sizes from ComputeSizes. The old masks go first, as they may belong to another tile
// size.
bool TSTilesClass::CreateSolidityMasks() {
  const int width = owner_->GetHeader()->GetTileWidth();
  const int height = owner_->GetHeader()->GetTileHeight();
  const int rowSize = GetSolidityMaskRowSize();
  owner_->FreeSolidityMasks();
  for (int number = 0; number < TSClass::NumSolidityMasks; ++number) {
    unsigned char* mask = Zeroed(solidityMaskSize_);
    // This also sets the spare bits at the end of a row, such as 4 for a width of 12.
    // GetSolidityInfo compares whole bytes, so those bits count.
    if (number == 1) std::memset(mask, 0xFF, static_cast<std::size_t>(solidityMaskSize_));
    for (int y = 0; number > 1 && y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (IsSolid(number, x, y, width, height)) SetMaskBit(mask + y * rowSize, x);
      }
    }
    owner_->solidityMasks_[number] = mask;
  }
  return true;
}

// Takes over a new[] array, which must not be the current palette, and keeps the header's count in
// step with it.
void TSTilesClass::ReplacePalette(unsigned char* palette, int count) {
  delete[] palette_;
  palette_ = palette;
  owner_->GetHeader()->paletteSize_ = count;
}

bool TSTilesClass::New() {
  if (!ComputeSizes() || !CreateSolidityMasks()) return false;
  tiles_->Clear();
  const TSHeaderClass* header = owner_->GetHeader();
  if (header->GetColorDepth() == 8) ReplacePalette(Zeroed(header->GetPaletteSize() * 3), header->GetPaletteSize());
  // A new set gets one blank tile, the least that SaveTileSet accepts.
  return Add(nullptr, nullptr, nullptr, -1);
}

// The given buffers are copied and stay with the caller. Without a graphic the other two are
// ignored and the tile is blank.
bool TSTilesClass::Add(unsigned char* graphic, unsigned char* alpha, unsigned char* solidity, int index) {
  if (index < -1 || index > tiles_->NumItems()) return false;
  auto* tile = new TSTileClass(owner_);
  if (graphic == nullptr) {
    tile->New();
  } else {
    tile->graphic_ = CopyOf(graphic, graphicSize_);
    tile->alpha_ = alpha != nullptr ? CopyOf(alpha, alphaMaskSize_) : Zeroed(alphaMaskSize_);
    tile->solidityMask_ = solidity != nullptr ? CopyOf(solidity, solidityMaskSize_) : Zeroed(solidityMaskSize_);
  }
  if (index == -1) {
    tiles_->Add(tile);
  } else {
    tiles_->Insert(tile, index);
  }
  return true;
}

bool TSTilesClass::Move(int from, int to, int count) { return tiles_->Move(from, to, count, false); }

bool TSTilesClass::Copy(int from, int to, int count) { return tiles_->Copy(from, to, count); }

// The list takes the first and last index: index 3 with count 2 removes tiles 3 and 4.
bool TSTilesClass::Delete(int index, int count) { return count >= 1 && tiles_->Remove(index, index + count - 1); }

TSTileClass* TSTilesClass::GetTile(int index) const {
  if (index < 0 || index >= tiles_->NumItems()) return nullptr;
  return tiles_->Get(index);
}

bool TSTilesClass::Read(FILE* file) {
  std::int32_t count = 0;
  if (file == nullptr || !file_words::ReadInt(file, count) || count < 1 || count > MaxTiles) return false;
  // The product is taken in 64 bits because large tiles would overflow an int. A full 65535 tiles
  // of 16 by 16 in 24 bits need 67107840 bytes, just under the limit of 67108864.
  if (!ComputeSizes() || std::int64_t{count} * (graphicSize_ + alphaMaskSize_) > MaxPixelBytes) return false;
  CreateSolidityMasks();
  tiles_->Clear();
  KHuffman* coder = owner_->StartCoder(file);
  const bool ok = DecodeBody(*coder, count);
  // The tiles and palette hold their own copies by now, so the decoded items can go.
  coder->FreeAllDataItems();
  owner_->EndCoder();
  return ok;
}

// The coder allocates each item only when the stream reaches it, and never
// beyond what the header claims, so a header the file cannot back costs no
// memory; the tiles are built once the whole body has decoded.
bool TSTilesClass::DecodeBody(KHuffman& coder, std::int32_t count) {
  const int paletteBytes = PaletteBytes();
  // The extra byte is the tile's solidity number. Two 16 by 16 tiles in 8 bits with 256 colours
  // allow 768 + 2 * 513 = 1794 bytes.
  const std::int64_t perTile = std::int64_t{graphicSize_} + alphaMaskSize_ + 1;
  coder.LimitDecodedBytes(static_cast<std::uint64_t>(paletteBytes + count * perTile));
  if (!coder.DecodeData() || !BodyFitsHeader(coder, count)) return false;
  // Tile i has its graphic at first + 2 * i and its alpha right after. With a palette and 3 tiles
  // the solidity numbers are item 7.
  const int first = paletteBytes > 0 ? 1 : 0;
  const auto* solidity = reinterpret_cast<const unsigned char*>(coder.GetDataItem(first + 2 * count)->data);
  for (std::int32_t i = 0; i < count; ++i) {
    // All numbers are checked before the palette is replaced or a tile is added.
    if (solidity[i] >= TSClass::NumSolidityMasks) return false;
  }
  if (paletteBytes > 0) {
    const auto* palette = reinterpret_cast<const unsigned char*>(coder.GetDataItem(0)->data);
    ReplacePalette(CopyOf(palette, paletteBytes), owner_->GetHeader()->GetPaletteSize());
  }
  for (std::int32_t i = 0; i < count; ++i) {
    Add(reinterpret_cast<unsigned char*>(coder.GetDataItem(first + 2 * i)->data),
        reinterpret_cast<unsigned char*>(coder.GetDataItem(first + 2 * i + 1)->data), nullptr, -1);
    // Add left the mask clear; the number now selects the predefined bits. Read emptied the list,
    // so tile i is the one just added.
    tiles_->Get(i)->SetSolidityInfo(solidity[i]);
  }
  return true;
}

int TSTilesClass::PaletteBytes() const {
  const TSHeaderClass* header = owner_->GetHeader();
  return header->GetColorDepth() == 8 ? header->GetPaletteSize() * 3 : 0;
}

// The palette (8-bit sets only), graphic and alpha of each tile, then one
// solidity number per tile.
bool TSTilesClass::BodyFitsHeader(const KHuffman& coder, std::int32_t count) const {
  const int paletteBytes = PaletteBytes();
  std::vector<std::int32_t> sizes;
  if (paletteBytes > 0) sizes.push_back(paletteBytes);
  for (std::int32_t i = 0; i < count; ++i) {
    sizes.push_back(graphicSize_);
    sizes.push_back(alphaMaskSize_);
  }
  sizes.push_back(count);
  // The number and size of the items must match exactly, as DecodeBody indexes and copies them
  // without further tests.
  if (coder.GetNumDataItems() != static_cast<int>(sizes.size())) return false;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (coder.GetDataItem(static_cast<int>(i))->byteSize != sizes[i]) return false;
  }
  return true;
}

bool TSTilesClass::Write(FILE* file) {
  const int count = tiles_->NumItems();
  // The tile count stands before the coded body, where Read expects it.
  if (file == nullptr || count < 1 || !file_words::WriteInt(file, count)) return false;
  const TSHeaderClass* header = owner_->GetHeader();
  const int width = header->GetTileWidth();
  KHuffman* coder = owner_->StartCoder(file);
  if (palette_ != nullptr && header->GetColorDepth() == 8) {
    coder->UseData(reinterpret_cast<char*>(palette_), header->GetPaletteSize() * 3, header->GetPaletteSize());
  }
  std::vector<unsigned char> solidity;
  for (int i = 0; i < count; ++i) {
    TSTileClass* tile = tiles_->Get(i);
    coder->UseData(reinterpret_cast<char*>(tile->graphic_), graphicSize_, header->GetColorDepth() / 8 * width);
    coder->UseData(reinterpret_cast<char*>(tile->alpha_), alphaMaskSize_, width);
    solidity.push_back(tile->GetSolidityInfo());
  }
  // Handed over only after the last push_back, because a growing vector may move its bytes.
  coder->UseData(reinterpret_cast<char*>(solidity.data()), count, count);
  const bool encoded = coder->EncodeData();
  owner_->EndCoder();
  return encoded;
}

// Entries of palA keep their places, so tiles that already use them stay correct; new colours of
// palB follow in order. The caller owns the result. Null means more than 256 entries: 200 colours
// merged with 100, of which 30 are shared, would need 270.
unsigned char* TSTilesClass::MergePalettes(const unsigned char* palA, int countA, const unsigned char* palB,
                                           int countB, int* outCount) {
  auto holds = [](const unsigned char* palette, int count, const unsigned char* rgb) {
    for (int i = 0; i < count; ++i) {
      if (std::memcmp(palette + 3 * i, rgb, 3) == 0) return true;
    }
    return false;
  };
  std::vector<unsigned char> added;
  for (int i = 0; i < countB; ++i) {
    const unsigned char* rgb = palB + 3 * i;
    // Searching only the first i entries of palB adds a repeated colour once.
    if (!holds(palA, countA, rgb) && !holds(palB, i, rgb)) added.insert(added.end(), rgb, rgb + 3);
  }
  const int total = countA + static_cast<int>(added.size() / 3);
  if (total > 256) return nullptr;
  auto* merged = new unsigned char[static_cast<std::size_t>(std::max(total, 1)) * 3];
  if (countA > 0) std::memcpy(merged, palA, static_cast<std::size_t>(countA) * 3);
  std::copy(added.begin(), added.end(), merged + countA * 3);
  if (outCount != nullptr) *outCount = total;
  return merged;
}

// An 8-bit picture's transparent value is taken as an index into its own
// palette; a true-colour picture's transparent colour becomes the first
// entry of the palette built for it.
bool TSTilesClass::SetRipPalette(TSRipImageStruct& rip) {
  TSHeaderClass* header = owner_->GetHeader();
  if (header->GetColorDepth() != 8) return true;
  unsigned char* palette = nullptr;
  int count = 0;
  if (rip.imageBitsPerPixel == 8) {
    if (rip.append == 0) {
      // The value must be a real index, since FieldsValid later demands one below the palette
      // size.
      if (rip.transparentValue < 0 || rip.transparentValue >= rip.paletteSize) return false;
      ReplacePalette(CopyOf(rip.palette, rip.paletteSize * 3), rip.paletteSize);
      return true;
    }
    palette = MergePalettes(palette_, header->GetPaletteSize(), rip.palette, rip.paletteSize, &count);
    // The old palette is still in place here; it is replaced only after a successful merge.
    if (palette == nullptr) return false;
    ReplacePalette(palette, count);
    return true;
  }
  RawImageStruct image;
  image.pixels = rip.pixels;
  image.width = static_cast<std::uint32_t>(rip.imageWidth);
  image.height = static_cast<std::uint32_t>(rip.imageHeight);
  image.bitsPerPixel = static_cast<std::uint32_t>(rip.imageBitsPerPixel);
  // The builder receives a copy that shares the lists without owning them, so this object must
  // outlive the call and deletes them afterwards.
  const RawImageSet set(image, static_cast<std::uint32_t>(rip.transparentValue));
  std::unique_ptr<unsigned char[]> built(BuildOptimalPalette(set, rip.paletteOptions, &count));
  if (built == nullptr) return false;
  if (rip.append == 0) {
    // Turns the colour that TSHeaderClass::Rip stored into an index of the new palette.
    header->transparentValue_ = FindNearestPaletteColorRGB(static_cast<std::uint32_t>(rip.transparentValue),
                                                           built.get(), count);
    ReplacePalette(built.release(), count);
    return true;
  }
  // The picture's colours are reduced on their own first, so the merge can still pass 256 and
  // fail. The count goes in by value too, so writing the result over it does no harm.
  palette = MergePalettes(palette_, header->GetPaletteSize(), built.get(), count, &count);
  if (palette == nullptr) return false;
  ReplacePalette(palette, count);
  return true;
}

// Corners are cut in scan order, so those whose tiles end above the current
// row can be passed over for good.
void TSTilesClass::CutTiles(TSRipImageStruct& rip, TSRipStatusFunc status) {
  KTVector<MyPoint> corners(25);
  // Index of the first corner whose tile still reaches the current row. With a tile height of 16,
  // a corner at y = 0 is passed over from row 16 on.
  int firstLive = 0;
  const int source = rip.sourceBytesPerPixel;
  for (int y = 0; y <= rip.imageHeight - rip.tileHeight; ++y) {
    while (firstLive < corners.NumItems() && corners[firstLive].y + rip.tileHeight <= y) ++firstLive;
    // No step in the loop head: each branch moves x on by itself.
    for (int x = 0; x <= rip.imageWidth - rip.tileWidth;) {
      const unsigned char* pixel = rip.pixels + static_cast<std::size_t>(y) * rip.sourceRowSize + x * source;
      if (PixelValue(pixel, source) == rip.backgroundValue) {
        ++x;
        continue;
      }
      int covering = -1;
      // Only this one pixel is tested, so a new tile may overlap an earlier one. With tiles 16
      // wide and high, corners at (10, 0) and (2, 5) share columns 10 to 17.
      for (int i = firstLive; i < corners.NumItems() && covering < 0; ++i) {
        const MyPoint& corner = corners[i];
        if (corner.x <= x && x < corner.x + rip.tileWidth && corner.y <= y && y < corner.y + rip.tileHeight) covering = i;
      }
      if (covering >= 0) {
        // Every pixel up to that tile's right edge is covered as well, so the scan jumps there.
        x = corners[covering].x + rip.tileWidth;
        continue;
      }
      // At the limit the scan stops and the tiles cut so far are kept.
      if (tiles_->NumItems() >= MaxTiles) return;
      corners.Add(MyPoint(x, y));
      rip.currentSource = pixel;
      TSRipStatusStruct record{x, y, 1, 1, 1, 1};
      auto* tile = new TSTileClass(owner_);
      tile->Rip(&rip, &record);
      tiles_->Add(tile);
      // The record lives only for this pass of the loop, so the callback must not keep the
      // pointer.
      if (status != nullptr) status(&record);
      x += rip.tileWidth;
    }
  }
}

bool TSTilesClass::Rip(TSRipImageStruct* rip, TSRipStatusFunc status) {
  // Comes before the list is cleared, so a palette failure leaves the tiles in place.
  if (!SetRipPalette(*rip)) return false;
  if (rip->append == 0) tiles_->Clear();
  if (!ComputeSizes() || !CreateSolidityMasks()) return false;
  rip->sourceBytesPerPixel = rip->imageBitsPerPixel / 8;
  rip->tileBytesPerPixel = owner_->GetHeader()->GetColorDepth() / 8;
  rip->sourceRowSize = rip->imageWidth * rip->sourceBytesPerPixel;
  rip->tileRowSize = rip->tileWidth * rip->tileBytesPerPixel;
  // The top-left pixel of the picture defines the background. In an 8-bit picture the index is
  // compared, not the colour.
  rip->backgroundValue = PixelValue(rip->pixels, rip->sourceBytesPerPixel);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(rip->tileRowSize) * rip->tileHeight);
  rip->tileBuffer = buffer.data();
  CutTiles(*rip, status);
  // The buffer ends with this method, so the caller's record must not keep pointing into it.
  rip->tileBuffer = nullptr;
  rip->currentSource = nullptr;
  // A picture of background only fails for a fresh set; when appending, the tiles already there
  // make it succeed.
  return tiles_->NumItems() >= 1;
}
