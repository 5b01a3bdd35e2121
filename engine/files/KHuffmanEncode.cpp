// The stream encoder. Content tools encode megabytes of tile pixels, so the
// tree is built with a hash count, one sort and a heap instead of sorted
// inserts; the heap breaks ties exactly as the sorted node list of the
// format's definition does, which keeps every stream byte-identical.
#include <algorithm>
#include <cstring>
#include <new>
#include <queue>
#include <string>
#include <vector>

#include "engine/files/KHuffman.h"
#include "platform/file_system.h"

namespace {

// Turns the data items into a stream of signature, block size, code table and bit-packed items.
// EncodeData makes one attempt for a fixed block size, or tries the widths one to four in
// temporary files. An attempt counts symbols into leaves, merges them into a tree, writes the code
// table from leafList_, then looks up the leaf of each symbol and sends its code through one
// WordWriter. EncodeItem must set countWidth_ and the work buffer before EncodeSegment runs, and
// the callers of EncodeAttempt free that buffer whatever the outcome. Symbols are held in 32 bits,
// hence the limit of four bytes.
constexpr int kLargestBlock = 4;
// Count widths from this value up make EncodeItem use the plain form alone.
constexpr std::uint32_t kNoRunLength = 17;

std::uint32_t ReadSymbol(const unsigned char* at, int blockSize) {
  std::uint32_t value = 0;
  // Starting at the last byte makes the value little-endian: bytes 34 12 give 0x1234, which
  // PutValue writes back as 34 12.
  for (int i = blockSize - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// A node waiting to be merged. The node list of the format keeps descending
// probability; equal probabilities hold the leaves by descending value,
// then the merged nodes in the order made; nodes leave from the end.
struct PendingNode {
  KHuffmanNode* node;
  std::uint32_t probability;
  bool leaf;
  std::uint32_t order;  // the block value of a leaf, the creation count of a merged node
};

// A priority_queue serves the element that compares as greatest, so true means that a leaves after
// b. At equal probability, merged nodes 0 and 1 and leaves 5 and 9 leave in the order merged 1,
// merged 0, leaf 5, leaf 9.
struct LeavesLater {
  bool operator()(const PendingNode& a, const PendingNode& b) const {
    if (a.probability != b.probability) return a.probability > b.probability;
    if (a.leaf != b.leaf) return a.leaf;
    return a.leaf ? a.order > b.order : a.order < b.order;
  }
};

std::string TemporaryName(int blockSize) { return "HUFFENC" + std::to_string(blockSize) + ".OPT"; }

bool CopyWholeFile(FILE* from, FILE* to) {
  unsigned char chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, from);
    if (got > 0 && std::fwrite(chunk, 1, got, to) != got) return false;
    // A short read is either the end of the file or an error, and ferror tells them apart. A file
    // of exactly 65536 bytes takes a second read, which returns zero.
    if (got < sizeof chunk) return std::ferror(from) == 0;
  }
}

}  // namespace

// Symbol value to leaf: a direct table for one and two bytes, an
// open-addressing hash for wider symbols.
class KHuffman::SymbolIndex {
 public:
  explicit SymbolIndex(int blockSize) : dense_(blockSize <= 2) {
    // The direct table has a slot per possible value, 256 or 65536. The hash size must stay a
    // power of two because SlotOf masks with size minus one.
    const std::size_t size = dense_ ? std::size_t{1} << (8 * blockSize) : 1024;
    slots_.assign(size, nullptr);
    if (!dense_) keys_.assign(size, 0);
  }

  KHuffmanNode* Find(std::uint32_t value) const { return slots_[SlotOf(value)]; }

  // The leaf of the value, made and appended to leaves when absent.
  KHuffmanNode* FindOrAdd(std::uint32_t value, std::vector<KHuffmanNode*>& leaves) {
    KHuffmanNode* leaf = Find(value);
    if (leaf != nullptr) return leaf;
    leaves.push_back(new KHuffmanNode(value));
    Put(leaves.back());
    return leaves.back();
  }

  void Put(KHuffmanNode* leaf) {
    // Growing has to precede SlotOf because it moves the slots. The 513th leaf in 1024 slots
    // forces 2048, so at least half the slots stay free and a probe always ends.
    if (!dense_ && 2 * (count_ + 1) > slots_.size()) Grow();
    const std::size_t at = SlotOf(leaf->GetBlock());
    if (!dense_) keys_[at] = leaf->GetBlock();
    slots_[at] = leaf;
    ++count_;
  }

 private:
  std::size_t SlotOf(std::uint32_t value) const {
    if (dense_) return value;
    const std::size_t mask = slots_.size() - 1;
    // Linear probing stops at the value's own slot or at the first free one. The pointer decides
    // whether a slot is free, since a key of 0 is also a valid symbol.
    std::size_t at = (value * 0x9E3779B1u) & mask;
    while (slots_[at] != nullptr && keys_[at] != value) at = (at + 1) & mask;
    return at;
  }

  void Grow() {
    std::vector<KHuffmanNode*> old(slots_.size() * 2, nullptr);
    // After the swap slots_ is the empty table of twice the size, so SlotOf already uses the new
    // mask while the leaves are put back.
    old.swap(slots_);
    keys_.assign(slots_.size(), 0);
    for (KHuffmanNode* leaf : old) {
      if (leaf == nullptr) continue;
      const std::size_t at = SlotOf(leaf->GetBlock());
      keys_[at] = leaf->GetBlock();
      slots_[at] = leaf;
    }
  }

  bool dense_;
  std::size_t count_ = 0;
  std::vector<std::uint32_t> keys_;
  std::vector<KHuffmanNode*> slots_;
};

// Buffered little-endian output with the 32-bit bit accumulator of an item.
class KHuffman::WordWriter {
 public:
  explicit WordWriter(FILE* file) : file_(file) {}

  void PutValue(std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) buffer_.push_back(static_cast<unsigned char>(value >> (8 * i)));
    // The result can be ignored here: a failed write stays recorded in failed_ and is reported by
    // the final Flush.
    if (buffer_.size() >= kFlushSize) Flush();
  }

  // The low `count` bits of value, first bit most significant; count <= 32.
  void PutBits(std::uint32_t value, std::uint32_t count) {
    if (count == 0) return;
    const std::uint64_t mask = (std::uint64_t{1} << count) - 1;
    // Fewer than 32 bits are pending on entry, so at most 63 are held after the shift. With 30
    // pending and 5 added, the oldest 32 of the 35 go out as a word and 3 stay.
    pending_ = (pending_ << count) | (value & mask);
    pendingBits_ += count;
    if (pendingBits_ >= 32) {
      pendingBits_ -= 32;
      PutValue(static_cast<std::uint32_t>(pending_ >> pendingBits_), 4);
      pending_ &= (std::uint64_t{1} << pendingBits_) - 1;
    }
  }

  void EndItem() {
    // Zero bits pad the low end of the last word: pending 10110 becomes 0xB0000000, stored as 00
    // 00 00 B0. With nothing pending no word is added.
    if (pendingBits_ > 0) PutValue(static_cast<std::uint32_t>(pending_ << (32 - pendingBits_)), 4);
    pending_ = 0;
    pendingBits_ = 0;
  }

  // Must be called after the last value, as destroying the writer does not write the buffer out.
  bool Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
    return !failed_;
  }

 private:
  static constexpr std::size_t kFlushSize = 1 << 16;

  FILE* file_;
  std::vector<unsigned char> buffer_;
  std::uint64_t pending_ = 0;
  std::uint32_t pendingBits_ = 0;
  bool failed_ = false;
};

// Demands whole symbols and whole segments, which EncodeItem relies on when it steps by segment.
// Twelve bytes at block size 2 are six symbols: segment length 3 passes, 4 fails. An empty item
// may have null data. Testing the segment for zero first keeps the modulo from dividing by zero.
bool KHuffman::ItemsFitBlockSize(int blockSize) const {
  for (int i = 0; i < dataItems_->NumItems(); ++i) {
    const auto* item = static_cast<const KHuffmanData*>(dataItems_->Get(i));
    if (item->byteSize < 0 || item->byteSize % blockSize != 0) return false;
    if (item->byteSize > 0 && item->data == nullptr) return false;
    const std::uint32_t segment = item->segmentLength;
    if (segment < 1 || static_cast<std::uint32_t>(item->byteSize / blockSize) % segment != 0) return false;
  }
  return true;
}

// The list and the tree share the same leaf objects, so the codes that AssignBits hands out
// through root_ are read through leafList_ later. The result is false when there are no symbols or
// a code would exceed 32 bits.
bool KHuffman::BuildTree(int blockSize) {
  if (dataItems_->NumItems() == 0) return false;
  DiscardTree();
  if (blockSize < 1 || blockSize > kLargestBlock || !ItemsFitBlockSize(blockSize)) return false;
  std::vector<KHuffmanNode*> leaves;
  SymbolIndex index(blockSize);
  for (int i = 0; i < dataItems_->NumItems(); ++i) {
    const KHuffmanDataItem* item = dataItems_->Get(i);
    const auto* bytes = reinterpret_cast<const unsigned char*>(item->data);
    for (std::int32_t at = 0; at < item->byteSize; at += blockSize) {
      index.FindOrAdd(ReadSymbol(bytes + at, blockSize), leaves)->IncrementProbability();
    }
  }
  if (leaves.empty()) return false;
  // Sorting by descending value fixes the order of the code table. The heap does not depend on it,
  // since its comparison leaves no two nodes tied.
  std::sort(leaves.begin(), leaves.end(), [](const KHuffmanNode* a, const KHuffmanNode* b) {
    return a->GetBlock() > b->GetBlock();
  });
  leafList_ = new LeafList(256, DefaultDeleteNone, VectorSortDescending);
  leafList_->RegisterSortFunc(LeafList::SortFunc(&KHuffmanNode::SortByBlock));
  leafList_->SetNumItems(static_cast<int>(leaves.size()));
  std::copy(leaves.begin(), leaves.end(), leafList_->items);
  MergeLeavesIntoTree(leaves);
  return root_->AssignBits(0, 0);
}

// Takes the two last nodes of the list, X and then Y, into a node with
// left child X until one node is left.
void KHuffman::MergeLeavesIntoTree(const std::vector<KHuffmanNode*>& leaves) {
  // Leaves 1, 2 and 3 with counts 3, 1 and 1: 2 and 3 merge first into a node of count 2, which
  // then becomes the left child beside leaf 1. The codes are 1 for leaf 1, 00 for leaf 2 and 01
  // for leaf 3.
  std::priority_queue<PendingNode, std::vector<PendingNode>, LeavesLater> pending;
  for (KHuffmanNode* leaf : leaves) pending.push({leaf, leaf->GetProbability(), true, leaf->GetBlock()});
  std::uint32_t made = 0;
  while (pending.size() > 1) {
    KHuffmanNode* x = pending.top().node;
    pending.pop();
    KHuffmanNode* y = pending.top().node;
    pending.pop();
    auto* parent = new KHuffmanNode();
    parent->AssignChildren(x, y);
    pending.push({parent, parent->GetProbability(), false, made++});
  }
  // A lone leaf skips the loop and becomes the root. The queue must not be empty here, which
  // BuildTree ensures by returning early without leaves.
  root_ = pending.top().node;
}

void KHuffman::WriteCodeTable(int blockSize, WordWriter& out) const {
  std::uint32_t totalBits = 0;
  out.PutValue(static_cast<std::uint32_t>(leafList_->NumItems()), 4);
  for (int i = 0; i < leafList_->NumItems(); ++i) {
    const KHuffmanNode* leaf = leafList_->Get(i);
    out.PutValue(leaf->GetBlock(), blockSize);
    out.PutValue(leaf->GetBitLength(), 1);
    // A code takes the fewest whole bytes that hold it, so 9 bits take 2.
    out.PutValue(leaf->GetBitSequence(), (leaf->GetBitLength() + 7) / 8);
    totalBits += leaf->GetBitLength() * leaf->GetProbability();
  }
  out.PutValue(totalBits, 4);
  out.PutValue(static_cast<std::uint32_t>(dataItems_->NumItems()), 4);
}

bool KHuffman::EncodeAttempt(int blockSize, FILE* file) {
  if (file == nullptr || !BuildTree(blockSize)) return false;
  WordWriter out(file);
  out.PutValue(HufSig, 4);
  out.PutValue(static_cast<std::uint32_t>(blockSize), 1);
  // With one distinct symbol the root is the leaf and its code has zero bits. The five header
  // bytes still reach the file before the attempt reports failure.
  if (leafList_->NumItems() == 1) {
    out.Flush();
    return false;
  }
  WriteCodeTable(blockSize, out);
  SymbolIndex codes(blockSize);
  std::uint32_t longest = 0;
  for (int i = 0; i < leafList_->NumItems(); ++i) {
    codes.Put(leafList_->Get(i));
    longest = std::max<std::uint32_t>(longest, leafList_->Get(i)->GetBitLength());
  }
  for (int i = 0; i < dataItems_->NumItems(); ++i) {
    const auto& item = *static_cast<const KHuffmanData*>(dataItems_->Get(i));
    if (!EncodeItem(item, blockSize, codes, longest, out)) return false;
  }
  return out.Flush();
}

bool KHuffman::EncodeItem(const KHuffmanData& item, int blockSize, const SymbolIndex& codes, std::uint32_t longest,
                          WordWriter& out) {
  const auto symbols = static_cast<std::uint32_t>(item.byteSize / blockSize);
  const std::uint32_t segment = item.segmentLength;
  out.PutValue(symbols, 4);
  out.PutValue(segment, 4);
  countWidth_ = RunCountWidth(segment);
  std::vector<const KHuffmanNode*> leaves;
  if (countWidth_ < kNoRunLength) {
    // Worst case of the run form: each run covers at least one symbol and costs at most a flag, a
    // count and the longest code. With count width 4, longest code 9 and segment 16 that is 14 *
    // 16 = 224 bits, or 28 bytes.
    const std::uint64_t bytes = ((countWidth_ + longest + 1) * std::uint64_t{segment} + 7) / 8;
    rleBuffer_ = new (std::nothrow) unsigned char[bytes]();
    if (rleBuffer_ == nullptr) return false;
    leaves.resize(segment);
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(item.data);
  for (std::uint32_t first = 0; first < symbols; first += segment) {
    if (countWidth_ < kNoRunLength) {
      for (std::uint32_t s = 0; s < segment; ++s) {
        leaves[s] = codes.Find(ReadSymbol(bytes + std::size_t{first + s} * blockSize, blockSize));
      }
      EncodeSegment(leaves.data(), segment, out);
    } else {
      out.PutBits(0, 1);
      for (std::uint32_t s = 0; s < segment; ++s) {
        // The lookup finds a leaf because BuildTree made one for every symbol of the same items at
        // the same block size.
        const KHuffmanNode* leaf = codes.Find(ReadSymbol(bytes + std::size_t{first + s} * blockSize, blockSize));
        out.PutBits(leaf->GetBitSequence(), leaf->GetBitLength());
      }
    }
  }
  out.EndItem();
  FreeWorkBuffer();
  return true;
}

// Gathers the run-length form in the work buffer, then sends whichever of
// the two forms is strictly shorter, the plain one on a tie.
void KHuffman::EncodeSegment(const KHuffmanNode* const* leaves, std::uint32_t count, WordWriter& out) {
  // AppendRunBits can set bits but not clear them, so the bytes used by the previous segment are
  // zeroed. This needs the old bit count and must come before its reset; a new buffer starts
  // zeroed with a count of 0.
  std::memset(rleBuffer_, 0, (rleBitCount_ + 7) / 8);
  rleBitCount_ = 0;
  rleWritePtr_ = rleBuffer_;
  std::uint64_t plainBits = 0;
  for (std::uint32_t s = 0; s < count;) {
    const KHuffmanNode* leaf = leaves[s];
    std::uint32_t copies = 1;
    while (s + copies < count && leaves[s + copies] == leaf) ++copies;
    runCount_ = copies;
    runCode_ = leaf->GetBitSequence();
    runCodeLength_ = leaf->GetBitLength();
    plainBits += std::uint64_t{runCodeLength_} * copies;
    // With a 3-bit code and count width 4 a run costs 8 bits. Two single copies also cost 8 and
    // stay single; three would cost 12 and become a run.
    EncodeRLE(runCodeLength_ + countWidth_ + 1 < (runCodeLength_ + 1) * copies);
    s += copies;
  }
  // Both forms start with one flag bit, so it is left out of the comparison.
  if (rleBitCount_ < plainBits) {
    out.PutBits(1, 1);
    const std::uint32_t fullBytes = rleBitCount_ / 8;
    for (std::uint32_t i = 0; i < fullBytes; ++i) out.PutBits(rleBuffer_[i], 8);
    const std::uint32_t rest = rleBitCount_ % 8;
    // The leftover bits sit at the top of the last byte and move down for PutBits: 3 bits need a
    // shift by 5.
    if (rest > 0) out.PutBits(rleBuffer_[fullBytes] >> (8 - rest), rest);
    return;
  }
  out.PutBits(0, 1);
  for (std::uint32_t s = 0; s < count; ++s) out.PutBits(leaves[s]->GetBitSequence(), leaves[s]->GetBitLength());
}

// A run is flag 1, count, code; otherwise each copy is flag 0 and code.
void KHuffman::EncodeRLE(bool asRun) {
  if (asRun) {
    AppendRunBits(1, 1);
    AppendRunBits(runCount_, countWidth_);
    AppendRunBits(runCode_, runCodeLength_);
    return;
  }
  for (std::uint32_t i = 0; i < runCount_; ++i) {
    AppendRunBits(0, 1);
    AppendRunBits(runCode_, runCodeLength_);
  }
}

// Bits fill the work buffer's bytes from the most significant bit down.
void KHuffman::AppendRunBits(std::uint32_t value, std::uint32_t bits) {
  for (std::uint32_t bit = bits; bit-- > 0;) {
    if ((value >> bit) & 1u) *rleWritePtr_ |= static_cast<unsigned char>(0x80u >> (rleBitCount_ % 8));
    ++rleBitCount_;
    if (rleBitCount_ % 8 == 0) ++rleWritePtr_;
  }
}

void KHuffman::FreeWorkBuffer() {
  delete[] rleBuffer_;
  rleBuffer_ = nullptr;
  rleWritePtr_ = nullptr;
  // EncodeSegment clears as many bytes as this count covers, so a stale count would not match the
  // next item's buffer.
  rleBitCount_ = 0;
}

bool KHuffman::EncodeData() {
  if (dataItems_->NumItems() == 0 || file_ == nullptr) return false;
  if (blockSize_ == KHuffmanBlockSizeBest) return EncodeThroughTemporaryFiles();
  const bool encoded = EncodeAttempt(blockSize_, file_);
  // Covers the attempts that failed before EncodeItem could free the buffer itself.
  FreeWorkBuffer();
  return encoded;
}

// Each width is tried in a file of its own; equal sizes keep the smaller
// width. The caller's file sees only the winner.
bool KHuffman::EncodeThroughTemporaryFiles() {
  int best = 0;
  long bestSize = 0;
  for (int width = 1; width <= kLargestBlock; ++width) {
    const std::string name = TemporaryName(width);
    FILE* attemptFile = platform::OpenFile(name.c_str(), "wb");
    const bool encoded = attemptFile != nullptr && EncodeAttempt(width, attemptFile);
    FreeWorkBuffer();
    if (attemptFile == nullptr) continue;
    // Flushing first brings out write errors still held back by stdio, so a truncated attempt
    // cannot win on size.
    const bool flushed = std::fflush(attemptFile) == 0;
    const long size = std::ftell(attemptFile);
    std::fclose(attemptFile);
    if (encoded && flushed && size >= 0 && (best == 0 || size < bestSize)) {
      best = width;
      bestSize = size;
    }
    if (!encoded) platform::RemoveFile(name.c_str());
  }
  bool result = false;
  if (best != 0) {
    FILE* winner = platform::OpenFile(TemporaryName(best).c_str(), "rb");
    if (winner != nullptr) {
      // A copy that fails midway can leave part of the stream in the caller's file.
      result = CopyWholeFile(winner, file_);
      std::fclose(winner);
    }
  }
  for (int width = 1; width <= kLargestBlock; ++width) platform::RemoveFile(TemporaryName(width).c_str());
  return result;
}
