// The device owner of the DirectDraw engine: the DirectDraw object, the
// primary surface, the video back buffer and the system-memory frame buffer
// every frame is composed in, the clippers, the driver capabilities and the
// engine's three surface lists. It prepares the window and the display mode,
// rebuilds everything but the object and the lists on a screen-mode change,
// and is the back end's only way to lock a surface.
#pragma once

#include <cstdint>

#include "engine/core/KGError.h"
#include "engine/directdraw/KGDirectDrawConversion.h"
#include "engine/directdraw/KGDirectDrawInit.h"
#include "engine/directdraw/KGDirectDrawSurface.h"
#include "engine/directdraw/KGDirectDrawSurfaceInfo.h"
#include "engine/templates/KTVectorP.h"
#include "platform/directdraw7/ddraw.h"

class KGraphicsEngineDirectDraw;

using KGDirectDrawSurfaceList = KTVectorP<KGDirectDrawSurface*>;
using KGDirectDrawSavedList = KTVectorP<KGDirectDrawSurfaceInfo*>;

class KGDirectDrawObjects {
 public:
  KGDirectDrawObjects(KGraphicsEngineDirectDraw* engine, KGDirectDrawInit init);
  ~KGDirectDrawObjects();
  KGDirectDrawObjects(const KGDirectDrawObjects&) = delete;
  KGDirectDrawObjects& operator=(const KGDirectDrawObjects&) = delete;

  bool CreatedSuccessfully() const { return created; }
  bool IsInitialized() const { return initialized; }

  KGError Initialize();
  // Keeping the object keeps the surface lists and their surfaces too.
  void Kill(bool keepDirectDrawObject);
  KGError ChangeScreenMode();

  // The record is in no list; the caller adds it.
  KGDirectDrawSurface* CreateSurface(int width, int height, KGDirectDrawSurfaceType kind, bool keepKind);
  bool RecreateSurface(KGDirectDrawSurface* record);
  // Null when the id is in use or the surface cannot be made.
  KGDirectDrawSurface* CreateOtherSurface(int id, int width, int height);
  KGDirectDrawSurface* GetOtherSurface(int id);
  bool RemoveOtherSurface(int id);
  void FreeTileSetSurfaces(int tileSetId);

  // Unlocks and locks once more when the surface is busy.
  KGError LockSurface(IDirectDrawSurface7* surface, DDSURFACEDESC2* description);
  KGError UnlockSurface(IDirectDrawSurface7* surface);
  // Without colour fill, or when the fill fails, the area is zeroed through
  // a lock and the colour is not used.
  KGError ClearSurface(IDirectDrawSurface7* surface, bool colorFill, RECT* area, std::uint32_t color);

  // Red, green and blue: 256 values each.
  KGError ChangeGammaRamp(std::uint16_t* const* ramps);

  KGError ClipToViewPort(int viewPortId);
  KGError ClipToScreen();
  void SetClipMode(KGDirectDrawClipMode mode) { conversion.SetClipMode(mode); }
  void SetClipLimits(int left, int top, int right, int bottom) { conversion.SetClipLimits(left, top, right, bottom); }
  // Right and bottom become exclusive; an unknown id changes nothing.
  void SetClipLimitsToViewPort(int viewPortId);

  RECT GetClientArea();
  RECT GetClientScreenArea();

  // Each colour (red, green, blue) takes a free entry from 1 up, or replaces
  // the nearest one when none is free; the skip index is left out (-1: none).
  KGError AddColorsToPalette(const unsigned char* colours, int count, int skipIndex);
  void InitPaletteUseCount();
  void ClearPaletteUseCount();
  void KillPaletteUseCount();
  // Null outside InitPaletteUseCount and KillPaletteUseCount.
  std::uint32_t* GetPaletteUseCount() const { return paletteUseCounts; }
  const std::uint32_t* GetPaletteLockCounts() const { return paletteLockCounts; }
  const std::uint8_t* GetSystemMemoryPalette() const { return systemMemoryPalette; }

  // The engine's one converting copy, used by one caller at a time.
  KGDirectDrawConversion& Conversion() { return conversion; }
  KGDirectDrawClipMode GetClipMode() const { return conversion.GetClipMode(); }
  RECT GetClipLimits() const { return conversion.GetClipLimits(); }
  HWND GetWindow() const { return window; }
  int GetLastScreenMode() const { return lastScreenMode; }
  bool CapabilitiesRead() const { return capabilitiesRead; }
  bool PageLockingNeeded() const { return pageLockingNeeded; }
  IDirectDraw7* GetDirectDraw() const { return directDraw; }
  IDirectDrawSurface7* GetPrimarySurface() const { return primarySurface; }
  IDirectDrawSurface7* GetBackBuffer() const { return backBuffer; }
  IDirectDrawSurface7* GetSystemMemoryBuffer() const { return systemMemoryBuffer; }
  IDirectDrawSurface7* GetPresentationSource() const { return presentationSource; }
  IDirectDrawPalette* GetPrimaryPalette() const { return primaryPalette; }
  IDirectDrawClipper* GetMainClipper() const { return mainClipper; }
  KGDirectDrawSurfaceList* GetTilePageSurfaces() const { return tilePageSurfaces; }
  KGDirectDrawSurfaceList* GetSpriteSurfaces() const { return spriteSurfaces; }
  KGDirectDrawSurfaceList* GetOtherSurfaces() const { return otherSurfaces; }
  const RGNDATA* GetScreenRegion() const { return screenRegion; }

 protected:
  void ClearSurfaceList(KGDirectDrawSurfaceList* list);

  // Copies of the pixels of every listed surface, and their return into new
  // surfaces of the same records; nothing in the engine calls them.
  KGDirectDrawSurfaceInfo* SaveSurfaceToMemory(KGDirectDrawSurface* record);
  bool RestoreSurfaceFromMemory(KGDirectDrawSurface* record, KGDirectDrawSurfaceInfo* info);
  bool SaveSurfaceList(KGDirectDrawSurfaceList* surfaces, KGDirectDrawSavedList* saved);
  bool RestoreSurfaceList(KGDirectDrawSurfaceList* surfaces, KGDirectDrawSavedList* saved);
  bool SaveSurfaceData();
  bool RestoreSurfaceData();
  void FreeSavedSurfaceData();
  // One palette for the colours of every saved surface.
  KGError ComputeOptimalPalette();

 private:
  KGError PrepareWindow(DWORD style);
  KGError CreateDirectDrawObject();
  KGError SetDisplayMode();
  KGError CreatePrimarySurface();
  void MakeScreenRegion();
  KGError CreateBuffers();
  KGError CreatePalettes();
  KGError ClearBuffers();
  void ReleaseDirectDrawObjects(bool keepDirectDrawObject);
  // After a restore in an 8-bit mode the indices it wrote stay taken.
  void LockUsedPaletteEntries();
  KGError RebuildForScreenMode();
  bool KindMustBeSystemMemory() const;
  // No pixel format: the display's.
  IDirectDrawSurface7* MakeOffscreenSurface(int width, int height, KGDirectDrawSurfaceType kind,
                                            HRESULT* result = nullptr, const DDPIXELFORMAT* format = nullptr);

  bool created = true;
  bool initialized = false;
  KGraphicsEngineDirectDraw* engine;
  HWND window;
  bool systemMemorySurfacesOnly;
  int lastScreenMode = 0;
  DDCAPS driverCaps{};
  DDSURFACEDESC2 lockDescription{};
  // 256 entries of red, green and blue: the palette of every locked surface.
  std::uint8_t* systemMemoryPalette = nullptr;
  KGDirectDrawConversion conversion{&systemMemoryPalette};
  IDirectDraw7* directDraw = nullptr;
  IDirectDrawSurface7* primarySurface = nullptr;
  IDirectDrawSurface7* backBuffer = nullptr;
  IDirectDrawSurface7* systemMemoryBuffer = nullptr;
  IDirectDrawSurface7* presentationSource = nullptr;
  IDirectDrawPalette* primaryPalette = nullptr;
  IDirectDrawClipper* mainClipper = nullptr;
  KGDirectDrawSurfaceList* tilePageSurfaces = nullptr;
  KGDirectDrawSurfaceList* spriteSurfaces = nullptr;
  KGDirectDrawSurfaceList* otherSurfaces = nullptr;
  KGDirectDrawSavedList* savedTilePages = nullptr;
  KGDirectDrawSavedList* savedSprites = nullptr;
  KGDirectDrawSavedList* savedOthers = nullptr;
  bool savedData = false;
  // The 8-bit palette that saved 1-byte pixels refer to while the screen
  // mode changes; null otherwise.
  unsigned char* paletteCopy = nullptr;
  bool capabilitiesRead = false;
  bool pageLockingNeeded = false;
  DDBLTFX fillEffect{};
  std::uint32_t* paletteLockCounts = nullptr;
  std::uint32_t* paletteUseCounts = nullptr;
  RGNDATA* screenRegion = nullptr;
  RECT desktopArea{};
};
