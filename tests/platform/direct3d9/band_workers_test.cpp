// Sharing a draw's rows out among threads: every row of the area is drawn
// once, by bands inside it, however many threads there are, round after
// round.
#include "platform/direct3d9/band_workers.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using platform::d3d::BandWorkers;
using platform::d3d::PixelRect;
using platform::d3d::UsableBandThreads;

// The bands one call hands out, in the order they were drawn.
std::vector<PixelRect> BandsOf(BandWorkers& workers, const PixelRect& area, int pixels) {
  std::mutex mutex;
  std::vector<PixelRect> bands;
  workers.ForEachBand(area, pixels, [&](const PixelRect& band) {
    std::lock_guard<std::mutex> lock(mutex);
    bands.push_back(band);
  });
  return bands;
}

// How many times each row of `area` was drawn, and whether every band kept
// the area's columns.
std::vector<int> RowCounts(const std::vector<PixelRect>& bands, const PixelRect& area) {
  std::vector<int> counts(area.bottom - area.top, 0);
  for (const PixelRect& band : bands) {
    EXPECT_EQ(band.left, area.left);
    EXPECT_EQ(band.right, area.right);
    for (int row = band.top; row < band.bottom; ++row) {
      if (row >= area.top && row < area.bottom) {
        ++counts[row - area.top];
      } else {
        ADD_FAILURE() << "row " << row << " lies outside the area";
      }
    }
  }
  return counts;
}

struct BandCase {
  const char* name;
  int threads;
  PixelRect area;
  int pixels;
  bool shared;  // whether the draw is worth more than one band
};

TEST(BandWorkersTest, EveryRowIsDrawnOnceByBandsOfTheArea) {
  const BandCase cases[] = {
      {"one thread draws the area as it is", 1, {0, 0, 640, 480}, 640 * 480, false},
      {"a full screen is shared out", 4, {0, 0, 640, 480}, 640 * 480, true},
      {"an area away from the origin", 3, {17, 33, 450, 311}, 433 * 278, true},
      {"a small draw stays whole", 4, {10, 10, 20, 20}, 100, false},
      {"a draw below a band's worth stays whole", 4, {0, 0, 200, 160}, 200 * 160, false},
      {"a few rows stay whole however wide", 4, {0, 5, 4000, 8}, 12000, false},
      {"rows that do not divide evenly", 7, {0, 0, 700, 101}, 700 * 101, true},
  };
  for (const BandCase& test : cases) {
    SCOPED_TRACE(test.name);
    BandWorkers workers(test.threads);
    const std::vector<PixelRect> bands = BandsOf(workers, test.area, test.pixels);
    EXPECT_EQ(bands.size() > 1, test.shared);
    const std::vector<int> counts = RowCounts(bands, test.area);
    EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](int count) { return count == 1; }));
  }
}

TEST(BandWorkersTest, AnEmptyAreaDrawsNothing) {
  BandWorkers workers(4);
  EXPECT_TRUE(BandsOf(workers, PixelRect{5, 5, 5, 100}, 0).empty());
  EXPECT_TRUE(BandsOf(workers, PixelRect{0, 9, 100, 9}, 0).empty());
}

TEST(BandWorkersTest, RoundsInQuickSuccessionNeverMix) {
  BandWorkers workers(4);
  const PixelRect area{0, 0, 256, 256};
  for (int round = 0; round < 2000; ++round) {
    std::vector<int> counts(area.bottom, 0);
    workers.ForEachBand(area, 256 * 256, [&](const PixelRect& band) {
      for (int row = band.top; row < band.bottom; ++row) {
        ++counts[row];  // each band's rows are its own
      }
    });
    ASSERT_TRUE(std::all_of(counts.begin(), counts.end(), [](int count) { return count == 1; }))
        << "round " << round;
  }
}

TEST(BandWorkersTest, BandsRunOnSeveralThreads) {
  BandWorkers workers(4);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  for (int round = 0; round < 20 && threads.size() < 2; ++round) {
    workers.ForEachBand(PixelRect{0, 0, 256, 256}, 256 * 256, [&](const PixelRect&) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      // Slow bands, so that the caller cannot take them all before the
      // workers are up.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  EXPECT_GT(threads.size(), 1u);
}

// The processors the process may use decide, not those the machine has.
TEST(BandWorkersTest, UsableThreadsFollowTheProcessorsThisProcessMayUse) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(UsableBandThreads(), std::clamp(CPU_COUNT(&allowed) - 1, 1, 8));
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableBandThreads(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
}

}  // namespace
