/*
 * Remembers, for one drawing pass, which surfaces of a list are locked and the description each
 * lock gave. Snapshot sizes two parallel arrays to the list, Lock fills an entry on first use and
 * returns the stored one afterwards, and Release unlocks what was flagged. A record's slot is the
 * index into both arrays. Release must run before Free or destruction, since those drop the flags
 * without unlocking anything.
 */
#include "engine/directdraw/KGLockedSurfaceTable.h"

#include <new>

KGLockedSurfaceTable::~KGLockedSurfaceTable() { Free(); }

void KGLockedSurfaceTable::Free() {
  delete[] locked;
  delete[] descriptions;
  locked = nullptr;
  descriptions = nullptr;
  count = capacity = 0;
}

bool KGLockedSurfaceTable::Snapshot(KGDirectDrawSurfaceList* surfaces) {
  list = surfaces;
  const int items = surfaces != nullptr ? surfaces->NumItems() : 0;
  // Arrays of the right size are reused without clearing, which relies on Release having reset the
  // flags.
  if (items == capacity) {
    count = items;
    return true;
  }
  Free();
  locked = new (std::nothrow) bool[items]();
  descriptions = new (std::nothrow) DDSURFACEDESC2[items]();
  if (locked == nullptr || descriptions == nullptr) {
    Free();
    return false;
  }
  count = capacity = items;
  return true;
}

void KGLockedSurfaceTable::Release(KGDirectDrawObjects* device) {
  for (int i = 0; i < count; ++i) {
    if (!locked[i]) continue;
    KGDirectDrawSurface* record = list->Get(i);
    if (record != nullptr && record->surface != nullptr) device->UnlockSurface(record->surface);
    locked[i] = false;
  }
}

DDSURFACEDESC2* KGLockedSurfaceTable::Lock(KGDirectDrawObjects* device, KGDirectDrawSurface* record) {
  const int slot = record->slot;
  // The bounds test comes first: after an empty or failed snapshot count is 0, so a null list is
  // not reached.
  if (slot < 0 || slot >= count || list->Get(slot) != record || record->surface == nullptr) return nullptr;
  if (locked[slot]) return &descriptions[slot];
  if (device->LockSurface(record->surface, &descriptions[slot]).IsError()) return nullptr;
  locked[slot] = true;
  return &descriptions[slot];
}
