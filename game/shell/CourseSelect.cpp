/*
 * Runs a screen with two rows, difficulty and music, where `Game.MenuPage` holds the active row.
 * Input and the automatic advance change only the choice in `Game`; each update then derives the
 * visible pictures, marker positions and colours from it. A difficulty change also resets the
 * music to the track of the same index. `ShowCourseSelect(true)` has to come before the updates,
 * as it settles a playable difficulty and restarts the clocks they read.
 */
#include "game/shell/CourseSelect.h"

#include <cmath>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/effects/ScreenTint.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Settings.h"

namespace {

constexpr int kDifficulties = 3;
constexpr int kTracks = 3;
constexpr int kDifficultyRow = 0;
constexpr int kMusicRow = 1;
constexpr int kAdvanceInterval = 1250;
constexpr int kDirectionPause = 4000;

// Adding `count` before the second remainder handles steps below 0, where C++ gives a negative
// remainder: -1 of 3 becomes (-1 + 3) % 3 = 2.
int Wrap(int value, int count) { return (value % count + count) % count; }

void SetCourseSelectionPicturesVisible(bool visible) {
  for (KGOverlay* picture : Screens.CourseMenuPanels) picture->SetVisibility(visible);
  for (KGOverlay* picture : Screens.CourseMenuButtons) picture->SetVisibility(visible);
  Screens.CourseMenuPicture->SetVisibility(visible);
  Screens.CourseMenuBadge->SetVisibility(visible);
  for (KGOverlay* arrow : Screens.CourseMenuArrows) arrow->SetVisibility(visible);
  for (KGOverlay* arrow : Screens.CourseMenuSmallArrows) arrow->SetVisibility(visible);
}

void SetBackdropVisible(bool visible) {
  Screens.TitleBackground->SetVisibility(visible);
  for (KGOverlay* letter : Screens.TitleLetters) letter->SetVisibility(visible);
  Screens.CourseSelectTitle->SetVisibility(visible);
  Screens.MusicTrackNameText->SetVisibility(visible);
}

// Replaces a track picked by hand on the music row, since the difficulty's index is also used as
// the track's.
void ChooseDifficulty(int difficulty) {
  Game.Difficulty = difficulty;
  SelectMusicTrack(difficulty);
}

// `pictures` must hold six entries: the chosen look of each choice at 0 to 2 and its unchosen look
// at 3 to 5. One of each pair shows.
void ShowChoice(KGOverlay* const* pictures, int chosen) {
  for (int i = 0; i < 3; ++i) {
    pictures[i]->SetVisibility(i == chosen);
    pictures[3 + i]->SetVisibility(i != chosen);
  }
}

void PlaceRowMarkers(KGOverlay* highlight, KGOverlay* const* arrows, double highlightX, double leftX, double rightX,
                     bool active, std::uint32_t highlightColour, std::uint32_t arrowColour) {
  highlight->SetVisibility(active);
  highlight->SetColor(highlightColour);
  highlight->SetLocationX(highlightX);
  const double arrowX[2] = {leftX, rightX};
  for (int k = 0; k < 2; ++k) {
    arrows[k]->SetVisibility(active);
    arrows[k]->SetColor(arrowColour);
    arrows[k]->SetLocationX(arrowX[k]);
  }
}

void SnapRowMarkers(KGOverlay* highlight, KGOverlay* const* arrows) {
  highlight->InvalidateState();
  arrows[0]->InvalidateState();
  arrows[1]->InvalidateState();
}

// Compares with the choice recorded last time, so a row's markers are invalidated once per change
// and not on every step.
void SnapChangedRows() {
  if (Game.Difficulty != Game.ShownDifficulty) {
    SnapRowMarkers(Screens.CourseMenuPicture, Screens.CourseMenuArrows);
    Game.ShownDifficulty = Game.Difficulty;
  }
  if (Game.SelectedMusicTrack != Game.ShownMusicTrack) {
    SnapRowMarkers(Screens.CourseMenuBadge, Screens.CourseMenuSmallArrows);
    Game.ShownMusicTrack = Game.SelectedMusicTrack;
  }
}

// A triangle wave over `ScreenTime`: with a period of 500 it gives 255 at 0 ms, 128 at 125 ms, 0
// at 250 ms and 255 again at 500 ms. The period must be at least 2, or `half` is 0 and the
// division fails.
std::uint32_t PulseWeight(int period) {
  const int half = period / 2;
  return static_cast<std::uint32_t>(std::lround(std::abs(half - Game.ScreenTime % period) / static_cast<double>(half) * 255.0));
}

void AdvanceAutomatically(int ms) {
  const bool running = Game.TransitionState != kTransitionIdle;
  // Any of these conditions clears the timer, so a full interval has to pass again afterwards.
  if (!Game.AccessibleMenus || Game.AutoAdvanceDelay != 0 || running || Game.ButtonHeld) {
    Game.AutoAdvanceTime = 0;
    return;
  }
  Game.AutoAdvanceTime += ms;
  // The remainder stays in the timer, which keeps the rhythm even when steps do not divide 1250 ms
  // evenly.
  while (Game.AutoAdvanceTime >= kAdvanceInterval) {
    Game.AutoAdvanceTime -= kAdvanceInterval;
    ChooseDifficulty(StepDifficulty(Game.Difficulty, 1));
    PlayGameSound(kMenuChangeSound);
  }
}

}  // namespace

int StepDifficulty(int from, int step) {
  if (!Game.MarathonMode) return Wrap(from + step, kDifficulties);
  // With flags {true, false, true}, a step of +1 from 0 rejects 1 and returns 2. The third try
  // arrives back at `from` itself.
  for (int tried = 1; tried <= kDifficulties; ++tried) {
    const int candidate = Wrap(from + tried * step, kDifficulties);
    if (Game.CompletionFlags[candidate]) return candidate;
  }
  return from;
}

void ShowCourseSelect(bool show) {
  if (!show) {
    SetShown(Screens.ScreenTint, 0);
    SetCourseSelectionPicturesVisible(false);
    SetBackdropVisible(false);
    return;
  }
  ShowMainMenu(false);
  ShowOptionsMenu(false);
  // A marathon opens on a difficulty it can play.
  if (Game.MarathonMode && !Game.CompletionFlags[Game.Difficulty]) {
    Game.Difficulty = StepDifficulty(Game.Difficulty, 1);
  }
  // Comes after the marathon correction, so the track matches the difficulty that is finally
  // chosen.
  SelectMusicTrack(Game.Difficulty);
  Game.ScreenMode = kScreenCourseSelect;
  Game.ScreenTime = 0;
  Game.AutoAdvanceTime = 0;
  Screens.ScreenTint->SetVisibility(Screens.ScreenTint->alpha != 0);
  // Recording the opening choice keeps the first update from treating either row as changed.
  Game.ShownDifficulty = Game.Difficulty;
  Game.ShownMusicTrack = Game.SelectedMusicTrack;
  // Only the backdrop is shown here; the panels, buttons and markers get their visibility from the
  // first `UpdateCourseSelect`.
  SetBackdropVisible(true);
}

void UpdateCourseSelect(int ms) {
  Game.ScreenTime += ms;
  const std::uint32_t highlightColour = ColorBlend(0xC0C000, 0xFFFFC0, PulseWeight(500));
  const std::uint32_t arrowColour = ColorBlend(0xC0C0C0, 0xFFFFFF, PulseWeight(750));
  // The markers are placed relative to the chosen picture: a panel at x 100 puts the highlight at
  // 107 and the arrows at 72 and 243.
  const double dx = Screens.CourseMenuPanels[Game.Difficulty]->x;
  const double mx = Screens.CourseMenuButtons[Game.SelectedMusicTrack]->x;
  ShowChoice(Screens.CourseMenuPanels, Game.Difficulty);
  ShowChoice(Screens.CourseMenuButtons, Game.SelectedMusicTrack);
  const bool idle = Game.TransitionState == kTransitionIdle;
  PlaceRowMarkers(Screens.CourseMenuPicture, Screens.CourseMenuArrows, dx + 7, dx - 28, dx + 143,
                  idle && Game.MenuPage == kDifficultyRow, highlightColour, arrowColour);
  PlaceRowMarkers(Screens.CourseMenuBadge, Screens.CourseMenuSmallArrows, mx + 5, mx - 19, mx + 72,
                  idle && Game.MenuPage == kMusicRow, highlightColour, arrowColour);
  // Has to follow both placements, so that the invalidated markers already have their new
  // positions.
  SnapChangedRows();
  // Runs last, so an automatic change is drawn as a whole by the next update.
  AdvanceAutomatically(ms);
}

void MoveCourseSelection(int direction) {
  if (Game.TransitionState >= 0) return;
  if (direction == kDirectionUp || direction == kDirectionDown) {
    // With two rows, up and down both mean the other row.
    Game.MenuPage = Game.MenuPage == kDifficultyRow ? kMusicRow : kDifficultyRow;
  } else {
    const int step = direction == kDirectionLeft ? -1 : 1;
    if (Game.MenuPage == kDifficultyRow) {
      ChooseDifficulty(StepDifficulty(Game.Difficulty, step));
    } else {
      // Leaves the difficulty alone, so any track can go with any difficulty until the difficulty
      // changes again.
      SelectMusicTrack(Wrap(Game.SelectedMusicTrack + step, kTracks));
    }
  }
  PlayGameSound(kMenuChangeSound);
}
