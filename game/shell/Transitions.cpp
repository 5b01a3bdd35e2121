/*
 * Drives the timed changes between screens as a state machine advanced in 20 ms steps.
 * `Game.TransitionState` names the running change and `Game.TransitionTime` how far it has come;
 * ApplyHoldRule can start one and StepTransition moves it on. Fades to black switch the screen
 * while nothing can be seen and then start the fade back in. The shorter changes cross-fade texts
 * or slide the course pictures, and their last step shows the next screen, starts a follow-up or
 * goes idle.
 */
#include "game/shell/Transitions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/effects/ScreenTint.h"
#include "game/play/Actor.h"
#include "game/play/CourseFlow.h"
#include "game/shell/CourseSelect.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/HighScores.h"
#include "game/shell/InitialsEntry.h"
#include "game/shell/Instructions.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"
#include "platform/win_messages.h"

namespace {

constexpr int kStepMilliseconds = 20;
constexpr int kHoldMilliseconds = 250;
constexpr int kFadeMilliseconds = 1000;
constexpr int kShortMilliseconds = 500;
constexpr int kSlideMilliseconds = 1000;
constexpr std::uint8_t kMenuTint = 128;

// The machine goes idle with the clamped time kept.
void Finish() { Game.TransitionState = kTransitionIdle; }

// A quarter of a sine wave over 1000 ms, quick at first and then easing out: 0 gives 0, 500 gives
// about 0.71 and 1000 gives 1.
float FadeCurve(int t) {
  return std::sin(static_cast<float>(t) / 1000.0f * std::numbers::pi_v<float> / 2.0f);
}

void SetGammaFade(float amount) { Game.Engine->CreateGammaFade(amount, nullptr); }

// Cuts off the fraction, so 127.5 becomes 127. The value must already lie within 0 to 255, because
// converting a float outside that range is undefined.
std::uint8_t Byte(float value) { return static_cast<std::uint8_t>(value); }

void SetTextAlpha(KGTextArea* area, std::uint8_t alpha) {
  area->SetDefaultAlpha(alpha);
  area->SetVisibility(true);
}

int Duration(int state) {
  // The range test needs the states from `kTransitionStartRun` to `kTransitionQuit` to be
  // consecutive and all fades to black. A new state placed between them is treated as one.
  if (state == kTransitionFadeIn || (state >= kTransitionStartRun && state <= kTransitionQuit)) return kFadeMilliseconds;
  if (state == kTransitionCourseSelectIn || state == kTransitionCourseSelectOut) return kSlideMilliseconds;
  return kShortMilliseconds;
}

// The follow-up of the fades to black; each ends in the fade back in.
void EndFadeOut(int state) {
  // Full black is set before the follow-up runs, so the exchange of screens and any loading stay
  // hidden.
  SetGammaFade(1.0f);
  switch (state) {
    case kTransitionStartRun:
      Game.TransitionTime = 0;
      // When the course does not start, the function leaves without beginning the fade back in.
      if (!StartCourse(0)) return;
      break;
    case kTransitionToHighScores:
      ShowHighScoreTable(true);
      break;
    case kTransitionToTitle:
      ShowMainMenu(true);
      break;
    case kTransitionRunQuit:
      RecordRunResults(true);
      break;
    case kTransitionRunOver:
      RecordRunResults(false);
      break;
    case kTransitionEndingDone:
      // A negative index means the run earned no new entry, so the initials screen is passed over.
      if (Game.NewEntryIndex < 0) {
        ShowHighScoreTable(true);
      } else {
        ShowInitialsEntry(true);
      }
      break;
    case kTransitionQuit:
      // Once this mode is set StepTransition returns at once, so the fade-in requested below does
      // not advance and the picture stays black until the program ends.
      Game.ScreenMode = kScreenQuitting;
      PostQuitMessage(0);
      break;
    default:
      break;
  }
  StartTransition(kTransitionFadeIn);
}

void PlaceCourseSelectPictures(int s) {
  const CourseSelectSlide slide = CourseSelectSlideAt(s);
  for (int i = 0; i < 6; ++i) {
    Screens.CourseMenuPanels[i]->SetLocationX(slide.panelX[i]);
    Screens.CourseMenuButtons[i]->SetLocationX(slide.buttonX[i]);
  }
}

void SetCourseSelectTextAlpha(float amount) {
  // The callers pass amounts beyond 0 to 1, and the clamp turns those into stretches where the
  // text is fully hidden or fully shown.
  const std::uint8_t alpha = Byte(std::clamp(amount, 0.0f, 1.0f) * 255.0f);
  Screens.CourseSelectTitle->SetDefaultAlpha(alpha);
  Screens.MusicTrackNameText->SetDefaultAlpha(alpha);
}

// The page and cursor change on the last step, so until then `Game.MenuPage` still names the page
// being left.
void FinishOptionsChange(KGTextArea* leaving, int page) {
  leaving->SetVisibility(false);
  Game.HiddenModeCounter = 0;
  Game.MenuCursor = 0;
  Game.MenuPage = page;
  Finish();
}

void ReturnToTitleKeepingLetters() {
  // The letter time is put back after ShowMainMenu, so the title letters carry on from where they
  // were and do not start over.
  const int letterTime = Game.TitleLetterTime;
  ShowMainMenu(true);
  Game.TitleLetterTime = letterTime;
}

// The states that last 500 ms or slide; `t` is already clamped, `last` says
// whether this is the state's last step.
void StepShortState(int state, int t, bool last) {
  // `a` reaches 1 at 500 ms and 2 at the end of a slide, so the slide states work out their own
  // amounts. `v` is the same share as a byte, held at 255: at 20 ms it is 10.
  const float a = static_cast<float>(t) / 500.0f;
  const std::uint8_t v = Byte(static_cast<float>(std::min(t, kShortMilliseconds)) / 500.0f * 255.0f);
  switch (state) {
    case kTransitionMainToOptions:
      // The two alphas add up to 255, so one text fades out exactly as the other fades in.
      SetTextAlpha(Screens.MainMenuText, 255 - v);
      SetTextAlpha(Screens.OptionsText, v);
      if (last) FinishOptionsChange(Screens.MainMenuText, kOptionsPage);
      break;
    case kTransitionOptionsToMain:
      SetTextAlpha(Screens.MainMenuText, v);
      SetTextAlpha(Screens.OptionsText, 255 - v);
      if (last) FinishOptionsChange(Screens.OptionsText, kMainPage);
      break;
    case kTransitionTitleToMenu:
      // Ends at 128, the value of `kMenuTint`, which the fade back to the title counts down from.
      SetShown(Screens.ScreenTint, Byte(a * 128.0f));
      Screens.MainMenuText->SetDefaultAlpha(Byte(a * 255.0f));
      if (last) Finish();
      break;
    case kTransitionBackToMenu:
      Screens.MainMenuText->SetDefaultAlpha(Byte(a * 255.0f));
      if (last) Finish();
      break;
    case kTransitionToCredits:
      Screens.MainMenuText->SetDefaultAlpha(Byte(255.0f - a * 255.0f));
      if (last) {
        ShowCredits(true);
        Finish();
      }
      break;
    case kTransitionTitleToCourseSelect:
      SetShown(Screens.ScreenTint, Byte(a * 128.0f));
      Screens.TitleText->SetAlpha(static_cast<std::uint8_t>(255 - Byte(a * 255.0f)));
      if (last) {
        // The text fade is the first half of this change; the slide of the pictures follows as a
        // state of its own.
        StartTransition(kTransitionCourseSelectIn);
        ShowCourseSelect(true);
      }
      break;
    case kTransitionMenuToCourseSelect:
    case kTransitionToInstructions:
      Screens.MainMenuText->SetDefaultAlpha(Byte(255.0f - a * 255.0f));
      // Two states share the fade of the menu text and part ways on the last step.
      if (last && state == kTransitionMenuToCourseSelect) {
        StartTransition(kTransitionCourseSelectIn);
        ShowCourseSelect(true);
      } else if (last) {
        ShowInstructions(true);
        Finish();
      }
      break;
    case kTransitionCourseSelectIn:
      PlaceCourseSelectPictures(t);
      // The text waits until 250 ms, then rises to full at 750 ms, when the pictures reach their
      // places.
      SetCourseSelectTextAlpha(static_cast<float>(t) / 500.0f - 0.5f);
      if (last) Finish();
      break;
    case kTransitionCourseSelectOut:
      // Time runs backwards through the same path, so the pictures leave with the swing first and
      // the long slide after it. The text is gone by 500 ms, halfway through.
      PlaceCourseSelectPictures(kSlideMilliseconds - t);
      SetCourseSelectTextAlpha(1.0f - static_cast<float>(t) / 500.0f);
      if (last) {
        StartTransition(kTransitionBackToTitle);
        ReturnToTitleKeepingLetters();
      }
      break;
    case kTransitionBackToTitle:
      Screens.TitleText->SetAlpha(Byte(a * 255.0f));
      SetShown(Screens.ScreenTint, static_cast<std::uint8_t>(kMenuTint - Byte(a * 128.0f)));
      if (last) Finish();
      break;
    case kTransitionInitialsDone: {
      const std::uint8_t shown = Byte((1.0f - static_cast<float>(t) / 500.0f) * 255.0f);
      Screens.InitialsHeader->SetDefaultAlpha(shown);
      Screens.InitialsPrompt->SetDefaultAlpha(shown);
      // The flight is skipped when there is no hero on the screen; the texts fade and the high
      // scores follow all the same.
      if (Game.ScreenHero != nullptr) {
        const HeroSpot spot = InitialsFlightSpot(Game.HeroFlightX, Game.HeroFlightY, t);
        Game.ScreenHero->SetPosition(spot.x, spot.y);
      }
      if (last) {
        ShowHighScoreTable(true);
        Finish();
      }
      break;
    }
    default:
      // A state without a case goes idle at once, so an unknown value cannot block the machine.
      Finish();
      break;
  }
}

}  // namespace

CourseSelectSlide CourseSelectSlideAt(int s) {
  double x = 83.0;
  double y = 149.0;
  // For 750 ms both rows travel in a straight line: the panels' base goes from -474 to 83, the
  // buttons' from 640 to 149. In the last 250 ms half a sine wave swings them up to 32 pixels past
  // each other and back, so at 875 they stand at 115 and 117. Despite its name, `y` is a
  // horizontal position.
  if (s <= 750) {
    const double f = s / 750.0;
    x = 83.0 - 557.0 * (1.0 - f);
    y = 149.0 + 491.0 * (1.0 - f);
  } else {
    const double g = std::sin((s - 750) / 250.0 * std::numbers::pi) * 32.0;
    x = 83.0 + g;
    y = 149.0 - g;
  }
  CourseSelectSlide slide{};
  for (int i = 0; i < 6; ++i) {
    // Three columns per row, with the first row shifted 8 pixels left. At rest the first row
    // stands at 75, 248 and 421 and the second at 83, 256 and 429.
    slide.panelX[i] = x + 173.0 * (i % 3) - (i < 3 ? 8.0 : 0.0);
    slide.buttonX[i] = y + 140.0 * (i % 3);
  }
  return slide;
}

void ApplyHoldRule() {
  // A running transition or the quitting mode cancels the hold, so the button must be pressed
  // again afterwards.
  const bool counts = Game.ButtonHeld && Game.ScreenMode != kScreenQuitting && Game.TransitionState < 0;
  if (!counts) {
    Game.ButtonHeld = false;
    return;
  }
  Game.ButtonHeldTime += kStepMilliseconds;
  // With 20 ms steps a count from zero passes the limit on the 13th step, at 260 ms. Clearing the
  // flag makes one long press open the menu once.
  if (Game.ButtonHeldTime >= kHoldMilliseconds && Game.ScreenMode == kScreenTitle &&
      Game.TransitionState == kTransitionIdle) {
    Game.ButtonHeld = false;
    Game.ButtonHeldTime = 0;
    StartTransition(kTransitionTitleToMenu);
    ShowOptionsMenu(true);
  }
}

void StepTransition() {
  // The state is copied because the last step may start another transition, while this step must
  // finish by the old one.
  const int state = Game.TransitionState;
  if (state == kTransitionIdle || Game.ScreenMode == kScreenQuitting) return;
  Game.TransitionTime += kStepMilliseconds;
  const int duration = Duration(state);
  const bool last = Game.TransitionTime >= duration;
  if (state == kTransitionFadeIn) {
    // The last step sets exactly 0, since the time may have run past the duration.
    SetGammaFade(last ? 0.0f : 1.0f - FadeCurve(Game.TransitionTime));
    if (last) Game.TransitionState = kTransitionIdle;
    return;
  }
  if (state >= kTransitionStartRun && state <= kTransitionQuit) {
    if (last) {
      EndFadeOut(state);
    } else {
      SetGammaFade(FadeCurve(Game.TransitionTime));
    }
    return;
  }
  // Clamped so that the last step lands exactly on the final alphas and positions, whatever the
  // time was before.
  if (last) Game.TransitionTime = duration;
  StepShortState(state, Game.TransitionTime, last);
}

void ShowCredits(bool show) {
  if (show) {
    ShowOptionsMenu(false);
    Game.ScreenMode = kScreenCredits;
    Game.CreditsTime = 0;
    // The tint stays as the menu left it and is shown only if it has any strength.
    Screens.ScreenTint->SetVisibility(Screens.ScreenTint->alpha != 0);
    Screens.TitleBackground->SetVisibility(true);
  }
  // Hiding touches just the letters and the text; the mode, tint and background are left to the
  // screen that comes next.
  for (KGOverlay* letter : Screens.TitleLetters) letter->SetVisibility(show);
  Screens.CreditsText->SetVisibility(show);
}
