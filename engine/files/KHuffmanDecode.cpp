// The coder's item list and the stream decoder. Streams come from outside
// (install logs, high scores, downloaded courses), so every count is checked
// before it sizes anything and every bit must lead somewhere.
#include <algorithm>
#include <climits>
#include <cstring>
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

// Hands out an item's bits from the top of each 32-bit word down, holding up
// to two words. A word is read only when a bit of it is needed, exactly as a
// walk taking one bit at a time would read it.
class BitReader {
 public:
  explicit BitReader(FILE* file) : file_(file) {}

  std::uint32_t Count() const { return count_; }

  // The next `count` bits (1 to 32), zeros past the bits held.
  std::uint32_t Peek(std::uint32_t count) const { return static_cast<std::uint32_t>(bits_ >> (64 - count)); }

  void Skip(std::uint32_t count) {
    bits_ <<= count;
    count_ -= count;
  }

  // Only while at most one word is held.
  bool Refill() {
    std::uint32_t word = 0;
    if (!ReadWord(file_, word)) return false;
    bits_ |= static_cast<std::uint64_t>(word) << (32 - count_);
    count_ += 32;
    return true;
  }

  // First bit most significant; `count` at most 32.
  bool Read(std::uint32_t count, std::uint32_t& value) {
    value = 0;
    if (count == 0) return true;
    while (count_ < count) {
      if (!Refill()) return false;
    }
    value = Peek(count);
    Skip(count);
    return true;
  }

 private:
  FILE* file_;
  std::uint64_t bits_ = 0;
  std::uint32_t count_ = 0;
};

void StoreSymbol(char* at, std::uint32_t symbol, int blockSize) {
  for (int i = 0; i < blockSize; ++i) at[i] = static_cast<char>((symbol >> (8 * i)) & 0xFFu);
}

// `copies` symbols from `at`; one-byte symbols as one fill.
void StoreRun(char* at, std::uint32_t symbol, int blockSize, std::uint32_t copies) {
  if (blockSize == 1 && copies == 1) {
    *at = static_cast<char>(symbol & 0xFFu);
    return;
  }
  if (blockSize == 1) {
    std::memset(at, static_cast<int>(symbol & 0xFFu), copies);
    return;
  }
  for (std::uint32_t c = 0; c < copies; ++c, at += blockSize) StoreSymbol(at, symbol, blockSize);
}

}  // namespace

// Tables from each pattern of the next few bits to the node the walk from a
// table's node reaches and how many bits it took (fewer when a leaf comes
// first). Where a pattern ends on an inner node, a further table goes on
// from there, so most codes take one or two look-ups; the entries of all
// tables are bounded by the leaves, and a node past that bound continues
// bit by bit.
class KHuffman::CodeTable {
 public:
  // A leaf's symbol is kept in the step itself, so the common case reads
  // one table entry and no node.
  struct Step {
    const KHuffmanNode* node;  // null: the bits lead to a missing child
    std::uint32_t block;       // the symbol, when the node is a leaf
    std::uint16_t bits;
    bool leaf;
    int next;  // the table going on from an inner node; -1 for none
  };

  CodeTable(const KHuffmanNode* root, std::uint32_t leaves)
      : entryBudget_((std::size_t{1} << kTableBits) + 16 * std::size_t{leaves}) {
    std::vector<const KHuffmanNode*> pending = {root};
    for (std::size_t t = 0; t < pending.size(); ++t) AddTable(pending[t], pending);
  }

  // False when the bits lead nowhere or the stream ends first.
  bool Decode(BitReader& bits, std::uint32_t& block) const {
    int table = 0;
    for (;;) {
      const Table& current = tables_[static_cast<std::size_t>(table)];
      const Step& step = current.steps[bits.Peek(current.width)];
      if (step.bits > bits.Count()) {
        // The walk needs bits past those held: it would read the next word.
        if (!bits.Refill()) return false;
        continue;
      }
      if (step.leaf) {
        bits.Skip(step.bits);
        block = step.block;
        return true;
      }
      if (step.node == nullptr) return false;
      bits.Skip(step.bits);
      if (step.next < 0) return WalkBitByBit(step.node, bits, block);
      table = step.next;
    }
  }

 private:
  static constexpr std::uint32_t kTableBits = 10;

  struct Table {
    std::uint32_t width;
    std::vector<Step> steps;
  };

  static std::uint32_t Depth(const KHuffmanNode* node) {
    if (node == nullptr || node->IsLeaf()) return 0;
    return 1 + std::max(Depth(node->GetLeftChild()), Depth(node->GetRightChild()));
  }

  static Step Walk(const KHuffmanNode* node, std::uint32_t pattern, std::uint32_t width) {
    std::uint32_t taken = 0;
    while (node != nullptr && !node->IsLeaf() && taken < width) {
      const bool right = ((pattern >> (width - 1 - taken)) & 1u) != 0;
      node = right ? node->GetRightChild() : node->GetLeftChild();
      ++taken;
    }
    const bool leaf = node != nullptr && node->IsLeaf();
    return {node, leaf ? node->GetBlock() : 0, static_cast<std::uint16_t>(taken), leaf, -1};
  }

  static bool WalkBitByBit(const KHuffmanNode* node, BitReader& bits, std::uint32_t& block) {
    while (node != nullptr && !node->IsLeaf()) {
      std::uint32_t bit = 0;
      if (!bits.Read(1, bit)) return false;
      node = bit != 0 ? node->GetRightChild() : node->GetLeftChild();
    }
    if (node == nullptr) return false;
    block = node->GetBlock();
    return true;
  }

  static std::size_t TableSize(const KHuffmanNode* node) { return std::size_t{1} << std::min(kTableBits, Depth(node)); }

  // Every table queued in `pending` is built; an inner node gets a table of
  // its own only while the entries stay within the budget.
  void AddTable(const KHuffmanNode* node, std::vector<const KHuffmanNode*>& pending) {
    const std::uint32_t width = std::min(kTableBits, Depth(node));
    Table table{width, std::vector<Step>(std::size_t{1} << width)};
    for (std::uint32_t pattern = 0; pattern < table.steps.size(); ++pattern) {
      Step step = Walk(node, pattern, width);
      if (step.node != nullptr && !step.node->IsLeaf()) {
        const std::size_t size = TableSize(step.node);
        if (entries_ + size <= entryBudget_) {
          entries_ += size;
          step.next = static_cast<int>(pending.size());
          pending.push_back(step.node);
        }
      }
      table.steps[pattern] = step;
    }
    tables_.push_back(std::move(table));
  }

  std::size_t entryBudget_;
  std::size_t entries_ = 0;
  std::vector<Table> tables_;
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
  const CodeTable codes(root_, leafCount);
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
  // The next multiple of the segment length at or after `done`: a segment
  // flag comes only where a record starts exactly there.
  std::uint64_t segmentStart = 0;
  bool runLengthSegment = false;
  while (done < symbols) {
    std::uint32_t flag = 0;
    if (done == segmentStart) {
      if (!bits.Read(1, flag)) return false;
      runLengthSegment = flag != 0;
    }
    std::uint32_t copies = 1;
    if (runLengthSegment) {
      if (!bits.Read(1, flag)) return false;
      if (flag != 0 && !bits.Read(countWidth, copies)) return false;
    }
    std::uint32_t symbol = 0;
    if (!codes.Decode(bits, symbol)) return false;
    copies = std::min(copies, symbols - done);
    StoreRun(out, symbol, blockSize_, copies);
    out += static_cast<std::size_t>(copies) * static_cast<std::size_t>(blockSize_);
    done += copies;
    if (segmentStart < done) segmentStart += segment;
    if (segmentStart < done) segmentStart += (done - segmentStart + segment - 1) / segment * segment;
  }
  return true;
}

void KHuffman::DropItemsAfterFailure(bool registered) {
  if (!registered) FreeAllDataItems();
  dataItems_->Clear();
}
