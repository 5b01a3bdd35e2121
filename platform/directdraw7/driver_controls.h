// What a test can configure about the DirectDraw driver (capabilities, display
// modes, video-memory budget, row padding), the failures and losses it can
// cause, and what it can read back: the pictures each window shows, the
// gamma tables, levels, modes, clip lists, palettes, per-surface counts,
// guard-band damage and the live objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/directdraw7/ddraw.h"
#include "platform/presenter.h"

namespace platform::ddraw {

struct DisplayMode {
  DWORD width;
  DWORD height;
  DWORD bitsPerPixel;

  bool operator==(const DisplayMode&) const = default;
};

struct DriverSettings {
  DDCAPS caps;  // the gamma control exists while dwCaps2 has DDCAPS2_PRIMARYGAMMA
  std::vector<DisplayMode> modes;
  std::size_t videoMemoryBytes;
  // Bytes added to every row's pitch beyond the 16-byte rounding.
  int extraRowPadding;
};

DriverSettings DefaultDriverSettings();

// The process-wide settings, read by every later call.
DriverSettings& Driver();
// Also forgets recorded guard-band damage.
void RestoreDefaultDriver();

enum class Fault {
  kCreateObject,
  kGetCaps,
  kSetCooperativeLevel,
  kSetDisplayMode,
  kCreatePrimary,
  kCreateBackBuffer,  // the flip chain's
  kCreateOffscreenVideo,
  kCreateOffscreenSystem,
  kCreateAnySurface,
  kCreateClipper,
  kSetHWnd,
  kSetClipList,
  kSetClipper,
  kGetAttachedSurface,
  kGetSurfaceDesc,
  kCreatePalette,
  kSetEntries,
  kLock,
  kUnlock,
  kColorFillBlt,
  kCopyBlt,
  kFlip,
  kQueryGammaControl,
  kSetGammaRamp,
};

// The next call at that point fails with the result; later calls succeed.
void FailNext(Fault point, HRESULT result);
void ClearFaults();
// Consumes a pending failure: DD_OK when none is pending.
HRESULT TakeFault(Fault point);

// False for objects that are not this platform's.
bool MarkLost(IDirectDrawSurface7* surface);
bool MarkAllLost(IDirectDraw7* object);

// Whether any surface was found written outside its pixels (in the rows
// above or below, or past a row's pixels within its pitch) at an Unlock,
// Flip or release since the driver was last restored to its defaults.
bool SurfaceWrittenOutside();

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // rows top to bottom, no padding

  std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// What the window shows after gamma, and the picture before it; empty for a
// window nothing was presented in.
Pixels ShownPicture(HWND window);
Pixels PictureBeforeGamma(HWND window);
int PresentCount(HWND window);

// Nothing for objects that are not this platform's.
std::optional<ChannelLookup> GammaTables(IDirectDraw7* object);
std::optional<DisplayMode> DisplayModeSet(IDirectDraw7* object);
std::optional<DWORD> CooperativeLevel(IDirectDraw7* object);
std::optional<std::vector<PALETTEENTRY>> PaletteEntries(IDirectDrawPalette* palette);
std::optional<std::vector<RECT>> ClipList(IDirectDrawClipper* clipper);

struct SurfaceCounts {
  int locks = 0;
  int unlocks = 0;
  int pageLocks = 0;
  int pageUnlocks = 0;
};
std::optional<SurfaceCounts> CountsOf(IDirectDrawSurface7* surface);

struct LiveObjects {
  int objects = 0;
  int surfaces = 0;
  int clippers = 0;
  int palettes = 0;
  int gammaControls = 0;

  bool operator==(const LiveObjects&) const = default;
};
LiveObjects CountLive();

}  // namespace platform::ddraw
