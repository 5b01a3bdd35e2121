/*
 * Game.MuteDepth counts the mutes in force: only the step from 0 to 1 silences the two groups, and
 * only the step back to 0 restores them from the volume settings.
 */
#include "game/shell/AudioMuting.h"

#include "game/audio/KAudioEngine.h"
#include "game/shell/GameState.h"

namespace {

constexpr int kMusicGroup = 0;
constexpr int kSoundGroup = 1;

}  // namespace

void MuteAudio() {
  if (Game.MuteDepth == 0) {
    Game.AudioEngine->SetGroupVolume(kMusicGroup, 0.0f, 0);
    Game.AudioEngine->SetGroupVolume(kSoundGroup, 0.0f, 0);
  }
  Game.MuteDepth += 1;
}

void UnmuteAudio() {
  // An unmatched unmute is ignored, so the depth does not go below zero here.
  if (Game.MuteDepth <= 0) return;
  Game.MuteDepth -= 1;
  if (Game.MuteDepth == 0) {
    Game.AudioEngine->SetGroupVolume(kMusicGroup, static_cast<float>(Game.MusicVolume) / 100.0f, 0);
    Game.AudioEngine->SetGroupVolume(kSoundGroup, static_cast<float>(Game.SoundVolume) / 100.0f, 0);
  }
}
