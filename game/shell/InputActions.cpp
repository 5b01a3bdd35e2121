/*
 * Starts the input engine, binds keyboard, joystick and mouse controls to the game's actions and
 * reacts to the events it sends. OnInputAction is the single entry: it handles pause and screen
 * capture, drops the rest while paused, then picks a handler by action, and the button and quit
 * handlers pick by Game.ScreenMode. Held controls and their repeat times are kept in Game.
 * StartInputEngine must register the actions before it binds controls to them and starts the
 * engine.
 */
#include "game/shell/InputActions.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/KGraphicsEngine.h"
#include "game/audio/KAudioEngine.h"
#include "game/input/KInputEngineDI.h"
#include "game/play/Hero.h"
#include "game/shell/AudioMuting.h"
#include "game/shell/CourseSelect.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/InitialsEntry.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/Settings.h"
#include "platform/win_messages.h"
#include "platform/program_entry.h"

namespace {

constexpr int kPressed = 0;
constexpr int kRepeatDelay = 500;
constexpr int kReleaseDelay = 1500;

// One control tied to a slot of an action. The controller field is an index into controllerOfType,
// not the engine's own number.
struct Binding {
  int controller;  // 0 keyboard, 1 joystick, 3 mouse
  int action;
  int slot;
  int kind;
  int code;
};

// In the order they are assigned; the engine dispatches an action to the
// handler of its first binding.
constexpr Binding kBindings[] = {
    {1, kActionHorizontalAxis, 0, KIControlAxis, 0},
    {1, kActionVerticalAxis, 0, KIControlAxis, 1},
    {0, kActionButton, 0, KIControlButton, 122},
    {0, kActionButton, 1, KIControlButton, 32},
    {1, kActionButton, 3, KIControlButton, 12},
    {3, kActionButton, 4, KIControlButton, 10},
    {0, kActionQuit, 0, KIControlButton, 27},
    {0, kActionScreenCapture, 0, KIControlButton, 1018},
    {0, kActionWarp, 0, KIControlButton, 119},
    {0, kActionLeft, 0, KIControlButton, 1048},
    {0, kActionRight, 0, KIControlButton, 1049},
    {0, kActionUp, 0, KIControlButton, 1050},
    {0, kActionDown, 0, KIControlButton, 1051},
    {0, kActionAlt, 0, KIControlButton, 1026},
    {0, kActionAlt, 1, KIControlButton, 1027},
    {0, kActionEnter, 0, KIControlButton, 13},
    {0, kActionPause, 0, KIControlButton, 1020},
};

// Indexed by GameAction, so the order must follow the enum.
constexpr const char* kActionNames[] = {"The Button", "Quit",  "Screen Capture", "Warp", "Left",
                                        "Right",      "Up",    "Down",           "Alt",  "Enter",
                                        "Pause",      "Left/Right Axis", "Up/Down Axis"};

void AssignBindings(KInputEngine* engine, const int controllerOfType[4]) {
  for (const Binding& b : kBindings) {
    const int controller = controllerOfType[b.controller];
    // A device that was not found has a negative number; its bindings are left out and the others
    // are still assigned.
    if (controller < 0) continue;
    auto* binding = new KIControlBinding{controller, KInputHandler(&OnInputAction), b.kind, b.code};
    if (!engine->AssignControl(engine->FindAction(b.action), b.slot, binding)) {
      LogError(KGError("Failed to assign Input Control to Action:\n%s", TextOrEmpty(engine->GetErrorText())));
    }
  }
}

void TogglePause() {
  Game.Paused = !Game.Paused;
  // The pause flag flips even without an audio engine; only the muting depends on it.
  if (Game.AudioEngine == nullptr) return;
  if (Game.Paused) {
    MuteAudio();
  } else {
    UnmuteAudio();
  }
}

void CaptureScreen() {
  char name[32];
  std::snprintf(name, sizeof name, "Screen%03i.png", Game.ScreenshotCount);
  // The number moves on only after a successful capture, so a failed one leaves its name for the
  // next try.
  if (!Game.Engine->ScreenCapture(name).IsError()) Game.ScreenshotCount += 1;
}

void StartRunFromCourseSelect() {
  StartTransition(kTransitionStartRun);
  // The transition has begun by now, so a game without audio still starts its run.
  if (Game.AudioEngine == nullptr) return;
  if (!Game.AudioEngine->Stop(kTitleMusicSound, Game.CurrentMusicInstance)) LogAudioFailure();
  PlayGameSound(kGameStartSound);
}

// The logo and title screens react to the release; course select, the table and the initials to
// the press. Play passes both edges to the hero until the run is over, and the menu also uses the
// release, to set a delay.
void OnButton(bool pressed) {
  Game.ButtonHeld = pressed;
  if (pressed) Game.ButtonHeldTime = 0;
  switch (Game.ScreenMode) {
    case kScreenLogo:
      if (!pressed && TransitionIdle()) StartTransition(kTransitionToTitle);
      break;
    case kScreenTitle:
      if (!pressed && TransitionIdle()) {
        Game.MarathonMode = false;
        StartTransition(kTransitionTitleToCourseSelect);
      }
      break;
    case kScreenMenu:
      if (pressed) {
        ActivateMenuItem(0);
      } else if (Game.AutoAdvanceDelay < kReleaseDelay) {
        // Raises the delay to at least 1500 and never shortens it: 400 becomes 1500, 2000 stays.
        Game.AutoAdvanceDelay = kReleaseDelay;
      }
      break;
    case kScreenCourseSelect:
      if (pressed && TransitionIdle()) StartRunFromCourseSelect();
      break;
    case kScreenPlay:
      if (Game.CurrentHero != nullptr && !Game.RunOver) Game.CurrentHero->SetButtonDown(pressed);
      break;
    case kScreenHighScores:
      if (pressed && TransitionIdle()) PressButtonOnHighScoreTable();
      break;
    case kScreenInitials:
      if (pressed) PressButtonOnInitialsEntry();
      break;
    default:
      break;
  }
}

void StopCourseMusic() {
  if (Game.AudioEngine == nullptr) return;
  if (!Game.AudioEngine->Stop(MusicTrack[Game.SelectedMusicTrack].soundId, Game.CurrentMusicInstance)) {
    LogAudioFailure();
  }
}

void OnQuitPressed() {
  // The logo is the one screen left at once, even during a transition. With the mode at
  // kScreenQuitting, OnInputAction ignores later events.
  if (Game.ScreenMode == kScreenLogo) {
    Game.ScreenMode = kScreenQuitting;
    PostQuitMessage(0);
    return;
  }
  if (!TransitionIdle()) return;
  switch (Game.ScreenMode) {
    case kScreenTitle:
      StartTransition(kTransitionQuit);
      break;
    case kScreenMenu:
      StartTransition(Game.MenuPage == kMainPage ? kTransitionQuit : kTransitionOptionsToMain);
      break;
    case kScreenCourseSelect:
      PlayGameSound(kMenuChangeSound);
      StartTransition(kTransitionCourseSelectOut);
      break;
    case kScreenPlay:
      StopCourseMusic();
      StartTransition(kTransitionRunQuit);
      break;
    case kScreenHighScores:
    case kScreenInitials:
      StartTransition(kTransitionToTitle);
      break;
    default:
      break;
  }
}

// The screens that "The Button" and "Quit" both leave.
void OnLeaveAnyway() {
  // Called right after OnButton or OnQuitPressed on the same event; its screens are ones those two
  // leave to their default case.
  if (!TransitionIdle()) return;
  switch (Game.ScreenMode) {
    case kScreenCredits:
      ShowOptionsMenu(true);
      Game.MenuCursor = 5;
      StartTransition(kTransitionBackToMenu);
      break;
    case kScreenInstructions:
      ShowOptionsMenu(true);
      Game.MenuCursor = 2;
      StartTransition(kTransitionBackToMenu);
      break;
    case kScreenEnding:
      StartTransition(kTransitionEndingDone);
      break;
    default:
      break;
  }
}

// An axis names the direction `negative` below 0 and `positive` above it.
void OnAxis(double value, int negative, int positive, int& last) {
  // Back at rest, last returns to 0, so the next push in either direction counts as new.
  if (value == 0.0) {
    Game.DirectionHeld[negative] = false;
    Game.DirectionHeld[positive] = false;
    last = 0;
    return;
  }
  const int d = value > 0.0 ? 1 : -1;
  const int direction = d > 0 ? positive : negative;
  Game.DirectionHeld[direction] = true;
  Game.DirectionHeld[d > 0 ? negative : positive] = false;
  // Only a change of sign moves the cursor: the values -0.4, -0.9 move it once, and a jump to 0.5
  // then moves it the other way. In between the direction just stays held.
  if (d != last) {
    Game.DirectionRepeatTime[direction] = kRepeatDelay;
    MoveMenuCursor(direction);
  }
  last = d;
}

void OnDirection(int direction, bool pressed) {
  if (!pressed) {
    Game.DirectionHeld[direction] = false;
    return;
  }
  Game.DirectionHeld[direction] = true;
  Game.DirectionRepeatTime[direction] = kRepeatDelay;
  // Directions come in pairs, 0 with 1 and 2 with 3, so flipping the lowest bit names the opposite
  // one. The latest key wins.
  Game.DirectionHeld[direction ^ 1] = false;
  MoveMenuCursor(direction);
}

// Called for Alt and Enter alike, so either may go down first. It only raises a request; the
// switch itself is not made inside the input handler.
void RequestToggleWhenBothHeld() {
  if (Game.AltHeld && Game.EnterHeld && Game.Engine != nullptr) Game.FullScreenToggleRequested = true;
}

}  // namespace

bool StartInputEngine() {
  if (Game.InputEngine != nullptr) return true;
  ClearHeldInput();
  auto* engine = new KInputEngineDI(GetModuleHandleA(nullptr), Game.MainWindow);
  Game.InputEngine = engine;
  engine->SetAxisRange(640, 480);
  engine->SetSingleDevicePerType(true);
  if (!engine->Initialize()) {
    FatalKGError(KGError("Failed to Initialize Input Engine:\n%s", TextOrEmpty(engine->GetErrorText())));
    return false;
  }
  // The order matches the controller field of Binding. Index 2 stays -1, so a binding naming it
  // would be skipped.
  const int controllerOfType[4] = {engine->FindFreeController(KIControllerKeyboard),
                                   engine->FindFreeController(KIControllerJoystick), -1,
                                   engine->FindFreeController(KIControllerMouse)};
  if (controllerOfType[0] < 0) {
    FatalError("Required keyboard device not detected.", "Fatal Error");
    return false;
  }
  // AssignBindings looks actions up by id, so all thirteen are added first.
  for (int id = 0; id <= kActionVerticalAxis; ++id) engine->AddAction(id, kActionNames[id]);
  AssignBindings(engine, controllerOfType);
  if (!engine->Start()) {
    FatalKGError(KGError("Failed to Start Input Engine:\n%s", TextOrEmpty(engine->GetErrorText())));
    return false;
  }
  return true;
}

void ClearHeldInput() {
  for (int i = 0; i < 4; ++i) {
    Game.DirectionHeld[i] = false;
    Game.DirectionRepeatTime[i] = 0;
  }
  Game.ButtonHeld = false;
  Game.ButtonHeldTime = 0;
  Game.AltHeld = false;
  Game.EnterHeld = false;
  // With the last axis values at 0, a stick still pushed counts as a new push on its next event.
  Game.LastHorizontalAxis = 0;
  Game.LastVerticalAxis = 0;
}

void OnInputAction(KIActionEvent* event) {
  if (Game.ScreenMode == kScreenQuitting) return;
  const bool pressed = event->state == kPressed;
  const int action = event->actionId;
  // Pause and capture come before the paused check: otherwise a paused game could not be resumed
  // by the same key.
  if (action == kActionPause && pressed) TogglePause();
  if (action == kActionScreenCapture && pressed && Game.Engine != nullptr) CaptureScreen();
  if (Game.Paused) return;
  if (action == kActionQuit && Game.ScreenMode == kScreenMenu && Game.MenuPage == kOptionsPage) {
    Game.HiddenModeCounter = 0;
  }
  switch (action) {
    case kActionButton:
      OnButton(pressed);
      if (pressed) OnLeaveAnyway();
      break;
    case kActionQuit:
      if (!pressed) break;
      OnQuitPressed();
      OnLeaveAnyway();
      break;
    case kActionHorizontalAxis:
      OnAxis(event->value, kDirectionLeft, kDirectionRight, Game.LastHorizontalAxis);
      break;
    case kActionVerticalAxis:
      OnAxis(event->value, kDirectionUp, kDirectionDown, Game.LastVerticalAxis);
      break;
    case kActionLeft:
    case kActionRight:
    case kActionUp:
    case kActionDown:
      // The four direction actions are consecutive, so kActionDown, 7, becomes 7 - 4 = 3.
      OnDirection(action - kActionLeft, pressed);
      break;
    case kActionAlt:
      Game.AltHeld = pressed;
      RequestToggleWhenBothHeld();
      break;
    case kActionEnter:
      Game.EnterHeld = pressed;
      RequestToggleWhenBothHeld();
      break;
    default:
      break;
  }
}
