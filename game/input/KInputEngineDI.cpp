// Enumeration, configuration and dispatch of the engine over the platform's
// input devices.
#include "game/input/KInputEngineDI.h"

#include <algorithm>
#include <vector>
#include <string>

#include "game/input/KIActionDI.h"
#include "game/input/KIControllerDI.h"
#include "game/input/KInputErrorText.h"

namespace {

struct DeviceType {
  DWORD deviceType;
  KIControllerType controllerType;
  DWORD cooperativeLevel;
  bool found;
};

}  // namespace

// Travels through EnumDevices as the callback's context. The callback can only continue or stop,
// so a device's failure is left in the error string for Initialize to find. Each attempt builds a
// new one, so the found flags start false.
struct KInputEngineDI::Enumeration {
  std::string error;
  KInputEngineDI* engine = nullptr;
  // Keyboard and mouse are shared with other programs, while joysticks and gamepads are taken
  // exclusively; all four deliver input only while the window is in the foreground.
  DeviceType types[4] = {
      {DI8DEVTYPE_KEYBOARD, KIControllerKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, false},
      {DI8DEVTYPE_JOYSTICK, KIControllerJoystick, DISCL_EXCLUSIVE | DISCL_FOREGROUND, false},
      {DI8DEVTYPE_GAMEPAD, KIControllerGamepad, DISCL_EXCLUSIVE | DISCL_FOREGROUND, false},
      {DI8DEVTYPE_MOUSE, KIControllerMouse, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, false},
  };
};

KInputEngineDI::KInputEngineDI(HINSTANCE instance, HWND window, KDirectInputCreate create)
    : instance_(instance), window_(window), create_(create) {}

// The controllers hold devices made by this interface, so they go first. The base destructor then
// finds the list pointer already null.
KInputEngineDI::~KInputEngineDI() {
  DeleteControllers();
  if (input_ != nullptr) input_->Release();
}

KIAction* KInputEngineDI::CreateAction(int id, const char* name) { return new KIActionDI(this, id, name); }

// What a failed attempt made is dropped, so another attempt starts afresh.
bool KInputEngineDI::FailInitialize(const char* text) {
  // The text may point into Initialize's local enumeration, so it is copied here while that still
  // lives. The controllers are cleared before the interface their devices came from is released,
  // and the flag set by the base Initialize is taken back.
  ReportError(text);
  controllers_->Clear();
  if (input_ != nullptr) input_->Release();
  input_ = nullptr;
  initialized_ = false;
  return false;
}

bool KInputEngineDI::Initialize() {
  // Must come first: it makes the controller list that EnumerateDevice fills.
  if (!KInputEngine::Initialize()) return false;
  void* created = nullptr;
  lastResult_ = create_(instance_, 0x0800, IID_IDirectInput8A, &created, nullptr);
  if (FAILED(lastResult_)) return FailInitialize("Failed to create Direct Input object.");
  input_ = static_cast<IDirectInput8A*>(created);
  Enumeration enumeration;
  enumeration.engine = this;
  // EnumDevices runs the callback before it returns, so a context on the stack is enough.
  lastResult_ = input_->EnumDevices(DI8DEVCLASS_ALL, &EnumerateDevice, &enumeration, DIEDFL_ATTACHEDONLY);
  if (FAILED(lastResult_)) return FailInitialize("Failed to enumerate available Direct Input devices.");
  // A callback that stops early does not make EnumDevices fail, so the error string has to be
  // tested separately.
  if (!enumeration.error.empty()) return FailInitialize(enumeration.error.c_str());
  initialized_ = true;
  return true;
}

BOOL KInputEngineDI::EnumerateDevice(const DIDEVICEINSTANCEA* device, LPVOID context) {
  auto& enumeration = *static_cast<Enumeration*>(context);
  KInputEngineDI& engine = *enumeration.engine;
  // The low byte holds the device type and the higher bits its subtype and flags; without the
  // mask, a keyboard with a subtype would match no row.
  const DWORD deviceType = device->dwDevType & 0xFF;
  DeviceType* type = std::ranges::find(enumeration.types, deviceType, &DeviceType::deviceType);
  if (type == std::end(enumeration.types)) return DIENUM_CONTINUE;
  // The flag is set only once a controller has been added, so under this setting the first device
  // of each type is kept and later ones are skipped without an error.
  if (engine.singleDevicePerType_ && type->found) return DIENUM_CONTINUE;
  if (engine.acceptedControllerTypes_.FindExactItem(type->controllerType) < 0) return DIENUM_CONTINUE;
  const std::string detail = std::string("Device: ") + device->tszInstanceName;
  IDirectInputDevice8A* created = nullptr;
  engine.lastResult_ = engine.input_->CreateDevice(device->guidInstance, &created, nullptr);
  if (FAILED(engine.lastResult_)) {
    enumeration.error = MakeInputErrorText("Failed to create Direct Input device.", engine.lastResult_, detail);
    // One device that can't be set up ends the enumeration and makes the whole Initialize fail,
    // rather than leaving a partial list.
    return DIENUM_STOP;
  }
  engine.lastResult_ = created->SetCooperativeLevel(engine.window_, type->cooperativeLevel);
  if (FAILED(engine.lastResult_)) {
    enumeration.error = MakeInputErrorText("Failed to set Direct Input device cooperative level.",
                                           engine.lastResult_, detail);
    created->Unacquire();
    // No controller owns the device yet, so it has to be released here.
    created->Release();
    return DIENUM_STOP;
  }
  // Read before Add, so it equals the position the controller is about to take: the first gets 0,
  // the next 1. Bindings name their controller by this number.
  const int index = engine.controllers_->itemCount;
  engine.controllers_->Add(new KIControllerDI(&engine, index, type->controllerType, created));
  type->found = true;
  return DIENUM_CONTINUE;
}

bool KInputEngineDI::Start() {
  if (!KInputEngine::Start()) return false;
  // The base call has already set the running flag; this loop brings the bindings stored until now
  // to the devices.
  for (int i = 0; i < controllers_->itemCount; ++i) controllers_->items[i]->Configure();
  return true;
}

bool KInputEngineDI::Reconfigure(KIAction* action, KIControlBinding* binding) {
  // Not a failure: the binding is stored, and Start will configure every controller.
  if (!running_) return true;
  // Holds each existing controller once, so a device is not configured repeatedly: controls on
  // controllers 0, 2 and 0 give 0 and 2.
  std::vector<int> indexes;
  const auto note = [&](const KIControlBinding* named) {
    const int index = named->controllerIndex;
    if (controllers_->Get(index) != nullptr && std::ranges::find(indexes, index) == indexes.end()) {
      indexes.push_back(index);
    }
  };
  // An action takes precedence over a binding; with both null the list stays empty and the call
  // succeeds.
  if (action != nullptr) {
    for (int c = 0; c < action->GetNumControls(); ++c) note(action->GetControl(c)->GetBinding());
  } else if (binding != nullptr) {
    note(binding);
  }
  for (int index : indexes) {
    if (!controllers_->items[index]->Configure()) return false;
  }
  return true;
}

bool KInputEngineDI::Update() {
  const bool polled = KInputEngine::Update();
  // The base returns false both when it refuses and when a poll fails. Testing the flags separates
  // the two, so one failing device does not hold back the events of the others.
  if (!initialized_ || !running_) return false;
  for (int c = 0; c < controllers_->itemCount; ++c) {
    // The cast holds because EnumerateDevice adds nothing but KIControllerDI objects to the list.
    auto& events = static_cast<KIControllerDI*>(controllers_->items[c])->Events();
    for (int e = 0; e < events.itemCount; ++e) Dispatch(*events.items[e]);
  }
  return polled;
}

// The first action with the id, and in it the first control on an existing
// controller, decides the handler and the kind for every event of the id.
KIControlBinding* KInputEngineDI::HandlerBindingFor(int actionId) {
  for (int a = 0; a < actions_->itemCount; ++a) {
    KIAction* action = actions_->items[a];
    if (action->GetID() != actionId) continue;
    for (int c = 0; c < action->GetNumControls(); ++c) {
      KIControlBinding* binding = action->GetControl(c)->GetBinding();
      if (controllers_->Get(binding->controllerIndex) != nullptr) return binding;
    }
    // Ends the search even if a later action has the same id.
    return nullptr;
  }
  return nullptr;
}

void KInputEngineDI::Dispatch(const DIDEVICEOBJECTDATA& item) {
  const int actionId = static_cast<int>(item.uAppData);
  KIControlBinding* binding = HandlerBindingFor(actionId);
  if (binding == nullptr) return;
  KIActionEvent event;
  event.actionId = actionId;
  event.kind = binding->kind;
  if (binding->kind == KIControlButton) {
    // The top bit of the low byte is set while a button is down: data 0x80 gives state 0, and data
    // 0 gives state 1.
    event.state = (item.dwData & 0x80) != 0 ? 0 : 1;
  } else {
    event.value = AxisValue(*binding, item.dwData);
  }
  // The event is a local, so a handler must not keep its address. Nothing is read from the binding
  // after the call.
  binding->handler(&event);
}

// A mouse with an extent turns relative movement into a clamped position (a
// negative extent, which has no positions, counts as none); other axes
// report -1000 .. 1000.
double KInputEngineDI::AxisValue(const KIControlBinding& binding, DWORD data) {
  // HandlerBindingFor returns only bindings whose controller exists, so the index needs no check
  // here.
  auto* controller = static_cast<KIControllerDI*>(controllers_->items[binding.controllerIndex]);
  // Movement arrives as an unsigned word; 0xFFFFFFFB becomes -5 here.
  const int signedData = static_cast<int>(static_cast<LONG>(data));
  // Scales the device's range to -1 .. 1: a reading of -500 gives -0.5.
  if (controller->GetType() != KIControllerMouse) return signedData * 0.001;
  const auto move = [signedData](int& position, int extent) {
    // The position is a reference into the controller, so movement adds up from event to event.
    // With extent 640, position 638 and movement 5, the sum 643 is clamped to 639. The callers'
    // test for an extent above 0 keeps the upper bound from falling below the lower one.
    position = std::clamp(position + signedData, 0, extent - 1);
    return static_cast<double>(position);
  };
  if (binding.code == 0 && GetExtentX() > 0) return move(controller->MouseX(), GetExtentX());
  if (binding.code == 1 && GetExtentY() > 0) return move(controller->MouseY(), GetExtentY());
  // Reached by the wheel and by an axis without an extent: the raw movement, neither scaled nor
  // added up.
  return signedData;
}
