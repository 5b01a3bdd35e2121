// Palette building: distinct colours through a 2^24-bit table, occurrence
// counts, then rounds of merging close colours with a growing threshold
// until at most 256 remain; and nearest-colour matching.
#include "engine/files/Palette.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

namespace {

// Reduces the colours of a set of images to a palette of at most 256 entries, and maps single
// colours to their nearest entry. The builder marks each colour in a bit table, strikes out
// excluded ones, turns the rest into sorted records, counts their pixels and merges close records
// under a rising threshold. The steps depend on that order: counting looks records up by colour,
// which works only while they are still sorted and unmerged. Fixed colours stay outside the
// merging but take up part of the limit from the start.
constexpr int kPaletteLimit = 256;
constexpr std::uint32_t kColorKeys = 1u << 24;
// Drops the top byte of a 32-bit colour, so that it can index the table.
constexpr std::uint32_t kKeyMask = kColorKeys - 1;
// No two colours are further apart, so larger thresholds change nothing.
constexpr std::int64_t kLargestDistance = 3 * 255;

// Passed to the progress callback. The merging stage can be reported many times or not at all, and
// a build that gives up early ends without the later stages.
enum Stage : std::int32_t {
  kStageStart = 0,
  kStageDistinct = 1,
  kStageRecords = 2,
  kStageCounted = 3,
  kStageMerging = 4,
  kStagePalette = 5,
  kStageDone = 6,
};

// Red sits in the highest byte, so ascending keys sort by red, then green, then blue. The colour
// 1, 2, 3 gives 65536 + 512 + 3 = 66051.
std::uint32_t KeyOf(unsigned char red, unsigned char green, unsigned char blue) {
  return (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
}

// Comparisons look at the colour alone, so a probe with no count still finds its record.
struct ColorRecord {
  std::uint32_t Key() const { return KeyOf(red, green, blue); }
  bool operator==(const ColorRecord& other) const { return Key() == other.Key(); }
  bool operator<(const ColorRecord& other) const { return Key() < other.Key(); }
  bool operator>(const ColorRecord& other) const { return Key() > other.Key(); }

  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  std::uint16_t count = 0;  // wraps, as the file formats' counts do
  // Set to 0 when the record is merged into another. The record stays in the list, which keeps
  // indexes stable during the merging loops.
  unsigned char kept = 0;
};

ColorRecord Probe(int red, int green, int blue) {
  ColorRecord probe;
  probe.red = static_cast<unsigned char>(red);
  probe.green = static_cast<unsigned char>(green);
  probe.blue = static_cast<unsigned char>(blue);
  return probe;
}

// One bit per possible colour, 2 MiB in all. Key 130 lies in word 2, bit 2. Allocate must succeed
// before any other access to the bits.
class ColorTable {
 public:
  bool Allocate() {
    // The trailing parentheses zero the words; without them random colours would appear present.
    words_.reset(new (std::nothrow) std::uint64_t[kColorKeys / 64]());
    return words_ != nullptr;
  }
  bool Has(std::uint32_t key) const { return (words_[key >> 6] >> (key & 63)) & 1; }
  void Set(std::uint32_t key) { words_[key >> 6] |= std::uint64_t{1} << (key & 63); }
  void Unset(std::uint32_t key) { words_[key >> 6] &= ~(std::uint64_t{1} << (key & 63)); }
  std::uint64_t Word(std::uint32_t index) const { return words_[index]; }
  void Free() { words_.reset(); }

 private:
  std::unique_ptr<std::uint64_t[]> words_;
};

std::uint64_t PixelCount(const RawImageStruct& image) { return std::uint64_t{image.width} * image.height; }

// 8-bit pictures need a palette that covers every pixel; other depths
// than 8, 24 and 32 have no red, green, blue reading.
bool IsReadable(const RawImageStruct& image) {
  const std::uint64_t pixels = PixelCount(image);
  // An empty image passes even without a pixel buffer, and ForEachPixelKey skips it in the same
  // way.
  if (pixels == 0) return true;
  if (image.pixels == nullptr) return false;
  if (image.bitsPerPixel == 24 || image.bitsPerPixel == 32) return true;
  if (image.bitsPerPixel != 8 || image.palette == nullptr) return false;
  if (image.paletteEntries == 0 || image.paletteEntries > kPaletteLimit) return false;
  // Checking each index once here lets ForEachPixelKey read the palette without bounds tests.
  return std::all_of(image.pixels, image.pixels + pixels, [&](unsigned char i) { return i < image.paletteEntries; });
}

template <class Visit>
void ForEachPixelKey(const RawImageStruct& image, Visit visit) {
  const std::uint64_t pixels = PixelCount(image);
  if (pixels == 0) return;
  if (image.bitsPerPixel == 8) {
    for (std::uint64_t i = 0; i < pixels; ++i) {
      const unsigned char* rgb = image.palette + 3 * image.pixels[i];
      visit(KeyOf(rgb[0], rgb[1], rgb[2]));
    }
    return;
  }
  // Steps by 3 or 4 bytes and reads the first three as red, green, blue, so a fourth byte has no
  // influence on the colour.
  const std::size_t step = image.bitsPerPixel / 8;
  const unsigned char* pixel = image.pixels;
  for (std::uint64_t i = 0; i < pixels; ++i, pixel += step) visit(KeyOf(pixel[0], pixel[1], pixel[2]));
}

// Keeps references to the set and options, which must outlive it. An object serves one Build,
// since the counters are not reset. After the setup, total_ is the fixed colours plus the records
// still kept.
class PaletteBuilder {
 public:
  PaletteBuilder(const RawImageSet& set, const PaletteOptions& options) : set_(set), options_(options) {}

  unsigned char* Build(int* count) {
    Report(kStageStart);
    if (!CanBuild() || !table_.Allocate()) return nullptr;
    CountDistinctColors();
    RemoveExcludedColors();
    const int fixed = set_.fixedColors->NumItems();
    // With all 256 places fixed, remaining colours have nowhere to go. With 255 fixed, merging can
    // still bring the rest down to one record, so Reduce has a reachable goal.
    if (fixed > kPaletteLimit || (fixed == kPaletteLimit && distinct_ > 0)) return nullptr;
    total_ = fixed + distinct_;
    if (total_ == 0) return nullptr;
    MakeRecords();
    CountOccurrences();
    Reduce();
    // May be null when memory runs out; the remaining stages are reported regardless.
    unsigned char* palette = MakePalette(count);
    Report(kStagePalette);
    table_.Free();
    records_.reset();
    Report(kStageDone);
    return palette;
  }

 private:
  bool CanBuild() const {
    // Reduce divides by the step and relies on it to raise the threshold, so zero or less would
    // break the division or the loop's progress.
    if (options_.step < 1) return false;
    const KTVector<RawImageStruct>& images = *set_.images;
    for (int i = 0; i < images.NumItems(); ++i) {
      if (!IsReadable(images[i])) return false;
    }
    return true;
  }

  void Report(std::int32_t stage) const {
    if (options_.progress == nullptr) return;
    // A snapshot of the counters: total_ is still 0 in the first two stages, and the distinct
    // count at kStageDistinct includes the excluded colours.
    PaletteProgress progress{stage, distinct_, total_};
    options_.progress(&progress);
  }

  template <class Visit>
  void ForEachKey(Visit visit) const {
    const KTVector<RawImageStruct>& images = *set_.images;
    for (int i = 0; i < images.NumItems(); ++i) ForEachPixelKey(images[i], visit);
  }

  void CountDistinctColors() {
    ForEachKey([this](std::uint32_t key) {
      if (table_.Has(key)) return;
      table_.Set(key);
      ++distinct_;
    });
    Report(kStageDistinct);
  }

  void RemoveExcludedColors() {
    const KTVector<std::uint32_t>& excluded = *set_.excludedColors;
    for (int i = 0; i < excluded.NumItems(); ++i) {
      const std::uint32_t key = excluded[i] & kKeyMask;
      // Absent colours and repeated entries are skipped, so distinct_ drops once per colour
      // actually removed.
      if (!table_.Has(key)) continue;
      table_.Unset(key);
      --distinct_;
    }
  }

  void MakeRecords() {
    // The maximum covers a build with fixed colours only, where distinct_ is 0.
    records_ = std::make_unique<KTVector<ColorRecord>>(std::max(distinct_, 1), VectorSortAscending);
    for (std::uint32_t word = 0; word < kColorKeys / 64; ++word) {
      // Takes the set bits from the lowest up, clearing one each time: binary 1100 yields bits 2
      // and 3. Keys therefore arrive in ascending order, matching the list's sorting.
      for (std::uint64_t bits = table_.Word(word); bits != 0; bits &= bits - 1) {
        const std::uint32_t key = word * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
        ColorRecord record = Probe(key >> 16, (key >> 8) & 0xFF, key & 0xFF);
        record.kept = 1;
        records_->Add(record);
      }
    }
    Report(kStageRecords);
  }

  void CountOccurrences() {
    ForEachKey([this](std::uint32_t key) {
      // Excluded colours have no bit and no record. For the others MakeRecords added one, so the
      // exact search below has something to find.
      if (!table_.Has(key)) return;
      ColorRecord& record = records_->Get(records_->FindExactItem(Probe(key >> 16, (key >> 8) & 0xFF, key & 0xFF)));
      ++record.count;
    });
    Report(kStageCounted);
  }

  bool Done() const { return total_ <= kPaletteLimit; }

  void Reduce() {
    // Held in 64 bits and capped only after the step is added. A negative start is raised by whole
    // steps: -5 with step 3 gains (5 + 2) / 3 * 3 = 6 and begins at 1, the value repeated rounds
    // would have reached.
    std::int64_t threshold = options_.threshold;
    // Rounds below a threshold of 0 merge nothing: go straight to the first
    // round that can.
    if (threshold < 0) threshold += (-threshold + options_.step - 1) / options_.step * options_.step;
    // Ends because the threshold climbs to 765, where any two colours count as close, and at least
    // two kept records exist while the total exceeds 256.
    while (!Done()) {
      threshold_ = static_cast<int>(std::min(threshold, kLargestDistance));
      if (options_.mode != 4 && RunNeighbourPasses()) return;
      if (RunsAllPairs()) MergeAllPairs();
      threshold = std::min(threshold + options_.step, kLargestDistance);
    }
  }

  // True when the palette is small enough after one of the passes.
  bool RunNeighbourPasses() {
    // Colours that differ only in blue are neighbours in key order, so this pass serves that
    // channel. Close reds and greens can lie far apart in the list and need the searches that
    // follow.
    MergeSortedNeighbours();
    Report(kStageMerging);
    if (Done()) return true;
    MergeChannelNeighbours(&ColorRecord::red);
    Report(kStageMerging);
    if (Done()) return true;
    MergeChannelNeighbours(&ColorRecord::green);
    Report(kStageMerging);
    return Done();
  }

  // Comparing all pairs costs the square of the record count, so modes 1 and 2 wait until the
  // total is at most 500 or 1000. Modes 3 and 4 always do it; other modes rely on the neighbour
  // passes alone.
  bool RunsAllPairs() const {
    switch (options_.mode) {
      case 1:
        return total_ < 501;
      case 2:
        return total_ < 1001;
      case 3:
      case 4:
        return true;
      default:
        return false;
    }
  }

  int Size() const { return records_->NumItems(); }
  ColorRecord& At(int index) { return records_->Get(index); }
  bool IsKept(int index) { return At(index).kept != 0; }

  // Accepts positions outside the list: a negative start becomes 0, and one past the end gives -1.
  int NextKept(int from) {
    for (int i = std::max(from, 0); i < Size(); ++i) {
      if (IsKept(i)) return i;
    }
    return -1;
  }

  int PreviousKept(int from) {
    for (int i = std::min(from, Size() - 1); i >= 0; --i) {
      if (IsKept(i)) return i;
    }
    return -1;
  }

  // The sum of the channel differences, from 0 to 765: 10, 20, 30 against 12, 17, 30 is 2 + 3 + 0
  // = 5.
  int Distance(int a, int b) {
    const ColorRecord& p = At(a);
    const ColorRecord& q = At(b);
    return std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue);
  }

  // A merge moves `into` toward `from` by from's share of their counts.
  void Merge(int into, int from) {
    ColorRecord& p = At(into);
    ColorRecord& q = At(from);
    const int sum = p.count + q.count;
    // With counts 3 and 1 the weight is 0.25, so red 100 merging with 200 becomes 125. Both counts
    // can be 0 after wrapping, for instance at 65536 pixels; the midpoint then avoids a division
    // by zero.
    const double weight = sum == 0 ? 0.5 : static_cast<double>(q.count) / sum;
    p.red = static_cast<unsigned char>(p.red + (q.red - p.red) * weight);
    p.green = static_cast<unsigned char>(p.green + (q.green - p.green) * weight);
    p.blue = static_cast<unsigned char>(p.blue + (q.blue - p.blue) * weight);
    p.count = static_cast<std::uint16_t>(p.count + q.count);
    // Clearing the mark and lowering total_ belong together, since MakePalette sizes its buffer by
    // total_ but writes the marked records.
    q.kept = 0;
    --total_;
  }

  bool MergeIfClose(int into, int from) {
    // The -1 of a failed neighbour search must be caught before Distance uses it as an index. A
    // search can also lead back to the record itself, which must not absorb itself. A distance
    // equal to the threshold still merges.
    if (from < 0 || from == into || Distance(into, from) > threshold_) return false;
    Merge(into, from);
    return true;
  }

  // Each kept record against the next kept one; the walk goes on from the
  // second, so a record that absorbed another is not compared again.
  void MergeSortedNeighbours() {
    for (int p = NextKept(0); p >= 0 && !Done();) {
      const int q = NextKept(p + 1);
      if (q < 0) return;
      MergeIfClose(p, q);
      // Starting at q covers both outcomes: if 1 was merged into 0, the walk moves to 2; if not, 1
      // becomes the next record to compare.
      p = NextKept(q);
    }
  }

  // Each kept record against the record found where its colour with one
  // channel one higher, then one lower, would stand. Merges move records,
  // so the list may no longer be sorted; the search is the list's own.
  void MergeChannelNeighbours(unsigned char ColorRecord::*channel) {
    for (int p = 0; p < Size() && !Done(); ++p) {
      if (!IsKept(p)) continue;
      // At 255 adding one would wrap the probe to 0 and search at the wrong end; the test for 0
      // below guards the other direction.
      if (At(p).*channel < 255) {
        const int position = FindWithChannelOffset(p, channel, +1);
        if (position != p) MergeIfClose(p, NextKept(position));
      }
      if (Done()) return;
      // The channel is read afresh, as the first merge may have moved this record's colour.
      if (At(p).*channel > 0) {
        const int position = FindWithChannelOffset(p, channel, -1);
        if (position != p) MergeIfClose(p, PreviousKept(position));
      }
    }
  }

  int FindWithChannelOffset(int index, unsigned char ColorRecord::*channel, int offset) {
    ColorRecord probe = Probe(At(index).red, At(index).green, At(index).blue);
    probe.*channel = static_cast<unsigned char>(probe.*channel + offset);
    return records_->FindItem(probe, nullptr);
  }

  void MergeAllPairs() {
    for (int p = 0; p < Size(); ++p) {
      if (!IsKept(p)) continue;
      // Starts at 0 rather than after p: each merge shifts p's colour, which can bring earlier
      // records within the threshold.
      for (int q = 0; q < Size(); ++q) {
        if (q == p || !IsKept(q) || !MergeIfClose(p, q)) continue;
        if (total_ % 100 == 0) Report(kStageMerging);
        if (Done()) return;
      }
    }
  }

  unsigned char* MakePalette(int* count) {
    // Total_ is at most 256 after Reduce, so this is at most 768 bytes. Fixed colours come first,
    // in list order, so their indexes are known in advance. The caller receives ownership of the
    // array.
    auto* palette = new (std::nothrow) unsigned char[3 * static_cast<std::size_t>(total_)];
    if (palette == nullptr) return nullptr;
    unsigned char* entry = palette;
    const KTVector<std::uint32_t>& fixed = *set_.fixedColors;
    for (int i = 0; i < fixed.NumItems(); ++i, entry += 3) SplitRGB(fixed[i], entry);
    for (int i = 0; i < Size(); ++i) {
      if (!IsKept(i)) continue;
      *entry++ = At(i).red;
      *entry++ = At(i).green;
      *entry++ = At(i).blue;
    }
    if (count != nullptr) *count = total_;
    return palette;
  }

  const RawImageSet& set_;
  const PaletteOptions& options_;
  ColorTable table_;
  std::unique_ptr<KTVector<ColorRecord>> records_;
  int distinct_ = 0;
  int total_ = 0;
  int threshold_ = 0;
};

}  // namespace

RawImageSet::RawImageSet()
    : images(new KTVector<RawImageStruct>(4)),
      fixedColors(new KTVector<std::uint32_t>(4)),
      excludedColors(new KTVector<std::uint32_t>(4)),
      notOwned(false) {}

// Delegates first, so the three lists exist before anything is added.
RawImageSet::RawImageSet(const RawImageStruct& image, std::uint32_t fixedColor) : RawImageSet() {
  images->Add(image);
  fixedColors->Add(fixedColor);
}

// Shares the lists instead of copying them; notOwned keeps DeleteOwnedLists on this copy from
// freeing what the source still uses.
RawImageSet::RawImageSet(const RawImageSet& other)
    : images(other.images), fixedColors(other.fixedColors), excludedColors(other.excludedColors), notOwned(true) {}

void RawImageSet::ResetImageList(int growBy) {
  delete images;
  images = new KTVector<RawImageStruct>(growBy);
}

void RawImageSet::DeleteOwnedLists() {
  if (!notOwned) {
    delete images;
    delete fixedColors;
    delete excludedColors;
  }
  // Nulled in both cases, so a shared set lets go of the lists and a second call deletes only null
  // pointers.
  images = nullptr;
  fixedColors = nullptr;
  excludedColors = nullptr;
}

// A named set arrives as a sharing copy, so its lists survive the call. A temporary is constructed
// directly in the parameter and still owns its lists, which are freed here.
unsigned char* BuildOptimalPalette(RawImageSet set, PaletteOptions options, int* count) {
  // Set before building, so a null result goes with a count of 0.
  if (count != nullptr) *count = 0;
  unsigned char* palette = PaletteBuilder(set, options).Build(count);
  set.DeleteOwnedLists();
  return palette;
}

unsigned char FindNearestPaletteColor(const unsigned char* rgb, const unsigned char* palette, int count) {
  int best = std::numeric_limits<int>::max();
  int bestIndex = 0;
  // The cap keeps the index within the returned byte. A count of zero or less reads no entry and
  // returns 0.
  const int entries = std::min(count, kPaletteLimit);
  for (int i = 0; i < entries; ++i) {
    const unsigned char* entry = palette + 3 * i;
    const int sum = std::abs(rgb[0] - entry[0]) + std::abs(rgb[1] - entry[1]) + std::abs(rgb[2] - entry[2]);
    // Equal sums are skipped, so the lowest index wins among equally near entries.
    if (sum >= best) continue;
    best = sum;
    bestIndex = i;
    if (sum == 0) break;
  }
  return static_cast<unsigned char>(bestIndex);
}

unsigned char FindNearestPaletteColorRGB(std::uint32_t color, const unsigned char* palette, int count) {
  unsigned char rgb[3];
  SplitRGB(color, rgb);
  return FindNearestPaletteColor(rgb, palette, count);
}

// Expects red in bits 16 to 23 and ignores the top byte: 0x00102030 gives 16, 32, 48. The output
// needs room for three bytes.
void SplitRGB(std::uint32_t color, unsigned char* out) {
  out[0] = static_cast<unsigned char>((color >> 16) & 0xFF);
  out[1] = static_cast<unsigned char>((color >> 8) & 0xFF);
  out[2] = static_cast<unsigned char>(color & 0xFF);
}
