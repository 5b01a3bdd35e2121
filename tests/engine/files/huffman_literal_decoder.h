// The Huffman stream decoder written the slow, literal way: one byte read at
// a time, a tree of plain nodes and a walk of one bit per step. The fast
// decoder must give the same items, refuse the same streams and leave the
// file at the same place.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace huffman_literal {

// Decodes a whole Huffman stream from file_ into one byte vector per item. Decode reads the
// header, lets AddCode grow the tree under root_ from the code table, then has Item walk that tree
// for each item. Header fields come through Value as little-endian bytes, while item data comes
// through Bit, which keeps its place in word_ and left_. Call Decode once per object, because
// root_ keeps the codes it was given.
class Decoder {
 public:
  // Refuses a stream whose items add up to more than `limit` bytes.
  Decoder(FILE* file, std::uint64_t limit) : file_(file), limit_(limit) {}

  std::optional<std::vector<std::vector<std::uint8_t>>> Decode() {
    std::uint32_t signature = 0, blockSize = 0, leafCount = 0, totalBits = 0, itemCount = 0;
    if (!Value(4, signature) || signature != 0x8F92B5D7u || !Value(1, blockSize)) return std::nullopt;
    if (blockSize < 1 || blockSize > 4 || !Value(4, leafCount)) return std::nullopt;
    for (std::uint32_t i = 0; i < leafCount; ++i) {
      if (!AddCode(static_cast<int>(blockSize))) return std::nullopt;
    }
    if (!Value(4, totalBits) || !Value(4, itemCount)) return std::nullopt;
    std::vector<std::vector<std::uint8_t>> items;
    std::uint64_t total = 0;
    for (std::uint32_t m = 0; m < itemCount; ++m) {
      std::uint32_t symbols = 0, segment = 0;
      if (!Value(4, symbols) || !Value(4, segment) || segment < 1 || symbols % segment != 0) return std::nullopt;
      if (symbols > static_cast<std::uint32_t>(INT_MAX) / blockSize) return std::nullopt;
      total += std::uint64_t{symbols} * blockSize;
      // Checked before Item runs, so an item over the limit is refused before its bytes are
      // stored.
      if (total > limit_) return std::nullopt;
      items.emplace_back();
      if (!Item(items.back(), symbols, segment, blockSize)) return std::nullopt;
    }
    return items;
  }

 private:
  struct Node {
    bool leaf = false;
    std::uint32_t block = 0;
    std::unique_ptr<Node> child[2];
  };

  bool Value(int count, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
      const int byte = std::fgetc(file_);
      if (byte == EOF) return false;
      value |= static_cast<std::uint32_t>(byte) << (8 * i);
    }
    return true;
  }

  // Walks the code from its highest bit down, adding missing nodes. Passing through a leaf means a
  // shorter code is a prefix of this one; ending on a node that already existed means this code is
  // a repeat or a prefix itself. Both are refused: with 01 stored, 011 and 0 fail.
  bool AddCode(int blockSize) {
    std::uint32_t symbol = 0, length = 0, code = 0;
    if (!Value(blockSize, symbol) || !Value(1, length) || length < 1 || length > 32) return false;
    if (!Value(static_cast<int>((length + 7) / 8), code)) return false;
    Node* node = &root_;
    bool created = false;
    for (int bit = static_cast<int>(length) - 1; bit >= 0; --bit) {
      if (node->leaf) return false;
      std::unique_ptr<Node>& child = node->child[(code >> bit) & 1u];
      created = child == nullptr;
      if (created) child = std::make_unique<Node>();
      node = child.get();
    }
    if (!created) return false;
    node->leaf = true;
    node->block = symbol;
    return true;
  }

  // Hands out each 32-bit word from its top bit down and reads the next word only when a bit is
  // needed, so the file stops right after the last word used.
  bool Bit(std::uint32_t& bit) {
    if (left_ == 0) {
      if (!Value(4, word_)) return false;
      left_ = 32;
    }
    bit = word_ >> 31;
    word_ <<= 1;
    --left_;
    return true;
  }

  bool Bits(std::uint32_t count, std::uint32_t& value) {
    value = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t bit = 0;
      if (!Bit(bit)) return false;
      value = (value << 1) | bit;
    }
    return true;
  }

  bool Item(std::vector<std::uint8_t>& out, std::uint32_t symbols, std::uint32_t segment, std::uint32_t blockSize) {
    // The smallest width whose power of two exceeds segment, capped at 17: a segment of 4 gives 3
    // bits.
    std::uint32_t countWidth = 1;
    while (countWidth < 17 && (std::uint32_t{1} << countWidth) <= segment) ++countWidth;
    // Each item starts on a new word, so padding bits left from the item before are dropped.
    left_ = 0;
    bool runs = false;
    std::uint32_t done = 0;
    while (done < symbols) {
      std::uint32_t flag = 0;
      if (done % segment == 0) {
        if (!Bit(flag)) return false;
        runs = flag != 0;
      }
      std::uint32_t copies = 1;
      if (runs && (!Bit(flag) || (flag != 0 && !Bits(countWidth, copies)))) return false;
      const Node* node = &root_;
      while (!node->leaf) {
        std::uint32_t bit = 0;
        if (!Bit(bit)) return false;
        node = node->child[bit].get();
        if (node == nullptr) return false;
      }
      // The count comes from the stream, so the symbols still due also bound the copies.
      for (; copies > 0 && done < symbols; --copies, ++done) {
        for (std::uint32_t b = 0; b < blockSize; ++b) out.push_back(static_cast<std::uint8_t>(node->block >> (8 * b)));
      }
    }
    return true;
  }

  FILE* file_;
  std::uint64_t limit_;
  Node root_;
  std::uint32_t word_ = 0;
  std::uint32_t left_ = 0;
};

}  // namespace huffman_literal
