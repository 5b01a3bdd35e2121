// The Huffman stream encoder written the slow, literal way: a node list kept
// sorted by insertion, a restarting exchange sort, a list search per symbol
// and a bit vector per item. The fast encoder must match it byte for byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace huffman_literal {

// Encodes items of fixed-size blocks into one Huffman stream. Encode has BuildTree count the
// blocks, merge them into a tree and number the codes, then writes the header, the code table
// sorted by block and each item through EncodeItem. The nodes belong to nodes_, while leaves_,
// root_ and the child links only point into it. Tie-breaking in the sorts and merges decides the
// codes, so changing any comparison there changes the output bytes. The block size must be 1 to 4,
// since a block is held in 32 bits and also serves as a divisor.
struct Item {
  std::vector<std::uint8_t> bytes;
  std::uint32_t segment = 1;
};

// A leaf has no children and an inner node has both. The probability is a plain count of
// occurrences, summed over the children for an inner node.
struct Node {
  bool leaf = false;
  std::uint32_t block = 0;
  std::uint32_t probability = 0;
  std::uint32_t code = 0;
  std::uint32_t length = 0;
  Node* left = nullptr;
  Node* right = nullptr;
};

class Encoder {
 public:
  // Empty when the encoder of the format refuses the input.
  std::optional<std::vector<std::uint8_t>> Encode(const std::vector<Item>& items, int blockSize) {
    // BuildTree must run before the size test because it fills leaves_. A single distinct block
    // would leave the root as a leaf with a code of length 0, so at least two are needed.
    if (items.empty() || !BuildTree(items, blockSize) || leaves_.size() < 2) return std::nullopt;
    out_.clear();
    Put(0x8F92B5D7u, 4);
    Put(static_cast<std::uint32_t>(blockSize), 1);
    Put(static_cast<std::uint32_t>(leaves_.size()), 4);
    std::uint32_t total = 0;
    std::uint32_t longest = 0;
    for (const Node* leaf : leaves_) {
      Put(leaf->block, blockSize);
      Put(leaf->length, 1);
      Put(leaf->code, static_cast<int>((leaf->length + 7) / 8));
      // Counts the bits of the plain codes only: segment flags, runs and padding are not included.
      total += leaf->length * leaf->probability;
      longest = std::max(longest, leaf->length);
    }
    Put(total, 4);
    Put(static_cast<std::uint32_t>(items.size()), 4);
    for (const Item& item : items) EncodeItem(item, blockSize);
    return out_;
  }

 private:
  // Reads the block as little-endian, so Put writes the same bytes back in their order.
  static std::uint32_t Symbol(const std::vector<std::uint8_t>& bytes, std::size_t at, int blockSize) {
    std::uint32_t value = 0;
    for (int i = blockSize - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
  }

  Node* NewNode() {
    nodes_.push_back(std::make_unique<Node>());
    return nodes_.back().get();
  }

  bool BuildTree(const std::vector<Item>& items, int blockSize) {
    std::vector<Node*> list;
    for (const Item& item : items) {
      if (item.bytes.size() % static_cast<std::size_t>(blockSize) != 0) return false;
      if (item.segment < 1 || (item.bytes.size() / static_cast<std::size_t>(blockSize)) % item.segment != 0) return false;
      for (std::size_t at = 0; at < item.bytes.size(); at += static_cast<std::size_t>(blockSize)) {
        const std::uint32_t value = Symbol(item.bytes, at, blockSize);
        auto found = std::find_if(list.begin(), list.end(), [value](Node* n) { return n->block == value; });
        if (found == list.end()) {
          Node* leaf = NewNode();
          leaf->leaf = true;
          leaf->block = value;
          // Keeps the list in falling block order, which settles the order of equal counts in the
          // sort below.
          auto place = std::find_if(list.begin(), list.end(), [value](Node* n) { return n->block < value; });
          found = list.insert(place, leaf);
        }
        ++(*found)->probability;
      }
    }
    if (list.empty()) return false;
    for (std::size_t i = 0; i + 1 < list.size();) {
      // The strict comparison never swaps equal counts, so they stay in falling block order.
      // Counts 1, 3, 2 become 3, 1, 2 and, after the restart, 3, 2, 1.
      if (list[i]->probability < list[i + 1]->probability) {
        std::swap(list[i], list[i + 1]);
        i = 0;
      } else {
        ++i;
      }
    }
    while (list.size() > 1) {
      // The last and rarest node becomes the left child (bit 0) and the one before it the right
      // (bit 1). With counts A3, B2, C1, C and B merge into a node of 3 that goes behind A; the
      // codes are then C 00, B 01 and A 1.
      Node* x = list.back();
      Node* y = list[list.size() - 2];
      list.resize(list.size() - 2);
      Node* parent = NewNode();
      parent->left = x;
      parent->right = y;
      parent->probability = x->probability + y->probability;
      // Places the parent behind nodes of equal probability, so it is merged before them.
      auto place = std::find_if(list.begin(), list.end(),
                                [parent](Node* n) { return n->probability < parent->probability; });
      list.insert(place, parent);
    }
    root_ = list.front();
    if (!Number(root_, 0, 0)) return false;
    leaves_.clear();
    Collect(root_);
    std::sort(leaves_.begin(), leaves_.end(), [](Node* a, Node* b) { return a->block > b->block; });
    return true;
  }

  // Gives each node its path from the root as its code. A path of more than 32 steps does not fit
  // the code field and makes the whole encoding fail.
  bool Number(Node* node, std::uint32_t code, std::uint32_t length) {
    if (length > 32) return false;
    node->code = code;
    node->length = length;
    if (node->left != nullptr && !Number(node->left, code << 1, length + 1)) return false;
    return node->right == nullptr || Number(node->right, (code << 1) | 1u, length + 1);
  }

  void Collect(Node* node) {
    if (node->leaf) leaves_.push_back(node);
    if (node->left != nullptr) Collect(node->left);
    if (node->right != nullptr) Collect(node->right);
  }

  // The value must be in leaves_, as the result of the search is dereferenced unchecked.
  // EncodeItem keeps to this by looking up only blocks that BuildTree counted.
  const Node* Leaf(std::uint32_t value) const {
    return *std::find_if(leaves_.begin(), leaves_.end(), [value](Node* n) { return n->block == value; });
  }

  static void Bits(std::vector<bool>& bits, std::uint32_t value, std::uint32_t count) {
    for (std::uint32_t i = count; i-- > 0;) bits.push_back(((value >> i) & 1u) != 0);
  }

  void EncodeItem(const Item& item, int blockSize) {
    const auto symbols = static_cast<std::uint32_t>(item.bytes.size() / static_cast<std::size_t>(blockSize));
    Put(symbols, 4);
    Put(item.segment, 4);
    std::uint32_t width = 1;
    while (width < 17 && (std::uint32_t{1} << width) <= item.segment) ++width;
    std::vector<bool> bits;
    for (std::uint32_t first = 0; first < symbols; first += item.segment) {
      std::vector<const Node*> segment;
      for (std::uint32_t s = 0; s < item.segment; ++s) {
        segment.push_back(Leaf(Symbol(item.bytes, std::size_t{first + s} * static_cast<std::size_t>(blockSize), blockSize)));
      }
      std::vector<bool> plain;
      for (const Node* leaf : segment) Bits(plain, leaf->code, leaf->length);
      std::vector<bool> runs;
      // The width is 17 once a segment has 65536 symbols or more, and such segments are always
      // written plain.
      if (width <= 16) {
        for (std::size_t s = 0; s < segment.size();) {
          std::size_t q = 1;
          while (s + q < segment.size() && segment[s + q] == segment[s]) ++q;
          const std::uint32_t length = segment[s]->length;
          // A run costs a flag, the count and one code; single symbols cost a flag and a code
          // each. With length 3 and width 3, two equal symbols cost 7 bits as a run against 8, so
          // the run wins.
          if (length + width + 1 < (length + 1) * q) {
            runs.push_back(true);
            Bits(runs, static_cast<std::uint32_t>(q), width);
            Bits(runs, segment[s]->code, length);
          } else {
            for (std::size_t k = 0; k < q; ++k) {
              runs.push_back(false);
              Bits(runs, segment[s]->code, length);
            }
          }
          s += q;
        }
      }
      // On equal size the plain form wins. The bit pushed next tells the decoder which form
      // follows.
      const bool useRuns = width <= 16 && runs.size() < plain.size();
      bits.push_back(useRuns);
      const std::vector<bool>& chosen = useRuns ? runs : plain;
      bits.insert(bits.end(), chosen.begin(), chosen.end());
    }
    while (bits.size() % 32 != 0) bits.push_back(false);
    // The padding above makes the size a multiple of 32, so bits[w + i] stays in range. The first
    // bit lands in the top of the word, where the decoder starts.
    for (std::size_t w = 0; w < bits.size(); w += 32) {
      std::uint32_t word = 0;
      for (std::size_t i = 0; i < 32; ++i) word = (word << 1) | (bits[w + i] ? 1u : 0u);
      Put(word, 4);
    }
  }

  void Put(std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }

  std::vector<std::unique_ptr<Node>> nodes_;
  std::vector<Node*> leaves_;
  Node* root_ = nullptr;
  std::vector<std::uint8_t> out_;
};

}  // namespace huffman_literal
