// The named performance counters: moving windows of durations measured on
// the platform's high-resolution counter.
#include <cstring>

#include "engine/core/KGGamma.h"
#include "engine/core/KGraphicsEngine.h"
#include "platform/clock.h"

namespace {

// Measures named stretches of code and averages their recent durations. StartPerfCount stamps a
// counter, creating it on first use, and EndPerfCount hands the ticks since then to AddSample,
// which keeps a window limited by total time and by number. Starting, ending, resetting and
// averaging have no effect while the counters are disabled. Durations stay in raw ticks until
// GetPerformanceCounterAvg turns them into milliseconds.
std::int64_t CounterNow() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace

KGPerfCountItem::KGPerfCountItem(const char* counterName) : name(new char[std::strlen(counterName) + 1]) {
  std::strcpy(name, counterName);
}

KGPerfCountItem::~KGPerfCountItem() { delete[] name; }

void KGPerfCountItem::AddSample(std::int64_t delta, std::int64_t ticksPerSecond) {
  total += delta;
  std::int64_t dropped = 0;
  // The new delta is already in total, so the oldest samples go until it fits. With 1000 ticks per
  // second, samples 400 and 500 and a delta of 300, the total of 1200 loses the 400 and ends at
  // 800. A delta longer than a second empties the window and is then stored alone.
  while (count - dropped > 0 && (total > ticksPerSecond || count - dropped >= kMaxSamples)) {
    total -= samples[dropped];
    ++dropped;
  }
  count -= dropped;
  // The kept samples can overlap their new place, which memmove allows and memcpy does not.
  std::memmove(samples, samples + dropped, static_cast<std::size_t>(count) * sizeof samples[0]);
  samples[count++] = delta;
}

KGPerfCountItem* KGraphicsEngine::FindPerfCountItem(const char* name) {
  for (int i = 0; i < perfCounters->NumItems(); ++i) {
    if (std::strcmp(perfCounters->Get(i)->name, name) == 0) return perfCounters->Get(i);
  }
  return nullptr;
}

void KGraphicsEngine::StartPerfCount(const char* name) {
  if (!performanceCountersEnabled) return;
  KGPerfCountItem* counter = FindPerfCountItem(name);
  if (counter == nullptr) counter = perfCounters->Add(new KGPerfCountItem(name));
  counter->start = CounterNow();
}

// A reading from before the start (a clock that went back) is no sample.
void KGraphicsEngine::EndPerfCount(const char* name) {
  if (!performanceCountersEnabled) return;
  KGPerfCountItem* counter = FindPerfCountItem(name);
  if (counter == nullptr) return;
  const std::int64_t now = CounterNow();
  if (now < counter->start) return;
  counter->AddSample(now - counter->start, counterFrequency);
}

void KGraphicsEngine::ResetPerformanceCounters() {
  if (!performanceCountersEnabled) return;
  for (int i = 0; i < perfCounters->NumItems(); ++i) {
    KGPerfCountItem* counter = perfCounters->Get(i);
    counter->total = counter->count = counter->start = 0;
  }
}

double KGraphicsEngine::GetPerformanceCounterAvg(const char* name) {
  if (!performanceCountersEnabled) return 0.0;
  const KGPerfCountItem* counter = FindPerfCountItem(name);
  if (counter == nullptr || counter->count <= 0) return 0.0;
  return static_cast<double>(counter->total) / static_cast<double>(counter->count) / countsPerMillisecond;
}
