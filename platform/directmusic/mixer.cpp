// Mixing: per-frame path gains, linear-interpolated resampling, repeats and
// scheduled stops measured in frames.
#include "platform/directmusic/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::directmusic {
namespace {

// Render drives the mixing: it fills each path's gain buffer for the block, adds each voice's
// resampled wave into the stereo output scaled by those gains, and moves the frame clock on. Only
// then does it remove the ended voices and queue an event for each, which TakeEvent hands out in
// order. Music time, ramps and scheduled stops are all measured on that clock, so they stand still
// between renders. The lock is not recursive: public calls take it, and the private helpers expect
// it to be held already.
constexpr LONG kMasterMin = -20000;
constexpr LONG kMasterMax = 2000;
// Gains are exact every this many frames and stepped in between.
constexpr int kGainStepFrames = 64;
// A chord of kGainStepFrames across a sine curve at least this long strays
// from it by under 0.002 of a level, so the gain stays within 0.1 dB down
// to about -95 dB.
constexpr std::int64_t kSmoothSineFrames = 16384;

// Maps progress t from 0 to 1 onto the share of the change already made. Sine eases in and out: t
// = 0.25 gives about 0.146. ValueAt never gets here for an instant ramp, whose length is zero.
double Shaped(double t, CurveShape shape) {
  switch (shape) {
    case CurveShape::Instant:
      return 1.0;
    case CurveShape::Sine:
      return 0.5 - 0.5 * std::cos(std::numbers::pi * t);
    case CurveShape::Linear:
      break;
  }
  return t;
}

float SampleAt(const std::int16_t* samples, int channels, std::int64_t frames, std::int64_t index,
               int channel, double fraction) {
  // The last frame is interpolated with itself, so nothing past the end is read, even when a
  // repeat follows.
  const std::int64_t next = index + 1 < frames ? index + 1 : index;
  const double first = samples[index * channels + channel];
  const double second = samples[next * channels + channel];
  // Samples 0 and 16384 with fraction 0.25 give 4096, which scales to 0.125.
  return float((first + (second - first) * fraction) / 32768.0);
}

}  // namespace

float GainOfMillibels(double millibels) {
  // The floor is an exact zero, not a tiny power, which lets FillPathGains recognise silence.
  // Above it, each 2000 millibels is a factor of ten: -2000 gives 0.1.
  if (millibels <= DMUS_VOLUME_MIN) return 0.0f;
  return float(std::pow(10.0, millibels / 2000.0));
}

float GainOfChannelVolume(double level) {
  // Level 64 gives a fraction of about 0.504 and so a gain of about 0.254.
  const double fraction = std::clamp(level, 0.0, double(kChannelVolumeMax)) / kChannelVolumeMax;
  return float(fraction * fraction);
}

Ramp::Ramp(double from, double to, std::int64_t startFrame, std::int64_t lengthFrames,
           CurveShape shape)
    : from_(from), to_(to), startFrame_(startFrame), lengthFrames_(lengthFrames), shape_(shape) {
  if (shape_ == CurveShape::Instant) lengthFrames_ = 0;
}

double Ramp::ValueAt(std::int64_t frame) const {
  if (frame < startFrame_) return from_;
  // A zero-length ramp always returns here or on the line above, so the division below never sees
  // a zero length.
  if (frame >= startFrame_ + lengthFrames_) return to_;
  const double t = double(frame - startFrame_) / double(lengthFrames_);
  return from_ + (to_ - from_) * Shaped(t, shape_);
}

bool Ramp::FollowsChord(std::int64_t first, std::int64_t last) const {
  const std::int64_t end = startFrame_ + lengthFrames_;
  if (last <= startFrame_ || first >= end) return true;
  // The block straddles a bend, which one straight line cannot fit. For a linear ramp over frames
  // 100 to 1100, block 64 to 128 fails here, while block 128 to 192 goes on to the shape test.
  if (first < startFrame_ || last > end) return false;
  return shape_ == CurveShape::Linear || lengthFrames_ >= kSmoothSineFrames;
}

Mixer::Mixer(int outputRate) : rate_(outputRate) {}

PathId Mixer::AddPath(bool active) {
  std::lock_guard guard(lock_);
  const PathId id = nextPath_++;
  paths_[id].active = active;
  return id;
}

void Mixer::RemovePath(PathId path) {
  std::lock_guard guard(lock_);
  paths_.erase(path);
  // Ids are gathered first because EndVoices erases from voices_, which this loop is walking. The
  // voices must go under the same lock as their path: Render looks paths up with at(), which
  // throws for a missing one.
  std::vector<VoiceId> orphans;
  for (const Voice& voice : voices_) {
    if (voice.path == path) orphans.push_back(voice.id);
  }
  EndVoices(orphans, VoiceEnd::Stopped);
}

// An inactive path is silent but not paused: its voices keep advancing, use up repeats and can
// finish. An unknown id is ignored.
void Mixer::ActivatePath(PathId path, bool active) {
  std::lock_guard guard(lock_);
  const auto found = paths_.find(path);
  if (found != paths_.end()) found->second.active = active;
}

void Mixer::SetPathVolume(PathId path, LONG millibels, std::uint32_t fadeMilliseconds) {
  std::lock_guard guard(lock_);
  const auto found = paths_.find(path);
  if (found == paths_.end()) return;
  // A path can only attenuate; anything above 0 is cut to 0.
  const double target = std::clamp<LONG>(millibels, DMUS_VOLUME_MIN, 0);
  Ramp& ramp = found->second.millibels;
  // The new ramp starts from the value the old one has now, so changing the volume in mid-fade
  // makes no jump: halfway from 0 to -1000, it starts at -500.
  ramp = Ramp(ramp.ValueAt(frame_), target, frame_, FrameOfMilliseconds(fadeMilliseconds),
              fadeMilliseconds == 0 ? CurveShape::Instant : CurveShape::Linear);
}

void Mixer::StartChannelVolumeCurve(PathId path, const ChannelVolumeCurve& curve) {
  std::lock_guard guard(lock_);
  const auto found = paths_.find(path);
  if (found == paths_.end()) return;
  Ramp& ramp = found->second.channelVolume;
  const std::int64_t start = std::max(curve.startFrame, frame_);
  // Without a start value, the level is read from the old ramp at the start frame, before that
  // ramp is replaced.
  const double from = curve.startValue ? std::clamp(*curve.startValue, 0, kChannelVolumeMax)
                                       : ramp.ValueAt(start);
  const double to = std::clamp(curve.endValue, 0, kChannelVolumeMax);
  ramp = Ramp(from, to, start, FrameOfMilliseconds(curve.durationMilliseconds), curve.shape);
}

int Mixer::ChannelVolume(PathId path) const {
  std::lock_guard guard(lock_);
  const auto found = paths_.find(path);
  if (found == paths_.end()) return 0;
  return int(std::lround(found->second.channelVolume.ValueAt(frame_)));
}

void Mixer::SetMasterVolume(LONG millibels) {
  std::lock_guard guard(lock_);
  // The top of the range, 2000, multiplies the amplitude by ten.
  masterMillibels_ = std::clamp(millibels, kMasterMin, kMasterMax);
}

LONG Mixer::MasterVolume() const {
  std::lock_guard guard(lock_);
  return masterMillibels_;
}

VoiceId Mixer::Play(std::shared_ptr<const WaveData> wave, PathId path, std::uint32_t repeats) {
  std::lock_guard guard(lock_);
  // 0 can stand for failure because voice ids count up from 1.
  if (paths_.count(path) == 0) return 0;
  const VoiceId id = nextVoice_++;
  // Source frames per output frame: a 22050 Hz wave on a 44100 Hz output moves 0.5 at a time. The
  // wave must not be null.
  const double step = double(wave->rate) / double(rate_);
  voices_.push_back(Voice{id, path, std::move(wave), repeats, 0.0, step, std::nullopt});
  return id;
}

bool Mixer::Stop(VoiceId voice) {
  std::lock_guard guard(lock_);
  if (FindVoice(voice) == nullptr) return false;
  EndVoices({voice}, VoiceEnd::Stopped);
  return true;
}

bool Mixer::StopAt(VoiceId voice, MUSIC_TIME time) {
  std::lock_guard guard(lock_);
  Voice* found = FindVoice(voice);
  if (found == nullptr) return false;
  // The first frame whose music time is at or past the stop time.
  const std::int64_t frame =
      (std::int64_t(time) * rate_ + kMusicTicksPerSecond - 1) / kMusicTicksPerSecond;
  // The division above rounds up. At 44100 Hz, time 1 falls at 28.7 frames and becomes frame 29,
  // the first at which MusicTime reads 1. A frame already mixed cannot be taken back, so the voice
  // ends now.
  if (frame <= frame_) {
    EndVoices({voice}, VoiceEnd::Stopped);
  } else {
    // A later call replaces an earlier stop time.
    found->stopFrame = frame;
  }
  return true;
}

void Mixer::StopAll() {
  std::lock_guard guard(lock_);
  std::vector<VoiceId> all;
  for (const Voice& voice : voices_) all.push_back(voice.id);
  EndVoices(all, VoiceEnd::Stopped);
}

bool Mixer::IsPlaying(VoiceId voice) const {
  std::lock_guard guard(lock_);
  return FindVoice(voice) != nullptr;
}

std::optional<VoiceEvent> Mixer::TakeEvent() {
  std::lock_guard guard(lock_);
  if (events_.empty()) return std::nullopt;
  const VoiceEvent event = events_.front();
  events_.pop_front();
  return event;
}

MUSIC_TIME Mixer::MusicTime() const {
  std::lock_guard guard(lock_);
  // Rounds down: at 44100 Hz, frame 28 still reads 0.
  return MUSIC_TIME(frame_ * kMusicTicksPerSecond / rate_);
}

REFERENCE_TIME Mixer::ReferenceTime() const {
  std::lock_guard guard(lock_);
  return frame_ * kReferenceUnitsPerSecond / rate_;
}

// Takes no lock because it reads only the constant rate.
std::int64_t Mixer::FrameAtReferenceTime(REFERENCE_TIME time) const {
  return time * rate_ / kReferenceUnitsPerSecond;
}

void Mixer::Render(float* out, int frames) {
  std::lock_guard guard(lock_);
  // Voices add into the buffer, so it must start at zero. Sums are not clipped and can go beyond
  // 1.0.
  std::fill(out, out + 2 * std::size_t(frames), 0.0f);
  // The gains must be ready before the voices are mixed, and both steps need frame_ to be still at
  // the block's first frame.
  for (auto& entry : paths_) FillPathGains(entry.second, frames);
  std::vector<VoiceId> finished;
  std::vector<VoiceId> stopped;
  for (Voice& voice : voices_) {
    // A voice that runs out of wave before its stop frame counts as finished, even if the stop
    // falls in the same block. From frame 1000 with 256 frames, a stop at 1256 is reported now and
    // one at 1257 waits.
    if (MixVoice(voice, paths_.at(voice.path).gains, out, frames)) {
      finished.push_back(voice.id);
    } else if (voice.stopFrame && *voice.stopFrame <= frame_ + frames) {
      stopped.push_back(voice.id);
    }
  }
  frame_ += frames;
  // Ending waits until the loop is over, because it erases from voices_. Within a block, finished
  // events come before stopped ones.
  EndVoices(finished, VoiceEnd::Finished);
  EndVoices(stopped, VoiceEnd::Stopped);
}

std::int64_t Mixer::FrameOfMilliseconds(std::uint32_t milliseconds) const {
  // Widened before multiplying so that long fades do not overflow; 10 ms at 44100 Hz is 441
  // frames.
  return std::int64_t(milliseconds) * rate_ / 1000;
}

float Mixer::PathGainAt(const Path& path, std::int64_t frame) const {
  if (!path.active) return 0.0f;
  return GainOfMillibels(masterMillibels_) * GainOfMillibels(path.millibels.ValueAt(frame)) *
         GainOfChannelVolume(path.channelVolume.ValueAt(frame));
}

void Mixer::FillPathGains(Path& path, int frames) const {
  std::vector<float>& gains = path.gains;
  gains.resize(std::size_t(frames));
  // With nothing moving, one gain serves the whole block. The master volume cannot change
  // meanwhile, as the lock is held.
  if (!path.active || (path.millibels.IsSteadyFrom(frame_) && path.channelVolume.IsSteadyFrom(frame_))) {
    std::fill(gains.begin(), gains.end(), PathGainAt(path, frame_));
    return;
  }
  const double master = GainOfMillibels(masterMillibels_);
  GainEnd start = EndAt(path, frame_, master, nullptr);
  for (int done = 0; done < frames; done += kGainStepFrames) {
    // The last step may be short: 150 frames split into 64, 64 and 22.
    const int count = std::min(kGainStepFrames, frames - done);
    const GainEnd end = EndAt(path, start.frame + count, master, &start);
    // Stepping multiplies by a ratio of the two end gains, so neither may be zero: a silent start
    // would divide by zero, and a silent end would drop to silence after one frame.
    const bool stepped = path.millibels.FollowsChord(start.frame, end.frame) &&
                         path.channelVolume.FollowsChord(start.frame, end.frame) && start.volumeGain > 0.0 &&
                         end.volumeGain > 0.0;
    if (stepped) {
      FillSteppedGains(start, end, gains.data() + done, count);
    } else {
      FillExactGains(path, start.frame, gains.data() + done, count);
    }
    // The end of one step is the start of the next, so each boundary is computed once.
    start = end;
  }
}

// The power is taken only when the millibels moved since the last end.
Mixer::GainEnd Mixer::EndAt(const Path& path, std::int64_t frame, double master, const GainEnd* previous) const {
  GainEnd end{frame, path.millibels.ValueAt(frame), 0.0, path.channelVolume.ValueAt(frame)};
  end.volumeGain = previous != nullptr && previous->millibels == end.millibels
                       ? previous->volumeGain
                       : master * GainOfMillibels(end.millibels);
  return end;
}

void Mixer::FillExactGains(const Path& path, std::int64_t first, float* gains, int frames) const {
  for (int i = 0; i < frames; ++i) gains[i] = PathGainAt(path, first + i);
}

// Both ends lie within the level's range, and so does every step between:
// the level needs no clamping here.
void Mixer::FillSteppedGains(const GainEnd& start, const GainEnd& end, float* gains, int frames) {
  // Divided by frames, not frames - 1: the end value belongs to the first frame of the next step.
  const double levelStep = (end.level - start.level) / frames;
  const auto levelGain = [&](int i) {
    const double fraction = (start.level + levelStep * i) / kChannelVolumeMax;
    return float(fraction * fraction);
  };
  if (end.millibels == start.millibels) {
    for (int i = 0; i < frames; ++i) gains[i] = float(start.volumeGain * levelGain(i));
    return;
  }
  // A straight line in millibels is a constant factor in amplitude. From 1.0 to 0.5 over 64 frames
  // the factor is about 0.9892, which replaces a power per frame.
  const double ratio = std::pow(end.volumeGain / start.volumeGain, 1.0 / frames);
  double volumeGain = start.volumeGain;
  for (int i = 0; i < frames; ++i) {
    gains[i] = float(volumeGain * levelGain(i));
    volumeGain *= ratio;
  }
}

bool Mixer::MixVoice(Voice& voice, const std::vector<float>& gains, float* out, int frames) {
  const WaveData& wave = *voice.wave;
  const std::int64_t length = wave.Frames();
  // An empty wave ends at once as finished; there is no frame to read.
  if (length == 0) return true;
  int limit = frames;
  // With frame_ at 1000 and a stop at 1100, only 100 frames are mixed. Returning false then leaves
  // it to Render to report the stop.
  if (voice.stopFrame) limit = int(std::clamp<std::int64_t>(*voice.stopFrame - frame_, 0, frames));
  const bool stereo = wave.channels >= 2;
  for (int i = 0; i < limit; ++i) {
    const auto index = std::int64_t(voice.position);
    const double fraction = voice.position - double(index);
    const float left = SampleAt(wave.samples.data(), wave.channels, length, index, 0, fraction);
    // Mono plays equally on both sides; channels past the second are ignored.
    const float right =
        stereo ? SampleAt(wave.samples.data(), wave.channels, length, index, 1, fraction) : left;
    out[2 * i] += left * gains[std::size_t(i)];
    out[2 * i + 1] += right * gains[std::size_t(i)];
    voice.position += voice.step;
    if (AdvanceVoice(voice)) return true;
  }
  return false;
}

// Wraps into the next repeat at the end; true when no repeat is left.
bool Mixer::AdvanceVoice(Voice& voice) const {
  const double length = double(voice.wave->Frames());
  if (voice.position < length) return false;
  if (voice.repeatsLeft == 0) return true;
  // The infinite count is never reduced. A count of 2 gives three plays in all.
  if (voice.repeatsLeft != DMUS_SEG_REPEAT_INFINITE) --voice.repeatsLeft;
  // Keeps the fraction past the end, so the loop stays in step: position 100.3 in a 100-frame wave
  // becomes 0.3.
  voice.position -= length;
  return false;
}

// Queues an event for every id given, found or not, so callers pass only voices that are playing.
// Erasing invalidates pointers from FindVoice.
void Mixer::EndVoices(const std::vector<VoiceId>& ended, VoiceEnd end) {
  for (const VoiceId id : ended) {
    std::erase_if(voices_, [id](const Voice& voice) { return voice.id == id; });
    events_.push_back(VoiceEvent{id, end});
  }
}

// The pointer holds only while the lock is held and voices_ is unchanged.
Mixer::Voice* Mixer::FindVoice(VoiceId voice) {
  for (Voice& candidate : voices_) {
    if (candidate.id == voice) return &candidate;
  }
  return nullptr;
}

const Mixer::Voice* Mixer::FindVoice(VoiceId voice) const {
  for (const Voice& candidate : voices_) {
    if (candidate.id == voice) return &candidate;
  }
  return nullptr;
}

}  // namespace platform::directmusic
