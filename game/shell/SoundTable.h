// The audio resources added at start-up.
#pragma once

struct SoundResource {
  unsigned int id;
  const char* file;
  int group;
  int loop;
  int playMode;
  unsigned int fadeOutMilliseconds;
};

// In the order they are added; the course music comes from `MusicTrack`.
inline constexpr int kSoundResourceCount = 27;
const SoundResource* SoundResources();
