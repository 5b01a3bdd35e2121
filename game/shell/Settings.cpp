/*
 * Moves the player's options between `Game` and a small binary file. Loading decodes the bytes
 * into a separate value and copies it to `Game` after the whole file has been accepted, so a bad
 * file cannot leave half its options behind. Saving goes the other way and replaces the file in
 * one piece.
 */
#include "game/shell/Settings.h"

#include <cstdio>

#include "engine/core/KGraphicsEngine.h"
#include "game/shell/AtomicFile.h"
#include "game/shell/ConfigFile.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "platform/file_system.h"
#include "platform/win_display.h"

namespace {

constexpr const char* kConfigFile = "config.dat";

// The chosen back end is saved, not the running one, so a start that fell back to the other back
// end does not overwrite the choice.
ConfigValues CurrentOptions() {
  return ConfigValues{Game.AccessibleMenus, Game.Acceleration3DOption, Game.RefreshRate,
                      Game.MusicVolume,     Game.SoundVolume,          Game.EffectsLevel,
                      Game.SmoothScrolling, Game.FramerateCap,         Game.FullScreen};
}

void StoreOptions(const ConfigValues& values) {
  Game.AccessibleMenus = values.AccessibleMenus;
  Game.Acceleration3DOption = values.Acceleration3DOption;
  // Chosen and running back end start out equal; ApplyChangedSettings treats a difference as a
  // request to rebuild.
  Game.Acceleration3D = values.Acceleration3DOption;
  Game.RefreshRate = values.RefreshRate;
  Game.MusicVolume = values.MusicVolume;
  Game.SoundVolume = values.SoundVolume;
  Game.EffectsLevel = values.EffectsLevel;
  Game.SmoothScrolling = values.SmoothScrolling;
  Game.FramerateCap = values.FramerateCap;
  Game.FullScreen = values.FullScreen;
}

}  // namespace

const MusicTrackEntry MusicTrack[kMusicTrackCount] = {
    {"Morning Flight", "track1.ogg", 10},
    {"Exotic Skies", "track2.ogg", 11},
    {"Forbidden Horizon", "track3.ogg", 12},
};

bool DisplayOffersRefreshRate(std::uint32_t rate) {
  DEVMODEA mode{};
  // Modes are numbered from 0 and the call returns zero past the last one, which ends the loop.
  for (DWORD index = 0; EnumDisplaySettingsA(nullptr, index, &mode); ++index) {
    if (mode.dmPelsWidth == 640 && mode.dmPelsHeight == 480 && mode.dmBitsPerPel == 32 &&
        mode.dmDisplayFrequency == rate) {
      return true;
    }
  }
  return false;
}

bool LoadConfig() {
  FILE* file = platform::OpenFile(kConfigFile, "rb");
  if (file == nullptr) return true;
  std::uint8_t bytes[kConfigFileSize];
  const std::size_t read = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  // The span covers the bytes really read, so a short file is seen as short and not padded with
  // whatever the buffer held.
  const std::optional<ConfigValues> values = DecodeConfig(std::span(bytes, read), DisplayOffersRefreshRate);
  if (!values) return false;
  StoreOptions(*values);
  return true;
}

bool SaveConfig() {
  // Before an engine exists the flag keeps its loaded or default value.
  if (Game.Engine != nullptr) Game.FullScreen = Game.Engine->GetFullScreenMode();
  const ConfigBytes bytes = EncodeConfig(CurrentOptions());
  return WriteFileAtomically(kConfigFile, bytes.data(), bytes.size());
}

void SaveConfigOrLogFailure() {
  if (!SaveConfig()) WriteLog("Failed to Update Configuration File: Keeping Previous File");
}
