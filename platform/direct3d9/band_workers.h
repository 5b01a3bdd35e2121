// A large draw split across threads by rows: each thread draws the whole
// call with the scissor narrowed to its band of rows, so every pixel is
// still shaded once, by one thread, in call order, and the picture is the
// one a single thread draws. Small draws stay on the calling thread, where
// waking the others would cost more than it saves. Idle threads sleep on a
// condition variable; nothing spins.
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

// The threads a device draws with when nothing asks otherwise: one. Drawn
// in bands, a frame's many small draws each repeat their set-up per band
// and wait for the slowest thread, which on a loaded machine cost more than
// the threads give back (the device benchmarks measure it).
int DefaultBandThreads();

// The rows of a band of the frame a device with `threads` holds back, or
// 0 where it draws every call at once. On one thread bands do not pay:
// measured on the busy frames, the set-up of each rectangle a band boundary
// cuts, done once per band, costs more than keeping a band in the cache
// saves. On several, whole bands of many draws are what the threads share.
int DefaultHeldBandRows(int threads);

// The most threads worth drawing with on the processors this process may
// run on: all of them but one, which the game's sound and the system keep,
// at most eight, and one (no workers) where one processor is usable.
int UsableBandThreads();

class BandWorkers {
 public:
  // Below this many pixels a draw is not shared out.
  static constexpr int kPixelsPerBand = 32768;

  // `threads` counts the calling thread; 1 makes no workers. A draw is
  // shared out in bands of at least `pixelsPerBand` pixels.
  explicit BandWorkers(int threads, int pixelsPerBand = kPixelsPerBand);
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs draw(band) for bands of `area` (where the draw can write), as
  // many as `pixels` (how many it may cover) is worth, each band `area`
  // narrowed to some of its rows; returns when all are done.
  void ForEachBand(const PixelRect& area, int pixels, const std::function<void(const PixelRect&)>& draw);
  // Runs task(0) .. task(count - 1), shared out among the threads, on the
  // calling thread alone in order when there are no workers; returns when
  // all are done. Each is a whole band of a held frame.
  void ForEachOf(int count, const std::function<void(int)>& task);

 private:
  static constexpr int kMostBands = 64;

  void Run(int bands, const std::function<void(int)>& task);
  // Runs bands of the round of `generation` until none is left.
  void TakeBands(std::uint32_t generation, int bands, const std::function<void(int)>& task);
  // The next band of the round of `generation`, or -1 when all are taken
  // (or that round is over).
  int Take(std::uint32_t generation, int bands);
  void Finish(int done);
  void Work();

  const int pixelsPerBand_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  bool stopping_ = false;
  // Of the current round, guarded by the mutex.
  std::uint32_t generation_ = 0;
  int bands_ = 0;
  int unfinished_ = 0;
  const std::function<void(int)>* task_ = nullptr;
  // The round's generation and its next band in one word, so that a thread
  // late for one round never takes a band of the next.
  std::atomic<std::uint64_t> next_{0};
};

}  // namespace platform::d3d
