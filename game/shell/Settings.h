// The options: "config.dat", the setters that store an option and show its
// value on the options screen, and the table of course music.
#pragma once

#include <cstdint>

// False when "config.dat" exists but is short, of another version or holds a
// value the options screen cannot produce; every option then keeps its
// default. True otherwise, also when there is no file.
bool LoadConfig();

// Writes "config.dat" from the options, the full-screen flag taken from the
// engine. On false the previous file is untouched.
bool SaveConfig();

// `SaveConfig`, logging a failure.
void SaveConfigOrLogFailure();

// Whether the display offers the rate at 640 x 480 in 32 bits.
bool DisplayOffersRefreshRate(std::uint32_t rate);

void SetAccessibleMenusOption(bool on);
void SetAcceleration3DOption(bool on);
void SetMusicVolumeOption(int percent);
void SetSoundVolumeOption(int percent);
void SetSmoothScrollingOption(bool on);
void SetFramerateCapOption(int cap);
void SetRefreshRateText(int rate);
void SetEffectsLevelText(int level);
void SelectMusicTrack(int index);

struct MusicTrackEntry {
  char name[80];
  char file[80];
  std::uint32_t soundId;
};

inline constexpr int kMusicTrackCount = 3;
extern const MusicTrackEntry MusicTrack[kMusicTrackCount];
