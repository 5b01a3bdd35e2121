// The input engine over the platform's input devices: enumerates the
// keyboard, mouse, joysticks and gamepads, gives every device an action map
// of the bindings that name it, and per Update dispatches each buffered
// item to the handler of the action it was mapped to.
#pragma once

#include "game/input/KInputEngine.h"
#include "platform/directinput8/dinput8.h"

class KIControllerDI;

// DirectInput8Create, or a stand-in for it.
using KDirectInputCreate = HRESULT (*)(HINSTANCE, DWORD, REFIID, LPVOID*, IUnknown*);

class KInputEngineDI : public KInputEngine {
 public:
  KInputEngineDI(HINSTANCE instance, HWND window, KDirectInputCreate create = &DirectInput8Create);
  ~KInputEngineDI() override;

  KIAction* CreateAction(int id, const char* name) override;
  bool Reconfigure(KIAction* action, KIControlBinding* binding) override;
  bool Initialize() override;
  bool Start() override;
  bool Update() override;

  HRESULT GetLastResult() const { return lastResult_; }

 private:
  struct Enumeration;
  static BOOL EnumerateDevice(const DIDEVICEINSTANCEA* device, LPVOID context);

  bool FailInitialize(const char* text);
  KIControlBinding* HandlerBindingFor(int actionId);
  void Dispatch(const DIDEVICEOBJECTDATA& item);
  double AxisValue(const KIControlBinding& binding, DWORD data);

  HRESULT lastResult_ = DI_OK;
  HINSTANCE instance_;
  HWND window_;
  IDirectInput8A* input_ = nullptr;
  KDirectInputCreate create_;
};
