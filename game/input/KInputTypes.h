// The records the game and the input engine exchange: controller types, the
// binding of a control to an action, and the event a handler receives.
#pragma once

#include "engine/templates/KFunc.h"

struct KIActionEvent;

using KInputHandler = KFunc<void, KArgList<KIActionEvent*, KNullArg>>;

enum KIControllerType : int {
  KIControllerKeyboard = 0,
  KIControllerJoystick = 1,
  KIControllerGamepad = 2,
  KIControllerMouse = 3,
};

enum KIControlKind : int {
  KIControlButton = 0,
  KIControlAxis = 1,
};

// Made by the caller; the engine owns it once it is passed to AssignControl.
struct KIControlBinding {
  int controllerIndex = 0;
  KInputHandler handler;
  int kind = KIControlButton;
  int code = 0;  // per controller type: see KInputSemantics.h
};

// Lives only during the handler call. State: 0 went down, 1 came up (kind
// button only); value: the axis value (kind axis only); the other is 0.
struct KIActionEvent {
  int actionId = 0;
  int reserved = -1;
  int kind = KIControlButton;
  int state = 0;
  double value = 0.0;
};
