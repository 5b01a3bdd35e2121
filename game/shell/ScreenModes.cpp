/*
 * Plays sounds through the shared audio engine and keeps the running transition's state and clock
 * in Game.
 */
#include "game/shell/ScreenModes.h"

#include "game/audio/KAudioEngine.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"

void PlayGameSound(unsigned int id) {
  // Without an audio engine the request is dropped silently.
  if (Game.AudioEngine == nullptr) return;
  if (!Game.AudioEngine->Play(id, nullptr, false, 1.0f)) LogAudioFailure();
}

// Needs an existing audio engine, which PlayGameSound has checked before it calls.
void LogAudioFailure() { LogError(KGError("Audio Engine: %s", TextOrEmpty(Game.AudioEngine->GetErrorText()))); }

bool TransitionIdle() { return Game.TransitionState == kTransitionIdle; }

void StartTransition(int state) {
  Game.TransitionState = state;
  Game.TransitionTime = 0;
}
