// Huffman stream speed: decoding level and tile-set data beside zlib's
// inflate of the same bytes, and writing a tile set of 600 tiles with the
// encoder choosing its block size. The goal: at least half of inflate's
// output throughput on both kinds of data, with both outputs equal to the
// original. Run from a scratch folder: the encoder puts its trial files in
// the current directory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/files/KHuffman.h"
#include "engine/files/TSClass.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Layers of mostly empty cells with runs of ground and scattered objects.
Bytes LevelCells() {
  std::mt19937 random(1);
  // Four layers of 40 rows by 600 columns make 96,000 cells, or 384,000 bytes. An empty cell has
  // 0xFFFF in its upper half and 0 in its lower half.
  std::vector<std::uint32_t> cells(4 * 600 * 40, 0xFFFF0000u);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::size_t row = (i / 600) % 40;
    // Rows 31 to 39 of each layer are filled throughout; above them about one cell in twenty is. A
    // filled cell holds 0 to 199 in its upper half and 0 to 3 in its lower half.
    if (row > 30 || random() % 20 == 0) cells[i] = static_cast<std::uint32_t>(random() % 200) << 16 | (random() % 4);
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(cells.data());
  return Bytes(bytes, bytes + cells.size() * 4);
}

// Smooth shading with a little noise, as drawn tiles look.
void PaintTile(unsigned char* pixels, int tile, std::mt19937& random) {
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      unsigned char* pixel = pixels + (y * 32 + x) * 3;
      // The shade stays between 16 and 176. With a channel offset of at most 40 and noise of at
      // most 3 the largest value is 219, so the cast to a byte never wraps.
      const double shade = 96 + 80 * std::sin((x + tile) * 0.2) * std::cos(y * 0.15);
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<unsigned char>(shade + c * 20 + random() % 4);
    }
  }
}

Bytes TilePixels() {
  std::mt19937 random(2);
  Bytes pixels(600 * 32 * 32 * 3);
  for (int t = 0; t < 600; ++t) PaintTile(pixels.data() + t * 32 * 32 * 3, t, random);
  return pixels;
}

// Takes the data by value because UseData wants a pointer to non-const characters. A failed
// encoding ends the program, so no benchmark runs on a broken stream.
Bytes Encode(Bytes raw, int segment) {
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* file = open_memstream(&buffer, &size);
  KHuffman coder(KHuffmanBlockSizeBest);
  coder.UseFile(file);
  coder.UseData(reinterpret_cast<char*>(raw.data()), static_cast<int>(raw.size()), segment);
  const bool encoded = coder.EncodeData();
  // The close has to come before the copy: open_memstream only brings buffer and size up to date
  // on a flush or a close. The memory is then the caller's to free.
  std::fclose(file);
  Bytes stream(buffer, buffer + size);
  std::free(buffer);
  if (!encoded) std::abort();
  return stream;
}

// The caller sizes `out` to the length of the original beforehand, because that size is handed to
// the coder as the length of the data.
bool DecodeInto(const Bytes& stream, Bytes& out) {
  FILE* file = fmemopen(const_cast<unsigned char*>(stream.data()), stream.size(), "rb");
  KHuffman coder(KHuffmanBlockSize1);
  coder.UseFile(file);
  coder.UseData(reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()), 1);
  const bool decoded = coder.DecodeData();
  std::fclose(file);
  return decoded;
}

// Both decoders in one run, so the ratio compares like with like.
void DecodeBesideInflate(benchmark::State& state, const Bytes& raw, int segment) {
  const Bytes stream = Encode(raw, segment);
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packedSize);
  // packedSize goes in as the room available and comes back as the real compressed length. The
  // vector keeps its larger size, so later code must use packedSize and not packed.size().
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
  Bytes out(raw.size());
  Bytes inflated(raw.size());
  double huffmanSeconds = 0;
  double zlibSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The Huffman time includes opening and closing the memory stream. The result is only kept
    // from being optimised away; a failed decode shows up in the comparison after the loop.
    benchmark::DoNotOptimize(DecodeInto(stream, out));
    const auto middle = std::chrono::steady_clock::now();
    // uncompress replaces outSize with the length it wrote, so the capacity is set again for each
    // pass.
    uLongf outSize = static_cast<uLongf>(inflated.size());
    benchmark::DoNotOptimize(uncompress(inflated.data(), &outSize, packed.data(), packedSize));
    const auto end = std::chrono::steady_clock::now();
    huffmanSeconds += std::chrono::duration<double>(middle - start).count();
    zlibSeconds += std::chrono::duration<double>(end - middle).count();
  }
  // Compares what the last pass left behind, outside the timed sections. An error set here makes
  // RatioCollector pass over the run, so its goal counts as missed.
  if (out != raw || inflated != raw) state.SkipWithError("a decoder's output differs from the original");
  const double megabytes = static_cast<double>(raw.size()) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["huffman_MBps"] = megabytes / huffmanSeconds;
  state.counters["inflate_MBps"] = megabytes / zlibSeconds;
  // Both decoders produce the same number of bytes, so the ratio of throughputs is the inverse
  // ratio of times: 2 s for Huffman and 1 s for inflate give 0.5.
  state.counters["huffman_over_inflate"] = zlibSeconds / huffmanSeconds;
  state.counters["huffman_bytes"] = static_cast<double>(stream.size());
  state.counters["zlib_bytes"] = static_cast<double>(packedSize);
}

// The segment of 600 equals the number of cells in one row of LevelCells.
void BM_DecodeLevelBesideInflate(benchmark::State& state) { DecodeBesideInflate(state, LevelCells(), 600); }
BENCHMARK(BM_DecodeLevelBesideInflate)->Unit(benchmark::kMillisecond);

// The segment of 96 is one pixel row of a tile in bytes, 32 pixels of 3 bytes.
void BM_DecodeTilesBesideInflate(benchmark::State& state) { DecodeBesideInflate(state, TilePixels(), 96); }
BENCHMARK(BM_DecodeTilesBesideInflate)->Unit(benchmark::kMillisecond);

void BM_SaveTileSetOf600Tiles(benchmark::State& state) {
  TSClass set;
  set.New(1, 32, 32, 24);
  std::mt19937 random(3);
  TSTilesClass* tiles = set.GetTiles();
  while (tiles->GetNumTiles() < 600) tiles->Add(nullptr, nullptr, nullptr, -1);
  // PaintTile writes 32 * 32 * 3 = 3,072 bytes through each pointer, so the tile format given to
  // New has to provide that much. Painting happens before the loop and is not timed.
  for (int t = 0; t < 600; ++t) PaintTile(tiles->GetTile(t)->GetGraphicData(), t, random);
  for (auto _ : state) {
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    benchmark::DoNotOptimize(set.SaveTileSet(file));
    std::fclose(file);
    std::free(buffer);
  }
}
BENCHMARK(BM_SaveTileSetOf600Tiles)->Unit(benchmark::kMillisecond);

// Huffman throughput over inflate's, by benchmark: the median when repeated.
class RatioCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto ratio = run.counters.find("huffman_over_inflate");
      // The key is the bare function name, so the median of repeated runs lands on the same entry
      // as the single runs and replaces their value when it is reported after them.
      if (ratio != run.counters.end() && !run.error_occurred) ratios_[run.run_name.function_name] = ratio->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool PrintGoal(const char* name, const char* benchmark) const {
    constexpr double kGoal = 0.5;
    const auto found = ratios_.find(benchmark);
    // A benchmark that was filtered out or failed has no entry; it prints as 0.00 and counts as
    // missed.
    const bool met = found != ratios_.end() && found->second >= kGoal;
    std::printf("  %s: %.2f x inflate's throughput (goal at least %.1f: %s)\n", name,
                found != ratios_.end() ? found->second : 0.0, kGoal, met ? "met" : "MISSED");
    return met;
  }

 private:
  std::map<std::string, double> ratios_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nHuffman decoding beside zlib's inflate of the same bytes, one core:\n");
  const bool level = reporter.PrintGoal("level cells", "BM_DecodeLevelBesideInflate");
  const bool tiles = reporter.PrintGoal("tile pixels", "BM_DecodeTilesBesideInflate");
  std::printf("Goal %s\n", level && tiles ? "met" : "MISSED");
  benchmark::Shutdown();
  return 0;
}
