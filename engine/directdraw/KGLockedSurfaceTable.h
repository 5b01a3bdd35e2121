// The once-per-pass locks of one of the device's image-surface lists: a
// snapshot of the list at the start of a drawing pass, the description of
// every surface locked during it, and the release of them all at its end.
#pragma once

#include <cstdint>

#include "engine/directdraw/KGDirectDrawObjects.h"

class KGLockedSurfaceTable {
 public:
  KGLockedSurfaceTable() = default;
  ~KGLockedSurfaceTable();
  KGLockedSurfaceTable(const KGLockedSurfaceTable&) = delete;
  KGLockedSurfaceTable& operator=(const KGLockedSurfaceTable&) = delete;

  // False when the table for the list could not be made: nothing is
  // lockable in that pass.
  bool Snapshot(KGDirectDrawSurfaceList* surfaces);
  void Release(KGDirectDrawObjects* device);
  // Null when the lock fails, and for a record the snapshot does not hold at
  // its slot (one added during the pass).
  DDSURFACEDESC2* Lock(KGDirectDrawObjects* device, KGDirectDrawSurface* record);
  void Free();

 private:
  KGDirectDrawSurfaceList* list = nullptr;
  int count = 0;
  int capacity = 0;
  bool* locked = nullptr;
  DDSURFACEDESC2* descriptions = nullptr;
};
