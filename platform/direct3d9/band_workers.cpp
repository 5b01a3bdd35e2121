// Row bands on worker threads.
#include "platform/direct3d9/band_workers.h"

#include <sched.h>

#include <algorithm>

namespace platform::d3d {
namespace {

constexpr int kRowsPerBand = 4;
// 64 rows of a 640-pixel target are 160 KB, which leave room in a 512 KB
// per-core cache for the textures the draws read.
constexpr int kHeldBandRows = 64;
// More bands than threads even out draws whose rows hold unequal work (a
// turned sprite's middle rows).
constexpr int kBandsPerThread = 2;
// Beyond this the rows of a screen make too few bands to share.
constexpr int kMostThreads = 8;

constexpr int kGenerationShift = 32;
constexpr std::uint64_t kBandField = 0xFFFFFFFF;

std::uint64_t Word(std::uint32_t generation, int band) {
  return std::uint64_t{generation} << kGenerationShift | static_cast<std::uint32_t>(band);
}

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    return 1;
  }
  return CPU_COUNT(&set);
}

}  // namespace

int UsableBandThreads() { return std::clamp(UsableProcessors() - 1, 1, kMostThreads); }

int DefaultBandThreads() { return 1; }

int DefaultHeldBandRows(int threads) { return threads > 1 ? kHeldBandRows : 0; }

BandWorkers::BandWorkers(int threads, int pixelsPerBand) : pixelsPerBand_(std::max(1, pixelsPerBand)) {
  const int count = std::clamp(threads, 1, kMostBands) - 1;
  for (int index = 0; index < count; ++index) {
    workers_.emplace_back([this] { Work(); });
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
                   pixels / pixelsPerBand_, rows / kRowsPerBand}));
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

void BandWorkers::ForEachOf(int count, const std::function<void(int)>& task) {
  if (workers_.empty() || count == 1) {
    for (int index = 0; index < count; ++index) {
      task(index);
    }
    return;
  }
  Run(count, task);
}

void BandWorkers::Run(int bands, const std::function<void(int)>& task) {
  std::uint32_t generation;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    generation = ++generation_;
    bands_ = bands;
    unfinished_ = bands;
    task_ = &task;
    next_.store(Word(generation, 0), std::memory_order_relaxed);
  }
  // Only as many as there are bands beyond the caller's first.
  for (int woken = 0; woken < std::min(bands - 1, static_cast<int>(workers_.size())); ++woken) {
    wake_.notify_one();
  }
  TakeBands(generation, bands, task);
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&] { return unfinished_ == 0; });
}

int BandWorkers::Take(std::uint32_t generation, int bands) {
  std::uint64_t word = next_.load(std::memory_order_relaxed);
  while (word >> kGenerationShift == generation && static_cast<int>(word & kBandField) < bands) {
    if (next_.compare_exchange_weak(word, word + 1, std::memory_order_relaxed)) {
      return static_cast<int>(word & kBandField);
    }
  }
  return -1;
}

void BandWorkers::TakeBands(std::uint32_t generation, int bands,
                            const std::function<void(int)>& task) {
  int done = 0;
  for (int band = Take(generation, bands); band >= 0; band = Take(generation, bands)) {
    task(band);
    ++done;
  }
  if (done > 0) {
    Finish(done);
  }
}

void BandWorkers::Finish(int done) {
  bool last;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    unfinished_ -= done;
    last = unfinished_ == 0;
  }
  if (last) {
    finished_.notify_one();
  }
}

void BandWorkers::Work() {
  std::uint32_t seen = 0;
  for (;;) {
    std::uint32_t generation;
    int bands;
    const std::function<void(int)>* task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && unfinished_ > 0); });
      if (stopping_) {
        return;
      }
      generation = seen = generation_;
      bands = bands_;
      task = task_;
    }
    // The task outlives every band taken in its round: the round ends only
    // when all of them are done.
    TakeBands(generation, bands, *task);
  }
}

}  // namespace platform::d3d
