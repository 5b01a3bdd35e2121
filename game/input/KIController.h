// One input device as the engine sees it: its place in the controller list,
// its type, and whether it has an action map and is acquired.
#pragma once

#include "game/input/KInputTypes.h"

class KInputEngine;

class KIController {
 public:
  KIController(KInputEngine* engine, int index, KIControllerType type)
      : engine_(engine), index_(index), type_(type) {}
  virtual ~KIController() = default;
  KIController(const KIController&) = delete;
  KIController& operator=(const KIController&) = delete;

  // Builds and attaches the device's action map from the current bindings,
  // then acquires it.
  virtual bool Configure() = 0;
  // Reads the device's buffered events into the controller's event list.
  virtual bool Poll() = 0;

  int GetIndex() const { return index_; }
  KIControllerType GetType() const { return type_; }
  bool IsInUse() const { return inUse_; }
  bool IsActive() const { return active_; }

 protected:
  KInputEngine* engine_;
  bool inUse_ = false;
  bool active_ = false;

 private:
  int index_;
  KIControllerType type_;
};
