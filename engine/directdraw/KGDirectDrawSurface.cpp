/*
 * Deleting a record drops its surface reference; a null pointer releases nothing.
 */
#include "engine/directdraw/KGDirectDrawSurface.h"

KGDirectDrawSurface::~KGDirectDrawSurface() {
  if (surface != nullptr) surface->Release();
}
