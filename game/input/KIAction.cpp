// Actions and the slots of their controls.
#include "game/input/KIAction.h"

#include <cstring>

// Takes ownership of the new binding. It must not be the one already held, which is deleted first.
void KIControl::ReplaceBinding(KIControlBinding* binding) {
  delete binding_;
  binding_ = binding;
}

KIAction::KIAction(KInputEngine* engine, int id, const char* name)
    : engine_(engine), id_(id), name_(nullptr) {
  // The name is copied, so the caller's string may go away afterwards.
  if (name != nullptr && name[0] != '\0') {
    name_ = new char[std::strlen(name) + 1];
    std::strcpy(name_, name);
  }
}

KIAction::~KIAction() { delete[] name_; }

int KIAction::FindControlIndex(int key) {
  for (int i = 0; i < controls_.itemCount; ++i) {
    if (controls_.items[i]->GetKey() == key) return i;
  }
  return -1;
}

KIControl* KIAction::FindControl(int key) {
  const int index = FindControlIndex(key);
  return index >= 0 ? controls_.items[index] : nullptr;
}

// The binding belongs to the control from here on, whether an existing slot is reused or a new
// control is made.
bool KIAction::SetControl(int key, KIControlBinding* binding) {
  if (KIControl* existing = FindControl(key)) {
    existing->ReplaceBinding(binding);
    return true;
  }
  controls_.Add(CreateControl(key, binding));
  return true;
}

void KIAction::RemoveControl(int key) {
  const int index = FindControlIndex(key);
  if (index >= 0) controls_.Remove(index);
}
