// The driver's settings and pending failures, and the read-backs of the
// layer's objects for tests.
#include "platform/directdraw7/driver_controls.h"

#include "platform/directdraw7/objects.h"
#include "platform/directdraw7/screen.h"
#include "platform/one_shot_faults.h"
#include "platform/window_state.h"

namespace platform::ddraw {
namespace {

// Created on first use, so it doesn't depend on the order in which other static objects are set
// up.
OneShotFaults<Fault>& PendingFaults() {
  static OneShotFaults<Fault> faults;
  return faults;
}

// Stays true once set, until RestoreDefaultDriver clears it.
bool& GuardDamage() {
  static bool damage = false;
  return damage;
}

// The member pointer chooses between the picture before and after gamma. The pixels are copied, so
// a result kept by a test doesn't change with later presents.
Pixels ToPixels(const Screen* screen, const std::vector<std::uint32_t>& (Screen::*picture)() const) {
  if (screen == nullptr) {
    return Pixels{};
  }
  return Pixels{screen->width(), screen->height(), (screen->*picture)()};
}

}  // namespace

DriverSettings DefaultDriverSettings() {
  // Zeroes every capability not named below.
  DriverSettings settings{};
  DDCAPS& caps = settings.caps;
  caps.dwSize = sizeof(DDCAPS);
  caps.dwCaps = DDCAPS_BLT | DDCAPS_COLORKEY | DDCAPS_BLTSTRETCH;
  caps.dwCKeyCaps = DDCKEYCAPS_SRCBLT;
  caps.dwFXCaps = DDFXCAPS_BLTSHRINKX | DDFXCAPS_BLTSHRINKY | DDFXCAPS_BLTSTRETCHX |
                  DDFXCAPS_BLTSTRETCHY;
  caps.dwCaps2 = DDCAPS2_PRIMARYGAMMA;
  caps.dwSVBCaps2 = DDCAPS2_NOPAGELOCKREQUIRED;
  settings.modes = {DisplayMode{kFullScreenWidth, kFullScreenHeight, 32}};
  // 64 * 1048576 = 67108864 bytes.
  settings.videoMemoryBytes = std::size_t{64} << 20;
  settings.extraRowPadding = 0;
  return settings;
}

// Returned by reference, so a test changes the settings in place and the next call sees them.
DriverSettings& Driver() {
  static DriverSettings settings = DefaultDriverSettings();
  return settings;
}

// Leaves pending faults, live counts and the video-memory total alone; a test that queued a
// failure has to call ClearFaults too.
void RestoreDefaultDriver() {
  Driver() = DefaultDriverSettings();
  GuardDamage() = false;
}

void FailNext(Fault point, HRESULT result) { PendingFaults().FailNext(point, result); }

void ClearFaults() { PendingFaults().Clear(); }

HRESULT TakeFault(Fault point) { return PendingFaults().Take(point); }

bool MarkLost(IDirectDrawSurface7* surface) {
  // The cast gives null for a null pointer as well as for a foreign object, so both return false.
  auto* ours = dynamic_cast<Surface*>(surface);
  if (ours != nullptr) {
    ours->MarkLost();
  }
  return ours != nullptr;
}

bool MarkAllLost(IDirectDraw7* object) {
  auto* ours = dynamic_cast<DirectDraw*>(object);
  if (ours != nullptr) {
    // Passing false includes the system-memory surfaces, which a change of display mode would
    // spare.
    ours->MarkAllLost(false);
  }
  return ours != nullptr;
}

void RecordGuardDamage() { GuardDamage() = true; }

bool SurfaceWrittenOutside() { return GuardDamage(); }

Pixels ShownPicture(HWND window) { return ToPixels(PresentedScreen(window), &Screen::shown); }

Pixels PictureBeforeGamma(HWND window) {
  return ToPixels(PresentedScreen(window), &Screen::picture);
}

// Gives 0 for a window without a screen, the same as for one not yet presented in.
int PresentCount(HWND window) {
  const Screen* screen = PresentedScreen(window);
  return screen != nullptr ? screen->presents() : 0;
}

std::optional<ChannelLookup> GammaTables(IDirectDraw7* object) {
  const auto* ours = dynamic_cast<DirectDraw*>(object);
  return ours != nullptr ? std::optional(ours->gammaTables()) : std::nullopt;
}

// Empty in two cases a caller can't tell apart: a foreign object, or one of ours with no mode set.
std::optional<DisplayMode> DisplayModeSet(IDirectDraw7* object) {
  const auto* ours = dynamic_cast<DirectDraw*>(object);
  return ours != nullptr ? ours->mode() : std::nullopt;
}

// Holds 0 for an object whose level was not set yet, while a foreign object gives nothing.
std::optional<DWORD> CooperativeLevel(IDirectDraw7* object) {
  const auto* ours = dynamic_cast<DirectDraw*>(object);
  return ours != nullptr ? std::optional(ours->level()) : std::nullopt;
}

std::optional<std::vector<PALETTEENTRY>> PaletteEntries(IDirectDrawPalette* palette) {
  const auto* ours = dynamic_cast<Palette*>(palette);
  if (ours == nullptr) {
    return std::nullopt;
  }
  // Copies the full 256 entries, however many were last changed.
  return std::vector<PALETTEENTRY>(ours->entries().begin(), ours->entries().end());
}

std::optional<std::vector<RECT>> ClipList(IDirectDrawClipper* clipper) {
  const auto* ours = dynamic_cast<Clipper*>(clipper);
  // An empty list means the clipper has none set; no value at all means the clipper is foreign.
  return ours != nullptr ? std::optional(ours->clipList()) : std::nullopt;
}

std::optional<SurfaceCounts> CountsOf(IDirectDrawSurface7* surface) {
  const auto* ours = dynamic_cast<Surface*>(surface);
  return ours != nullptr ? std::optional(ours->counts()) : std::nullopt;
}

// The counters themselves, for constructors and destructors to change. Tests get a copy through
// CountLive, which they can compare with a later one.
LiveObjects& LiveCounts() {
  static LiveObjects live;
  return live;
}

LiveObjects CountLive() { return LiveCounts(); }

// CreateOffscreen adds a new surface's size to this total and compares the sum with the driver's
// budget.
std::size_t& VideoBytesInUse() {
  static std::size_t bytes = 0;
  return bytes;
}

}  // namespace platform::ddraw
