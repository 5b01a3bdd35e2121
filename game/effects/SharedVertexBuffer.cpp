/*
 * Counts the holders of a vertex buffer in a plain int without locking, and ignores null records.
 */
#include "game/effects/SharedVertexBuffer.h"

#include "engine/direct3d/KGDirect3DResources.h"

void AddReference(KSharedVertexBuffer* shared) {
  if (shared != nullptr) ++shared->references;
}

void ReleaseReference(KSharedVertexBuffer* shared) {
  if (shared == nullptr || --shared->references > 0) return;
  delete shared->buffer;
  delete shared;
}
