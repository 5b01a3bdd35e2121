// Tests of the Huffman stream: exact streams for known inputs, the choice of
// block size, the decoder's refusals, round trips, and the fast encoder
// against the literal one.
#include "engine/files/KHuffman.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "huffman_literal_decoder.h"
#include "huffman_literal_encoder.h"
#include "stream_test_files.h"

namespace {

using stream_test::Bytes;
using stream_test::File;

// One block of input as the encoder takes it. The segment is counted in symbols, not bytes, and
// has to divide the symbol count: 12 bytes at width 2 are 6 symbols, so segments of 1, 2, 3 or 6
// fit and 5 does not.
struct TestItem {
  Bytes bytes;
  int segment;
};

// Shared helpers: one direction writes items to a file and returns its bytes, the other reads
// bytes back through a coder that has no buffers registered.
class HuffmanTest : public stream_test::TempFolderTest {
 protected:
  // The stream, or nothing when EncodeData fails.
  bool Encode(std::vector<TestItem>& items, int blockSize, Bytes& stream) {
    // The width stays a plain int up to the cast so that tests can pass values outside the enum,
    // such as 5. Items are registered in list order, and UseData takes a mutable pointer, which is
    // why the list is not const.
    return WriteFile(
        [&](FILE* file) {
          KHuffman coder(static_cast<KHuffmanBlockSize>(blockSize));
          coder.UseFile(file);
          for (TestItem& item : items) {
            coder.UseData(reinterpret_cast<char*>(item.bytes.data()), static_cast<int>(item.bytes.size()), item.segment);
          }
          return coder.EncodeData();
        },
        stream);
  }

  // Takes the list by value so callers can write the items inline, while Encode still gets
  // something it may modify.
  Bytes EncodeOrFail(std::vector<TestItem> items, int blockSize) {
    Bytes stream;
    EXPECT_TRUE(Encode(items, blockSize, stream));
    return stream;
  }

  // Decodes into buffers the coder allocates; answers the items' bytes.
  bool DecodeAllocated(const Bytes& stream, std::vector<Bytes>& items, int* itemsLeft = nullptr,
                       std::uint64_t limit = UINT64_MAX) {
    File file = OpenBytes(stream);
    KHuffman coder(KHuffmanBlockSize1);
    coder.UseFile(file.get());
    // Has to be set before DecodeData. The default of UINT64_MAX leaves refusals to the decoder's
    // other checks.
    coder.LimitDecodedBytes(limit);
    const bool decoded = coder.DecodeData();
    items.clear();
    // The items are copied out before FreeAllDataItems, which releases the buffers they point
    // into. The loop also runs after a refused decode, so a test can see whether any items were
    // left behind.
    for (int i = 0; i < coder.GetNumDataItems(); ++i) {
      const KHuffmanDataItem* item = coder.GetDataItem(i);
      items.emplace_back(item->data, item->data + item->byteSize);
    }
    // Read before the free below, so it tells what DecodeData itself left in the list.
    if (itemsLeft != nullptr) *itemsLeft = coder.GetNumDataItems();
    coder.FreeAllDataItems();
    return decoded;
  }
};

Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

// Bits of a stream word from the top: the order the decoder reads them.
std::string TopBits(std::uint32_t word, int count) {
  // Count may be at most 32. For example, 0xC0000000 with count 3 gives "110".
  std::string bits;
  for (int i = 31; i > 31 - count; --i) bits += ((word >> i) & 1u) ? '1' : '0';
  return bits;
}

TEST_F(HuffmanTest, AbracadabraGivesTheDocumentedStream) {
  // In order: signature, width 1, five table entries, the word 0x17, one item, its 11 symbols and
  // segment of 11, then one code word. Entries are symbol, length, code, so 0x72 0x02 0x02 is r =
  // 10. The 23 in 0x17 equals the code bits: a 5x1, b 2x3, r 2x2, c 4, d 4. The last word,
  // 0x3cc6bc00 read from the top, is a 0 flag for a plain segment, then 0 111 10 0 1100 and so on.
  const Bytes expected = {0xd7, 0xb5, 0x92, 0x8f, 0x01, 0x05, 0x00, 0x00, 0x00, 0x72, 0x02, 0x02, 0x64, 0x04, 0x0d,
                          0x63, 0x04, 0x0c, 0x62, 0x03, 0x07, 0x61, 0x01, 0x00, 0x17, 0x00, 0x00, 0x00, 0x01, 0x00,
                          0x00, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x00, 0xbc, 0xc6, 0x3c};
  EXPECT_EQ(EncodeOrFail({{Text("abracadabra"), 11}}, 1), expected);
}

TEST_F(HuffmanTest, LongRunMakesARunLengthSegment) {
  Bytes data(20, 0);
  // Gives 26 symbols with counts 20, 3 and 3, so 0 gets a one-bit code and 1 and 2 get two-bit
  // codes. A plain segment would take 1 + 20 + 12 = 33 bits; with the run it takes 26.
  for (int i = 0; i < 3; ++i) data.insert(data.end(), {1, 2});
  const Bytes stream = EncodeOrFail({{data, 26}}, 1);
  ASSERT_GE(stream.size(), 4u);
  // The word is 0xe9041040. From the top: flag 1, run marker 1, count 10100 (20), code 1 for the
  // zeros; then six plain records, 0 00 and 0 01 in turn, and six padding bits.
  EXPECT_EQ(Bytes(stream.end() - 4, stream.end()), (Bytes{0x40, 0x10, 0x04, 0xe9}));
}

// Four symbols of equal count all get two-bit codes (1: 10, 2: 11, 3: 00,
// 4: 01); segments of 16 give five-bit run counts.
TEST_F(HuffmanTest, RunRecordOnlyWhenShorterThanPlainRecords) {
  // Each symbol occurs 12 times over the three segments, which is what makes the four codes
  // equally long. A run record then costs 1 + 5 + 2 = 8 bits and a plain record 3, so two copies
  // stay plain (6 bits) and three become a run (8 against 9).
  Bytes data;
  auto add = [&data](std::uint8_t symbol, int copies) { data.insert(data.end(), copies, symbol); };
  for (const auto& [symbol, copies] : {std::pair<std::uint8_t, int>{1, 11}, {2, 2}, {3, 3},  // segment 1
                                       {2, 8}, {4, 8},                                     // segment 2
                                       {3, 9}, {4, 4}, {1, 1}, {2, 2}}) {                  // segment 3
    add(symbol, copies);
  }
  const Bytes stream = EncodeOrFail({{data, 16}}, 1);
  // Skips the 9-byte header, four three-byte table entries, the code bit count, the item count and
  // the item's two words, which puts the first code word at offset 37.
  const std::size_t firstWord = 9 + 4 * 3 + 4 + 4 + 8;
  // flag | run of 11 ones | two plain records for the two 2s | run of three 3s
  EXPECT_EQ(TopBits(stream_test::WordAt(stream, firstWord), 23), "1" "10101110" "011" "011" "10001100");
}

TEST(HuffmanRunCountWidth, IsTheSmallestWidthAboveTheSegmentUpTo17) {
  const struct {
    std::uint32_t segment;
    std::uint32_t width;
  } cases[] = {{1, 1}, {2, 2}, {11, 4}, {26, 5}, {31, 5}, {32, 6}, {65535, 16}, {65536, 17}, {0xFFFFFFFFu, 17}};
  // The width is the smallest w with 2^w above the segment, so that a run filling the whole
  // segment can be counted: 31 fits in 5 bits, 32 needs 6. From 65536 on it stays at 17.
  for (const auto& c : cases) EXPECT_EQ(KHuffman::RunCountWidth(c.segment), c.width) << c.segment;
}

TEST_F(HuffmanTest, RunLengthSegmentsEndAtSegmentLength65536) {
  for (const int segment : {65535, 65536}) {
    Bytes data(static_cast<std::size_t>(segment), 0);
    // A second symbol is needed because an item list with one distinct symbol cannot be encoded.
    data.back() = 1;
    const Bytes stream = EncodeOrFail({{data, segment}}, 1);
    const std::size_t firstWord = 9 + 2 * 3 + 4 + 4 + 8;
    // The top bit of the first code word is the segment's flag. One long run would be far shorter
    // as a run record at both lengths, so the flag differs because of the segment length alone.
    const bool runLength = (stream_test::WordAt(stream, firstWord) >> 31) != 0;
    EXPECT_EQ(runLength, segment == 65535) << segment;
    std::vector<Bytes> decoded;
    ASSERT_TRUE(DecodeAllocated(stream, decoded));
    EXPECT_EQ(decoded, std::vector<Bytes>{data});
  }
}

TEST_F(HuffmanTest, OneDistinctSymbolFailsForThatWidthOnly) {
  Bytes words;
  // At width 4 this is one symbol eight times over. At width 1 the same 32 bytes hold the two
  // values 0 and 1, which is enough for a tree.
  for (int i = 0; i < 8; ++i) stream_test::AppendWord(words, 1);
  std::vector<TestItem> items = {{words, 1}};
  Bytes stream;
  EXPECT_FALSE(Encode(items, 4, stream));
  // The failure comes after the signature and the width byte are written, so those five bytes
  // remain in the file.
  EXPECT_EQ(stream, (Bytes{0xd7, 0xb5, 0x92, 0x8f, 0x04}));
  ASSERT_TRUE(Encode(items, 1, stream));
  // Block size 0 tries the widths and passes over those that fail, so the failing width 4 does not
  // make the whole encode fail.
  ASSERT_TRUE(Encode(items, 0, stream));
  EXPECT_NE(stream.at(4), 4);
  std::vector<Bytes> decoded;
  ASSERT_TRUE(DecodeAllocated(stream, decoded));
  EXPECT_EQ(decoded, std::vector<Bytes>{words});
}

TEST_F(HuffmanTest, BestWidthIsTheSmallestStreamAndLeavesNoTrialFiles) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 40; ++trial) {
    // 24 bytes divide evenly by each width from 1 to 4, so no width drops out because of its
    // shape.
    Bytes data(24);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random() % (trial % 3 + 2));
    std::size_t smallest = SIZE_MAX;
    int bestWidth = 0;
    for (int width = 1; width <= 4; ++width) {
      std::vector<TestItem> items = {{data, 1}};
      Bytes stream;
      // The strict comparison keeps the first of equal sizes, the same tie rule the encoder is
      // held to below.
      if (Encode(items, width, stream) && stream.size() < smallest) {
        smallest = stream.size();
        bestWidth = width;
      }
    }
    std::vector<TestItem> items = {{data, 1}};
    Bytes best;
    ASSERT_EQ(Encode(items, 0, best), bestWidth != 0);
    if (bestWidth != 0) {
      EXPECT_EQ(best.size(), smallest);
      EXPECT_EQ(best.at(4), bestWidth) << "equal sizes keep the smaller width";
    }
    // The trial files must be gone after a failed encode as well as after a successful one.
    for (const char* name : {"HUFFENC1.OPT", "HUFFENC2.OPT", "HUFFENC3.OPT", "HUFFENC4.OPT"}) {
      EXPECT_FALSE(Exists(name)) << name;
    }
  }
}

TEST_F(HuffmanTest, EqualTrialSizesKeepTheSmallerWidth) {
  // Found by search: widths 1 and 2 both give 45 bytes, 3 and 4 more.
  const Bytes data = {0, 0, 4, 3, 4, 3, 0, 1, 1, 0, 0, 0};
  // Each trial result depends on these exact bytes; other data may not produce a tie, and the size
  // check below guards that.
  std::vector<TestItem> items = {{data, 1}};
  Bytes one;
  Bytes two;
  ASSERT_TRUE(Encode(items, 1, one));
  ASSERT_TRUE(Encode(items, 2, two));
  ASSERT_EQ(one.size(), two.size());
  Bytes best;
  ASSERT_TRUE(Encode(items, 0, best));
  EXPECT_EQ(best, one);
}

TEST_F(HuffmanTest, RefusesItemsThatDoNotFitTheirShape) {
  const struct {
    const char* name;
    int bytes;
    int segment;
    int blockSize;
  } cases[] = {{"bytes not a multiple of the width", 6, 1, 4},
               {"symbols not a multiple of the segment", 12, 5, 2},
               {"segment 0", 8, 0, 1},
               {"negative segment", 8, -3, 1},
               {"block size 5", 8, 1, 5}};
  for (const auto& c : cases) {
    Bytes data(static_cast<std::size_t>(c.bytes));
    // Distinct byte values keep the single-symbol failure out of the way, so the shape has to be
    // the reason for each refusal.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    std::vector<TestItem> items = {{data, c.segment}};
    Bytes stream;
    EXPECT_FALSE(Encode(items, c.blockSize, stream)) << c.name;
    // Unlike the single-symbol failure, which leaves five bytes, a bad shape is found before
    // anything is written.
    EXPECT_TRUE(stream.empty()) << c.name;
  }
}

TEST_F(HuffmanTest, NothingToEncodeOrNoFileFails) {
  KHuffman empty(KHuffmanBlockSize1);
  Bytes stream;
  EXPECT_FALSE(WriteFile(
      [&](FILE* file) {
        empty.UseFile(file);
        return empty.EncodeData();
      },
      stream));
  char data[4] = {1, 2, 3, 4};
  KHuffman noFile(KHuffmanBlockSize1);
  noFile.UseData(data, 4, 1);
  // Data is registered here, so the missing file is what makes both directions fail.
  EXPECT_FALSE(noFile.EncodeData());
  EXPECT_FALSE(noFile.DecodeData());
}

TEST_F(HuffmanTest, WritesThatFailMakeTheEncodeFail) {
  for (const int blockSize : {0, 1}) {
    // Block size 1 writes straight to this file. Block size 0 goes through trial files first,
    // which must be cleaned up even though the final write fails.
    File readOnly = OpenBytes(Bytes(4, 0));
    char text[] = "abracadabra";
    KHuffman coder(static_cast<KHuffmanBlockSize>(blockSize));
    coder.UseFile(readOnly.get());
    // The length is 11, leaving out the terminating zero of the array.
    coder.UseData(text, 11, 11);
    EXPECT_FALSE(coder.EncodeData()) << blockSize;
    EXPECT_FALSE(Exists("HUFFENC1.OPT"));
  }
}

// Offsets into the abracadabra stream: table entries of three bytes from 9
// in the order r, d, c, b, a; the item record at 32.
class HuffmanRefusalTest : public HuffmanTest {
 protected:
  Bytes Abracadabra() { return EncodeOrFail({{Text("abracadabra"), 11}}, 1); }
};

TEST_F(HuffmanRefusalTest, BadStreamsAreRefused) {
  const struct {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
  } cases[] = {
      {"bad signature", 0, 0xd6},
      {"block size 0", 4, 0},
      {"block size 5", 4, 5},
      {"code length 0", 10, 0},
      {"code length 33", 10, 33},
      {"code through a leaf (d as 100 below r = 10)", 13, 3},
      {"code ending on an inner node (a as 1)", 23, 1},
      {"segment length 0", 36, 0},
      {"symbol count not a multiple of the segment", 36, 2},
      {"missing child (a as 00 leaves 01 open)", 22, 2},
  };
  // Each case changes one byte of a valid stream, so a single rule is broken at a time. With 11
  // symbols, for instance, a segment of 2 leaves a remainder of 1.
  for (const auto& c : cases) {
    Bytes stream = Abracadabra();
    stream.at(c.offset) = c.value;
    std::vector<Bytes> decoded;
    int itemsLeft = -1;
    EXPECT_FALSE(DecodeAllocated(stream, decoded, &itemsLeft)) << c.name;
    EXPECT_EQ(itemsLeft, 0) << c.name;
  }
}

TEST_F(HuffmanRefusalTest, ShortStreamsAreRefusedAndTheirItemsDropped) {
  const Bytes stream = Abracadabra();
  // The whole stream is 44 bytes. The cuts fall in the signature (0, 3), before the width (4), in
  // the entry count (8), the table (20), the bit count (27), the item count (31), the symbol count
  // (35), the segment (39) and the code word (43).
  for (const std::size_t length : {0u, 3u, 4u, 8u, 20u, 27u, 31u, 35u, 39u, 43u}) {
    std::vector<Bytes> decoded;
    int itemsLeft = -1;
    EXPECT_FALSE(DecodeAllocated(Bytes(stream.begin(), stream.begin() + static_cast<long>(length)), decoded, &itemsLeft))
        << length;
    EXPECT_EQ(itemsLeft, 0) << length;
  }
}

TEST_F(HuffmanRefusalTest, SymbolCountsTooLargeForTheByteSizeAreRefused) {
  for (const std::uint32_t symbols : {0x80000000u, 0xFFFFFFFFu}) {
    Bytes stream = Abracadabra();
    stream_test::PutWordAt(stream, 32, symbols);
    // A segment of 1 divides every count, so the refusal must come from the count itself:
    // 0x80000000 is already one more than a signed 32-bit size can hold.
    stream_test::PutWordAt(stream, 36, 1);
    std::vector<Bytes> decoded;
    EXPECT_FALSE(DecodeAllocated(stream, decoded)) << symbols;
  }
}

// The bound covers the whole stream, not each item: 11 + 2 bytes here.
TEST_F(HuffmanTest, DecodedBytesBeyondTheLimitAreRefused) {
  const Bytes stream = EncodeOrFail({{Text("abracadabra"), 11}, {Text("ab"), 1}}, 1);
  const struct {
    const char* name;
    std::uint64_t limit;
    bool decodes;
  } cases[] = {
      {"limit equal to the total", 13, true},
      {"limit well above the total", 1u << 20, true},
      {"limit one below the total", 12, false},
      {"limit below the first item", 10, false},
      {"limit zero", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> decoded;
    int itemsLeft = -1;
    EXPECT_EQ(DecodeAllocated(stream, decoded, &itemsLeft, c.limit), c.decodes);
    // With limit 12 the first item's 11 bytes fit and the second brings the total to 13. The first
    // is dropped too, so a refused decode leaves no partial list.
    EXPECT_EQ(itemsLeft, c.decodes ? 2 : 0);
    if (c.decodes) {
      EXPECT_EQ(decoded.at(1), Text("ab"));
    }
  }
}

TEST_F(HuffmanRefusalTest, RegisteredItemsStayWhenTheCountDiffers) {
  const Bytes stream = Abracadabra();
  File file = OpenBytes(stream);
  char first[11];
  char second[11];
  KHuffman coder(KHuffmanBlockSize1);
  coder.UseFile(file.get());
  coder.UseData(first, 11, 11);
  coder.UseData(second, 11, 11);
  // The stream holds one item and two are registered. This mismatch leaves the caller's list as it
  // was, while a wrong size, tested next, empties it.
  EXPECT_FALSE(coder.DecodeData());
  ASSERT_EQ(coder.GetNumDataItems(), 2);
  EXPECT_EQ(coder.GetDataItem(1)->data, second);
}

TEST_F(HuffmanRefusalTest, RegisteredItemsGoWhenTheirSizeDoesNotFit) {
  const Bytes stream = Abracadabra();
  File file = OpenBytes(stream);
  char buffer[12];
  KHuffman coder(KHuffmanBlockSize1);
  coder.UseFile(file.get());
  // One byte and one symbol more than the 11 in the stream, while the item count agrees.
  coder.UseData(buffer, 12, 12);
  EXPECT_FALSE(coder.DecodeData());
  EXPECT_EQ(coder.GetNumDataItems(), 0);
}

TEST_F(HuffmanTest, DecodeIntoCallerBuffersStopsAfterTheStream) {
  const Bytes text = Text("abracadabra");
  Bytes stream = EncodeOrFail({{text, 11}, {Text("ab"), 1}}, 1);
  stream_test::AppendWord(stream, 0x12345678);
  File file = OpenBytes(stream);
  char first[11];
  char second[2];
  // The width given here differs from the stream's 1 on purpose: decoding goes by the width byte
  // in the stream.
  KHuffman coder(KHuffmanBlockSize4);
  coder.UseFile(file.get());
  coder.UseData(first, 11, 11);
  coder.UseData(second, 2, 1);
  ASSERT_TRUE(coder.DecodeData());
  EXPECT_EQ(Bytes(first, first + 11), text);
  EXPECT_EQ(Bytes(second, second + 2), Text("ab"));
  std::uint32_t trailer = 0;
  // Reading the trailer intact shows the decoder consumed exactly its own bytes, so a stream can
  // sit in the middle of a larger file.
  ASSERT_EQ(std::fread(&trailer, 4, 1, file.get()), 1u);
  EXPECT_EQ(trailer, 0x12345678u);
}

TEST_F(HuffmanTest, FreeingDecodedItemsTwiceIsHarmless) {
  File file = OpenBytes(EncodeOrFail({{Text("abracadabra"), 11}}, 1));
  KHuffman coder(KHuffmanBlockSize1);
  coder.UseFile(file.get());
  ASSERT_TRUE(coder.DecodeData());
  coder.FreeAllDataItems();
  // Freeing releases the buffer and clears the pointer but keeps the item record, which is what
  // lets a second call pass over it. Indexes outside the list answer null.
  EXPECT_EQ(coder.GetDataItem(0)->data, nullptr);
  coder.FreeAllDataItems();
  EXPECT_EQ(coder.GetDataItem(1), nullptr);
  EXPECT_EQ(coder.GetDataItem(-1), nullptr);
}

// Items mixing long runs, a few common values and noise, so segments go
// both ways and trees get uneven.
std::vector<TestItem> RandomItems(std::mt19937& random, int blockSize, int maxSymbols) {
  std::vector<TestItem> items(random() % 3 + 1);
  for (TestItem& item : items) {
    const int segment = static_cast<int>(random() % 40 + 1);
    // Building from whole segments keeps every item encodable in shape. The symbol count can pass
    // maxSymbols by up to one segment: 200 with segments of 40 allows six segments, 240 symbols.
    const int segments = static_cast<int>(random() % (maxSymbols / segment + 1) + 1);
    const int alphabet = static_cast<int>(random() % 12 + 2);
    int runLeft = 0;
    std::uint8_t runByte = 0;
    for (int i = 0; i < segment * segments * blockSize; ++i) {
      if (runLeft == 0) {
        // About one draw in four starts a run of 1 to 30 bytes; the others give a single byte.
        // Runs are counted in bytes, so at larger widths they may begin or end inside a symbol.
        runLeft = random() % 4 == 0 ? static_cast<int>(random() % 30 + 1) : 1;
        runByte = static_cast<std::uint8_t>(random() % 8 == 0 ? random() : random() % alphabet);
      }
      item.bytes.push_back(runByte);
      --runLeft;
    }
    item.segment = segment;
  }
  return items;
}

TEST_F(HuffmanTest, FastEncoderMatchesTheLiteralOne) {
  std::mt19937 random(20261221);
  for (int trial = 0; trial < 300; ++trial) {
    const int blockSize = trial % 4 + 1;
    std::vector<TestItem> items = RandomItems(random, blockSize, 200);
    std::vector<huffman_literal::Item> literalItems;
    for (const TestItem& item : items) literalItems.push_back({item.bytes, static_cast<std::uint32_t>(item.segment)});
    huffman_literal::Encoder literal;
    const auto expected = literal.Encode(literalItems, blockSize);
    Bytes stream;
    const bool encoded = Encode(items, blockSize, stream);
    // Some random items cannot be encoded, and then both encoders have to fail. Bytes are compared
    // only when both succeed.
    ASSERT_EQ(encoded, expected.has_value()) << "trial " << trial;
    if (encoded) {
      ASSERT_EQ(stream, *expected) << "trial " << trial;
    }
  }
}

// Symbol k about twice as often as k + 1, so codes grow past 20 bits and
// the decoder's second and third tables and its bit-by-bit walk all run.
std::vector<TestItem> SkewedItems(std::mt19937& random, int blockSize) {
  std::vector<TestItem> items(random() % 2 + 1);
  for (TestItem& item : items) {
    item.segment = static_cast<int>(random() % 64 + 1);
    const int symbols = item.segment * static_cast<int>(random() % 40 + 1);
    for (int i = 0; i < symbols; ++i) {
      // The number of trailing zero bits is 0 half the time, 1 a quarter of the time, and so on.
      // The bit set at position 24 caps the rank at 24 and keeps the word from being zero.
      const std::uint32_t rank = static_cast<std::uint32_t>(std::countr_zero(random() | 0x1000000u));
      const int copies = random() % 6 == 0 ? static_cast<int>(random() % 20 + 1) : 1;
      // The inner loop advances i once per copy and stops at the symbol count, so the item still
      // ends on a whole segment.
      for (int c = 0; c < copies && i < symbols; ++c, ++i) {
        // Because 37 is odd, ranks 0 to 24 give different first bytes modulo 256, so no two ranks
        // share a symbol.
        for (int b = 0; b < blockSize; ++b) item.bytes.push_back(static_cast<std::uint8_t>(rank * 37 + b));
      }
      // Cancels the outer increment: three copies starting at i = 5 leave 8, this makes it 7, and
      // the loop moves on to 8.
      --i;
    }
  }
  return items;
}

// What two decoders must agree on. Items stay empty after a refusal, and position is the file
// offset where reading stopped.
struct DecodeOutcome {
  bool decoded;
  std::vector<Bytes> items;
  long position;
};

// Changed bytes can declare items of gigabytes; both decoders refuse them.
constexpr std::uint64_t kLargestDecoded = 1 << 20;

DecodeOutcome DecodeFast(FILE* file) {
  KHuffman coder(KHuffmanBlockSize1);
  coder.UseFile(file);
  coder.LimitDecodedBytes(kLargestDecoded);
  // Braced initialisers are evaluated left to right, so ftell runs after DecodeData. Parentheses
  // or a function call would not promise that order.
  DecodeOutcome outcome{coder.DecodeData(), {}, std::ftell(file)};
  for (int i = 0; outcome.decoded && i < coder.GetNumDataItems(); ++i) {
    const KHuffmanDataItem* item = coder.GetDataItem(i);
    outcome.items.emplace_back(item->data, item->data + item->byteSize);
  }
  coder.FreeAllDataItems();
  return outcome;
}

DecodeOutcome DecodeLiteral(FILE* file) {
  huffman_literal::Decoder literal(file, kLargestDecoded);
  const auto items = literal.Decode();
  return {items.has_value(), items.value_or(std::vector<Bytes>()), std::ftell(file)};
}

// Whole streams and streams with a byte changed or cut short: the fast
// decoder must agree with the literal walk on the answer, the items and
// where it leaves the file.
TEST_F(HuffmanTest, FastDecoderMatchesTheLiteralOne) {
  std::mt19937 random(20261227);
  for (int trial = 0; trial < 240; ++trial) {
    const int blockSize = trial % 4 + 1;
    std::vector<TestItem> items = trial % 2 == 0 ? RandomItems(random, blockSize, 300) : SkewedItems(random, blockSize);
    Bytes stream;
    // Items with a single distinct symbol at this width give no stream to test.
    if (!Encode(items, blockSize, stream)) continue;
    for (int variant = 0; variant < 6; ++variant) {
      Bytes changed = stream;
      // The mask is 1 to 255, never 0, so the chosen byte really changes.
      if (variant % 3 == 1) changed.at(random() % changed.size()) ^= static_cast<std::uint8_t>(random() % 255 + 1);
      if (variant % 3 == 2) changed.resize(random() % changed.size());
      // The extra word shows up reads past the end of the stream through the position, and keeps
      // the buffer from being empty when the cut leaves nothing.
      stream_test::AppendWord(changed, 0x5EED5EEDu);
      // Each decoder gets its own FILE over the same bytes, so their positions are independent.
      // The buffer is declared first and so outlives both.
      File fast(fmemopen(changed.data(), changed.size(), "rb"));
      File slow(fmemopen(changed.data(), changed.size(), "rb"));
      const DecodeOutcome expected = DecodeLiteral(slow.get());
      const DecodeOutcome actual = DecodeFast(fast.get());
      ASSERT_EQ(actual.decoded, expected.decoded) << "trial " << trial << " variant " << variant;
      ASSERT_EQ(actual.items, expected.items) << "trial " << trial << " variant " << variant;
      ASSERT_EQ(actual.position, expected.position) << "trial " << trial << " variant " << variant;
      // Without this, two decoders refusing everything would also agree. The generated items are
      // far below the one-megabyte limit, so an unchanged stream has to decode.
      if (variant == 0) {
        ASSERT_TRUE(actual.decoded) << "trial " << trial;
      }
    }
  }
}

TEST_F(HuffmanTest, RandomItemsSurviveARoundTripAtEveryWidth) {
  std::mt19937 random(99);
  for (int trial = 0; trial < 60; ++trial) {
    const int blockSize = trial % 5;
    // The factor 12 makes the byte count fit each width from 1 to 4 with whole segments, so block
    // size 0 can try them all.
    std::vector<TestItem> items = RandomItems(random, std::max(blockSize, 1) * 12, 300);
    Bytes stream;
    if (!Encode(items, blockSize, stream)) continue;
    std::vector<Bytes> decoded;
    ASSERT_TRUE(DecodeAllocated(stream, decoded)) << "trial " << trial;
    ASSERT_EQ(decoded.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(decoded[i], items[i].bytes) << "trial " << trial;
  }
}

TEST_F(HuffmanTest, EmptyItemsTravelWithoutWords) {
  // An empty item keeps its place and its count in the list, and zero symbols satisfy any positive
  // segment length.
  Bytes stream = EncodeOrFail({{Bytes(), 1}, {Text("abracadabra"), 11}, {Bytes(), 3}}, 1);
  std::vector<Bytes> decoded;
  ASSERT_TRUE(DecodeAllocated(stream, decoded));
  EXPECT_EQ(decoded, (std::vector<Bytes>{Bytes(), Text("abracadabra"), Bytes()}));
}

TEST(HuffmanNode, ComparisonsOrderByFieldAndIgnoreNull) {
  KHuffmanNode low(3);
  KHuffmanNode high(9);
  // One increment is enough to rank high above low by probability; the block comparison looks at
  // the constructor's value instead.
  high.IncrementProbability();
  EXPECT_EQ(KHuffmanNode::SortByBlock(&low, &high), -1);
  EXPECT_EQ(KHuffmanNode::SortByBlock(&high, &low), 1);
  EXPECT_EQ(KHuffmanNode::SortByProbability(&high, &low), 1);
  EXPECT_EQ(KHuffmanNode::SortByProbability(&low, &low), 0);
  EXPECT_EQ(KHuffmanNode::SortByBlock(&low, nullptr), 0);
}

TEST(HuffmanNode, LeavesIgnoreChildren) {
  KHuffmanNode leaf(5);
  auto* child = new KHuffmanNode(6);
  leaf.AssignChildren(child, nullptr);
  EXPECT_EQ(leaf.GetLeftChild(), nullptr);
  // The leaf did not take the child, so the test still owns it and has to delete it.
  delete child;
}

}  // namespace
