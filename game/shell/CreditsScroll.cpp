#include "game/shell/CreditsScroll.h"

#include "engine/core/KGTextArea.h"
#include "game/shell/GameState.h"
#include "game/shell/Menus.h"
#include "game/shell/Rounding.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr float kStartY = 480.0f;
constexpr float kPixelsPerMillisecond = 0.025f;
constexpr float kEndY = -600.0f;
constexpr int kCreditsRow = 5;

// In single precision: at 43 200 ms the text stands exactly at -600, and the
// scroll ends one step later.
float CreditsScrollY(int time) { return kStartY - kPixelsPerMillisecond * static_cast<float>(time); }

}  // namespace

void UpdateCreditsScroll(int ms) {
  Game.CreditsTime += ms;
  const float y = CreditsScrollY(Game.CreditsTime);
  // With DirectDraw the credits move in whole pixels.
  Screens.CreditsText->SetLocationY(Game.Acceleration3D ? y : static_cast<float>(RoundHalfAway(y)));
  if (y >= kEndY) return;
  ShowOptionsMenu(true);
  Game.MenuCursor = kCreditsRow;
  StartTransition(kTransitionBackToMenu);
}
