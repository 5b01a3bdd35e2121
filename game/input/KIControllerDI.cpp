// Building a device's action map and reading its buffer.
#include "game/input/KIControllerDI.h"

#include <cstring>
#include <span>
#include <vector>

#include "game/input/KIActionDI.h"
#include "game/input/KInputEngine.h"
#include "game/input/KInputSemantics.h"

namespace {

// The engine's own action-map identity.
constexpr GUID kActionMapGuid = {0x7A3C52E1, 0x4B0D, 0x4F6E, {0x9C, 0x21, 0x5E, 0x8A, 0x33, 0x17, 0xD4, 0x02}};
constexpr DWORD kBufferedItems = 32;
constexpr LONG kAxisMin = -1000;
constexpr LONG kAxisMax = 1000;

// The genre buttons the game's joystick bindings always get, whatever the
// defaults chose.
struct ForcedButton {
  DWORD semantic;
  DWORD objectId;
};
constexpr ForcedButton kForcedButtons[] = {
    {0x22000401, 0x004}, {0x22004406, 0x104}, {0x22000402, 0x204}, {0x22000404, 0x404}};

// A control has no link back to its action, yet a map entry needs the action's id and name, so the
// two are kept together.
struct BoundControl {
  KIControlDI* control;
  KIAction* action;
};

}  // namespace

KIControllerDI::KIControllerDI(KInputEngine* engine, int index, KIControllerType type,
                               IDirectInputDevice8A* device)
    : KIController(engine, index, type), device_(device) {}

// FreeFormat walks the engine's actions, so the engine and its actions must still exist when a
// controller with a map is destroyed.
KIControllerDI::~KIControllerDI() {
  FreeFormat();
  if (device_ != nullptr) {
    device_->Unacquire();
    device_->Release();
  }
}

bool KIControllerDI::Fail(const char* text) {
  engine_->ReportError(text);
  return false;
}

// Controls still pointing into the freed entries would name freed memory.
void KIControllerDI::FreeFormat() {
  if (format_ == nullptr) return;
  const DIACTIONA* first = format_->rgoAction;
  const DIACTIONA* end = first + format_->dwNumActions;
  for (int a = 0; a < engine_->GetNumActions(); ++a) {
    KIAction* action = engine_->GetAction(a);
    for (int c = 0; c < action->GetNumControls(); ++c) {
      auto* control = static_cast<KIControlDI*>(action->GetControl(c));
      // Only pointers into this block are cleared; entries held in other controllers' maps are
      // left alone.
      if (control->GetEntry() >= first && control->GetEntry() < end) control->SetEntry(nullptr);
    }
  }
  delete[] format_->rgoAction;
  delete format_;
  format_ = nullptr;
}

// Rebuilds the map from scratch: release the device, drop the old map, collect this controller's
// bindings, build, adjust, attach, acquire. An action map cannot be attached to an acquired
// device, which is why Unacquire comes first.
bool KIControllerDI::Configure() {
  if (device_ == nullptr) return Fail("Controller Not Initialized");
  device_->Unacquire();
  FreeFormat();
  std::vector<BoundControl> bound;
  for (int a = 0; a < engine_->GetNumActions(); ++a) {
    KIAction* action = engine_->GetAction(a);
    for (int c = 0; c < action->GetNumControls(); ++c) {
      auto* control = static_cast<KIControlDI*>(action->GetControl(c));
      if (control->GetBinding()->controllerIndex == GetIndex()) bound.push_back({control, action});
    }
  }
  active_ = !bound.empty();
  // A device without bindings counts as success. It stays unacquired, and Poll then returns
  // without reading it.
  if (!active_) return true;

  const auto count = static_cast<DWORD>(bound.size());
  format_ = new DIACTIONFORMATA{};
  format_->dwSize = sizeof(DIACTIONFORMATA);
  format_->dwActionSize = sizeof(DIACTIONA);
  // Four bytes of data for each action, so three actions give 12.
  format_->dwDataSize = 4 * count;
  format_->dwNumActions = count;
  format_->rgoAction = new DIACTIONA[count]{};
  format_->guidActionMap = kActionMapGuid;
  format_->dwGenre = kInputGenre;
  format_->dwBufferSize = kBufferedItems;
  format_->lAxisMin = kAxisMin;
  format_->lAxisMax = kAxisMax;
  std::strcpy(format_->tszActionMap, "Default Mapping");
  genre_ = format_->dwGenre;
  for (DWORD i = 0; i < count; ++i) {
    DIACTIONA& entry = format_->rgoAction[i];
    entry.uAppData = static_cast<UINT_PTR>(bound[i].action->GetID());
    entry.dwSemantic = SemanticFor(GetType(), genre_, bound[i].control->GetBinding()->code);
    entry.dwFlags = DIA_APPFIXED;
    // The entry borrows the action's string and does not copy it.
    entry.lptszActionName = bound[i].action->GetName();
    // The array never grows after this, so the pointer holds until FreeFormat clears it.
    bound[i].control->SetEntry(&entry);
  }

  if (FAILED(device_->BuildActionMap(format_, nullptr, DIDBAM_HWDEFAULTS))) {
    return Fail("Failed to build Direct Input action map.");
  }
  // This has to sit between the two calls: BuildActionMap fills in the object ids, and
  // SetActionMap applies whatever they are by then.
  for (DIACTIONA& entry : std::span(format_->rgoAction, count)) {
    for (const ForcedButton& forced : kForcedButtons) {
      if (entry.dwSemantic == forced.semantic) entry.dwObjID = forced.objectId;
    }
  }
  if (FAILED(device_->SetActionMap(format_, nullptr, 0))) {
    return Fail("Failed to attach Direct Input action map to device.");
  }
  if (FAILED(device_->Acquire())) return Fail("Failed to acquire Direct Input device.");
  return true;
}

// A device that lost its acquisition, or never got it because the window
// was not in front yet, is acquired again and asked once more.
HRESULT KIControllerDI::ReadOne(DIDEVICEOBJECTDATA* item, DWORD* count) {
  *count = 1;
  HRESULT result = device_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), item, count, 0);
  if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) {
    // The result is not checked, since a failed acquisition shows up as a failure of the second
    // read.
    device_->Acquire();
    *count = 1;
    result = device_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), item, count, 0);
  }
  return result;
}

// Each poll of an active device replaces the previous events, so they must be consumed before the
// next one.
bool KIControllerDI::Poll() {
  if (device_ == nullptr) return Fail("Controller Not Initialized");
  if (!active_) return true;
  events_.Clear();
  for (;;) {
    DIDEVICEOBJECTDATA item{};
    DWORD count = 0;
    // One event is read at a time until the buffer is empty. A failed read also ends the loop, and
    // the poll still succeeds with what was gathered.
    if (FAILED(ReadOne(&item, &count)) || count == 0) break;
    events_.Add(new DIDEVICEOBJECTDATA(item));
  }
  return true;
}
