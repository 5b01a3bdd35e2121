// One node of the Huffman code tree, shared by the encoder and the decoder.
#include "engine/files/KHuffman.h"

namespace {

// Nodes form a binary tree in which a parent owns its children and carries the sum of their
// probabilities. Once the tree is joined, AssignBits walks down from the root and gives each node
// its path as a code, and AddToList collects the leaves. The two sort functions provide orderings
// for node lists.
constexpr unsigned char kLongestCode = 32;

// Compares instead of subtracting, because an unsigned difference wraps: 0 minus 0xFFFFFFFF would
// be 1.
int CompareValues(unsigned int a, unsigned int b) {
  if (a > b) return 1;
  return a < b ? -1 : 0;
}

}  // namespace

// Deletes the whole subtree, so a node may hang under one parent only.
KHuffmanNode::~KHuffmanNode() {
  delete left_;
  delete right_;
}

void KHuffmanNode::SetBlock(unsigned int block) {
  block_ = block;
  isLeaf_ = 1;
}

void KHuffmanNode::SetBitSequence(unsigned int bits, unsigned char length) {
  bitSequence_ = bits;
  bitLength_ = length;
}

// Changes the pointer alone: unlike AssignChildren it leaves the probability as it was.
void KHuffmanNode::SetLeftChild(KHuffmanNode* child) {
  if (!IsLeaf()) left_ = child;
}

void KHuffmanNode::SetRightChild(KHuffmanNode* child) {
  if (!IsLeaf()) right_ = child;
}

void KHuffmanNode::AssignChildren(KHuffmanNode* left, KHuffmanNode* right) {
  if (IsLeaf()) return;
  left_ = left;
  right_ = right;
  probability_ = (left ? left->probability_ : 0) + (right ? right->probability_ : 0);
}

// Left appends 0 and right appends 1, so the left child of the root's right child gets 10 with
// length 2. A depth of 33 returns false, by which time other nodes may already have new codes.
bool KHuffmanNode::AssignBits(unsigned int bits, unsigned char length) {
  if (length > kLongestCode) return false;
  SetBitSequence(bits, length);
  const auto childLength = static_cast<unsigned char>(length + 1);
  if (left_ != nullptr && !left_->AssignBits(bits << 1, childLength)) return false;
  return right_ == nullptr || right_->AssignBits((bits << 1) | 1u, childLength);
}

void KHuffmanNode::AddToList(KTVectorP<KHuffmanNode*>* list) {
  if (IsLeaf()) list->Add(this);
  if (left_ != nullptr) left_->AddToList(list);
  if (right_ != nullptr) right_->AddToList(list);
}

int KHuffmanNode::SortByProbability(void* a, void* b) {
  if (a == nullptr || b == nullptr) return 0;
  return CompareValues(static_cast<KHuffmanNode*>(a)->probability_, static_cast<KHuffmanNode*>(b)->probability_);
}

int KHuffmanNode::SortByBlock(void* a, void* b) {
  if (a == nullptr || b == nullptr) return 0;
  return CompareValues(static_cast<KHuffmanNode*>(a)->block_, static_cast<KHuffmanNode*>(b)->block_);
}

void KHuffmanNode::Debug(FILE* out, int depth) {
  for (int i = 0; i < depth; ++i) std::fputc(' ', out);
  if (!IsLeaf()) {
    std::fputs("PARENT NODE\n", out);
    for (KHuffmanNode* child : {left_, right_}) {
      if (child != nullptr) {
        child->Debug(out, depth + 1);
      } else {
        std::fputs(" NULL\n", out);
      }
    }
    return;
  }
  std::fprintf(out, "B: %10u      BITS: ", block_);
  // Highest bit first, the order in which the code is sent.
  for (int bit = bitLength_ - 1; bit >= 0; --bit) std::fputc((bitSequence_ >> bit) & 1u ? '1' : '0', out);
  std::fputc('\n', out);
}
