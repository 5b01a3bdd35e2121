/*
 * Turns real time into fixed logic steps and one drawn frame. `RunFrameSteps` measures the time
 * since `Game.LastFrameTime`, evens it out or caps it, adds it to `Game.StepAccumulator` and runs
 * a step for each 20 ms held there. What remains becomes the interpolation fraction that
 * `RunFrame` hands to the engine before drawing.
 */
#include "game/shell/FrameDriver.h"

#include <algorithm>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/audio/KAudioEngine.h"
#include "game/effects/ScreenTint.h"
#include "game/shell/Direct3DEngine.h"
#include "game/input/KInputEngine.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "game/shell/LogicStep.h"
#include "game/shell/Rounding.h"
#include "platform/clock.h"

namespace {

constexpr std::uint32_t kStepMilliseconds = 20;
constexpr int kSampleCap = 50;
constexpr std::uint32_t kLongestFrame = 1000;
// A logic step that takes longer than this was a load or a stall, not play.
constexpr std::uint32_t kLongestChargedStep = 100;

bool DeviceReady() {
  KGraphicsEngineDirect3D* engine = RunningDirect3DEngine();
  return engine == nullptr || engine->RecoverD3DDevice();
}

// The mean of the last 20 frame times, each capped, so that presentation that
// waits for the display gives an even number of steps per frame.
std::uint32_t SmoothedElapsed(std::uint32_t elapsed) {
  // `SampleSum` always equals the sum of the stored samples, so once the ring is full the oldest
  // leaves the sum before its slot is overwritten.
  if (Game.SampleCount == GameState::kSmoothingSamples) {
    Game.SampleSum -= Game.ElapsedSamples[Game.SampleReadIndex];
    Game.SampleReadIndex = (Game.SampleReadIndex + 1) % GameState::kSmoothingSamples;
  }
  int sample = static_cast<int>(elapsed);
  // A single spike counts as the frame before it: 100 ms after 16 ms becomes 16. The raw 100 is
  // remembered, so a second such frame is accepted and capped at 50.
  if (sample > 4 * static_cast<int>(Game.PreviousElapsed)) sample = static_cast<int>(Game.PreviousElapsed);
  sample = std::min(sample, kSampleCap);
  Game.PreviousElapsed = elapsed;
  Game.ElapsedSamples[Game.SampleWriteIndex] = sample;
  Game.SampleWriteIndex = (Game.SampleWriteIndex + 1) % GameState::kSmoothingSamples;
  Game.SampleSum += sample;
  if (Game.SampleCount < GameState::kSmoothingSamples) Game.SampleCount += 1;
  return static_cast<std::uint32_t>(
      RoundHalfAway(static_cast<float>(Game.SampleSum) / static_cast<float>(Game.SampleCount)));
}

// Without vertical sync the time counts as it is, up to 1000 ms, which limits one frame's addition
// to 50 steps.
std::uint32_t CountedElapsed(std::uint32_t elapsed) {
  if (Game.VerticalSync) return SmoothedElapsed(elapsed);
  Game.PreviousElapsed = elapsed;
  return std::min(elapsed, kLongestFrame);
}

// Runs the due logic steps; false when a step ended the frame.
bool RunDueSteps(KGError* failure) {
  while (Game.StepAccumulator >= kStepMilliseconds) {
    const std::uint32_t started = timeGetTime();
    if (RunLogicStep(failure) == StepOutcome::kEndFrame) return false;
    const std::uint32_t ended = timeGetTime();
    // Moves the frame clock past a slow step, so that the next frame does not try to catch up the
    // time of a load.
    if (ended - started > kLongestChargedStep) Game.LastFrameTime = ended;
    Game.StepAccumulator -= kStepMilliseconds;
  }
  return true;
}

}  // namespace

bool EnsureSphere() {
  KGraphicsEngineDirect3D* engine = RunningDirect3DEngine();
  if (engine == nullptr) return true;
  KGDirect3DVertexBuffer* sphere = Game.SphereBuffer;
  if (sphere != nullptr && !sphere->lost && sphere->buffer != nullptr) return true;
  return !CheckFatal(engine->CreateSphere(&Game.SphereBuffer, 256.0f, 5));
}

void SetShown(KScreenTint* tint, std::uint8_t alpha) {
  tint->alpha = alpha;
  tint->SetVisibility(alpha != 0);
}

bool RunFrameSteps(KGError* failure) {
  if (Game.Engine == nullptr) return false;
  if (Game.LastFrameTime == 0) Game.LastFrameTime = timeGetTime();
  const std::uint32_t now = timeGetTime();
  const std::uint32_t elapsed = now - Game.LastFrameTime;
  // Leaves `LastFrameTime` alone, so the waiting time adds up until the interval is reached.
  if (elapsed < Game.MinFrameInterval) return false;
  // Set before the checks below, so time spent inactive or without a device is dropped and not
  // made up later.
  Game.LastFrameTime = now;
  if (!DeviceReady() || !Game.AppActive) return false;
  if (!EnsureSphere()) {
    *failure = KGError("Fatal Error While Maintaining Global Vertex Buffers");
    return false;
  }
  if (Game.AudioEngine != nullptr) Game.AudioEngine->Update();
  if (!Game.AppActive) return false;
  const std::uint32_t counted = CountedElapsed(elapsed);
  // Applies from the next frame on: a cap of 60 gives 16 ms, no cap gives 1 ms.
  Game.MinFrameInterval = Game.FramerateCap != 0 ? static_cast<std::uint32_t>(1000 / Game.FramerateCap) : 1;
  Game.StepAccumulator += counted;
  // Worked out before the steps run, from what they will leave: 50 ms means two steps and a
  // fraction of 10 / 20 = 0.5. A pause keeps the last fraction, so the picture stands still.
  if (!Game.Paused) Game.InterpolationFraction = (Game.StepAccumulator % kStepMilliseconds) / 20.0;
  if (!RunDueSteps(failure)) return false;
  // A step can shut the game down, and `RunFrame` uses the engine pointer next.
  return Game.AppActive && Game.Engine != nullptr;
}

KGError RunFrame() {
  KGError failure;
  if (!RunFrameSteps(&failure)) return failure;
  Game.Engine->Interpolate(static_cast<float>(Game.InterpolationFraction));
  return Game.Engine->DrawFrame();
}
