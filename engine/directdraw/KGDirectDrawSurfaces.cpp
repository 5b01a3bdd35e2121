// The device owner's surface records, locks, clearing, gamma ramp, clipping
// and window queries.
#include <cstring>
#include <new>

#include "engine/core/BackEndWindowQueries.h"
#include "engine/directdraw/KGDirectDrawObjects.h"
#include "engine/directdraw/KGViewPortDirectDraw.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"

namespace {

// All four bits must be present: KindMustBeSystemMemory compares the masked caps with the whole
// set, so a driver that only shrinks does not qualify.
constexpr DWORD kStretchAndShrink =
    DDFXCAPS_BLTSHRINKX | DDFXCAPS_BLTSHRINKY | DDFXCAPS_BLTSTRETCHX | DDFXCAPS_BLTSTRETCHY;

// Slots and page numbers index the per-pass lock tables, so they follow
// every removal.
void RenumberSlots(KGDirectDrawSurfaceList* list) {
  for (int i = 0; i < list->NumItems(); ++i) list->Get(i)->slot = i;
}

// Returns the first index whose record carries the id, or -1 for no match or a null list, so a
// lookup also works while no list exists.
int FindSurface(KGDirectDrawSurfaceList* list, int id) {
  if (list == nullptr) return -1;
  for (int i = 0; i < list->NumItems(); ++i)
    if (list->Get(i)->id == id) return i;
  return -1;
}

}  // namespace

// The driver test counts only while the engine allows video memory, and needs stretched blits plus
// every bit of kStretchAndShrink. forceSystemMemory decides alone, whatever the driver reports.
bool KGDirectDrawObjects::KindMustBeSystemMemory() const {
  const bool videoCapable = !systemMemorySurfacesOnly && (driverCaps.dwCaps & DDCAPS_BLTSTRETCH) != 0 &&
                            (driverCaps.dwFXCaps & kStretchAndShrink) == kStretchAndShrink;
  return (engine->allowVideoMemory && !videoCapable) || engine->forceSystemMemory;
}

IDirectDrawSurface7* KGDirectDrawObjects::MakeOffscreenSurface(int width, int height, KGDirectDrawSurfaceType kind,
                                                              HRESULT* result, const DDPIXELFORMAT* format) {
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  description.dwWidth = static_cast<DWORD>(width);
  description.dwHeight = static_cast<DWORD>(height);
  description.ddsCaps.dwCaps =
      DDSCAPS_OFFSCREENPLAIN | (kind == KGDirectDrawVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
  // Without the pixel-format flag DirectDraw gives the surface the format of the primary surface,
  // so callers pass a format only to differ from it.
  if (format != nullptr) {
    description.dwFlags |= DDSD_PIXELFORMAT;
    description.ddpfPixelFormat = *format;
  }
  IDirectDrawSurface7* surface = nullptr;
  // A null directDraw takes the same path as a refused creation: the caller gets null and, if it
  // asked, an error code.
  HRESULT created = directDraw == nullptr ? DDERR_GENERIC : directDraw->CreateSurface(&description, &surface, nullptr);
  if (result != nullptr) *result = created;
  return created == DD_OK ? surface : nullptr;
}

// A video-memory request the driver refuses lands in system memory but keeps
// its kind.
KGDirectDrawSurface* KGDirectDrawObjects::CreateSurface(int width, int height, KGDirectDrawSurfaceType kind,
                                                        bool keepKind) {
  auto* record = new (std::nothrow) KGDirectDrawSurface;
  if (record == nullptr) return nullptr;
  record->width = width;
  record->height = height;
  record->kind = record->requestedKind = kind;
  // Only kind is lowered here; requestedKind still tells what the caller asked for. Callers
  // passing keepKind skip the driver test altogether.
  if (!keepKind && KindMustBeSystemMemory()) record->kind = KGDirectDrawSystemMemory;
  record->surface = MakeOffscreenSurface(width, height, record->kind);
  if (record->surface == nullptr && record->kind == KGDirectDrawVideoMemory)
    record->surface = MakeOffscreenSurface(width, height, KGDirectDrawSystemMemory);
  if (record->surface == nullptr) {
    // The surface pointer is null here, so the destructor has nothing to release.
    delete record;
    return nullptr;
  }
  // New surface memory has undefined contents, so it is cleared before anyone can draw from it.
  ClearSurface(record->surface, true, nullptr, 0);
  return record;
}

// Swaps the surface inside an existing record, so pointers to the record, its id and its slot stay
// valid. The old pixels are not carried over. On failure the record remains with a null surface,
// which users of it must expect.
bool KGDirectDrawObjects::RecreateSurface(KGDirectDrawSurface* record) {
  if (record->surface != nullptr) record->surface->Release();
  record->surface = nullptr;
  // Passing keepKind makes the new surface follow the kind already settled for this record instead
  // of testing the driver again.
  KGDirectDrawSurface* fresh = CreateSurface(record->width, record->height, record->kind, true);
  if (fresh == nullptr) return false;
  record->surface = fresh->surface;
  // The surface now belongs to the old record; without this, deleting the temporary one would
  // release it.
  fresh->surface = nullptr;
  delete fresh;
  return true;
}

KGDirectDrawSurface* KGDirectDrawObjects::CreateOtherSurface(int id, int width, int height) {
  // Ids are unique in this list: a second request for a listed id gets null, not the existing
  // record.
  if (GetOtherSurface(id) != nullptr) return nullptr;
  KGDirectDrawSurface* record = CreateSurface(width, height, KGDirectDrawSystemMemory, true);
  if (record == nullptr) return nullptr;
  record->id = id;
  // The count before adding is the index the record will get: with three listed, the new one has
  // slot 3.
  record->slot = otherSurfaces->NumItems();
  otherSurfaces->Add(record);
  return record;
}

KGDirectDrawSurface* KGDirectDrawObjects::GetOtherSurface(int id) {
  const int index = FindSurface(otherSurfaces, id);
  return index < 0 ? nullptr : otherSurfaces->Get(index);
}

bool KGDirectDrawObjects::RemoveOtherSurface(int id) {
  const int index = FindSurface(otherSurfaces, id);
  if (index < 0 || !otherSurfaces->Remove(index)) return false;
  RenumberSlots(otherSurfaces);
  return true;
}

void KGDirectDrawObjects::FreeTileSetSurfaces(int tileSetId) {
  if (!initialized) return;
  // The index advances only when nothing was removed, because after a removal another record sits
  // at i and would be skipped.
  for (int i = 0; i < tilePageSurfaces->NumItems();) {
    if (tilePageSurfaces->Get(i)->id == tileSetId)
      tilePageSurfaces->Remove(i);
    else
      ++i;
  }
  RenumberSlots(tilePageSurfaces);
}

// Drops the surfaces but leaves the records listed, so RecreateSurface can refill them. Nulling
// each pointer keeps the record's destructor from releasing the surface a second time.
void KGDirectDrawObjects::ClearSurfaceList(KGDirectDrawSurfaceList* list) {
  for (int i = 0; i < list->NumItems(); ++i) {
    KGDirectDrawSurface* record = list->Get(i);
    if (record->surface != nullptr) record->surface->Release();
    record->surface = nullptr;
  }
}

KGError KGDirectDrawObjects::LockSurface(IDirectDrawSurface7* surface, DDSURFACEDESC2* description) {
  *description = DDSURFACEDESC2{};
  // DirectDraw rejects a description whose size field is not set.
  description->dwSize = sizeof *description;
  HRESULT result = surface->Lock(nullptr, description, DDLOCK_WAIT, nullptr);
  // A busy surface is taken to be still locked, so it is unlocked once and locked again. Pixel
  // pointers from the earlier lock must not be used after that.
  if (result == DDERR_SURFACEBUSY) {
    if (surface->Unlock(nullptr) != DD_OK) return KGError("Surface Lock Failure");
    result = surface->Lock(nullptr, description, DDLOCK_WAIT, nullptr);
  }
  if (result != DD_OK) return KGError("Surface Lock Failure");
  return KGError();
}

KGError KGDirectDrawObjects::UnlockSurface(IDirectDrawSurface7* surface) {
  if (surface->Unlock(nullptr) != DD_OK) return KGError(KGErrorFailed);
  return KGError();
}

KGError KGDirectDrawObjects::ClearSurface(IDirectDrawSurface7* surface, bool colorFill, RECT* area,
                                          std::uint32_t color) {
  fillEffect.dwFillColor = color;
  // The blitter is tried first; the lock and memset below run only when the caller declines the
  // fill or the driver fails it.
  if (colorFill && surface->Blt(area, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fillEffect) == DD_OK)
    return KGError();
  // lockDescription is shared by the whole object, so its pointer and pitch hold only until the
  // next call that locks through it.
  if (LockSurface(surface, &lockDescription).IsError()) return KGError("Color Fill Failure");
  auto* first = static_cast<std::uint8_t*>(lockDescription.lpSurface);
  const long pitch = lockDescription.lPitch;
  if (area == nullptr) {
    std::memset(first, 0, static_cast<std::size_t>(pitch) * lockDescription.dwHeight);
  } else {
    // Right and bottom are exclusive. At 16 bits per pixel, an area from left 10 to right 30
    // starts 20 bytes into each row and clears 40 bytes. Rows are stepped by pitch, which may
    // exceed the visible width.
    const std::size_t bytesPerPixel = lockDescription.ddpfPixelFormat.dwRGBBitCount / 8;
    for (long row = area->top; row < area->bottom; ++row)
      std::memset(first + row * pitch + area->left * static_cast<long>(bytesPerPixel), 0,
                  static_cast<std::size_t>(area->right - area->left) * bytesPerPixel);
  }
  return UnlockSurface(surface);
}

// Expects three tables in the order red, green, blue. Each must hold 256 words, since the copy
// sizes come from DDGAMMARAMP and not from the caller.
KGError KGDirectDrawObjects::ChangeGammaRamp(std::uint16_t* const* ramps) {
  if (!initialized) return KGError("DirectDraw Objects Not Initialized");
  if ((driverCaps.dwCaps2 & DDCAPS2_PRIMARYGAMMA) == 0)
    return KGError("Hardware Does Not Support Dynamic Gamma Ramps");
  IDirectDrawGammaControl* control = nullptr;
  if (primarySurface->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&control)) != S_OK)
    return KGError("Could Not Query Surface For Gamma Control Interface");
  auto* ramp = new (std::nothrow) DDGAMMARAMP;
  if (ramp == nullptr) {
    control->Release();
    return KGError("Could Not Allocate Memory for Gamma Ramp Structure");
  }
  std::memcpy(ramp->red, ramps[0], sizeof ramp->red);
  std::memcpy(ramp->green, ramps[1], sizeof ramp->green);
  std::memcpy(ramp->blue, ramps[2], sizeof ramp->blue);
  const HRESULT result = control->SetGammaRamp(0, ramp);
  // The interface and the ramp are freed before the result is looked at, so success and failure
  // both leave nothing behind.
  control->Release();
  delete ramp;
  if (result != DD_OK) return KGError("Surface Failed To Accept New Gamma Ramp");
  return KGError();
}

KGError KGDirectDrawObjects::ClipToViewPort(int viewPortId) {
  auto* viewPort = static_cast<KGViewPortDirectDraw*>(engine->GetViewPort(viewPortId));
  if (viewPort == nullptr) return KGError("Failed to Find Viewport\nID: %i", viewPortId);
  // The clipper takes a region, so a viewport of several rectangles can be clipped exactly, unlike
  // the single rectangle of SetClipLimitsToViewPort.
  if (mainClipper == nullptr || mainClipper->SetClipList(viewPort->GetClipRegion(), 0) != DD_OK)
    return KGError("Failure To Set Clipper Limits To Viewport");
  return KGError();
}

KGError KGDirectDrawObjects::ClipToScreen() {
  if (mainClipper == nullptr || mainClipper->SetClipList(screenRegion, 0) != DD_OK)
    return KGError("Failure To Set Clipper Limits To Screen");
  return KGError();
}

void KGDirectDrawObjects::SetClipLimitsToViewPort(int viewPortId) {
  auto* viewPort = static_cast<KGViewPortDirectDraw*>(engine->GetViewPort(viewPortId));
  if (viewPort == nullptr) return;
  const RECT area = viewPort->GetClipRectangle();
  // RECT excludes its right and bottom edges while the limits include them: a 640 by 480 area at
  // the origin gives limits 0, 0, 639, 479.
  SetClipLimits(area.left, area.top, area.right - 1, area.bottom - 1);
}

RECT KGDirectDrawObjects::GetClientArea() { return ClientAreaOf(window); }

RECT KGDirectDrawObjects::GetClientScreenArea() { return ClientScreenAreaOf(window); }
