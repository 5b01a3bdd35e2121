/*
 * Creates the audio engine, sets the music volume and registers the sound table, in that order. An
 * engine that cannot initialise stops start-up, while a refused volume or a missing sound file is
 * logged and the game goes on.
 */
#include "game/shell/StartupAudio.h"

#include "game/audio/KAudioEngineDM.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "game/shell/SoundTable.h"

namespace {

// Must equal the music group number in the sound table, or the volume would go to another group.
constexpr int kMusicGroup = 0;

void AddSounds() {
  const SoundResource* sounds = SoundResources();
  for (int i = 0; i < kSoundResourceCount; ++i) {
    const SoundResource& sound = sounds[i];
    if (!Game.AudioEngine->AddResource(sound.id, sound.file, sound.group, sound.loop, sound.playMode,
                                       sound.fadeOutMilliseconds)) {
      LogError(KGError("Failed to Load Audio Resource '%s'", sound.file));
    }
  }
}

}  // namespace

bool StartAudio() {
  // A rebuild returns here, with the volume and the sounds still in place from the first start.
  if (Game.AudioEngine != nullptr) return true;
  Game.AudioEngine = new KAudioEngineDM(Game.MainWindow);
  // Without sound the engine stays uninitialised and every call succeeds silently.
  if (!Game.SoundOff && !Game.AudioEngine->Initialize()) {
    FatalKGError(KGError("Failed to Initialize Audio Engine:\n%s", TextOrEmpty(Game.AudioEngine->GetErrorText())));
    return false;
  }
  // The option is a percentage and the engine takes a fraction, so 80 becomes 0.8.
  if (!Game.AudioEngine->SetGroupVolume(kMusicGroup, static_cast<float>(Game.MusicVolume) / 100.0f, 0)) {
    LogError(KGError("Audio Engine: %s", TextOrEmpty(Game.AudioEngine->GetErrorText())));
  }
  AddSounds();
  return true;
}
