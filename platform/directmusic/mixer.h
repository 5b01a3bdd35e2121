// The mixer behind a performance: voices playing wave data onto stereo
// paths, each path with its own volume and channel-volume level, ramps for
// both, a master volume, and the clock that counts the frames mixed. It knows
// nothing of COM or of the sound device: the output calls Render, from its
// own thread or on demand, and every other call comes from the game's
// thread. One lock guards everything.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/directmusic/dmusic.h"
#include "platform/directmusic/wave_data.h"

namespace platform::directmusic {

inline constexpr std::int64_t kMusicTicksPerSecond = 1536;
inline constexpr std::int64_t kReferenceUnitsPerSecond = 10000000;
inline constexpr int kChannelVolumeMax = 127;

using VoiceId = std::uint64_t;
using PathId = std::uint32_t;

enum class VoiceEnd { Finished, Stopped };

struct VoiceEvent {
  VoiceId voice;
  VoiceEnd end;
};

enum class CurveShape { Instant, Linear, Sine };

// A value moving from one level to another over a span of frames.
class Ramp {
 public:
  explicit Ramp(double value) : from_(value), to_(value) {}
  Ramp(double from, double to, std::int64_t startFrame, std::int64_t lengthFrames, CurveShape shape);

  double ValueAt(std::int64_t frame) const;
  bool IsSteadyFrom(std::int64_t frame) const { return frame >= startFrame_ + lengthFrames_; }
  // True when the values from first to last lie on the straight line between
  // their ends, or so near it that a 64-frame chord of a long sine curve
  // strays by less than 0.002 of a level: false across a bend.
  bool FollowsChord(std::int64_t first, std::int64_t last) const;

 private:
  double from_;
  double to_;
  std::int64_t startFrame_ = 0;
  std::int64_t lengthFrames_ = 0;
  CurveShape shape_ = CurveShape::Instant;
};

struct ChannelVolumeCurve {
  std::optional<int> startValue;  // none: from the current level
  int endValue = kChannelVolumeMax;
  std::int64_t startFrame = 0;    // earlier than now means now
  std::uint32_t durationMilliseconds = 0;
  CurveShape shape = CurveShape::Instant;
};

class Mixer {
 public:
  explicit Mixer(int outputRate);

  int OutputRate() const { return rate_; }

  PathId AddPath(bool active);
  // Voices still on the path stop with it.
  void RemovePath(PathId path);
  void ActivatePath(PathId path, bool active);
  void SetPathVolume(PathId path, LONG millibels, std::uint32_t fadeMilliseconds);
  void StartChannelVolumeCurve(PathId path, const ChannelVolumeCurve& curve);
  // The level now, rounded.
  int ChannelVolume(PathId path) const;
  void SetMasterVolume(LONG millibels);
  LONG MasterVolume() const;

  // repeats: plays after the first, DMUS_SEG_REPEAT_INFINITE for ever. 0 (no
  // voice) for a path that does not exist.
  VoiceId Play(std::shared_ptr<const WaveData> wave, PathId path, std::uint32_t repeats);
  // At once; false for a voice that no longer plays.
  bool Stop(VoiceId voice);
  // When the music time reaches time; at once for a time already reached.
  bool StopAt(VoiceId voice, MUSIC_TIME time);
  void StopAll();
  bool IsPlaying(VoiceId voice) const;
  std::optional<VoiceEvent> TakeEvent();

  MUSIC_TIME MusicTime() const;
  REFERENCE_TIME ReferenceTime() const;
  std::int64_t FrameAtReferenceTime(REFERENCE_TIME time) const;

  // Mixes the next frames (interleaved left, right) into out, overwriting it,
  // and moves the clock on.
  void Render(float* out, int frames);

 private:
  struct Path {
    bool active = true;
    Ramp millibels{0.0};
    Ramp channelVolume{double(kChannelVolumeMax)};
    std::vector<float> gains;  // per frame of the block being mixed
  };

  struct Voice {
    VoiceId id;
    PathId path;
    std::shared_ptr<const WaveData> wave;
    std::uint32_t repeatsLeft;
    double position = 0.0;  // in source frames
    double step = 1.0;
    std::optional<std::int64_t> stopFrame;
  };

  std::int64_t FrameOfMilliseconds(std::uint32_t milliseconds) const;
  void FillPathGains(Path& path, int frames) const;
  // Exact gains, one computed per frame: the reference the stepped fill
  // must match, and the fill where a block crosses a bend of a curve.
  void FillExactGains(const Path& path, std::int64_t first, float* gains, int frames) const;
  // A block end of a path's gain curves: the master and millibel gain
  // together, and the channel level.
  struct GainEnd {
    std::int64_t frame;
    double millibels;
    double volumeGain;
    double level;
  };
  GainEnd EndAt(const Path& path, std::int64_t frame, double master, const GainEnd* previous) const;
  // Exact gains at the block's ends and steps between them: geometric for
  // the millibels, linear for the channel level.
  static void FillSteppedGains(const GainEnd& start, const GainEnd& end, float* gains, int frames);
  float PathGainAt(const Path& path, std::int64_t frame) const;
  // Mixes one voice; true when it ended.
  bool MixVoice(Voice& voice, const std::vector<float>& gains, float* out, int frames);
  bool AdvanceVoice(Voice& voice) const;
  void EndVoices(const std::vector<VoiceId>& ended, VoiceEnd end);
  Voice* FindVoice(VoiceId voice);
  const Voice* FindVoice(VoiceId voice) const;

  const int rate_;
  mutable std::mutex lock_;
  std::int64_t frame_ = 0;
  LONG masterMillibels_ = 0;
  PathId nextPath_ = 1;
  VoiceId nextVoice_ = 1;
  std::map<PathId, Path> paths_;
  std::vector<Voice> voices_;
  std::deque<VoiceEvent> events_;
};

// Amplitude of a volume in millibels; DMUS_VOLUME_MIN and below is silence.
float GainOfMillibels(double millibels);
// Amplitude of a channel-volume level: (cc / 127) squared.
float GainOfChannelVolume(double level);

}  // namespace platform::directmusic
