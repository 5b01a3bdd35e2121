// The block-symbol Huffman stream: a list of buffers packed into one
// self-describing stream on an open stdio file, and unpacked again. Levels,
// tile sets, the high-score table and the install log all travel in it.
//
// The decoder half (KHuffmanNode.cpp, KHuffmanDecode.cpp) depends on nothing
// but the templates, so the uninstaller can compile it in on its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/templates/KTVectorP.h"

// 0 lets the encoder try every width and keep the smallest stream.
enum KHuffmanBlockSize : std::int32_t {
  KHuffmanBlockSizeBest = 0,
  KHuffmanBlockSize1 = 1,
  KHuffmanBlockSize2 = 2,
  KHuffmanBlockSize3 = 3,
  KHuffmanBlockSize4 = 4,
};

// The record never owns the buffer it points to.
struct KHuffmanDataItem {
  KHuffmanDataItem() = default;
  KHuffmanDataItem(char* itemData, std::int32_t bytes) : data(itemData), byteSize(bytes) {}
  virtual ~KHuffmanDataItem() = default;

  char* data = nullptr;
  std::int32_t byteSize = 0;
};

struct KHuffmanData : KHuffmanDataItem {
  KHuffmanData(char* itemData, std::int32_t bytes, std::uint32_t segment)
      : KHuffmanDataItem(itemData, bytes), segmentLength(segment) {}

  // Symbols per segment; each segment chooses run-length coding on its own.
  std::uint32_t segmentLength = 1;
};

class KHuffmanNode {
 public:
  KHuffmanNode() = default;
  explicit KHuffmanNode(unsigned int block) : isLeaf_(true), block_(block) {}
  ~KHuffmanNode();

  KHuffmanNode(const KHuffmanNode&) = delete;
  KHuffmanNode& operator=(const KHuffmanNode&) = delete;

  bool IsLeaf() const { return isLeaf_ != 0; }
  unsigned int GetBlock() const { return block_; }
  unsigned int GetProbability() const { return probability_; }
  unsigned int GetBitSequence() const { return bitSequence_; }
  unsigned char GetBitLength() const { return bitLength_; }
  KHuffmanNode* GetLeftChild() const { return left_; }
  KHuffmanNode* GetRightChild() const { return right_; }

  void SetIsLeaf(bool leaf) { isLeaf_ = leaf; }
  void SetBlock(unsigned int block);
  void IncrementProbability() { ++probability_; }
  void SetBitSequence(unsigned int bits, unsigned char length);
  // The three take ownership of the children and do nothing on a leaf.
  void SetLeftChild(KHuffmanNode* child);
  void SetRightChild(KHuffmanNode* child);
  void AssignChildren(KHuffmanNode* left, KHuffmanNode* right);

  // Numbers the subtree from this node's code; false when a code would
  // grow beyond 32 bits.
  bool AssignBits(unsigned int bits, unsigned char length);
  void AddToList(KTVectorP<KHuffmanNode*>* list);

  static int SortByProbability(void* a, void* b);
  static int SortByBlock(void* a, void* b);

  void Debug(FILE* out, int depth);

 private:
  unsigned char isLeaf_ = 0;
  unsigned int block_ = 0;
  unsigned int probability_ = 0;
  unsigned int bitSequence_ = 0;
  unsigned char bitLength_ = 0;
  KHuffmanNode* left_ = nullptr;
  KHuffmanNode* right_ = nullptr;
};

class KHuffman {
 public:
  static constexpr std::uint32_t HufSig = 0x8F92B5D7u;

  explicit KHuffman(KHuffmanBlockSize blockSize);
  // Deletes the item records, never the buffers they point to.
  ~KHuffman();

  KHuffman(const KHuffman&) = delete;
  KHuffman& operator=(const KHuffman&) = delete;

  void UseFile(FILE* file) { file_ = file; }
  void UseData(char* data, int bytes, int segment);

  bool EncodeData();
  bool DecodeData();

  // The most bytes DecodeData may allocate over all items of one stream: a
  // stream asking for more fails before anything is allocated. A few bytes
  // of run records can stand for hundreds of MB, so every reader of
  // outside input sets the largest decoded size its file can sensibly have.
  void LimitDecodedBytes(std::uint64_t total) { decodedLimit_ = total; }

  int GetNumDataItems() const { return dataItems_->NumItems(); }
  KHuffmanDataItem* GetDataItem(int i) const;
  // For buffers DecodeData allocated: frees each and nulls its pointer.
  void FreeAllDataItems();

  // The width of a run count for a segment length; 17 means no run-length
  // segments at all.
  static std::uint32_t RunCountWidth(std::uint32_t segmentLength);

 protected:
  bool BuildTree(int blockSize);
  bool EncodeAttempt(int blockSize, FILE* file);
  void EncodeRLE(bool asRun);

 private:
  class SymbolIndex;
  class WordWriter;
  class CodeTable;

  using ItemList = KTVectorP<KHuffmanDataItem*>;
  using LeafList = KTVectorP<KHuffmanNode*>;

  bool ItemsFitBlockSize(int blockSize) const;
  void MergeLeavesIntoTree(const std::vector<KHuffmanNode*>& leaves);
  void WriteCodeTable(int blockSize, WordWriter& out) const;
  bool EncodeItem(const KHuffmanData& item, int blockSize, const SymbolIndex& codes, std::uint32_t longest,
                  WordWriter& out);
  void EncodeSegment(const KHuffmanNode* const* leaves, std::uint32_t count, WordWriter& out);
  void AppendRunBits(std::uint32_t value, std::uint32_t bits);
  bool EncodeThroughTemporaryFiles();
  void FreeWorkBuffer();
  void DiscardTree();

  bool ReadCodeTable(std::uint32_t leafCount);
  bool DecodeItems(std::uint32_t itemCount, bool registered, const CodeTable& codes);
  bool DecodeItem(KHuffmanDataItem& item, std::uint32_t symbols, std::uint32_t segment, const CodeTable& codes);
  void DropItemsAfterFailure(bool registered);

  int blockSize_;
  std::uint64_t decodedLimit_ = UINT64_MAX;
  ItemList* dataItems_ = nullptr;
  FILE* file_ = nullptr;

  // The run-length trial of one segment is gathered here before it is
  // known whether it beats the plain codes.
  unsigned char* rleBuffer_ = nullptr;
  std::uint32_t countWidth_ = 0;
  std::uint32_t runCount_ = 0;
  std::uint32_t runCode_ = 0;
  std::uint32_t runCodeLength_ = 0;
  std::uint32_t rleBitCount_ = 0;
  unsigned char* rleWritePtr_ = nullptr;

  // Every leaf by descending block value once a tree is built.
  LeafList* leafList_ = nullptr;
  KHuffmanNode* root_ = nullptr;
};
