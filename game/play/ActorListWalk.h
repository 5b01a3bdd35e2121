// The per-step walk of an owning actor list: each actor is updated once and
// one that answers false leaves the list, which deletes it.
#pragma once

#include "engine/templates/KTLinkedP.h"

// With the cursor kept during each update, an update may add actors to the
// list (they are walked in the same pass) without moving the walk.
template <class T, class Update>
void UpdateRemovingFinished(KTLinkedP<T*>* list, bool keepCursor, Update update) {
  if (list == nullptr) return;
  T* actor = list->GetFirst();
  while (actor != nullptr) {
    if (keepCursor) list->keepCursor = true;
    const bool alive = update(actor);
    if (keepCursor) list->keepCursor = false;
    if (alive) {
      actor = list->GetNext();
    } else {
      list->RemoveCurrent(true);
      actor = list->GetCurrent();
    }
  }
}
