// The DirectDraw-7-like interface the engine's DirectDraw back end draws
// through: the object, memory surfaces and flip chains, clippers, palettes
// and the primary surface's gamma control, with the records and result codes
// that cross it. Only the calls that back end makes exist.
#pragma once

#include "platform/com.h"
#include "platform/win_region.h"
#include "platform/win_types.h"

// Result codes.
inline constexpr HRESULT DD_OK = 0;
inline constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT DDERR_INVALIDMODE = static_cast<HRESULT>(0x88760078);
inline constexpr HRESULT DDERR_INVALIDOBJECT = static_cast<HRESULT>(0x88760082);
inline constexpr HRESULT DDERR_LOCKEDSURFACES = static_cast<HRESULT>(0x887600A0);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = static_cast<HRESULT>(0x887600E1);
inline constexpr HRESULT DDERR_SURFACEBUSY = static_cast<HRESULT>(0x887601AE);
inline constexpr HRESULT DDERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021C);
inline constexpr HRESULT DDERR_HWNDSUBCLASSED = static_cast<HRESULT>(0x8876023A);
inline constexpr HRESULT DDERR_HWNDALREADYSET = static_cast<HRESULT>(0x8876023B);
inline constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = static_cast<HRESULT>(0x88760245);
inline constexpr HRESULT DDERR_UNSUPPORTEDMODE = static_cast<HRESULT>(0x8876024E);
inline constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x88760301);
inline constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x88760302);
inline constexpr HRESULT DDERR_INVALIDRECT = static_cast<HRESULT>(0x88760303);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = static_cast<HRESULT>(0x88760304);
inline constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = static_cast<HRESULT>(0x88760305);
inline constexpr HRESULT DDERR_NOTFLIPPABLE = static_cast<HRESULT>(0x88760306);
inline constexpr HRESULT DDERR_NOTFOUND = static_cast<HRESULT>(0x88760307);
inline constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x88760308);
inline constexpr HRESULT DDERR_CLIPPERISUSINGHWND = static_cast<HRESULT>(0x88760309);
inline constexpr HRESULT DDERR_INVALIDCLIPLIST = static_cast<HRESULT>(0x8876030A);

// Driver capabilities.
inline constexpr DWORD DDCAPS_BLT = 0x00000040;
inline constexpr DWORD DDCAPS_BLTSTRETCH = 0x00000200;
inline constexpr DWORD DDCAPS_COLORKEY = 0x00400000;
inline constexpr DWORD DDCAPS_NOHARDWARE = 0x02000000;
inline constexpr DWORD DDCAPS2_NOPAGELOCKREQUIRED = 0x00000800;
inline constexpr DWORD DDCAPS2_PRIMARYGAMMA = 0x00020000;
inline constexpr DWORD DDCKEYCAPS_SRCBLT = 0x00000200;
inline constexpr DWORD DDFXCAPS_BLTSHRINKX = 0x00000400;
inline constexpr DWORD DDFXCAPS_BLTSHRINKY = 0x00001000;
inline constexpr DWORD DDFXCAPS_BLTSTRETCHX = 0x00004000;
inline constexpr DWORD DDFXCAPS_BLTSTRETCHY = 0x00010000;

// Cooperative levels.
inline constexpr DWORD DDSCL_FULLSCREEN = 0x01;
inline constexpr DWORD DDSCL_ALLOWREBOOT = 0x02;
inline constexpr DWORD DDSCL_NORMAL = 0x08;
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x10;

// Which fields of a surface description are valid.
inline constexpr DWORD DDSD_CAPS = 0x01;
inline constexpr DWORD DDSD_HEIGHT = 0x02;
inline constexpr DWORD DDSD_WIDTH = 0x04;
inline constexpr DWORD DDSD_PITCH = 0x08;
inline constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x10;
inline constexpr DWORD DDSD_LPSURFACE = 0x20;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x40;

// Surface capabilities.
inline constexpr DWORD DDSCAPS_BACKBUFFER = 0x001;
inline constexpr DWORD DDSCAPS_COMPLEX = 0x002;
inline constexpr DWORD DDSCAPS_FLIP = 0x004;
inline constexpr DWORD DDSCAPS_FRONTBUFFER = 0x008;
inline constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x010;
inline constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x020;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x040;
inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x080;

// Pixel-format kinds.
inline constexpr DWORD DDPF_RGB = 0x1;
inline constexpr DWORD DDPF_PALETTEINDEXED8 = 0x2;

// Call flags.
inline constexpr DWORD DDLOCK_WAIT = 0x1;
inline constexpr DWORD DDBLT_COLORFILL = 0x1;
inline constexpr DWORD DDBLT_WAIT = 0x2;
inline constexpr DWORD DDFLIP_WAIT = 0x1;
inline constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;
inline constexpr DWORD DDPCAPS_8BIT = 0x1;
inline constexpr DWORD DDPCAPS_ALLOW256 = 0x2;

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};

struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};

struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;  // bytes from one row to the next
  DWORD dwBackBufferCount;
  LPVOID lpSurface;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
};

// The fill of a colour-fill blit; the rest is reserved.
struct DDBLTFX {
  DWORD dwSize;
  DWORD dwFillColor;
  DWORD dwReserved[6];
};

struct DDCAPS {
  DWORD dwSize;
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCKeyCaps;
  DWORD dwFXCaps;
  DWORD dwSVBCaps2;  // of blits from system to video memory
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct DDGAMMARAMP {
  WORD red[256];
  WORD green[256];
  WORD blue[256];
};
static_assert(sizeof(DDGAMMARAMP) == 1536);

inline constexpr IID IID_IDirectDraw7 = {
    0x6C0D3A71, 0x52B4, 0x4E0F, {0x9A, 0x51, 0x27, 0x0C, 0x4D, 0x8E, 0x13, 0xB2}};
inline constexpr IID IID_IDirectDrawGammaControl = {
    0x6C0D3A72, 0x52B4, 0x4E0F, {0x9A, 0x51, 0x27, 0x0C, 0x4D, 0x8E, 0x13, 0xB2}};

class IDirectDrawClipper : public IUnknown {
 public:
  // Clips to the window's client area from now on.
  virtual HRESULT STDMETHODCALLTYPE SetHWnd(DWORD flags, HWND window) = 0;
  // The rectangles of the block; its bounding rectangle is not consulted.
  virtual HRESULT STDMETHODCALLTYPE SetClipList(const RGNDATA* clipList, DWORD flags) = 0;

 protected:
  ~IDirectDrawClipper() = default;
};

class IDirectDrawPalette : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE SetEntries(DWORD flags, DWORD start, DWORD count,
                                               const PALETTEENTRY* entries) = 0;

 protected:
  ~IDirectDrawPalette() = default;
};

class IDirectDrawGammaControl : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE SetGammaRamp(DWORD flags, const DDGAMMARAMP* ramp) = 0;

 protected:
  ~IDirectDrawGammaControl() = default;
};

class IDirectDrawSurface7 : public IUnknown {
 public:
  // Whole surfaces only: the rectangle must be null.
  virtual HRESULT STDMETHODCALLTYPE Lock(RECT* rect, DDSURFACEDESC2* description, DWORD flags,
                                         HANDLE event) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unlock(RECT* rect) = 0;
  // A colour fill (no source) or a copy stretched by nearest pixel.
  virtual HRESULT STDMETHODCALLTYPE Blt(RECT* destRect, IDirectDrawSurface7* source,
                                        RECT* sourceRect, DWORD flags, DDBLTFX* fx) = 0;
  virtual HRESULT STDMETHODCALLTYPE Flip(IDirectDrawSurface7* target, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsLost() = 0;
  virtual HRESULT STDMETHODCALLTYPE Restore() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttachedSurface(DDSCAPS2* caps,
                                                       IDirectDrawSurface7** surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSurfaceDesc(DDSURFACEDESC2* description) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPalette(IDirectDrawPalette* palette) = 0;
  virtual HRESULT STDMETHODCALLTYPE PageLock(DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE PageUnlock(DWORD flags) = 0;

 protected:
  ~IDirectDrawSurface7() = default;
};

class IDirectDraw7 : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel,
                                                   DWORD refreshRate, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE RestoreDisplayMode() = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSurface(DDSURFACEDESC2* description,
                                                  IDirectDrawSurface7** surface,
                                                  IUnknown* outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateClipper(DWORD flags, IDirectDrawClipper** clipper,
                                                  IUnknown* outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreatePalette(DWORD flags, const PALETTEENTRY* entries,
                                                  IDirectDrawPalette** palette,
                                                  IUnknown* outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;

 protected:
  ~IDirectDraw7() = default;
};

// The default driver (null) only.
HRESULT WINAPI DirectDrawCreateEx(GUID* driver, void** object, REFIID interfaceId,
                                  IUnknown* outer);
