// The option setters: each stores its option and shows its value text on the
// options screen; the volume and smooth-scrolling setters also apply theirs.
#include <algorithm>

#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/audio/KAudioEngine.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Settings.h"

namespace {

// The value lines of `OptionsText`; each label stands on the line before.
constexpr int kAccessibleMenusLine = 1;
constexpr int kAcceleration3DLine = 3;
constexpr int kRefreshRateLine = 5;
constexpr int kMusicVolumeLine = 7;
constexpr int kSoundVolumeLine = 9;
constexpr int kEffectsLevelLine = 11;
constexpr int kSmoothScrollingLine = 13;
constexpr int kFramerateCapLine = 15;

constexpr int kMusicGroup = 0;
constexpr int kSoundGroup = 1;

const char* OnOff(bool on) { return on ? "On" : "Off"; }

// The text is passed as an argument and not as the format, so a percent sign in it would be shown
// as it stands.
void ShowValue(int line, const char* text) { Screens.OptionsText->SetText(line, "%s", text); }

// Turns 0 to 100 into a volume of 0.0 to 1.0, so 70 becomes 0.7. A failure is logged and no more:
// the option and its text keep the new value.
void SetGroupPercent(int group, int percent) {
  if (!Game.AudioEngine->SetGroupVolume(group, static_cast<float>(percent) / 100.0f, 0)) {
    LogError(KGError("Audio Engine: %s", TextOrEmpty(Game.AudioEngine->GetErrorText())));
  }
}

bool RefreshRateListed(int rate) {
  KTVector<int>* rates = Game.Engine->GetRefreshRateList();
  if (rates == nullptr) return false;
  for (int i = 0; i < rates->NumItems(); ++i) {
    if (rates->Get(i) == rate) return true;
  }
  return false;
}

}  // namespace

void SetAccessibleMenusOption(bool on) {
  Game.AccessibleMenus = on;
  ShowValue(kAccessibleMenusLine, OnOff(on));
}

// Records the choice alone; `Game.Acceleration3D`, which `SetSmoothScrollingOption` reads, is not
// changed here.
void SetAcceleration3DOption(bool on) {
  Game.Acceleration3DOption = on;
  ShowValue(kAcceleration3DLine, OnOff(on));
}

void SetMusicVolumeOption(int percent) {
  Game.MusicVolume = percent;
  Screens.OptionsText->SetText(kMusicVolumeLine, "%i%%", percent);
  SetGroupPercent(kMusicGroup, percent);
}

void SetSoundVolumeOption(int percent) {
  Game.SoundVolume = percent;
  Screens.OptionsText->SetText(kSoundVolumeLine, "%i%%", percent);
  SetGroupPercent(kSoundGroup, percent);
}

void SetSmoothScrollingOption(bool on) {
  Game.SmoothScrolling = on;
  ShowValue(kSmoothScrollingLine, OnOff(on));
  // Without 3D acceleration in effect the choice is stored and shown, but the engine is not told.
  if (Game.Acceleration3D) Game.Engine->SetSmoothScrolling(on);
}

// A cap of 0 stands for no limit and is shown as a word instead of a number.
void SetFramerateCapOption(int cap) {
  Game.FramerateCap = cap;
  if (cap == 0) {
    ShowValue(kFramerateCapLine, "None");
  } else {
    Screens.OptionsText->SetText(kFramerateCapLine, "%i", cap);
  }
}

void SetRefreshRateText(int rate) {
  // A rate the engine does not list is replaced by 0: asking for 75 when the list holds 60 and 85
  // stores 0 and shows "Optimal". A rate of 0 skips the search.
  const bool listed = rate != 0 && RefreshRateListed(rate);
  Game.RefreshRate = listed ? static_cast<std::uint32_t>(rate) : 0;
  if (listed) {
    Screens.OptionsText->SetText(kRefreshRateLine, "%i", rate);
  } else {
    ShowValue(kRefreshRateLine, "Optimal");
  }
}

void SetEffectsLevelText(int level) {
  static constexpr const char* kLevelNames[] = {"None", "Low", "Medium", "High"};
  // The clamp comes before the lookup, so a level of 7 is stored as 3 and shown as "High".
  Game.EffectsLevel = std::clamp(level, 0, 3);
  ShowValue(kEffectsLevelLine, kLevelNames[Game.EffectsLevel]);
}

// Stores and shows the choice without starting playback. `index` must be a valid entry of
// `MusicTrack`, as it is not checked.
void SelectMusicTrack(int index) {
  Game.SelectedMusicTrack = index;
  Screens.MusicTrackNameText->SetTextUnformatted(0, MusicTrack[index].name);
}
