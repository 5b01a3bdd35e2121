// Cost of mixing one second of output with 16 voices of 44.1 kHz stereo, as
// a fraction of real time ("fraction_of_real_time" below 1 keeps up), with
// steady volumes and with every path ramping its channel volume.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/directmusic/mixer.h"

namespace {

using platform::directmusic::ChannelVolumeCurve;
using platform::directmusic::CurveShape;
using platform::directmusic::Mixer;
using platform::directmusic::PathId;
using platform::directmusic::WaveData;

constexpr int kRate = 44100;
constexpr int kVoices = 16;
constexpr int kBlockFrames = 1024;

std::shared_ptr<const WaveData> StereoTone(double frequency) {
  auto wave = std::make_shared<WaveData>();
  wave->channels = 2;
  wave->rate = kRate;
  for (int i = 0; i < kRate; ++i) {
    const auto value = std::int16_t(8000 * std::sin(2 * std::numbers::pi * frequency * i / kRate));
    wave->samples.push_back(value);
    wave->samples.push_back(value);
  }
  return wave;
}

void MixOneSecond(benchmark::State& state, bool ramping) {
  Mixer mixer(kRate);
  std::vector<PathId> paths;
  for (int voice = 0; voice < kVoices; ++voice) {
    paths.push_back(mixer.AddPath(true));
    mixer.Play(StereoTone(220.0 + 30.0 * voice), paths.back(), 0xFFFFFFFF);
  }
  std::vector<float> out(2 * kBlockFrames);
  int level = 0;
  for (auto _ : state) {
    if (ramping) {
      for (const PathId path : paths) {
        ChannelVolumeCurve curve;
        curve.endValue = level;
        curve.durationMilliseconds = 2000;
        curve.shape = CurveShape::Sine;
        mixer.StartChannelVolumeCurve(path, curve);
      }
      level = 127 - level;
    }
    for (int done = 0; done < kRate; done += kBlockFrames) {
      mixer.Render(out.data(), std::min(kBlockFrames, kRate - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["fraction_of_real_time"] = benchmark::Counter(
      double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void SteadyVolumes(benchmark::State& state) { MixOneSecond(state, false); }
void RampingVolumes(benchmark::State& state) { MixOneSecond(state, true); }

BENCHMARK(SteadyVolumes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RampingVolumes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
