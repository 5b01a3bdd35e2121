// A large draw split across threads by rows: each thread draws the whole
// call with the scissor narrowed to its band of rows, so every pixel is
// still shaded once, by one thread, in call order, and the picture is the
// one a single thread draws. Small draws stay on the calling thread, where
// waking the others would cost more than it saves.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/direct3d9/triangle_setup.h"

namespace platform::d3d {

// The threads a device draws with when nothing asks otherwise: all the
// processors but one, which the game's sound and the system keep, and at
// most eight.
int DefaultBandThreads();

class BandWorkers {
 public:
  // `threads` counts the calling thread; 1 makes no workers.
  explicit BandWorkers(int threads);
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs draw(band) for bands of `area` (where the draw can write), as
  // many as `pixels` (how many it may cover) is worth, each band `area`
  // narrowed to some of its rows; returns when all are done.
  void ForEachBand(const PixelRect& area, int pixels, const std::function<void(const PixelRect&)>& draw);

 private:
  static constexpr int kMostBands = 64;

  void Run(int bands, const std::function<void(int)>& task);
  // Runs the bands of `round` that are left, starting with those of
  // `participant` (0 being the caller).
  void TakeBands(std::uint64_t round, int participant);
  bool Take(int band, std::uint64_t generation);
  void Work(int participant);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int sleeping_ = 0;
  bool stopping_ = false;
  // The round's generation and band count in one word, so that a thread
  // never pairs one round's generation with another's bands.
  std::atomic<std::uint64_t> round_{0};
  // The generation that last took each band, a cache line each as
  // threads take them at once.
  struct alignas(64) Claim {
    std::atomic<std::uint64_t> generation{0};
  };
  Claim claims_[kMostBands];
  std::atomic<int> unfinished_{0};
  const std::function<void(int)>* task_ = nullptr;
};

}  // namespace platform::d3d
