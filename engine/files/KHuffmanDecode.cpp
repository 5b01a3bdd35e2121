// The coder's item list and the stream decoder. Streams come from outside
// (install logs, high scores, downloaded courses), so every count is checked
// before it sizes anything and every bit must lead somewhere.
#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "engine/files/KHuffman.h"

namespace {

constexpr unsigned kLongestCode = 32;
constexpr int kItemGrowStep = 1024;

bool ReadBytes(FILE* file, unsigned char* bytes, int count) {
  return std::fread(bytes, 1, static_cast<std::size_t>(count), file) == static_cast<std::size_t>(count);
}

// Little-endian, `count` bytes of at most four.
bool ReadValue(FILE* file, int count, std::uint32_t& value) {
  unsigned char bytes[4] = {};
  if (!ReadBytes(file, bytes, count)) return false;
  value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return true;
}

bool ReadWord(FILE* file, std::uint32_t& value) { return ReadValue(file, 4, value); }

// Hands out an item's bits from the top of each 32-bit word down.
class BitReader {
 public:
  explicit BitReader(FILE* file) : file_(file) {}

  bool Read(std::uint32_t& bit) {
    if (left_ == 0) {
      if (!ReadWord(file_, word_)) return false;
      left_ = 32;
    }
    bit = word_ >> 31;
    word_ <<= 1;
    --left_;
    return true;
  }

  // The next `count` bits without using them, only when the current word
  // still holds them all: looking ahead must never read a word the bit
  // walk would not read.
  bool Peek(std::uint32_t count, std::uint32_t& value) const {
    if (count == 0 || left_ < count) return false;
    value = word_ >> (32 - count);
    return true;
  }

  void Skip(std::uint32_t count) {
    word_ = count < 32 ? word_ << count : 0;
    left_ -= count;
  }

  // First bit most significant.
  bool Read(std::uint32_t count, std::uint32_t& value) {
    value = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t bit = 0;
      if (!Read(bit)) return false;
      value = (value << 1) | bit;
    }
    return true;
  }

 private:
  FILE* file_;
  std::uint32_t word_ = 0;
  std::uint32_t left_ = 0;
};

void StoreSymbol(char* at, std::uint32_t symbol, int blockSize) {
  for (int i = 0; i < blockSize; ++i) at[i] = static_cast<char>((symbol >> (8 * i)) & 0xFFu);
}

}  // namespace

// The node reached from the root by each pattern of the next few bits, and
// how many of them the walk took (fewer when a leaf comes first), so most
// codes are found with one look-up; the rest continue bit by bit.
class KHuffman::CodeTable {
 public:
  struct Step {
    const KHuffmanNode* node;  // null: the bits lead to a missing child
    std::uint32_t bits;
  };

  explicit CodeTable(const KHuffmanNode* root) : width_(std::min(kTableBits, Depth(root))) {
    steps_.resize(std::size_t{1} << width_);
    for (std::uint32_t pattern = 0; pattern < steps_.size(); ++pattern) steps_[pattern] = Walk(root, pattern);
  }

  std::uint32_t Width() const { return width_; }
  const Step& At(std::uint32_t pattern) const { return steps_[pattern]; }

 private:
  static constexpr std::uint32_t kTableBits = 10;

  static std::uint32_t Depth(const KHuffmanNode* node) {
    if (node == nullptr || node->IsLeaf()) return 0;
    return 1 + std::max(Depth(node->GetLeftChild()), Depth(node->GetRightChild()));
  }

  Step Walk(const KHuffmanNode* node, std::uint32_t pattern) const {
    std::uint32_t taken = 0;
    while (node != nullptr && !node->IsLeaf() && taken < width_) {
      const bool right = ((pattern >> (width_ - 1 - taken)) & 1u) != 0;
      node = right ? node->GetRightChild() : node->GetLeftChild();
      ++taken;
    }
    return {node, taken};
  }

  std::uint32_t width_;
  std::vector<Step> steps_;
};

// The item list grows in large steps: a tile set registers two items per
// tile, up to 131071, and small steps would copy the list quadratically.
KHuffman::KHuffman(KHuffmanBlockSize blockSize)
    : blockSize_(blockSize), dataItems_(new ItemList(kItemGrowStep, DefaultDeleteObject, VectorSortNone)) {}

KHuffman::~KHuffman() {
  delete dataItems_;
  delete leafList_;
  delete root_;
  delete[] rleBuffer_;
}

void KHuffman::UseData(char* data, int bytes, int segment) {
  // A segment length below 1 is kept as 0, which both halves refuse.
  const std::uint32_t segmentLength = segment < 1 ? 0 : static_cast<std::uint32_t>(segment);
  dataItems_->Add(new KHuffmanData(data, bytes, segmentLength));
}

KHuffmanDataItem* KHuffman::GetDataItem(int i) const {
  if (i < 0 || i >= dataItems_->NumItems()) return nullptr;
  return dataItems_->Get(i);
}

void KHuffman::FreeAllDataItems() {
  for (int i = 0; i < dataItems_->NumItems(); ++i) {
    KHuffmanDataItem* item = dataItems_->Get(i);
    delete[] item->data;
    item->data = nullptr;
  }
}

std::uint32_t KHuffman::RunCountWidth(std::uint32_t segmentLength) {
  std::uint32_t width = 1;
  while (width < 17 && (std::uint32_t{1} << width) <= segmentLength) ++width;
  return width;
}

void KHuffman::DiscardTree() {
  delete leafList_;
  leafList_ = nullptr;
  delete root_;
  root_ = nullptr;
}

bool KHuffman::DecodeData() {
  if (file_ == nullptr) return false;
  const bool registered = dataItems_->NumItems() > 0;
  std::uint32_t signature = 0;
  if (!ReadWord(file_, signature) || signature != HufSig) return false;
  std::uint32_t blockSize = 0;
  if (!ReadValue(file_, 1, blockSize)) return false;
  blockSize_ = static_cast<int>(blockSize);
  if (blockSize < 1 || blockSize > 4) return false;
  std::uint32_t leafCount = 0;
  if (!ReadWord(file_, leafCount) || !ReadCodeTable(leafCount)) return false;
  std::uint32_t totalBits = 0;
  std::uint32_t itemCount = 0;
  if (!ReadWord(file_, totalBits) || !ReadWord(file_, itemCount)) return false;
  if (registered && itemCount != static_cast<std::uint32_t>(dataItems_->NumItems())) return false;
  const CodeTable codes(root_);
  if (DecodeItems(itemCount, registered, codes)) return true;
  DropItemsAfterFailure(registered);
  return false;
}

// Every code must end on a node of its own: not on or through a leaf, and
// not on a node that earlier codes pass through.
bool KHuffman::ReadCodeTable(std::uint32_t leafCount) {
  DiscardTree();
  root_ = new KHuffmanNode();
  for (std::uint32_t entry = 0; entry < leafCount; ++entry) {
    std::uint32_t symbol = 0;
    std::uint32_t length = 0;
    if (!ReadValue(file_, blockSize_, symbol) || !ReadValue(file_, 1, length)) return false;
    if (length < 1 || length > kLongestCode) return false;
    std::uint32_t code = 0;
    if (!ReadValue(file_, static_cast<int>((length + 7) / 8), code)) return false;
    KHuffmanNode* node = root_;
    bool created = false;
    for (int bit = static_cast<int>(length) - 1; bit >= 0; --bit) {
      if (node->IsLeaf()) return false;
      const bool right = ((code >> bit) & 1u) != 0;
      KHuffmanNode* child = right ? node->GetRightChild() : node->GetLeftChild();
      created = child == nullptr;
      if (created) {
        child = new KHuffmanNode();
        if (right) {
          node->SetRightChild(child);
        } else {
          node->SetLeftChild(child);
        }
      }
      node = child;
    }
    if (!created) return false;
    node->SetBlock(symbol);
  }
  return true;
}

bool KHuffman::DecodeItems(std::uint32_t itemCount, bool registered, const CodeTable& codes) {
  std::uint64_t allocated = 0;
  for (std::uint32_t m = 0; m < itemCount; ++m) {
    std::uint32_t symbols = 0;
    std::uint32_t segment = 0;
    if (!ReadWord(file_, symbols) || !ReadWord(file_, segment)) return false;
    if (segment < 1 || symbols % segment != 0) return false;
    KHuffmanDataItem* item = nullptr;
    if (registered) {
      item = dataItems_->Get(static_cast<int>(m));
      if (item->byteSize < 0 || static_cast<std::uint32_t>(item->byteSize / blockSize_) != symbols) return false;
      if (item->data == nullptr && symbols > 0) return false;
    } else {
      if (symbols > static_cast<std::uint32_t>(INT_MAX / blockSize_)) return false;
      const auto bytes = static_cast<std::int32_t>(symbols * static_cast<std::uint32_t>(blockSize_));
      allocated += static_cast<std::uint64_t>(bytes);
      if (allocated > decodedLimit_) return false;
      char* data = new (std::nothrow) char[static_cast<std::size_t>(bytes)];
      if (data == nullptr) return false;
      item = new KHuffmanDataItem(data, bytes);
      dataItems_->Add(item);
    }
    if (!DecodeItem(*item, symbols, segment, codes)) return false;
  }
  return true;
}

// An item without symbols has no words: the encoder writes none for it.
bool KHuffman::DecodeItem(KHuffmanDataItem& item, std::uint32_t symbols, std::uint32_t segment,
                          const CodeTable& codes) {
  const std::uint32_t countWidth = RunCountWidth(segment);
  BitReader bits(file_);
  char* out = item.data;
  std::uint32_t done = 0;
  bool runLengthSegment = false;
  while (done < symbols) {
    std::uint32_t flag = 0;
    if (done % segment == 0) {
      if (!bits.Read(flag)) return false;
      runLengthSegment = flag != 0;
    }
    std::uint32_t copies = 1;
    if (runLengthSegment) {
      if (!bits.Read(flag)) return false;
      if (flag != 0 && !bits.Read(countWidth, copies)) return false;
    }
    const KHuffmanNode* node = root_;
    std::uint32_t pattern = 0;
    if (bits.Peek(codes.Width(), pattern)) {
      const CodeTable::Step& step = codes.At(pattern);
      if (step.node == nullptr) return false;
      bits.Skip(step.bits);
      node = step.node;
    }
    while (!node->IsLeaf()) {
      std::uint32_t bit = 0;
      if (!bits.Read(bit)) return false;
      node = bit != 0 ? node->GetRightChild() : node->GetLeftChild();
      if (node == nullptr) return false;
    }
    for (; copies > 0 && done < symbols; --copies, ++done, out += blockSize_) {
      StoreSymbol(out, node->GetBlock(), blockSize_);
    }
  }
  return true;
}

void KHuffman::DropItemsAfterFailure(bool registered) {
  if (!registered) FreeAllDataItems();
  dataItems_->Clear();
}
