// Row bands on worker threads.
#include "platform/direct3d9/band_workers.h"

#include <immintrin.h>

#include <algorithm>
#include <chrono>

namespace platform::d3d {
namespace {

// Below these a band is not worth a thread's while.
constexpr int kPixelsPerBand = 1024;
constexpr int kRowsPerBand = 4;
// Each thread takes its own bands first, so that a run of large draws keeps
// each band's rows in one processor's cache, and then any left: more bands
// than threads even out draws whose rows hold unequal work (a turned
// sprite's middle rows).
constexpr int kBandsPerThread = 2;
// Beyond this the rows of a screen make too few bands to share.
constexpr int kMostThreads = 8;

// A frame's draws follow each other closely: workers wait this long for
// the next before they sleep.
constexpr auto kSpinTime = std::chrono::microseconds(200);

constexpr int kGenerationShift = 16;
constexpr std::uint64_t kCountField = 0xFFFF;

std::uint64_t Generation(std::uint64_t round) { return round >> kGenerationShift; }
int BandCount(std::uint64_t round) { return static_cast<int>(round & kCountField); }

}  // namespace

int DefaultBandThreads() {
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(processors - 1, 1, kMostThreads);
}

BandWorkers::BandWorkers(int threads) {
  const int count = std::clamp(threads, 1, kMostBands) - 1;
  for (int index = 0; index < count; ++index) {
    workers_.emplace_back([this, index] { Work(index + 1); });
  }
}

BandWorkers::~BandWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) {
    worker.join();
  }
}

void BandWorkers::ForEachBand(const PixelRect& area, int pixels,
                              const std::function<void(const PixelRect&)>& draw) {
  const int rows = area.bottom - area.top;
  if (rows <= 0 || area.left >= area.right) {
    return;
  }
  const int bands = std::max(
      1, std::min({threads() > 1 ? std::min(threads() * kBandsPerThread, kMostBands) : 1,
                   pixels / kPixelsPerBand, rows / kRowsPerBand}));
  if (bands == 1) {
    draw(area);
    return;
  }
  Run(bands, [&](int band) {
    PixelRect part = area;
    part.top = area.top + rows * band / bands;
    part.bottom = area.top + rows * (band + 1) / bands;
    draw(part);
  });
}

void BandWorkers::Run(int bands, const std::function<void(int)>& task) {
  task_ = &task;
  unfinished_.store(bands, std::memory_order_relaxed);
  const std::uint64_t round =
      (Generation(round_.load(std::memory_order_relaxed)) + 1) << kGenerationShift |
      static_cast<std::uint64_t>(bands);
  round_.store(round, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sleeping_ > 0) {
      wake_.notify_all();
    }
  }
  TakeBands(round, 0);
  while (unfinished_.load(std::memory_order_acquire) != 0) {
    _mm_pause();
  }
}

bool BandWorkers::Take(int band, std::uint64_t generation) {
  // A thread still on an earlier round claims nothing: every band of that
  // round was taken, or the round would not have ended.
  std::atomic<std::uint64_t>& claim = claims_[band].generation;
  std::uint64_t last = claim.load(std::memory_order_relaxed);
  while (last < generation) {
    if (claim.compare_exchange_weak(last, generation, std::memory_order_acquire)) {
      return true;
    }
  }
  return false;
}

void BandWorkers::TakeBands(std::uint64_t round, int participant) {
  const std::uint64_t generation = Generation(round);
  const int bands = BandCount(round);
  int done = 0;
  const auto run = [&](int band) {
    if (Take(band, generation)) {
      (*task_)(band);
      ++done;
    }
  };
  for (int band = participant; band < bands; band += threads()) {
    run(band);
  }
  for (int band = 0; band < bands; ++band) {
    run(band);
  }
  if (done > 0) {
    unfinished_.fetch_sub(done, std::memory_order_release);
  }
}

void BandWorkers::Work(int participant) {
  // Not the current round: the first may have started before this thread.
  std::uint64_t seen = 0;
  for (;;) {
    std::uint64_t round = round_.load(std::memory_order_acquire);
    std::uint64_t current = Generation(round);
    auto spinUntil = std::chrono::steady_clock::now() + kSpinTime;
    for (int spin = 1; current == seen; ++spin) {
      _mm_pause();
      if (spin % 256 == 0 && std::chrono::steady_clock::now() > spinUntil) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleeping_;
        wake_.wait(lock, [&] {
          return stopping_ || Generation(round_.load(std::memory_order_acquire)) != seen;
        });
        --sleeping_;
        if (stopping_) {
          return;
        }
        spinUntil = std::chrono::steady_clock::now() + kSpinTime;
      }
      round = round_.load(std::memory_order_acquire);
      current = Generation(round);
    }
    seen = current;
    TakeBands(round, participant);
  }
}

}  // namespace platform::d3d
