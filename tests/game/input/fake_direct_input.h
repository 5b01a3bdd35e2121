// In-memory input devices for the engine's tests: a device is a queue of
// object data with scripted results, and records what the engine asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/directinput8/dinput8.h"

namespace input_test {

// Stands in for DirectInput with objects that live in the test and never delete themselves.
// CreateFakeInput hands the engine the current FakeInput, which enumerates its devices and gives
// them out by GUID. The engine then sets levels, builds and attaches action maps, acquires and
// reads. A test sets the result fields and queues data before such a call, and looks at the
// counters and recorded arguments after it.
class FakeDevice final : public IDirectInputDevice8A {
 public:
  // The id becomes the last byte of the GUID and is all that tells two devices apart, so each
  // device of a test needs its own.
  FakeDevice(DWORD type, const char* name, BYTE id) : type_(type), name_(name) { guid_.Data4[7] = id; }

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++references; }
  // Only counts down and frees nothing, so a test can still read the count after the engine has
  // let go.
  ULONG Release() override { return --references; }

  // Failed attempts count too; only a successful result marks the device as acquired.
  HRESULT Acquire() override {
    ++acquires;
    acquired = SUCCEEDED(acquireResult);
    return acquireResult;
  }
  HRESULT Unacquire() override {
    ++unacquires;
    acquired = false;
    return DI_OK;
  }
  HRESULT SetCooperativeLevel(HWND, DWORD flags) override {
    // Recorded even when levelResult is a failure.
    level = flags;
    return levelResult;
  }
  // Scripted results come first, then the queued items, then DI_OK with none.
  HRESULT GetDeviceData(DWORD size, DIDEVICEOBJECTDATA* data, DWORD* inOut, DWORD) override {
    ++reads;
    if (size != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
    // One scripted result is used up per read. A failure leaves the queued items alone, so with
    // one failure and one item the first read fails and the second delivers the item. A success
    // code falls through to the items.
    if (!readResults.empty()) {
      const HRESULT result = readResults.front();
      readResults.pop_front();
      if (FAILED(result)) {
        *inOut = 0;
        return result;
      }
    }
    if (items.empty()) {
      *inOut = 0;
      return DI_OK;
    }
    *data = items.front();
    // One item per read whatever room the caller offers, so a caller has to read on until the
    // count is 0.
    items.pop_front();
    *inOut = 1;
    return DI_OK;
  }
  // Maps every entry to a button whose instance is its position plus one.
  HRESULT BuildActionMap(DIACTIONFORMATA* format, LPCSTR, DWORD flags) override {
    buildFlags = flags;
    for (DWORD i = 0; i < format->dwNumActions; ++i) {
      format->rgoAction[i].guidInstance = guid_;
      // Entry 0 becomes 0x0104, entry 1 0x0204 and so on: the instance sits above the low byte,
      // the button type in it.
      format->rgoAction[i].dwObjID = DIDFT_MAKEINSTANCE(i + 1) | DIDFT_PSHBUTTON;
      format->rgoAction[i].dwHow = DIAH_HWDEFAULT;
    }
    return buildResult;
  }
  HRESULT SetActionMap(DIACTIONFORMATA* format, LPCSTR, DWORD) override {
    // Copies the entries, but their name pointers still refer to the caller's text.
    mapped.assign(format->rgoAction, format->rgoAction + format->dwNumActions);
    bufferSize = format->dwBufferSize;
    return setResult;
  }

  void Queue(UINT_PTR appData, DWORD data) { items.push_back(DIDEVICEOBJECTDATA{0, data, 0, 0, appData}); }

  DIDEVICEINSTANCEA Instance() const {
    DIDEVICEINSTANCEA instance{};
    instance.dwSize = sizeof instance;
    instance.guidInstance = guid_;
    instance.dwDevType = type_;
    // One byte less than the array, which starts zeroed, so a name cut short still ends in a zero.
    name_.copy(instance.tszInstanceName, sizeof instance.tszInstanceName - 1);
    return instance;
  }
  const GUID& guid() const { return guid_; }

  // Starts at 1 for the test's own hold; the engine's references come on top.
  ULONG references = 1;
  int acquires = 0;
  int unacquires = 0;
  int reads = 0;
  bool acquired = false;
  DWORD level = 0;
  DWORD buildFlags = 0;
  DWORD bufferSize = 0;
  HRESULT acquireResult = DI_OK;
  HRESULT levelResult = DI_OK;
  HRESULT buildResult = DI_OK;
  HRESULT setResult = DI_OK;
  std::deque<HRESULT> readResults;
  std::deque<DIDEVICEOBJECTDATA> items;
  std::vector<DIACTIONA> mapped;  // the entries of the last SetActionMap

 private:
  DWORD type_;
  std::string name_;
  GUID guid_{0x1234, 0, 0, {}};
};

class FakeInput final : public IDirectInput8A {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }

  HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8A** device, IUnknown*) override {
    if (FAILED(createResult)) return createResult;
    for (FakeDevice* candidate : devices) {
      if (candidate->guid() == instance) {
        // The caller gets a reference of its own, so an engine that releases properly brings the
        // count back to 1.
        candidate->AddRef();
        *device = candidate;
        return DI_OK;
      }
    }
    return DIERR_DEVICENOTREG;
  }
  HRESULT EnumDevices(DWORD, LPDIENUMDEVICESCALLBACKA callback, LPVOID context, DWORD flags) override {
    enumFlags = flags;
    if (FAILED(enumResult)) return enumResult;
    for (const FakeDevice* device : devices) {
      // Lives for one turn of the loop only, so the callback must copy what it wants to keep.
      const DIDEVICEINSTANCEA instance = device->Instance();
      if (callback(&instance, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }

  ULONG references = 1;
  DWORD enumFlags = 0;
  HRESULT createResult = DI_OK;
  HRESULT enumResult = DI_OK;
  std::vector<FakeDevice*> devices;
};

// The input object the engine under test creates.
inline FakeInput* currentInput = nullptr;
// Shared by all tests of the program, so a fixture has to reset it before each one.
inline HRESULT createInputResult = DI_OK;

// Gives out the object without AddRef: the count of 1 it starts with passes to the engine, whose
// Release brings it to 0.
inline HRESULT CreateFakeInput(HINSTANCE, DWORD version, REFIID interfaceId, LPVOID* object, IUnknown*) {
  if (FAILED(createInputResult)) return createInputResult;
  if (version != 0x0800 || !(interfaceId == IID_IDirectInput8A)) return DIERR_INVALIDPARAM;
  *object = static_cast<IDirectInput8A*>(currentInput);
  return DI_OK;
}

}  // namespace input_test
