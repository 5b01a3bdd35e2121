// An action the game registered (an id and a name) and the controls bound to
// it, at most one per key slot.
#pragma once

#include "engine/templates/KTVectorP.h"
#include "game/input/KInputTypes.h"

class KInputEngine;

// One control bound to an action; owns its binding.
class KIControl {
 public:
  KIControl(KInputEngine* engine, int key, KIControlBinding* binding)
      : engine_(engine), key_(key), binding_(binding) {}
  virtual ~KIControl() { delete binding_; }
  KIControl(const KIControl&) = delete;
  KIControl& operator=(const KIControl&) = delete;

  // The display name of the device object behind the control; null while
  // no action map has been built for it.
  virtual const char* GetControlName() = 0;

  int GetKey() const { return key_; }
  KIControlBinding* GetBinding() const { return binding_; }
  void ReplaceBinding(KIControlBinding* binding);

 protected:
  KInputEngine* engine_;

 private:
  int key_;
  KIControlBinding* binding_;
};

class KIAction {
 public:
  KIAction(KInputEngine* engine, int id, const char* name);
  virtual ~KIAction();
  KIAction(const KIAction&) = delete;
  KIAction& operator=(const KIAction&) = delete;

  virtual KIControl* CreateControl(int key, KIControlBinding* binding) = 0;

  int GetID() const { return id_; }
  // Null for an empty name.
  const char* GetName() const { return name_; }
  int GetNumControls() const { return controls_.itemCount; }
  // Null outside 0 .. count - 1.
  KIControl* GetControl(int index) { return controls_.Get(index); }
  KIControl* FindControl(int key);
  // Replaces the binding of the control in that slot, or adds a control.
  bool SetControl(int key, KIControlBinding* binding);
  void RemoveControl(int key);

 protected:
  KInputEngine* engine_;

 private:
  int FindControlIndex(int key);

  int id_;
  char* name_;
  KTVectorP<KIControl*> controls_{4, DefaultDeleteObject, VectorSortNone};
};
