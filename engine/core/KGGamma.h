// Records of the gamma fades and the performance counters.
#pragma once

#include <cstdint>

#include "engine/templates/KTVector.h"

// A gamma-ramp entry that a fade spares, per channel.
class KGGammaExclude : public KTItemBaseClass {
 public:
  KGGammaExclude() = default;
  KGGammaExclude(std::uint8_t index, bool red, bool green, bool blue)
      : rampIndex(index), keepRed(red), keepGreen(green), keepBlue(blue) {}
  KGGammaExclude(const KGGammaExclude&) = default;
  KGGammaExclude& operator=(const KGGammaExclude&) = default;

  std::uint8_t rampIndex = 0;
  bool keepRed = false;
  bool keepGreen = false;
  bool keepBlue = false;
};

// One named counter: a window of the latest durations in counter ticks.
struct KGPerfCountItem {
  static constexpr int kMaxSamples = 1000;

  explicit KGPerfCountItem(const char* counterName);
  ~KGPerfCountItem();

  KGPerfCountItem(const KGPerfCountItem&) = delete;
  KGPerfCountItem& operator=(const KGPerfCountItem&) = delete;

  // Drops the oldest samples while the window would exceed a second of
  // ticks or the sample limit, then appends the new one.
  void AddSample(std::int64_t delta, std::int64_t ticksPerSecond);

  char* name;
  std::int64_t samples[kMaxSamples];
  std::int64_t total = 0;
  std::int64_t count = 0;
  std::int64_t start = 0;
};
