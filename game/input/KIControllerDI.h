// One input device read through the platform's input devices: its action
// map, built from the bindings that name it, and its buffered events.
#pragma once

#include "engine/templates/KTVectorP.h"
#include "game/input/KIController.h"
#include "platform/directinput8/dinput8.h"

class KIControllerDI : public KIController {
 public:
  // Takes over the device reference.
  KIControllerDI(KInputEngine* engine, int index, KIControllerType type, IDirectInputDevice8A* device);
  ~KIControllerDI() override;

  bool Configure() override;
  bool Poll() override;

  KTVectorP<DIDEVICEOBJECTDATA*>& Events() { return events_; }
  // The mouse's absolute position, moved by its relative movements.
  int& MouseX() { return mouseX_; }
  int& MouseY() { return mouseY_; }

 private:
  void FreeFormat();
  bool Fail(const char* text);
  HRESULT ReadOne(DIDEVICEOBJECTDATA* item, DWORD* count);

  IDirectInputDevice8A* device_;
  DIACTIONFORMATA* format_ = nullptr;
  KTVectorP<DIDEVICEOBJECTDATA*> events_{10, DefaultDeleteObject, VectorSortNone};
  int mouseX_ = 0;
  int mouseY_ = 0;
  DWORD genre_ = 0;
};
