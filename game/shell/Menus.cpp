/*
 * Switches between the title and menu screens, animates them and turns directions and the button
 * into cursor moves, option changes and transitions. A direction enters through `MoveMenuCursor`,
 * which routes it by screen; left and right on the menu go on to `ActivateMenuItem`, as the
 * button's d = 0 does. The rows themselves change nothing on screen but start a transition or call
 * an option setter. The cursor, page and clocks are shared through `Game`, and most actions wait
 * until no transition is running.
 */
#include "game/shell/Menus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/audio/KAudioEngine.h"
#include "game/effects/Logo.h"
#include "game/effects/ScreenTint.h"
#include "game/play/Actor.h"
#include "game/shell/CourseSelect.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/Instructions.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Settings.h"

namespace {

// Each letter's place in the order of arrival: letter 3 has 0 and drops first, letter 2 has 7 and
// drops last, 1400 ms later.
constexpr int kLetterOrder[8] = {4, 1, 7, 0, 3, 6, 2, 5};
constexpr int kLetterRest[8] = {2, 13, 8, 4, 69, 27, 32, 6};
constexpr int kAttractAfter = 10000;
constexpr int kMarathonRow = 1;
constexpr int kAccessibleStep = 750;
// Negative values of the counter are milliseconds still to wait, positive ones are counted
// changes.
constexpr int kHiddenModeCountdown = -2000;
constexpr int kCursorMovePause = 4000;
constexpr int kRepeatInterval = 100;
constexpr int kInitialsEntries = 37;
constexpr int kFramerateCaps[] = {0, 25, 50, 100};

enum OptionRow : int {
  kAccessibleMenusRow,
  kAcceleration3DRow,
  kRefreshRateRow,
  kMusicVolumeRow,
  kSoundVolumeRow,
  kEffectsLevelRow,
  kSmoothScrollingRow,
  kFramerateCapRow,
  kBackToMainRow,
};

// Locked as long as not one completion flag is set.
bool MarathonLocked() { return std::none_of(std::begin(Game.CompletionFlags), std::end(Game.CompletionFlags), std::identity()); }

KGTextArea* PageText(int page) { return page == kMainPage ? Screens.MainMenuText : Screens.OptionsText; }

void SetTitleScreenVisibility(bool show) {
  Screens.TitleBackground->SetVisibility(show);
  Screens.TitleText->SetVisibility(show);
  for (KGOverlay* letter : Screens.TitleLetters) letter->SetVisibility(show);
  Screens.StatisticsTitle->SetVisibility(false);
  Screens.StatisticsTitle->SetAlpha(0);
}

void HideOtherScreensObjects() {
  Screens.HighScoreBackground->SetVisibility(false);
  Screens.InitialsHeader->SetVisibility(false);
  Screens.InitialsPrompt->SetVisibility(false);
}

void StartTitleMusic() {
  if (Game.AudioEngine == nullptr) return;
  // The sentinel shows whether `Play` handed back an instance; if not, the previous music instance
  // stays recorded.
  unsigned int instance = 0xFFFFFFFFu;
  if (!Game.AudioEngine->Play(kTitleMusicSound, &instance, true, 1.0f)) LogAudioFailure();
  if (instance != 0xFFFFFFFFu) Game.CurrentMusicInstance = instance;
}

void KeepTintShownWhileSet() { Screens.ScreenTint->SetVisibility(Screens.ScreenTint->alpha != 0); }

// The next row of the page the cursor may stand on, `step` rows on.
int NextRow(int row, int step) {
  const int rows = PageText(Game.MenuPage)->GetNumRows();
  if (rows <= 0) return row;
  // Adding `rows` before the second remainder keeps a step back from 0 positive: with 7 rows, (-1
  // % 7 + 7) % 7 is 6.
  int next = ((row + step) % rows + rows) % rows;
  // A locked marathon row is stepped over in the direction of travel, so 0 goes to 2 and 2 goes to
  // 0.
  if (Game.MenuPage == kMainPage && next == kMarathonRow && MarathonLocked()) next = ((next + step) % rows + rows) % rows;
  return next;
}

// The highlight escape at the start of a row and black again at its end.
void HighlightRow(KGTextArea* area, int firstLine, int lastLine, std::uint32_t colour) {
  // An options row takes a label and a value line, but the last row may have a label alone; then
  // the highlight ends on the first line.
  if (lastLine >= area->GetNumTextLines()) lastLine = firstLine;
  area->InsertEscapeSequence(lastLine, -1, "^C000000^");
  area->InsertEscapeSequence(firstLine, 0, area->ColorToEscapeSequence(colour));
}

void WriteRowColours() {
  // The weight swings between 255 and 0 twice a second: 255 at 0 ms, 0 at 250 ms and 255 again at
  // 500 ms.
  const int w = static_cast<int>(std::abs(250 - Game.ScreenTime % 500) / 250.0 * 255.0);
  const std::uint32_t colour = ColorBlend(0xC0C000, 0xFFFFC0, static_cast<std::uint32_t>(w));
  for (int page : {kMainPage, kOptionsPage}) {
    KGTextArea* area = PageText(page);
    // The page not in use keeps its first row highlighted, ready for when it is shown.
    const int row = page == Game.MenuPage ? Game.MenuCursor : 0;
    // The colours are written anew at each call, so the old escapes must go first or they would
    // pile up in the text.
    area->ClearAllEscapeSequences();
    if (page == kMainPage) {
      HighlightRow(area, row, row, colour);
    } else {
      HighlightRow(area, 2 * row, 2 * row + 1, colour);
    }
  }
  if (MarathonLocked()) {
    Screens.MainMenuText->InsertEscapeSequence(kMarathonRow, 0, "^C808080^");
    // Black from the start of the following line keeps the grey from running on into it.
    Screens.MainMenuText->InsertEscapeSequence(kMarathonRow + 1, 0, "^C000000^");
  }
}

void AdvanceAccessibleHighlight(int ms) {
  // Any of these conditions also drops the time gathered so far, so the highlight rests a full 750
  // ms on its row once it may move again.
  if (Game.AutoAdvanceDelay != 0 || !TransitionIdle() || Game.ButtonHeld || !Game.AccessibleMenus) {
    Game.AutoAdvanceTime = 0;
    return;
  }
  Game.AutoAdvanceTime += ms;
  // The remainder is carried over, so uneven steps do not slow the pace.
  while (Game.AutoAdvanceTime >= kAccessibleStep) {
    Game.AutoAdvanceTime -= kAccessibleStep;
    Game.MenuCursor = NextRow(Game.MenuCursor, 1);
    PlayGameSound(kMenuChangeSound);
  }
}

void CountDownHiddenMode(int ms) {
  // Runs only after `CountHiddenModeChange` has set -2000. The mode is toggled when the counter
  // climbs back to 0, two seconds later, so the same sequence also switches it off.
  if (Game.HiddenModeCounter >= 0) return;
  Game.HiddenModeCounter += ms;
  if (Game.HiddenModeCounter < 0) return;
  Game.UnlimitedTime = !Game.UnlimitedTime;
  Game.HiddenModeCounter = 0;
  PlayGameSound(Game.UnlimitedTime ? kGameStartSound : kHoundHitSound);
}

void ChooseMainRow() {
  switch (Game.MenuCursor) {
    case 0:
      Game.MarathonMode = false;
      StartTransition(kTransitionMenuToCourseSelect);
      break;
    case 1:
      Game.MarathonMode = true;
      StartTransition(kTransitionMenuToCourseSelect);
      break;
    case 2:
      StartTransition(kTransitionToInstructions);
      break;
    case 3:
      StartTransition(kTransitionMainToOptions);
      break;
    case 4:
      Game.BrowseAllTables = true;
      StartTransition(kTransitionToHighScores);
      break;
    case 5:
      StartTransition(kTransitionToCredits);
      break;
    case 6:
      StartTransition(kTransitionQuit);
      break;
    default:
      break;
  }
}

void CountHiddenModeChange() {
  // A further change during the countdown cancels it and starts the count again from 0.
  if (Game.HiddenModeCounter < 0) {
    Game.HiddenModeCounter = 0;
    return;
  }
  Game.HiddenModeCounter += 1;
  if (Game.HiddenModeCounter >= kHiddenModeArmingCount) Game.HiddenModeCounter = kHiddenModeCountdown;
}

// Positions count from 1, leaving 0 for a rate that is not in the list, which the option shows as
// the optimal one.
int RefreshRatePosition(KTVector<int>* rates) {
  for (int i = 0; rates != nullptr && i < rates->NumItems(); ++i) {
    if (rates->Get(i) == static_cast<int>(Game.RefreshRate)) return i + 1;
  }
  return 0;
}

void StepRefreshRate(int d) {
  KTVector<int>* rates = Game.Engine->GetRefreshRateList();
  const int count = rates != nullptr ? rates->NumItems() : 0;
  // With no list `count` is 0, so the position can only be 0 and `rates` is not read below.
  const int position = StepOption(RefreshRatePosition(rates), d, 1, count);
  SetRefreshRateText(position == 0 ? 0 : rates->Get(position - 1));
}

void StepFramerateCap(int d) {
  const int* found = std::find(std::begin(kFramerateCaps), std::end(kFramerateCaps), Game.FramerateCap);
  const int index = static_cast<int>(found - std::begin(kFramerateCaps));
  // A cap missing from the table gives index 4; `StepOption` brings that to 3 for a direction and
  // 0 for the button, so the lookup stays in range.
  SetFramerateCapOption(kFramerateCaps[StepOption(index, d, 1, 3)]);
}

// On/off rows flip whatever `d` is, while the others step by it. The configuration is saved after
// each call, even when the value was already at its limit.
void ChangeOptionRow(int d) {
  switch (Game.MenuCursor) {
    case kAccessibleMenusRow:
      SetAccessibleMenusOption(!Game.AccessibleMenus);
      CountHiddenModeChange();
      break;
    case kAcceleration3DRow:
      SetAcceleration3DOption(!Game.Acceleration3DOption);
      break;
    case kRefreshRateRow:
      StepRefreshRate(d);
      break;
    case kMusicVolumeRow:
      SetMusicVolumeOption(StepOption(Game.MusicVolume, d, 10, 100));
      break;
    case kSoundVolumeRow:
      SetSoundVolumeOption(StepOption(Game.SoundVolume, d, 10, 100));
      break;
    case kEffectsLevelRow:
      SetEffectsLevelText(StepOption(Game.EffectsLevel, d, 1, 3));
      break;
    case kSmoothScrollingRow:
      SetSmoothScrollingOption(!Game.SmoothScrolling);
      break;
    case kFramerateCapRow:
      StepFramerateCap(d);
      break;
    case kBackToMainRow:
      // Left and right do nothing here; leaving the page takes the button.
      if (d == 0) StartTransition(kTransitionOptionsToMain);
      break;
    default:
      break;
  }
  SaveConfigOrLogFailure();
}

void MoveInitialsSelection(int direction) {
  if (Game.TransitionState >= 0) return;
  if (direction == kDirectionLeft || direction == kDirectionRight) {
    const int step = direction == kDirectionLeft ? -1 : 1;
    // The added 37 keeps a step left from entry 0 positive, so it lands on 36.
    Game.InitialsCharacter = (Game.InitialsCharacter + step + kInitialsEntries) % kInitialsEntries;
  }
  PlayGameSound(kMenuChangeSound);
}

void MoveMenuScreenCursor(int direction) {
  if (direction == kDirectionLeft || direction == kDirectionRight) {
    // On the main page a sideways step changes nothing, as `ActivateMenuItem` acts there on d = 0
    // alone, but the sound below is still played.
    ActivateMenuItem(direction == kDirectionLeft ? -1 : 1);
  } else if (Game.TransitionState < 0) {
    Game.MenuCursor = NextRow(Game.MenuCursor, direction == kDirectionUp ? -1 : 1);
  }
  PlayGameSound(kMenuChangeSound);
}

void DeleteScreenHero() {
  delete Game.ScreenHero;
  Game.ScreenHero = nullptr;
}

}  // namespace

void DeleteLogoEffect() {
  if (Screens.LogoEffect == nullptr) return;
  Game.Engine->DeleteCustomObject(Screens.LogoEffect);
  // `StepLogoScreen` and a second call here test this pointer, so it must not outlive the object.
  Screens.LogoEffect = nullptr;
}

int StepOption(int value, int d, int step, int last) {
  const int next = value + (d < 0 ? -step : step);
  // At 100 with step 10, +1 stays at 100, while the button reaches 110 and wraps to 0.
  if (d != 0) return std::clamp(next, 0, last);
  return next > last ? 0 : next;
}

// A letter waits above the screen at -200, falls in a straight line for 500 ms, then swings about
// its resting height for 2000 ms. The swing's period is one second and its reach shrinks from 70
// to 14. It spans two whole periods, so it starts and ends at the resting height without a jump.
double TitleLetterY(int letter, int time) {
  const int since = time - 200 * kLetterOrder[letter];
  const double rest = kLetterRest[letter];
  if (since < 0) return -200.0;
  if (since < 500) return since / 500.0 * (rest + 200.0) - 200.0;
  if (since < 2500) {
    const double u = since - 500;
    return rest + 70.0 * std::sin(u * std::numbers::pi / 500.0) * (1.0 - 0.8 * u / 2000.0);
  }
  return rest;
}

int TitlePulseAlpha(int time) {
  // The cap at 1 holds the text at 255 through the first second of each two; in the other it dips
  // to 0 at 1500 ms and returns.
  return static_cast<int>(std::min(1.0 + std::sin(time / 1000.0 * std::numbers::pi), 1.0) * 255.0);
}

void ShowMainMenu(bool show) {
  if (show) {
    DeleteLogoEffect();
    // This also hides the title background and letters, which is why `SetTitleScreenVisibility`
    // comes last and brings them back.
    ShowOptionsMenu(false);
    ShowCourseSelect(false);
    ShowHighScoreTable(false);
    DeleteScreenHero();
    HideOtherScreensObjects();
    Game.ScreenMode = kScreenTitle;
    Game.ScreenTime = 0;
    Game.MenuPage = kMainPage;
    Game.TitleLetterTime = 0;
    Game.Engine->SetBackBufferColor(0);
    SetShown(Screens.ScreenTint, 0);
    Screens.TitleText->SetAlpha(255);
    Screens.TitleText->InvalidateState();
    StartTitleMusic();
  } else {
    Screens.ScreenTint->SetVisibility(false);
  }
  SetTitleScreenVisibility(show);
}

void ShowOptionsMenu(bool show) {
  if (show) {
    // Hides the background, letters and tint, so the lines after this branch have to run later to
    // restore them. The two functions call each other with false only, which keeps them from
    // recursing.
    ShowMainMenu(false);
    ShowHighScoreTable(false);
    DeleteScreenHero();
    HideOtherScreensObjects();
    Screens.CreditsText->SetVisibility(false);
    ShowInstructions(false);
    Game.ScreenTime = 0;
    Game.MenuPage = kMainPage;
    Game.MenuCursor = 0;
    Game.AutoAdvanceTime = 0;
    Game.ScreenMode = kScreenMenu;
    Game.AppliedRefreshRate = static_cast<int>(Game.RefreshRate);
  } else {
    Screens.OptionsText->SetVisibility(false);
  }
  KeepTintShownWhileSet();
  Screens.TitleBackground->SetVisibility(show);
  for (KGOverlay* letter : Screens.TitleLetters) letter->SetVisibility(show);
  Screens.MainMenuText->SetVisibility(show);
}

void PulseOverlayAlpha(int ms) {
  Game.ScreenTime += ms;
  Screens.TitleText->SetAlpha(static_cast<std::uint8_t>(TitlePulseAlpha(Game.ScreenTime)));
  // If a transition is running at ten seconds, this fires at the first idle step after it.
  if (Game.ScreenTime > kAttractAfter && TransitionIdle()) StartTransition(kTransitionToHighScores);
}

void AnimateTitleLetters(int ms) {
  for (int i = 0; i < 8; ++i) Screens.TitleLetters[i]->SetLocationY(TitleLetterY(i, Game.TitleLetterTime));
  // The letters have a clock of their own, which `ShowOptionsMenu` leaves alone, so their motion
  // carries on from the title into the menu.
  Game.TitleLetterTime += ms;
}

void ColourMenuRows(int ms) {
  Game.ScreenTime += ms;
  WriteRowColours();
  AdvanceAccessibleHighlight(ms);
  CountDownHiddenMode(ms);
}

void ActivateMenuItem(int d) {
  if (!TransitionIdle()) return;
  if (d == 0) PlayGameSound(kMenuSelectSound);
  if (Game.MenuPage == kMainPage) {
    if (d == 0) ChooseMainRow();
    return;
  }
  ChangeOptionRow(d);
}

void MoveMenuCursor(int direction) {
  const int screen = Game.ScreenMode;
  if (screen != kScreenMenu && screen != kScreenInitials && screen != kScreenCourseSelect) return;
  const bool vertical = direction == kDirectionUp || direction == kDirectionDown;
  // Moving off the row breaks the run of changes and also cancels a countdown already started.
  if (screen == kScreenMenu && Game.MenuPage == kOptionsPage && vertical) Game.HiddenModeCounter = 0;
  // Holds the automatic highlight back for four seconds after a move by hand; `AdvanceClocks`
  // counts it down.
  Game.AutoAdvanceDelay = kCursorMovePause;
  if (screen == kScreenInitials) {
    MoveInitialsSelection(direction);
  } else if (screen == kScreenCourseSelect) {
    MoveCourseSelection(direction);
  } else {
    MoveMenuScreenCursor(direction);
  }
}

void RepeatHeldDirections(int ms) {
  for (int i = 0; i < 4; ++i) {
    if (!Game.DirectionHeld[i]) continue;
    Game.DirectionRepeatTime[i] -= ms;
    if (Game.DirectionRepeatTime[i] <= 0) {
      MoveMenuCursor(i);
      // Adding the interval instead of assigning it keeps any overshoot, so the average stays at
      // one move per 100 ms.
      Game.DirectionRepeatTime[i] += kRepeatInterval;
    }
  }
}
