// Controls named after the device objects their action map chose.
#include "game/input/KIActionDI.h"

#include "game/input/KInputEngine.h"
#include "game/input/KInputSemantics.h"

// The entry gives the device object; a missing controller is passed on as type -1.
const char* KIControlDI::GetControlName() {
  if (entry_ == nullptr) return nullptr;
  const KIController* controller = engine_->GetController(GetBinding()->controllerIndex);
  return ControlNameFor(entry_->dwObjID, controller != nullptr ? controller->GetType() : -1);
}

// The new control has no entry yet, so it stays nameless until its controller is configured.
KIControl* KIActionDI::CreateControl(int key, KIControlBinding* binding) {
  return new KIControlDI(engine_, key, binding);
}
