// A device's acquisition, action map and buffered items.
#include "platform/directinput8/device.h"

#include <SDL.h>

#include <algorithm>
#include <set>
#include <span>

#include "platform/directinput8/input_hub.h"
#include "platform/user_interface.h"

namespace platform::dinput {
namespace {

// A null action array is accepted only with a count of zero, so the spans built from the format do
// not read through null.
HRESULT CheckFormat(const DIACTIONFORMATA* format) {
  const bool valid = format != nullptr && format->dwSize == sizeof(DIACTIONFORMATA) &&
                     format->dwActionSize == sizeof(DIACTIONA) &&
                     (format->dwNumActions == 0 || format->rgoAction != nullptr);
  return valid ? DI_OK : DIERR_INVALIDPARAM;
}

bool IsNull(const GUID& guid) { return guid == GUID{}; }

// False when both flags are set as well as when neither is.
bool ExactlyOne(DWORD flags, DWORD first, DWORD second) {
  return ((flags & first) != 0) != ((flags & second) != 0);
}

}  // namespace

Device::Device(DeviceIdentity identity, DeviceObjects objects, Source source,
               std::unique_ptr<OpenJoystick> joystick)
    : joystick_(std::move(joystick)),
      identity_(std::move(identity)),
      objects_(objects),
      source_(source) {
  // The hub is given this object's address, so the destructor has to remove it again.
  InputHub::Instance().Add(this);
}

Device::~Device() { InputHub::Instance().Remove(this); }

HRESULT Device::Acquire() {
  if (unplugged_) return DIERR_UNPLUGGED;
  if (!hasActionMap_) return DIERR_INVALIDPARAM;
  if (acquired_) return DI_NOEFFECT;
  if (IsForeground() && GetActiveWindow() != window_) return DIERR_OTHERAPPHASPRIO;
  // Exclusive access is claimed after the other checks, so an Acquire refused by them does not
  // keep other devices out.
  if (IsExclusive() && !InputHub::Instance().HoldExclusive(source_, this)) return DIERR_OTHERAPPHASPRIO;
  // The buffered data starts at acquisition: what is still queued happened
  // before it, so it goes to the devices already acquired and not to this one.
  InputHub::Instance().Pump();
  acquired_ = true;
  inputLostPending_ = false;
  return DI_OK;
}

// Queued items, a pending loss report and remembered control states are dropped even when the
// device was not acquired, although the result is then DI_NOEFFECT.
HRESULT Device::Unacquire() {
  inputLostPending_ = false;
  buffer_.clear();
  ForgetControlStates();
  if (!acquired_) return DI_NOEFFECT;
  acquired_ = false;
  InputHub::Instance().DropExclusive(this);
  return DI_OK;
}

HRESULT Device::SetCooperativeLevel(HWND window, DWORD flags) {
  if (acquired_) return DIERR_ACQUIRED;
  if (!ExactlyOne(flags, DISCL_EXCLUSIVE, DISCL_NONEXCLUSIVE) ||
      !ExactlyOne(flags, DISCL_FOREGROUND, DISCL_BACKGROUND)) {
    return DIERR_INVALIDPARAM;
  }
  // Only a background, non-exclusive device can do without a valid window.
  const bool needsWindow = (flags & (DISCL_FOREGROUND | DISCL_EXCLUSIVE)) != 0;
  if (needsWindow && FindWindow(window) == nullptr) return E_HANDLE;
  window_ = window;
  cooperation_ = flags;
  return DI_OK;
}

// Queued items come before any error, so the releases added when acquisition is lost can still be
// read. Once the queue is empty, DIERR_INPUTLOST is reported a single time, and later calls get
// DIERR_NOTACQUIRED until the device is acquired again.
HRESULT Device::GetDeviceData(DWORD objectDataSize, DIDEVICEOBJECTDATA* data, DWORD* inOut,
                              DWORD flags) {
  if (inOut == nullptr || objectDataSize != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
  if (buffer_.empty()) InputHub::Instance().Pump();
  if (!buffer_.empty()) {
    const bool peek = (flags & DIGDD_PEEK) != 0;
    const HRESULT result = overflowed_ ? DI_BUFFEROVERFLOW : DI_OK;
    *inOut = ReadItems(data, *inOut, peek);
    // Peeking keeps the overflow mark; the first real read clears it.
    overflowed_ = overflowed_ && peek;
    return result;
  }
  *inOut = 0;
  if (inputLostPending_) {
    inputLostPending_ = false;
    return DIERR_INPUTLOST;
  }
  if (!acquired_) return DIERR_NOTACQUIRED;
  return bufferSize_ == 0 ? DIERR_NOTBUFFERED : DI_OK;
}

// With ten items wanted and three queued, three are returned. A null data pointer copies nothing
// but still removes the items unless peeking, which is a way to flush the queue.
DWORD Device::ReadItems(DIDEVICEOBJECTDATA* data, DWORD wanted, bool peek) {
  const DWORD count = std::min<DWORD>(wanted, static_cast<DWORD>(buffer_.size()));
  if (data != nullptr) std::copy_n(buffer_.begin(), count, data);
  if (!peek) buffer_.erase(buffer_.begin(), buffer_.begin() + count);
  return count;
}

HRESULT Device::BuildActionMap(DIACTIONFORMATA* format, LPCSTR, DWORD) {
  if (const HRESULT checked = CheckFormat(format); FAILED(checked)) return checked;
  std::set<DWORD> taken;
  for (DIACTIONA& action : std::span(format->rgoAction, format->dwNumActions)) {
    // Actions already assigned to another device are left alone. Those without a device, or with
    // this one, are mapped afresh.
    if (!IsNull(action.guidInstance) && !(action.guidInstance == identity_.instance)) continue;
    const std::optional<DWORD> object = objects_.DefaultFor(action.dwSemantic, format->dwGenre, taken);
    action.guidInstance = object ? identity_.instance : GUID{};
    action.dwObjID = object.value_or(0);
    action.dwHow = object ? DIAH_HWDEFAULT : DIAH_UNMAPPED;
    // Objects handed out earlier in this call are passed to DefaultFor through this set.
    if (object) taken.insert(*object);
  }
  return DI_OK;
}

HRESULT Device::SetActionMap(DIACTIONFORMATA* format, LPCSTR, DWORD) {
  if (const HRESULT checked = CheckFormat(format); FAILED(checked)) return checked;
  if (acquired_) return DIERR_ACQUIRED;
  actionMap_.clear();
  for (const DIACTIONA& action : std::span(format->rgoAction, format->dwNumActions)) {
    if (!(action.guidInstance == identity_.instance)) continue;
    if (const std::optional<DWORD> object = objects_.Canonical(action.dwObjID)) {
      // emplace keeps the first entry, so if two actions name the same object the earlier one
      // supplies uAppData.
      actionMap_.emplace(*object, action.uAppData);
    }
  }
  // Set even if no action matched this device; Acquire then succeeds, but Deliver finds nothing to
  // report.
  hasActionMap_ = true;
  bufferSize_ = format->dwBufferSize;
  axisMin_ = format->lAxisMin;
  axisMax_ = format->lAxisMax;
  buffer_.clear();
  ForgetControlStates();
  return DI_OK;
}

void Device::Deliver(const ObjectChange& change) {
  if (!acquired_) return;
  const auto mapped = actionMap_.find(change.objectId);
  if (mapped == actionMap_.end()) return;
  LONG data = change.value;
  const DWORD type = DIDFT_GETTYPE(change.objectId);
  if (type == DIDFT_ABSAXIS) {
    data = AxisPosition(change.value, axisMin_, axisMax_);
    const auto last = axisPositions_.find(change.objectId);
    // An axis with no remembered position is assumed to be centred, so a first report at the
    // centre creates no item.
    const LONG previous = last != axisPositions_.end() ? last->second : AxisCentre();
    // Raw changes that scale to the same position are dropped here.
    if (data == previous) return;
    axisPositions_[change.objectId] = data;
    NoteRestState(change.objectId, change.offset, data == AxisCentre());
  } else if (type == DIDFT_PSHBUTTON) {
    // Bit 0x80 marks a button as down.
    NoteRestState(change.objectId, change.offset, (data & 0x80) == 0);
  }
  Append(change.offset, data, change.time, mapped->second);
}

void Device::NoteRestState(DWORD objectId, DWORD offset, bool atRest) {
  if (atRest) {
    offRest_.erase(objectId);
  } else {
    // The offset is stored because a later release item needs it and the object id alone does not
    // give it.
    offRest_[objectId] = offset;
  }
}

void Device::Append(DWORD offset, LONG data, DWORD time, UINT_PTR appData) {
  if (bufferSize_ == 0) return;
  // The oldest item makes room: with a size of 2, A and B followed by C leaves B and C and marks
  // the overflow.
  if (buffer_.size() >= bufferSize_) {
    buffer_.pop_front();
    overflowed_ = true;
  }
  buffer_.push_back(DIDEVICEOBJECTDATA{offset, static_cast<DWORD>(data), time,
                                       InputHub::Instance().NextSequence(), appData});
}

void Device::NoteActiveWindow(HWND active) {
  if (acquired_ && IsForeground() && active != window_) LoseAcquisition();
}

void Device::Unplug() {
  if (acquired_) LoseAcquisition();
  unplugged_ = true;
}

void Device::LoseAcquisition() {
  // Releases must be queued while the held states are still known. Append does not look at
  // acquired_, so the items stay readable after the loss.
  ReleaseHeldControls();
  acquired_ = false;
  inputLostPending_ = true;
  InputHub::Instance().DropExclusive(this);
}

// What was down is let go and what was off centre comes back, as the last
// items before the loss.
void Device::ReleaseHeldControls() {
  const DWORD now = SDL_GetTicks();
  for (const auto& [objectId, offset] : offRest_) {
    const LONG rest = DIDFT_GETTYPE(objectId) == DIDFT_ABSAXIS ? AxisCentre() : 0;
    // at() finds an entry because Deliver records only mapped objects, and SetActionMap clears
    // these states whenever it replaces the map.
    Append(offset, rest, now, actionMap_.at(objectId));
  }
  ForgetControlStates();
}

void Device::ForgetControlStates() {
  offRest_.clear();
  axisPositions_.clear();
}

}  // namespace platform::dinput
