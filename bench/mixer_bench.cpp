// Cost of mixing one second of output of 44.1 kHz stereo voices, one per
// path, with steady volumes and with every path ramping its channel volume
// along a sine curve, for 1, 4, 16 and 64 voices. The goal: a ramping voice
// costs at most 1.5 times a steady one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/directmusic/mixer.h"

namespace {

using platform::directmusic::ChannelVolumeCurve;
using platform::directmusic::CurveShape;
using platform::directmusic::Mixer;
using platform::directmusic::PathId;
using platform::directmusic::WaveData;

constexpr int kRate = 44100;
constexpr int kBlockFrames = 1024;
constexpr double kGoal = 1.5;
// These counts must match the Arg lists of the two benchmarks below, because PrintComparison
// builds the benchmark names from them.
constexpr int kVoiceCounts[] = {1, 4, 16, 64};

// One second of interleaved stereo with the same value in both channels, 88,200 samples in all. At
// a whole-numbered frequency the second holds whole cycles, so the end of the wave meets its
// start.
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
  const int voices = int(state.range(0));
  Mixer mixer(kRate);
  std::vector<PathId> paths;
  for (int voice = 0; voice < voices; ++voice) {
    paths.push_back(mixer.AddPath(true));
    // Every voice gets its own path and its own pitch, from 220 Hz up to 2,110 Hz for the last of
    // 64.
    mixer.Play(StereoTone(220.0 + 30.0 * voice), paths.back(), 0xFFFFFFFF);
  }
  std::vector<float> out(2 * kBlockFrames);
  int level = 0;
  for (auto _ : state) {
    if (ramping) {
      for (const PathId path : paths) {
        ChannelVolumeCurve curve;
        curve.endValue = level;
        // The curve lasts twice as long as the second mixed in one pass, so it is still running
        // when the pass ends and every block is mixed under a ramp.
        curve.durationMilliseconds = 2000;
        curve.shape = CurveShape::Sine;
        mixer.StartChannelVolumeCurve(path, curve);
      }
      // The target alternates between 0 and 127, which gives each new curve a different end value
      // from the one before. Starting the curves is part of the measured time.
      level = 127 - level;
    }
    // 44,100 frames are 43 full blocks and a last one of 68, so a pass makes 44 Render calls. The
    // buffer holds two floats per frame.
    for (int done = 0; done < kRate; done += kBlockFrames) {
      mixer.Render(out.data(), std::min(kBlockFrames, kRate - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
}

void SteadyVolumes(benchmark::State& state) { MixOneSecond(state, false); }
void RampingVolumes(benchmark::State& state) { MixOneSecond(state, true); }

BENCHMARK(SteadyVolumes)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(RampingVolumes)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// CPU time per voice and second of audio, by benchmark name.
class CostCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      // The name includes the argument, as in "SteadyVolumes/16", but not the aggregate's suffix,
      // so a median replaces the single runs reported before it. The time is in the benchmark's
      // own unit, milliseconds here.
      costs_[run.run_name.str()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool PrintComparison() const {
    bool met = true;
    std::printf("\nCPU per voice and second of audio, ramping beside steady (goal at most %.1f x):\n", kGoal);
    for (const int voices : kVoiceCounts) {
      const auto steady = costs_.find("SteadyVolumes/" + std::to_string(voices));
      const auto ramping = costs_.find("RampingVolumes/" + std::to_string(voices));
      // A count with either side missing, for example through a filter, is left out of both the
      // table and the verdict.
      if (steady == costs_.end() || ramping == costs_.end()) continue;
      const double steadyCost = steady->second / voices;
      const double rampingCost = ramping->second / voices;
      // With 16 voices, 1.6 ms steady and 2.0 ms ramping become 0.100 and 0.125 ms per voice, a
      // ratio of 1.25, which meets the goal.
      const double ratio = rampingCost / steadyCost;
      met = met && ratio <= kGoal;
      std::printf("  %2d voices: steady %.3f ms, ramping %.3f ms, %.2f x (%s)\n", voices, steadyCost, rampingCost, ratio,
                  ratio <= kGoal ? "met" : "MISSED");
    }
    return met;
  }

 private:
  std::map<std::string, double> costs_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CostCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool met = reporter.PrintComparison();
  std::printf("Goal %s\n", met ? "met" : "MISSED");
  benchmark::Shutdown();
  return 0;
}
