// The ambient list as tests read it: how many actors of one kind it holds,
// and the first of them.
#pragma once

#include <typeinfo>

#include "game/play/AmbientActor.h"
#include "game/shell/GameState.h"

namespace play_test {

template <class Kind>
int CountAmbient() {
  int n = 0;
  for (AmbientActor* a = Game.AmbientList->GetFirst(); a != nullptr; a = Game.AmbientList->GetNext()) {
    n += typeid(*a) == typeid(Kind);
  }
  return n;
}

template <class Kind>
Kind* FirstAmbient() {
  for (AmbientActor* a = Game.AmbientList->GetFirst(); a != nullptr; a = Game.AmbientList->GetNext()) {
    if (typeid(*a) == typeid(Kind)) return static_cast<Kind*>(a);
  }
  return nullptr;
}

}  // namespace play_test
