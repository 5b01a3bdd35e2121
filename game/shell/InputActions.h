// The game's input: the actions it registers with the input engine, the
// controls bound to them, and the one handler that turns every control event
// into the screen's reaction.
#pragma once

struct KIActionEvent;

enum GameAction : int {
  kActionButton = 0,
  kActionQuit = 1,
  kActionScreenCapture = 2,
  kActionWarp = 3,
  kActionLeft = 4,
  kActionRight = 5,
  kActionUp = 6,
  kActionDown = 7,
  kActionAlt = 8,
  kActionEnter = 9,
  kActionPause = 10,
  kActionHorizontalAxis = 11,
  kActionVerticalAxis = 12,
};

// Makes, binds and starts the input engine unless it exists. False after a
// fatal error, which has been reported.
bool StartInputEngine();

// Forgets every held direction, the button, Alt and Enter: a control held
// while no engine listened (or the program was inactive) never reports its
// release, so nothing may stay held from before.
void ClearHeldInput();

void OnInputAction(KIActionEvent* event);
