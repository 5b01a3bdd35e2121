// The device owner's life: the window and display mode for the screen mode,
// the DirectDraw objects built in order (each failure named), the rebuild on
// a screen-mode change and the release of everything at the end.
#include "engine/directdraw/KGDirectDrawObjects.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/BackEndWindowQueries.h"
#include "engine/directdraw/KGDirectDrawErrors.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "platform/win_user.h"

namespace {

// Initialize and Kill are a pair around one chain: window and cooperative level, display mode or
// desktop depth, primary surface, buffers, palettes. The engine's fullScreen flag chooses the
// branch at each of these stages. A failed stage returns at once and leaves what was already built
// in the members, and Kill copes with that because it tests or nulls each pointer.
// ChangeScreenMode runs the same chain again after a Kill that keeps the DirectDraw object and the
// surface lists.
constexpr DWORD kExclusiveFullScreen = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT;
// Three bytes (red, green, blue) for each of 256 entries: 3 x 256 = 768.
constexpr int kPaletteBytes = 768;
constexpr int kPaletteEntries = 256;

// One driver test and the complete error text returned when the test gives false.
struct CapabilityRequirement {
  bool (*met)(const DDCAPS&);
  const char* message;
};

// Tested in this order, so the first unmet entry names the failure. The DDCAPS_NOHARDWARE test is
// inverted, because that flag reports something lacking and must be clear.
constexpr CapabilityRequirement kRequirements[] = {
    {[](const DDCAPS& c) { return (c.dwCaps & DDCAPS_BLT) != 0; }, "Driver Doesn't Support Blit Operations"},
    {[](const DDCAPS& c) { return (c.dwCaps & DDCAPS_COLORKEY) != 0; }, "Driver Doesn't Support Color Keying"},
    {[](const DDCAPS& c) { return (c.dwCaps & DDCAPS_NOHARDWARE) == 0; },
     "Driver Doesn't Support Hardware Operations"},
    {[](const DDCAPS& c) { return (c.dwCKeyCaps & DDCKEYCAPS_SRCBLT) != 0; },
     "Driver Doesn't Support Source Key Blits"},
};

// The message needs one %s, the place for the text of the DirectDraw result.
KGError DirectDrawFailure(const char* message, HRESULT result) {
  return KGError(message, GetDDErrorString(result));
}

// Nulling the pointer makes a second call do nothing, so Kill can run after a partial set-up or
// twice in a row.
template <class T>
void ReleaseAndNull(T*& object) {
  if (object == nullptr) return;
  object->Release();
  object = nullptr;
}

}  // namespace

// Only allocates the lists and touches neither the window nor DirectDraw. A failed allocation is
// kept in created, which Initialize and ChangeScreenMode test before anything else.
KGDirectDrawObjects::KGDirectDrawObjects(KGraphicsEngineDirectDraw* owner, KGDirectDrawInit init)
    : engine(owner), window(init.window), systemMemorySurfacesOnly(init.systemMemorySurfaces != 0) {
  // DirectDraw identifies the version of a structure by its size field. Setting it once here
  // serves every later use of the member.
  fillEffect.dwSize = sizeof fillEffect;
  tilePageSurfaces = new (std::nothrow) KGDirectDrawSurfaceList(10, DefaultDeleteObject, VectorSortNone);
  spriteSurfaces = new (std::nothrow) KGDirectDrawSurfaceList(10, DefaultDeleteObject, VectorSortNone);
  otherSurfaces = new (std::nothrow) KGDirectDrawSurfaceList(10, DefaultDeleteObject, VectorSortNone);
  savedTilePages = new (std::nothrow) KGDirectDrawSavedList(4, DefaultDeleteObject, VectorSortNone);
  savedSprites = new (std::nothrow) KGDirectDrawSavedList(4, DefaultDeleteObject, VectorSortNone);
  savedOthers = new (std::nothrow) KGDirectDrawSavedList(4, DefaultDeleteObject, VectorSortNone);
  created = tilePageSurfaces != nullptr && spriteSurfaces != nullptr && otherSurfaces != nullptr &&
            savedTilePages != nullptr && savedSprites != nullptr && savedOthers != nullptr;
}

// Kill has to come before the deletes, since it clears the three surface lists while a DirectDraw
// object exists. When a list could not be allocated, Initialize never made that object, so Kill
// does not reach the null list.
KGDirectDrawObjects::~KGDirectDrawObjects() {
  Kill(false);
  delete tilePageSurfaces;
  delete spriteSurfaces;
  delete otherSurfaces;
  delete savedTilePages;
  delete savedSprites;
  delete savedOthers;
  KillPaletteUseCount();
  delete[] paletteCopy;
}

// Runs on first start and again from RebuildForScreenMode. It refuses to run while initialized is
// set, so Kill must come between two successful calls.
KGError KGDirectDrawObjects::Initialize() {
  if (!created) return KGError("DirectDraw Objects Creation");
  if (initialized) return KGError("DirectDraw Objects Already Initialized");
  if (window == nullptr) window = GetActiveWindow();
  if (window == nullptr) return KGError("Main Application Window Not Accessible");
  // The returned style is used only by PrepareWindow; full screen needs no more than the change to
  // the window itself.
  const DWORD style = ApplyScreenModeStyles(window, engine->fullScreen);
  KGError error;
  // On a screen-mode change the object is still there, and with it the capabilities read when it
  // was created.
  if (directDraw == nullptr) {
    error = CreateDirectDrawObject();
    if (error.IsError()) return error;
  }
  // DirectDraw wants the cooperative level before a mode change or the creation of a surface, and
  // exclusive full screen is needed for a flipping primary.
  const HRESULT level = directDraw->SetCooperativeLevel(window, engine->fullScreen ? kExclusiveFullScreen : DDSCL_NORMAL);
  if (level != DD_OK) return DirectDrawFailure("Failure To Set Desired Cooperative Level - %s", level);
  // The mode must be settled before any surface exists, because the primary takes the size and
  // pixel format of the current mode.
  error = engine->fullScreen ? SetDisplayMode() : PrepareWindow(style);
  if (error.IsError()) return error;
  // The order is fixed: a full-screen back buffer is fetched from the primary surface, and the
  // palette is attached to that surface.
  for (KGError (KGDirectDrawObjects::*step)() :
       {&KGDirectDrawObjects::CreatePrimarySurface, &KGDirectDrawObjects::CreateBuffers,
        &KGDirectDrawObjects::CreatePalettes}) {
    error = (this->*step)();
    if (error.IsError()) return error;
  }
  // 1 is full screen, 2 is a window, and 0 means neither has been set up yet. Kill leaves the
  // value alone, so the next SetDisplayMode can tell that a window came before it.
  lastScreenMode = engine->fullScreen ? 1 : 2;
  // ShowCursor moves a counter rather than a switch; Kill makes the opposite call.
  if (!engine->showCursor) ShowCursor(FALSE);
  error = ClearBuffers();
  if (error.IsError()) return error;
  // Set last, so that it is true only when every step has succeeded.
  initialized = true;
  return KGError();
}

// Creates the object and accepts the driver only if it meets all of kRequirements.
KGError KGDirectDrawObjects::CreateDirectDrawObject() {
  HRESULT result = DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&directDraw), IID_IDirectDraw7, nullptr);
  if (result != DD_OK) {
    // A null pointer tells Kill that there is nothing to release and a later Initialize that the
    // object must still be made.
    directDraw = nullptr;
    return DirectDrawFailure("DirectDraw Object Creation Failure - %s", result);
  }
  driverCaps = DDCAPS{};
  driverCaps.dwSize = sizeof driverCaps;
  result = directDraw->GetCaps(&driverCaps, nullptr);
  if (result != DD_OK) return DirectDrawFailure("Failure To Retrieve Driver Capabilities - %s", result);
  for (const CapabilityRequirement& requirement : kRequirements)
    if (!requirement.met(driverCaps)) return KGError(requirement.message);
  capabilitiesRead = true;
  // Without this flag the driver needs system memory locked in place for its blits. CreateBuffers
  // then locks the pages of the frame buffer and ReleaseDirectDrawObjects unlocks them.
  pageLockingNeeded = (driverCaps.dwSVBCaps2 & DDCAPS2_NOPAGELOCKREQUIRED) == 0;
  return KGError();
}

// A window's set-up leaves its desktop depth in the engine; full screen asks
// for the depth the game wanted.
KGError KGDirectDrawObjects::SetDisplayMode() {
  // For example, full screen at 16 bits stores 16 as the initial depth, and a window on a 32-bit
  // desktop then sets colorDepth to 32. Back in full screen, the 2 in lastScreenMode brings 16
  // back.
  if (lastScreenMode == 2) engine->colorDepth = engine->initialColorDepth;
  engine->initialColorDepth = engine->colorDepth;
  const HRESULT result = directDraw->SetDisplayMode(static_cast<DWORD>(engine->width),
                                                    static_cast<DWORD>(engine->height),
                                                    static_cast<DWORD>(engine->colorDepth), 0, 0);
  if (result == DD_OK) return KGError();
  // Three ints take at most 11 characters each, the two separators 6 and the terminator 1, so 40
  // of the 48 bytes suffice.
  char mode[48];
  std::snprintf(mode, sizeof mode, "%i x %i x %i", engine->width, engine->height, engine->colorDepth);
  return KGError("Failure To Set Desired Screen Resolution - %s - %s", GetDDErrorString(result), mode);
}

// A window cannot choose its depth, so the engine takes over the desktop's, provided it supports
// it.
KGError KGDirectDrawObjects::PrepareWindow(DWORD style) {
  DEVMODEA desktop{};
  desktop.dmSize = sizeof desktop;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop))
    return KGError("Failure To Retrieve Desktop Settings");
  if (!engine->ColorDepthSupported(static_cast<int>(desktop.dmBitsPerPel)))
    return KGError("Windows is Running at an Unsupported Color Depth");
  engine->colorDepth = static_cast<int>(desktop.dmBitsPerPel);
  // CreateBuffers reads desktopArea for the size of the back buffer when that does not follow the
  // engine's resolution.
  desktopArea = CentreAndShowWindow(window, style, engine->width, engine->height);
  return KGError();
}

// In a window the primary's clipper keeps the presentation inside the
// visible parts of the window; nothing holds it but the primary surface.
KGError KGDirectDrawObjects::CreatePrimarySurface() {
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  // Full screen asks for a flipping chain with one back buffer, which CreateBuffers later fetches.
  // In a window the primary is the visible desktop itself and has no attached buffer.
  if (engine->fullScreen) {
    description.dwFlags |= DDSD_BACKBUFFERCOUNT;
    description.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    description.dwBackBufferCount = 1;
  }
  HRESULT result = directDraw->CreateSurface(&description, &primarySurface, nullptr);
  if (result != DD_OK) {
    primarySurface = nullptr;
    return DirectDrawFailure("Primary Surface Creation Failure - %s", result);
  }
  if (engine->fullScreen) return KGError();
  IDirectDrawClipper* clipper = nullptr;
  result = directDraw->CreateClipper(0, &clipper, nullptr);
  if (result != DD_OK) return DirectDrawFailure("Primary Surface Clipper Creation Failure - %s", result);
  result = clipper->SetHWnd(0, window);
  if (result != DD_OK) return DirectDrawFailure("Primary Surface Clipper Init Failure - %s", result);
  result = primarySurface->SetClipper(clipper);
  if (result != DD_OK) return DirectDrawFailure("Primary Surface Clipper Attach Failure - %s", result);
  return KGError();
}

// GetRegionData is called twice: without a buffer it returns the size needed, then it fills the
// block. One rectangle takes a 32-byte header and 16 bytes of RECT, 48 in all. The block is raw
// memory, which is why Kill frees it with operator delete.
void KGDirectDrawObjects::MakeScreenRegion() {
  HRGN region = CreateRectRgn(0, 0, engine->width, engine->height);
  const DWORD bytes = GetRegionData(region, 0, nullptr);
  screenRegion = static_cast<RGNDATA*>(::operator new(bytes, std::nothrow));
  if (screenRegion != nullptr) GetRegionData(region, bytes, screenRegion);
  DeleteObject(region);
}

KGError KGDirectDrawObjects::CreateBuffers() {
  MakeScreenRegion();
  HRESULT result = directDraw->CreateClipper(0, &mainClipper, nullptr);
  if (result != DD_OK) {
    mainClipper = nullptr;
    return DirectDrawFailure("Main Clipping Object Creation Failure - %s", result);
  }
  // Limits drawing through this clipper to the engine's width and height, even where the back
  // buffer is larger.
  result = mainClipper->SetClipList(screenRegion, 0);
  if (result != DD_OK) return DirectDrawFailure("Main Clipping Object Init Failure - %s", result);
  if (engine->fullScreen) {
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    // GetAttachedSurface adds a reference, so the back buffer is released separately from the
    // primary.
    result = primarySurface->GetAttachedSurface(&caps, &backBuffer);
  } else {
    const bool engineSize = engine->backSurfaceAtEngineResolution;
    backBuffer = MakeOffscreenSurface(engineSize ? engine->width : desktopArea.right,
                                      engineSize ? engine->height : desktopArea.bottom, KGDirectDrawVideoMemory,
                                      &result);
  }
  if (result != DD_OK) {
    backBuffer = nullptr;
    return DirectDrawFailure("Secondary Surface Creation Failure - %s", result);
  }
  backBuffer->SetClipper(mainClipper);
  // The system-memory buffer copies the size and pixel format of the back buffer as it was really
  // created, so that the two match pixel for pixel.
  DDSURFACEDESC2 backDescription{};
  backDescription.dwSize = sizeof backDescription;
  result = backBuffer->GetSurfaceDesc(&backDescription);
  if (result != DD_OK) return DirectDrawFailure("Secondary Surface Description Grab Failure - %s", result);
  systemMemoryBuffer = MakeOffscreenSurface(static_cast<int>(backDescription.dwWidth),
                                            static_cast<int>(backDescription.dwHeight), KGDirectDrawSystemMemory,
                                            &result, &backDescription.ddpfPixelFormat);
  if (result != DD_OK) {
    return DirectDrawFailure("Secondary Surface (System Memory Version) Creation Failure - %s", result);
  }
  // An alias without a reference of its own: Kill sets it to null and does not release it.
  presentationSource = backBuffer;
  if (pageLockingNeeded) systemMemoryBuffer->PageLock(0);
  return KGError();
}

KGError KGDirectDrawObjects::CreatePalettes() {
  // The converting copy holds the address of this pointer, not its value, so it finds the new
  // array after each rebuild.
  systemMemoryPalette = new (std::nothrow) std::uint8_t[kPaletteBytes]();
  if (systemMemoryPalette == nullptr) return KGError("Primary Palette (SysMem) Creation Failure");
  PALETTEENTRY* blank = new (std::nothrow) PALETTEENTRY[kPaletteEntries]();
  if (blank == nullptr) return KGError("Blank Palette Creation Failure");
  // ALLOW256 opens all 256 entries, including the first and last that are otherwise kept for black
  // and white. DirectDraw copies the entries, so the blank array can go at once.
  HRESULT result = directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, blank, &primaryPalette, nullptr);
  delete[] blank;
  if (result != DD_OK) {
    primaryPalette = nullptr;
    return DirectDrawFailure("Primary Palette Creation Failure - %s", result);
  }
  // Only an 8-bit full-screen primary takes the palette. The object is made in other modes too,
  // because AddColorsToPalette fails without it.
  if (engine->fullScreen && engine->colorDepth == 8) {
    result = primarySurface->SetPalette(primaryPalette);
    if (result != DD_OK) return DirectDrawFailure("Primary Palette Assignment Failure - %s", result);
  }
  // One count per entry, where zero means the entry is free.
  paletteLockCounts = new (std::nothrow) std::uint32_t[kPaletteEntries]();
  if (paletteLockCounts == nullptr) return KGError("Primary Palette Lock Count Creation Failure");
  return KGError();
}

// The primary is cleared only in full screen; in a window that would wipe the whole desktop.
KGError KGDirectDrawObjects::ClearBuffers() {
  if (engine->fullScreen && ClearSurface(primarySurface, true, nullptr, 0).IsError())
    return KGError("Failed to Clear Primary Video Surface");
  if (ClearSurface(backBuffer, true, nullptr, 0).IsError()) return KGError("Failed to Clear Back Video Surface");
  if (ClearSurface(systemMemoryBuffer, true, nullptr, 0).IsError())
    return KGError("Failed to Clear System Memory Back Buffer");
  return KGError();
}

// The engine's settings must already describe the new mode, since Initialize reads them from
// there.
KGError KGDirectDrawObjects::ChangeScreenMode() {
  if (!created) return KGError(KGErrorCreation, "DirectDraw Objects Creation");
  if (!initialized) return KGError("DirectDraw Objects Not Initialized");
  initialized = false;
  delete[] paletteCopy;
  paletteCopy = nullptr;
  if (engine->colorDepth == 8) {
    // Must be copied before the rebuild, as Kill frees systemMemoryPalette.
    paletteCopy = new (std::nothrow) unsigned char[kPaletteBytes];
    if (paletteCopy == nullptr) return KGError("Failure To Make Copy Of Primary Palette");
    std::memcpy(paletteCopy, systemMemoryPalette, kPaletteBytes);
  }
  KGError error = RebuildForScreenMode();
  delete[] paletteCopy;
  paletteCopy = nullptr;
  return error;
}

KGError KGDirectDrawObjects::RebuildForScreenMode() {
  Kill(true);
  KGError error = Initialize();
  if (!error.IsError() && engine->colorDepth == 8) {
    error = ComputeOptimalPalette();
    if (!error.IsError()) {
      InitPaletteUseCount();
      KillPaletteUseCount();
    }
  }
  if (error.IsError()) FreeSavedSurfaceData();
  return error;
}

// With true, the DirectDraw object and the surface lists outlive the call; with false nothing of
// the device remains.
void KGDirectDrawObjects::Kill(bool keepDirectDrawObject) {
  delete[] systemMemoryPalette;
  systemMemoryPalette = nullptr;
  delete[] paletteLockCounts;
  paletteLockCounts = nullptr;
  ::operator delete(screenRegion);
  screenRegion = nullptr;
  if (directDraw != nullptr) ReleaseDirectDrawObjects(keepDirectDrawObject);
  presentationSource = nullptr;
  // The call is made only when the cursor is really hidden; otherwise the display counter would
  // climb with each Kill and a later ShowCursor(FALSE) would no longer hide it.
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  if (GetCursorInfo(&cursor) && (cursor.flags & CURSOR_SHOWING) == 0) ShowCursor(TRUE);
  initialized = false;
}

// Requires a DirectDraw object, which is released last because everything else was created from
// it.
void KGDirectDrawObjects::ReleaseDirectDrawObjects(bool keepDirectDrawObject) {
  directDraw->RestoreDisplayMode();
  if (!keepDirectDrawObject) {
    tilePageSurfaces->Clear();
    spriteSurfaces->Clear();
    otherSurfaces->Clear();
  }
  ReleaseAndNull(primaryPalette);
  ReleaseAndNull(mainClipper);
  // Pages are unlocked under the same condition that locked them, and while the surface still
  // exists.
  if (systemMemoryBuffer != nullptr && pageLockingNeeded) systemMemoryBuffer->PageUnlock(0);
  ReleaseAndNull(systemMemoryBuffer);
  ReleaseAndNull(backBuffer);
  ReleaseAndNull(primarySurface);
  if (!keepDirectDrawObject) ReleaseAndNull(directDraw);
}
