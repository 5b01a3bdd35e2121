// The blitter's throughput in every drawing mode, on a whole frame and on a
// tile-sized rectangle, beside memcpy and SDL's surface blits on the same
// pixels; the ratios the blitter is held to are printed at the end. On a busy
// machine run it with --benchmark_repetitions=5: the ratios then use medians.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/directdraw/BlitPixels32.h"

namespace {

// Each size, mode and mirroring is timed as its own benchmark beside three baselines, and main
// then divides the collected pixel rates. RegisterAll queues closures that hand a draw call to
// Measure, which builds its own Pictures and repeats that call. RateCollector stores the rates
// under the benchmark names and PrintRatio looks them up again, so MeasurementName ties
// registration to summary. Registration must come before the run, and the run before the ratios.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

struct Size {
  int width;
  int height;
};

// "<what>/<width>x<height>", the name of one measurement.
std::string MeasurementName(const std::string& what, Size size) {
  std::string name = what;
  name += '/';
  name += std::to_string(size.width);
  name += 'x';
  name += std::to_string(size.height);
  return name;
}
constexpr Size kSizes[] = {{640, 480}, {32, 32}};

// The fields after the name go straight to BlitPixels32. The summary in main looks up ExactCopy,
// PerPixelAlpha and ColourKey by literal text, so renaming one of them here alone makes its
// baseline row vanish without an error.
struct BlitMode {
  const char* name;
  bool colourKey;
  uint32_t translucency;
  bool perPixelAlpha;
  uint32_t fillColour;
};
constexpr BlitMode kModes[] = {
    {"ExactCopy", false, 0, false, 0},
    {"ColourKey", true, 0, false, 0},
    {"Translucency", true, 96, false, 0},
    {"PerPixelAlpha", false, 0, true, 0},
    {"PerPixelAlphaTranslucentFill", false, 64, true, 0x00FF8000},
};

// Source pixels with a spread of alpha values and some colour-keyed ones,
// and a frame to draw them into, as an SDL surface each.
class Pictures {
 public:
  explicit Pictures(Size size)
      : size_(size),
        source_(SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32,
                                               SDL_PIXELFORMAT_ARGB8888)),
        frame_(SDL_CreateRGBSurfaceWithFormat(0, kFrameWidth, kFrameHeight, 32,
                                              SDL_PIXELFORMAT_ARGB8888)) {
    // The fixed seed gives equal-sized Pictures the same pixels, so modes and baselines work on
    // identical input.
    std::mt19937 random(11);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        // About one pixel in eight is 0, the key SdlBlit sets. The others take a second 32-bit
        // number, so their alpha byte ranges from 0 to 255.
        const uint32_t pixel = random() % 8 == 0 ? 0 : static_cast<uint32_t>(random());
        std::memcpy(SourceRow(y) + 4 * x, &pixel, 4);
      }
    }
    std::memset(frame_->pixels, 0x40, static_cast<std::size_t>(frame_->pitch) * kFrameHeight);
  }
  ~Pictures() {
    SDL_FreeSurface(source_);
    SDL_FreeSurface(frame_);
  }
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  // The far corner goes in as 639 and 479, the last column and row, not as a size. One mirrored
  // flag fills two arguments, so they are never tested apart.
  void Blit(const BlitMode& mode, bool mirrored) {
    BlitPixels32(frame_->pixels, frame_->pitch, 0, 0, 0, 0, kFrameWidth - 1, kFrameHeight - 1,
                 source_->pixels, source_->pitch, 0, 0, size_.width, size_.height, mirrored,
                 mirrored, mode.colourKey, mode.translucency, mode.perPixelAlpha,
                 mode.fillColour);
  }

  // Rows are copied singly because the pitches differ: a 32-pixel row takes 128 bytes, while the
  // next frame row starts at least 2560 bytes on. Nothing is clipped here, so the size must fit in
  // the frame.
  void CopyRows() {
    for (int y = 0; y < size_.height; ++y) {
      std::memcpy(static_cast<std::byte*>(frame_->pixels) + y * frame_->pitch, SourceRow(y),
                  4 * static_cast<std::size_t>(size_.width));
    }
  }

  void SdlBlit(SDL_BlendMode blend, bool colourKey) {
    SDL_SetSurfaceBlendMode(source_, blend);
    SDL_SetColorKey(source_, colourKey ? SDL_TRUE : SDL_FALSE, 0);
    // SDL writes the clipped rectangle back into the target, so it is made afresh for each call.
    SDL_Rect target{0, 0, size_.width, size_.height};
    SDL_BlitSurface(source_, nullptr, frame_, &target);
  }

  const void* Frame() const { return frame_->pixels; }

 private:
  std::byte* SourceRow(int y) { return static_cast<std::byte*>(source_->pixels) + y * source_->pitch; }

  Size size_;
  SDL_Surface* source_;
  SDL_Surface* frame_;
};

// The surfaces are made and filled before the loop, so that work is not timed. The frame is not
// reset between iterations, so blending modes draw over their own earlier output.
void Measure(benchmark::State& state, Size size, const std::function<void(Pictures&)>& draw) {
  Pictures pictures(size);
  for (auto _ : state) {
    draw(pictures);
    benchmark::DoNotOptimize(pictures.Frame());
    benchmark::ClobberMemory();
  }
  // The library divides this total by the run's time: 1000 iterations at 32 by 32 count 1,024,000
  // pixels.
  state.counters["pixels"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * size.width * size.height,
      benchmark::Counter::kIsRate);
}

void RegisterAll() {
  for (const Size& size : kSizes) {
    for (const BlitMode& mode : kModes) {
      for (bool mirrored : {false, true}) {
        const std::string name =
            MeasurementName(std::string("Blit/") + mode.name + (mirrored ? "Mirrored" : ""), size);
        // The closure runs after RegisterAll has returned, so it must copy size, mode and
        // mirrored. The inner one can hold references because Measure finishes within the call.
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
          Measure(state, size, [&](Pictures& p) { p.Blit(mode, mirrored); });
        });
      }
    }
    benchmark::RegisterBenchmark(MeasurementName("Memcpy", size).c_str(), [=](benchmark::State& state) {
      Measure(state, size, [](Pictures& p) { p.CopyRows(); });
    });
    benchmark::RegisterBenchmark(MeasurementName("SdlBlend", size).c_str(), [=](benchmark::State& state) {
      Measure(state, size, [](Pictures& p) { p.SdlBlit(SDL_BLENDMODE_BLEND, false); });
    });
    benchmark::RegisterBenchmark(MeasurementName("SdlColourKey", size).c_str(),
                                 [=](benchmark::State& state) {
      Measure(state, size, [](Pictures& p) { p.SdlBlit(SDL_BLENDMODE_NONE, true); });
    });
  }
}

// Keeps each benchmark's pixel rate, the median when repeated, for the
// summary.
class RateCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions the single runs and the aggregates share one run name. Means and
      // deviations are skipped, and the median, reported after the single runs, overwrites their
      // rate.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto counter = run.counters.find("pixels");
      if (counter != run.counters.end()) rates_[run.run_name.str()] = counter->second.value / 1e6;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatio(const std::string& blit, const std::string& baseline, double goal) const {
    const auto a = rates_.find(blit);
    const auto b = rates_.find(baseline);
    // A benchmark left out by a command-line filter has no rate, so its row is dropped instead of
    // dividing by nothing.
    if (a == rates_.end() || b == rates_.end()) return;
    const double ratio = a->second / b->second;
    std::printf("  %-44s %8.0f Mpx/s  %-36s %8.0f Mpx/s  ratio %5.2f", blit.c_str(), a->second,
                baseline.c_str(), b->second, ratio);
    // A goal of 0 prints the ratio without a verdict. Rates of 1500 and 2000 give 0.75, which
    // meets a goal of 0.7.
    if (goal > 0) std::printf("   (goal %.1f: %s)", goal, ratio >= goal ? "met" : "MISSED");
    std::printf("\n");
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  RateCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nThroughput beside its baseline:\n");
  for (const Size& size : kSizes) {
    reporter.PrintRatio(MeasurementName("Blit/ExactCopy", size), MeasurementName("Memcpy", size), 0.7);
    reporter.PrintRatio(MeasurementName("Blit/PerPixelAlpha", size),
                        MeasurementName("SdlBlend", size), 2.0);
    reporter.PrintRatio(MeasurementName("Blit/ColourKey", size),
                        MeasurementName("SdlColourKey", size), 0);
    for (const BlitMode& mode : kModes) {
      const std::string name = std::string("Blit/") + mode.name;
      reporter.PrintRatio(MeasurementName(name + "Mirrored", size), MeasurementName(name, size), 0);
    }
  }
  benchmark::Shutdown();
  return 0;
}
