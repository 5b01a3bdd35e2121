// A fixture for tests of the input devices: the active window they cooperate
// with, the input object, helpers that push SDL input events, action formats
// and a reader that drains a device.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/directinput8/dinput8.h"
#include "platform/window_state.h"
#include "platform/win_user.h"

namespace dinput_test {

// Gives each test a window, a DirectInput 8 object and devices that cooperate with that window,
// plus the means to feed input and drain a device. The window has to exist before Create, which
// ties the device to it. An ActionFormat then passes through Map, which builds, sets and acquires
// in that order, and only then does ReadAll have something to collect. TearDown undoes this in
// reverse: devices, input object, window.
inline constexpr DWORD kForegroundShared = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
inline constexpr DWORD kForegroundExclusive = DISCL_EXCLUSIVE | DISCL_FOREGROUND;
inline constexpr DWORD kGenre = 0x22000000;

struct Reading {
  std::vector<DIDEVICEOBJECTDATA> items;
  // Success when the buffer ran dry, a failure code otherwise; items read before a failure are
  // kept.
  HRESULT last;  // the result that ended the reading
};

// The entries of one device's action map, as the game fills them.
class ActionFormat {
 public:
  explicit ActionFormat(std::vector<std::pair<UINT_PTR, DWORD>> appDataAndSemantics) {
    for (const auto& [appData, semantic] : appDataAndSemantics) {
      DIACTIONA action{};
      action.uAppData = appData;
      action.dwSemantic = semantic;
      action.dwFlags = DIA_APPFIXED;
      action.lptszActionName = "action";
      actions_.push_back(action);
    }
    format_.dwSize = sizeof(DIACTIONFORMATA);
    format_.dwActionSize = sizeof(DIACTIONA);
    // Four bytes of packet data for each action, so three actions give 12.
    format_.dwDataSize = 4 * static_cast<DWORD>(actions_.size());
    format_.dwNumActions = static_cast<DWORD>(actions_.size());
    // Taken after the last push_back, because a growing vector moves its elements and would leave
    // this pointer dangling.
    format_.rgoAction = actions_.data();
    format_.dwGenre = kGenre;
    // The keyboard overflow test expects exactly this many items to survive, so change both
    // together.
    format_.dwBufferSize = 32;
    format_.lAxisMin = -1000;
    format_.lAxisMax = 1000;
    std::strcpy(format_.tszActionMap, "Default Mapping");
  }

  DIACTIONFORMATA* get() { return &format_; }
  // Changes made through the reference show up in get(), whose format points at these same
  // elements.
  DIACTIONA& operator[](int index) { return actions_[index]; }

 private:
  std::vector<DIACTIONA> actions_;
  DIACTIONFORMATA format_{};
};

class InputDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "INPUTTEST";
    RegisterClassExA(&windowClass);
    window_ = CreateWindowExA(0, "INPUTTEST", "input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    void* input = nullptr;
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, &input, nullptr),
              DI_OK);
    input_ = static_cast<IDirectInput8A*>(input);
    DispatchMessages();
    // Drops keyboard, mouse, joystick and controller events left in SDL's queue, so that a test
    // reads just what it pushed itself.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_CONTROLLERSENSORUPDATE);
  }

  void TearDown() override {
    for (IDirectInputDevice8A* device : devices_) device->Release();
    input_->Release();
    DestroyWindow(window_);
    DispatchMessages();
  }

  // Uses EXPECT because fatal assertions need a void function. The fixture keeps the reference and
  // releases it in TearDown, even when setting the level fails, so tests must not release the
  // device.
  IDirectInputDevice8A* Create(const GUID& instance, DWORD level = kForegroundShared) {
    IDirectInputDevice8A* device = nullptr;
    EXPECT_EQ(input_->CreateDevice(instance, &device, nullptr), DI_OK);
    if (device == nullptr) return nullptr;
    devices_.push_back(device);
    EXPECT_EQ(device->SetCooperativeLevel(window_, level), DI_OK);
    return device;
  }

  // Builds, sets and acquires the map.
  static void Map(IDirectInputDevice8A* device, ActionFormat& format) {
    ASSERT_EQ(device->BuildActionMap(format.get(), nullptr, DIDBAM_HWDEFAULTS), DI_OK);
    ASSERT_EQ(device->SetActionMap(format.get(), nullptr, 0), DI_OK);
    ASSERT_EQ(device->Acquire(), DI_OK);
  }

  // One item at a time, as the input engine reads, until none comes or a
  // read fails.
  static Reading ReadAll(IDirectInputDevice8A* device) {
    Reading reading{{}, DI_OK};
    for (;;) {
      DIDEVICEOBJECTDATA item{};
      // Capacity on the way in and items delivered on the way out, hence the reset in each round.
      DWORD count = 1;
      reading.last = device->GetDeviceData(sizeof item, &item, &count, 0);
      // DI_BUFFEROVERFLOW is a success code and does not end the loop by itself.
      if (FAILED(reading.last) || count == 0) return reading;
      reading.items.push_back(item);
    }
  }

  static void PushKey(SDL_Scancode key, bool down, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    // The key symbol stays zero, so the device has to go by the scancode.
    event.key.keysym.scancode = key;
    SDL_PushEvent(&event);
  }

  void ChangeFocus(platform::WindowEvent event) {
    platform::PushWindowEvent(window_, event);
    DispatchMessages();
  }

  static void DispatchMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }

  HWND window_ = nullptr;
  IDirectInput8A* input_ = nullptr;

 private:
  std::vector<IDirectInputDevice8A*> devices_;
};

}  // namespace dinput_test
