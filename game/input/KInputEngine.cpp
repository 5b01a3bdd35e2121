// The engine's lists, binding rules and error texts.
#include "game/input/KInputEngine.h"

#include <cstring>
#include <new>

// The four accepted types are what EnumerateDevice checks each device against; a type missing from
// this list gets no controller. Errors go to the engine's own text, since the sink starts as this
// object.
KInputEngine::KInputEngine() : errorSink_(this) {
  for (int type : {KIControllerKeyboard, KIControllerJoystick, KIControllerGamepad, KIControllerMouse}) {
    acceptedControllerTypes_.Add(type);
  }
}

KInputEngine::~KInputEngine() {
  DeleteControllers();
  delete actions_;
  delete[] errorText_;
}

// Clearing the pointer lets this run twice: KInputEngineDI's destructor calls it before it
// releases the device interface, and the base destructor calls it again, where deleting null does
// nothing.
void KInputEngine::DeleteControllers() {
  delete controllers_;
  controllers_ = nullptr;
}

// Keeps a copy, so a caller may pass a string that dies soon after, as Initialize does with the
// enumeration's error. Null clears the text, and GetErrorText then returns null.
void KInputEngine::SetErrorText(const char* text) {
  delete[] errorText_;
  errorText_ = nullptr;
  if (text == nullptr) return;
  errorText_ = new char[std::strlen(text) + 1];
  std::strcpy(errorText_, text);
}

void KInputEngine::SetAxisRange(int x, int y) {
  if (extentX_ >= 0) extentX_ = x;
  if (extentY_ >= 0) extentY_ = y;
}

// True means refused, with the error already reported, so callers just return their own failure
// value. Past this check, the controller and action lists exist.
bool KInputEngine::RefuseUnlessInitialized() {
  if (initialized_) return false;
  ReportError("Input Engine Not Initialized");
  return true;
}

// A failed earlier attempt may have left the lists; they are kept.
bool KInputEngine::Initialize() {
  if (initialized_) {
    ReportError("Input Engine Already Initialized");
    return false;
  }
  // The nothrow form turns a failed allocation into null, which the next test reports as an
  // ordinary error instead of an exception.
  if (controllers_ == nullptr) {
    controllers_ = new (std::nothrow) KTVectorP<KIController*>(10, DefaultDeleteObject, VectorSortNone);
  }
  if (controllers_ == nullptr) {
    ReportError("Can't Allocate Controller List");
    return false;
  }
  if (actions_ == nullptr) {
    actions_ = new (std::nothrow) KTVectorP<KIAction*>(10, DefaultDeleteObject, VectorSortNone);
  }
  if (actions_ == nullptr) {
    ReportError("Can't Allocate Action List");
    return false;
  }
  // Set before a derived Initialize has done its own part; KInputEngineDI puts it back to false
  // when creating or enumerating devices fails.
  initialized_ = true;
  return true;
}

bool KInputEngine::Start() {
  if (RefuseUnlessInitialized()) return false;
  if (running_) {
    ReportError("Engine Already Running");
    return false;
  }
  running_ = true;
  return true;
}

// Only the flag changes: bindings and controllers stay as they are, and a later Start configures
// the controllers again.
bool KInputEngine::Stop() {
  if (RefuseUnlessInitialized()) return false;
  if (!running_) {
    ReportError("Engine Already Stopped");
    return false;
  }
  running_ = false;
  return true;
}

// The new action's index is its place at the end of the list. Ids are not checked for duplicates;
// FindAction and the dispatch both settle on the first action with an id.
KIAction* KInputEngine::AddAction(int id, const char* name) {
  if (RefuseUnlessInitialized()) return nullptr;
  KIAction* action = CreateAction(id, name);
  actions_->Add(action);
  return action;
}

// Returns the list index that AssignControl expects, not the id: with actions of ids 7 and 9,
// FindAction(9) gives 1.
int KInputEngine::FindAction(int id) {
  if (RefuseUnlessInitialized()) return -1;
  for (int i = 0; i < actions_->itemCount; ++i) {
    if (actions_->items[i]->GetID() == id) return i;
  }
  ReportError("Action Not Found");
  return -1;
}

int KInputEngine::FindFreeController(KIControllerType type) {
  if (RefuseUnlessInitialized()) return -1;
  for (int i = 0; i < controllers_->itemCount; ++i) {
    const KIController* controller = controllers_->items[i];
    if (controller->GetType() == type && !controller->IsInUse()) return i;
  }
  ReportError("Could Not Find Free Controller");
  return -1;
}

KIController* KInputEngine::GetController(int index) {
  if (RefuseUnlessInitialized()) return nullptr;
  return controllers_->Get(index);
}

void KInputEngine::ConfigureIfRunning(int controllerIndex) {
  KIController* controller = controllers_->Get(controllerIndex);
  // A binding's index may name no controller, so null is passed over silently.
  if (running_ && controller != nullptr) controller->Configure();
}

// A keyboard control is its code alone; other controls are a kind and a code.
bool KInputEngine::NamesSameControl(const KIControlBinding& a, const KIControlBinding& b) {
  if (a.controllerIndex != b.controllerIndex) return false;
  const KIController* controller = controllers_->Get(a.controllerIndex);
  const bool keyboard = controller != nullptr && controller->GetType() == KIControllerKeyboard;
  return a.code == b.code && (keyboard || a.kind == b.kind);
}

// Looks only at the control each other action holds under the same key, so two actions may share a
// device control under different keys. The action being bound is skipped because SetControl deals
// with its own entry.
void KInputEngine::RemoveConflicts(int actionIndex, int key, const KIControlBinding& binding) {
  for (int i = 0; i < actions_->itemCount; ++i) {
    if (i == actionIndex) continue;
    KIAction* other = actions_->items[i];
    const KIControl* control = other->FindControl(key);
    if (control == nullptr || !NamesSameControl(*control->GetBinding(), binding)) continue;
    // Read before RemoveControl, since the control must not be used afterwards; the index is still
    // needed to configure the device without the removed binding.
    const int controllerIndex = control->GetBinding()->controllerIndex;
    other->RemoveControl(key);
    ConfigureIfRunning(controllerIndex);
  }
}

// Every check comes before the first change, so a refused binding leaves all actions as they were.
// The binding belongs to the engine from the call on, which is why the refusals delete it.
bool KInputEngine::AssignControl(int actionIndex, int key, KIControlBinding* binding) {
  if (RefuseUnlessInitialized()) {
    delete binding;
    return false;
  }
  KIAction* action = actions_->Get(actionIndex);
  if (action == nullptr) {
    ReportError("Action Not Found");
    delete binding;
    return false;
  }
  if (binding == nullptr) {
    ReportError("Control Pointer Is NULL");
    return false;
  }
  if (binding->handler.IsNull()) {
    ReportError("Control's Event Handler Is NULL");
    delete binding;
    return false;
  }
  if (controllers_->Get(binding->controllerIndex) == nullptr) {
    ReportError("Controller Not Found");
    delete binding;
    return false;
  }
  RemoveConflicts(actionIndex, key, *binding);
  const KIControl* replaced = action->FindControl(key);
  // Taken before SetControl replaces the entry. After that call the old control is only compared
  // with null and never read.
  const int replacedController = replaced != nullptr ? replaced->GetBinding()->controllerIndex : -1;
  if (!action->SetControl(key, binding)) {
    ReportError("Control Assignment Failure");
    return false;
  }
  // The old binding may have been on another device, which has to be configured again to lose it;
  // Reconfigure below covers only the new binding's device.
  if (replaced != nullptr) ConfigureIfRunning(replacedController);
  return Reconfigure(nullptr, binding);
}

bool KInputEngine::Update() {
  if (RefuseUnlessInitialized()) return false;
  if (!running_) {
    ReportError("Input Engine Not Running");
    return false;
  }
  bool allPolled = true;
  for (int i = 0; i < controllers_->itemCount; ++i) {
    // Poll stands on the left so that it runs for every controller; with the operands swapped, one
    // failure would leave the remaining devices unpolled.
    allPolled = controllers_->items[i]->Poll() && allPolled;
  }
  return allPolled;
}
