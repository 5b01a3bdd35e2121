/*
 * Keeps the logo screen's clock, turns it into the logo's fade level and finally requests the
 * transition to the title.
 */
#include "game/shell/LogoScreen.h"

#include <algorithm>

#include "game/effects/Logo.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr int kLogoScreen = 0;
constexpr int kStepMilliseconds = 20;
constexpr float kFadeInMilliseconds = 1000.0f;
constexpr int kLogoMilliseconds = 4000;
constexpr int kIdle = -1;
constexpr int kToTitleScreen = 2;

}  // namespace

void StepLogoScreen() {
  if (Game.ScreenMode != kLogoScreen) return;
  Game.ScreenTime += kStepMilliseconds;
  if (Screens.LogoEffect != nullptr) {
    const float shown = std::clamp(static_cast<float>(Game.ScreenTime) / kFadeInMilliseconds, 0.0f, 1.0f);
    // At 500 ms `shown` is 0.5 and the level 127; the clamp keeps later times at 255.
    Screens.LogoEffect->fadeLevel = static_cast<std::uint8_t>(shown * 255.0f);
  }
  // Without the idle test each later step would set the transition's clock back to 0.
  if (Game.ScreenTime >= kLogoMilliseconds && Game.TransitionState == kIdle) {
    Game.TransitionState = kToTitleScreen;
    Game.TransitionTime = 0;
  }
}
