// Sprite animation playback: running, stopping and advancing one sequence on
// the engine's clock, forward or backward, looping or playing once.
#include <algorithm>
#include <cmath>

#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGraphicsEngine.h"

// Plays one sequence by turning engine clock ticks into a frame index and a time within that
// frame. Run starts the clock and Update spends the time elapsed since the last call, stepping
// over as many frames as it covers. StepToNextFrame decides at either end whether to wrap or to
// stop. While nothing runs, the sequence's default frame is shown.
KGSpriteAnimInstance::KGSpriteAnimInstance(KGraphicsEngine* engine, KGSpriteAnimSequence* sequence)
    : engine_(engine), sequence_(sequence), currentFrame_(sequence->GetDefaultSpriteFrame()) {}

void KGSpriteAnimInstance::Run(int offset) {
  if (running_) return;
  // Backdating the last update makes the Update below consume the offset: at tick 1000 with an
  // offset of 250, it sees 250 ms elapsed.
  lastUpdateTime_ = engine_->GetTickCount() - static_cast<std::uint32_t>(offset);
  running_ = true;
  timeInFrame_ = 0;
  frameIndex_ = Forward() ? 0 : std::max(sequence_->GetNumAnimFrames() - 1, 0);
  Update();
  // Update may already have ended a play-once sequence, and then the default frame must stay. It
  // also returns before choosing a frame when no time has passed, so the frame is set here.
  if (running_) currentFrame_ = FrameAtIndexOrDefault();
}

void KGSpriteAnimInstance::Stop() {
  if (!running_) return;
  running_ = false;
  currentFrame_ = sequence_->GetDefaultSpriteFrame();
}

void KGSpriteAnimInstance::Update() {
  if (!running_) {
    currentFrame_ = sequence_->GetDefaultSpriteFrame();
    return;
  }
  if (sequence_->GetNumAnimFrames() == 0) return;
  const std::uint32_t now = engine_->GetTickCount();
  // The unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 gives
  // 32.
  int elapsed = static_cast<std::int32_t>(now - lastUpdateTime_);
  lastUpdateTime_ = now;
  if (elapsed < 1) return;
  for (;;) {
    currentFrame_ = sequence_->GetAnimFrame(frameIndex_);
    const int duration = ScaledDuration(currentFrame_);
    if (elapsed + timeInFrame_ < duration) {
      timeInFrame_ += elapsed;
      return;
    }
    if (!StepToNextFrame()) return;
    // Time beyond the frame's end carries over: with 80 ms spent in a 100 ms frame and 50 more
    // elapsed, 30 go to the next one.
    elapsed = elapsed + timeInFrame_ - duration;
    timeInFrame_ = 0;
    if (elapsed == 0) {
      currentFrame_ = sequence_->GetAnimFrame(frameIndex_);
      return;
    }
  }
}

// Every type but looping plays once, so the index never leaves the frames.
bool KGSpriteAnimInstance::StepToNextFrame() {
  const int count = sequence_->GetNumAnimFrames();
  frameIndex_ += Forward() ? 1 : -1;
  if (frameIndex_ != count && frameIndex_ != -1) return true;
  if (sequence_->GetType() == KGSpriteAnimLoop) {
    frameIndex_ = Forward() ? 0 : count - 1;
    return true;
  }
  currentFrame_ = sequence_->GetDefaultSpriteFrame();
  running_ = false;
  return false;
}

int KGSpriteAnimInstance::ScaledDuration(const KGSpriteAnimFrame* frame) const {
  const int scaled = static_cast<int>(static_cast<float>(frame->GetDuration()) * timeScale_);
  // At least 1 ms per frame makes each pass of the loop in Update use up time, so a looping
  // sequence cannot spin there forever.
  return std::max(scaled, 1);
}

void KGSpriteAnimInstance::SetSpeed(float speed) {
  // The negated test also catches NaN, and an infinite speed would make the time scale 0.
  if (!(speed > 0.0f) || std::isinf(speed)) return;
  timeScale_ = 1.0f / speed;
}

int KGSpriteAnimInstance::GetSequenceLength() const {
  return static_cast<int>(static_cast<float>(sequence_->GetSequenceLength()) * timeScale_);
}

KGPointInt KGSpriteAnimInstance::GetCurrentCoordAdj(int childItemId) const {
  return currentFrame_ != nullptr ? currentFrame_->GetChildSOICoordAdj(childItemId) : KGPointInt();
}

int KGSpriteAnimInstance::GetCurrentTimeOffset() const {
  int offset = 0;
  for (int i = 0; i < frameIndex_; ++i) {
    if (const KGSpriteAnimFrame* frame = sequence_->GetAnimFrame(i)) offset += frame->GetDuration();
  }
  // Backward play enters a frame at its end, so time spent there counts down. With 100 ms frames
  // at normal speed, index 1 and 30 ms spent, forward gives 130 and backward 170.
  if (Forward()) return offset + timeInFrame_;
  const KGSpriteAnimFrame* current = sequence_->GetAnimFrame(frameIndex_);
  return offset + (current != nullptr ? current->GetDuration() : 0) - timeInFrame_;
}

void KGSpriteAnimInstance::Duplicate(const KGSpriteAnimInstance& other) {
  direction_ = other.direction_;
  lastUpdateTime_ = other.lastUpdateTime_;
  running_ = other.running_;
  frameIndex_ = other.frameIndex_;
  timeInFrame_ = other.timeInFrame_;
  timeScale_ = other.timeScale_;
  currentFrame_ = FrameAtIndexOrDefault();
}

KGSpriteAnimFrame* KGSpriteAnimInstance::FrameAtIndexOrDefault() const {
  KGSpriteAnimFrame* frame = sequence_->GetAnimFrame(frameIndex_);
  return frame != nullptr ? frame : sequence_->GetDefaultSpriteFrame();
}
