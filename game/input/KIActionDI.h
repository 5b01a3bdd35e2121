// Actions and controls of the engine over the platform's input devices: a
// control points at its entry in its controller's action map.
#pragma once

#include "game/input/KIAction.h"
#include "platform/directinput8/dinput8.h"

class KIControlDI : public KIControl {
 public:
  using KIControl::KIControl;

  const char* GetControlName() override;

  DIACTIONA* GetEntry() const { return entry_; }
  void SetEntry(DIACTIONA* entry) { entry_ = entry; }

 private:
  DIACTIONA* entry_ = nullptr;
};

class KIActionDI : public KIAction {
 public:
  using KIAction::KIAction;

  KIControl* CreateControl(int key, KIControlBinding* binding) override;
};
