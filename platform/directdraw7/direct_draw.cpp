// The DirectDraw object: caps, cooperative level, display mode, gamma, and
// the surfaces, clippers and palettes it makes.
#include <algorithm>
#include <new>

#include "platform/directdraw7/objects.h"
#include "platform/directdraw7/screen.h"
#include "platform/win_window.h"
#include "platform/window_state.h"

namespace platform::ddraw {
namespace {

// Cooperative-level flags are compared with this whole value for equality, so a call that leaves
// out DDSCL_ALLOWREBOOT is refused, not treated as a near match.
constexpr DWORD kExclusiveLevel = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT;
// Larger surfaces are refused rather than left to overflow their sizes.
constexpr DWORD kLargestSide = 32768;

// One slot for the whole process, so two DirectDraw objects can't both hold the exclusive level.
// It is a plain pointer without a reference, which is why the destructor has to clear it.
DirectDraw*& ExclusiveOwner() {
  static DirectDraw* owner = nullptr;
  return owner;
}

// 32 bits with red in the high colour byte and no alpha mask. Both kinds of primary use it, and so
// does an offscreen surface whose description gives no format.
DDPIXELFORMAT DisplayFormat() {
  return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0};
}

bool SupportedDepth(DWORD bits) { return bits == 8 || bits == 16 || bits == 32; }

// A pending kCreateAnySurface failure wins, and the specific one is then left untouched. With both
// pending, the first creation returns the general failure and the next one the specific failure.
HRESULT TakeCreationFault(Fault kind) {
  const HRESULT any = TakeFault(Fault::kCreateAnySurface);
  return FAILED(any) ? any : TakeFault(kind);
}

// Converts to the interface pointer and adds no reference, so the caller takes over the one the
// new object was made with.
template <class Made, class Interface>
HRESULT Hand(Made* made, Interface** out) {
  *out = made;
  return DD_OK;
}

}  // namespace

// Starts with the identity table, where entry i maps to i, to agree with identityGamma_ starting
// as true.
DirectDraw::DirectDraw() {
  for (int i = 0; i < 256; ++i) {
    gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = static_cast<std::uint8_t>(i);
  }
  ++LiveCounts().objects;
}

DirectDraw::~DirectDraw() {
  // Only the owner clears the slot; an object at the normal level must leave another object's
  // exclusive hold alone.
  if (ExclusiveOwner() == this) {
    ExclusiveOwner() = nullptr;
  }
  FreeOffspring();
  --LiveCounts().objects;
}

// Frees in two passes. References between offspring go first, while their targets still exist;
// then whatever remains is deleted, whatever its reference count.
void DirectDraw::FreeOffspring() {
  // Works on a copy because dropping a reference can delete another offspring, whose destructor
  // erases it from made_ and would upset a loop over the set itself.
  const std::set<Offspring*> made = made_;
  for (Offspring* offspring : made) {
    // An earlier step may already have deleted this one. The copy still has its address, so it
    // must be looked up in made_ before it is used.
    if (made_.contains(offspring)) {
      offspring->DropSiblings();
    }
  }
  while (!made_.empty()) {
    Offspring* offspring = *made_.begin();
    // Taken out of the set before the delete, because an orphan no longer calls Forget and the
    // loop would otherwise meet the dead pointer again.
    made_.erase(made_.begin());
    offspring->Orphan();
    delete offspring;
  }
}

HRESULT DirectDraw::GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) {
  // Either structure may be left out, but not both. Arguments are checked before the fault is
  // taken, so a malformed call leaves a pending failure for the next good one.
  if ((driverCaps == nullptr && emulationCaps == nullptr) ||
      (driverCaps != nullptr && driverCaps->dwSize != sizeof(DDCAPS)) ||
      (emulationCaps != nullptr && emulationCaps->dwSize != sizeof(DDCAPS))) {
    return DDERR_INVALIDPARAMS;
  }
  if (const HRESULT fault = TakeFault(Fault::kGetCaps); FAILED(fault)) {
    return fault;
  }
  if (driverCaps != nullptr) {
    *driverCaps = Driver().caps;
    // The settings can be edited by a test, so the size is written again after the copy.
    driverCaps->dwSize = sizeof(DDCAPS);
  }
  if (emulationCaps != nullptr) {
    *emulationCaps = DDCAPS{};
    // Emulation reports no capabilities: everything but the size stays zero.
    emulationCaps->dwSize = sizeof(DDCAPS);
  }
  return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
  // Taken before the arguments are looked at, so here even an invalid call uses up the pending
  // failure.
  if (const HRESULT fault = TakeFault(Fault::kSetCooperativeLevel); FAILED(fault)) {
    return fault;
  }
  const std::optional<WindowState> state = ReadWindowState(window);
  if (!state || (flags != kExclusiveLevel && flags != DDSCL_NORMAL)) {
    return DDERR_INVALIDPARAMS;
  }
  if (flags == kExclusiveLevel) {
    // The current owner may ask again, for instance to change its window; only a different object
    // is turned away.
    if (ExclusiveOwner() != nullptr && ExclusiveOwner() != this) {
      return DDERR_EXCLUSIVEMODEALREADYSET;
    }
    ExclusiveOwner() = this;
    // Here the display is the window, so owning the display shows it.
    if (!state->visible) {
      ShowWindow(window, SW_SHOWNORMAL);
    }
  } else if (ExclusiveOwner() == this) {
    // Going back to the normal level frees the slot for other objects. The window and level below
    // are stored only once every check has passed, so a refused call keeps the old ones.
    ExclusiveOwner() = nullptr;
  }
  window_ = window;
  level_ = flags;
  return DD_OK;
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel,
                                   DWORD refreshRate, DWORD flags) {
  if (const HRESULT fault = TakeFault(Fault::kSetDisplayMode); FAILED(fault)) {
    return fault;
  }
  // Needs an earlier SetCooperativeLevel with the exclusive flags; level_ starts at 0, which
  // doesn't match.
  if (level_ != kExclusiveLevel) {
    return DDERR_NOEXCLUSIVEMODE;
  }
  if (flags != 0) {
    return DDERR_INVALIDPARAMS;
  }
  const DisplayMode wanted{width, height, bitsPerPixel};
  const std::vector<DisplayMode>& offered = Driver().modes;
  // Width, height and depth must all equal an offered mode, and only the default refresh rate of 0
  // is accepted. With the default settings that leaves a single mode.
  if (refreshRate != 0 || std::find(offered.begin(), offered.end(), wanted) == offered.end()) {
    return DDERR_INVALIDMODE;
  }
  mode_ = wanted;
  // A mode change loses the surfaces in video memory, even when the new mode equals the old one.
  // Those in system memory are spared.
  MarkAllLost(true);
  return DD_OK;
}

// Succeeds even when no mode was set, and still marks the video-memory surfaces lost.
HRESULT DirectDraw::RestoreDisplayMode() {
  mode_.reset();
  MarkAllLost(true);
  return DD_OK;
}

// Clears the output before the other checks, so a later failure leaves the caller with null. The
// caps then pick the path, with the primary tested first: a description with both the primary and
// the offscreen flag is taken as a primary.
HRESULT DirectDraw::CreateSurface(DDSURFACEDESC2* description, IDirectDrawSurface7** surface,
                                  IUnknown* outer) {
  if (surface == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  *surface = nullptr;
  if (outer != nullptr) {
    return CLASS_E_NOAGGREGATION;
  }
  if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC2) ||
      (description->dwFlags & DDSD_CAPS) == 0) {
    return DDERR_INVALIDPARAMS;
  }
  const DWORD caps = description->ddsCaps.dwCaps;
  // Allocation failures in the helpers become a result code here, since COM callers expect an
  // HRESULT and not a C++ exception.
  try {
    if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) {
      return (caps & DDSCAPS_FLIP) != 0 ? CreateFlipChain(*description, surface)
                                        : CreateWindowPrimary(surface);
    }
    if ((caps & DDSCAPS_OFFSCREENPLAIN) != 0) {
      return CreateOffscreen(*description, surface);
    }
  } catch (const std::bad_alloc&) {
    return DDERR_OUTOFMEMORY;
  }
  return DDERR_INVALIDPARAMS;
}

HRESULT DirectDraw::CreateFlipChain(const DDSURFACEDESC2& description,
                                    IDirectDrawSurface7** surface) {
  // The only chain accepted is one front and one back buffer: a count of 2, or a count of 1
  // without DDSD_BACKBUFFERCOUNT, is refused.
  const bool oneBackBuffer = (description.ddsCaps.dwCaps & DDSCAPS_COMPLEX) != 0 &&
                             (description.dwFlags & DDSD_BACKBUFFERCOUNT) != 0 &&
                             description.dwBackBufferCount == 1;
  if (!oneBackBuffer) {
    return DDERR_INVALIDPARAMS;
  }
  if (const HRESULT fault = TakeCreationFault(Fault::kCreatePrimary); FAILED(fault)) {
    return fault;
  }
  // Both faults are taken before the state checks, but a failure of the primary returns first and
  // leaves the back buffer's pending.
  if (const HRESULT fault = TakeFault(Fault::kCreateBackBuffer); FAILED(fault)) {
    return fault;
  }
  if (primaryExists_) {
    return DDERR_PRIMARYSURFACEALREADYEXISTS;
  }
  if (level_ != kExclusiveLevel) {
    return DDERR_NOEXCLUSIVEMODE;
  }
  // Without a mode set, the chain takes the default full-screen size.
  const int width = mode_ ? static_cast<int>(mode_->width) : kFullScreenWidth;
  const int height = mode_ ? static_cast<int>(mode_->height) : kFullScreenHeight;
  const int padding = Driver().extraRowPadding;
  constexpr DWORD kChain = DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
  auto* backBuffer = new Surface(*this, SurfaceKind::kBackBuffer, kChain | DDSCAPS_BACKBUFFER,
                                 SurfaceMemory(width, height, 4, padding), DisplayFormat());
  auto* front = new Surface(*this, SurfaceKind::kFlipPrimary,
                            kChain | DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER,
                            SurfaceMemory(width, height, 4, padding), DisplayFormat());
  front->AttachBackBuffer(*backBuffer);
  // Gives up the creation reference, so the back buffer's life hangs on the front buffer's hold.
  backBuffer->Release();
  // Set only after both buffers exist, so a failed allocation doesn't block a later attempt.
  primaryExists_ = true;
  return Hand(front, surface);
}

HRESULT DirectDraw::CreateWindowPrimary(IDirectDrawSurface7** surface) {
  if (const HRESULT fault = TakeCreationFault(Fault::kCreatePrimary); FAILED(fault)) {
    return fault;
  }
  if (primaryExists_) {
    return DDERR_PRIMARYSURFACEALREADYEXISTS;
  }
  // Has no pixels of its own, hence the empty memory. Unlike the flip chain it needs no exclusive
  // level.
  auto* primary = new Surface(*this, SurfaceKind::kWindowPrimary,
                              DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY, std::nullopt,
                              DisplayFormat());
  primaryExists_ = true;
  return Hand(primary, surface);
}

HRESULT DirectDraw::CreateOffscreen(const DDSURFACEDESC2& description,
                                    IDirectDrawSurface7** surface) {
  const DWORD caps = description.ddsCaps.dwCaps;
  const bool system = (caps & DDSCAPS_SYSTEMMEMORY) != 0;
  // Both flags must be present; comparing with the pair stops a description with only a width from
  // passing.
  const bool sized = (description.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) == (DDSD_WIDTH | DDSD_HEIGHT);
  // The sides are unsigned, so a negative size cast to DWORD fails the upper limit. At the limit a
  // 32-bit row is 32768 * 4 = 131072 bytes before padding, which still fits an int.
  if (!sized || description.dwWidth < 1 || description.dwHeight < 1 ||
      description.dwWidth > kLargestSide || description.dwHeight > kLargestSide ||
      (system && (caps & DDSCAPS_VIDEOMEMORY) != 0)) {
    return DDERR_INVALIDPARAMS;
  }
  const HRESULT fault = TakeCreationFault(system ? Fault::kCreateOffscreenSystem
                                                 : Fault::kCreateOffscreenVideo);
  if (FAILED(fault)) {
    return fault;
  }
  const bool formatGiven = (description.dwFlags & DDSD_PIXELFORMAT) != 0;
  const DDPIXELFORMAT format = formatGiven ? description.ddpfPixelFormat : DisplayFormat();
  // Only the depth is checked; the masks go into the surface as given. It also keeps the division
  // by 8 below exact, at 1, 2 or 4 bytes per pixel.
  if (!SupportedDepth(format.dwRGBBitCount)) {
    return DDERR_INVALIDPIXELFORMAT;
  }
  // Built before the budget check because the check needs its byte count. If the surface is
  // refused, the memory is freed on return.
  SurfaceMemory memory(static_cast<int>(description.dwWidth),
                       static_cast<int>(description.dwHeight),
                       static_cast<int>(format.dwRGBBitCount / 8), Driver().extraRowPadding);
  // A surface that lands exactly on the budget is still allowed. System-memory surfaces are not
  // held to it.
  if (!system && VideoBytesInUse() + memory.bytes() > Driver().videoMemoryBytes) {
    return DDERR_OUTOFVIDEOMEMORY;
  }
  // Video memory is the default when the caller names neither kind, and it is recorded in the caps
  // so that the surface can be marked lost later.
  const DWORD memoryKind = system ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY;
  return Hand(new Surface(*this, SurfaceKind::kOffscreen, DDSCAPS_OFFSCREENPLAIN | memoryKind,
                          std::move(memory), format),
              surface);
}

HRESULT DirectDraw::CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) {
  if (clipper == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  *clipper = nullptr;
  if (outer != nullptr) {
    return CLASS_E_NOAGGREGATION;
  }
  if (flags != 0) {
    return DDERR_INVALIDPARAMS;
  }
  if (const HRESULT fault = TakeFault(Fault::kCreateClipper); FAILED(fault)) {
    return fault;
  }
  return Hand(new Clipper(*this), clipper);
}

HRESULT DirectDraw::CreatePalette(DWORD flags, const PALETTEENTRY* entries,
                                  IDirectDrawPalette** palette, IUnknown* outer) {
  if (palette == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  *palette = nullptr;
  if (outer != nullptr) {
    return CLASS_E_NOAGGREGATION;
  }
  // DDPCAPS_8BIT is required, DDPCAPS_ALLOW256 is tolerated, and any other flag is refused.
  if (entries == nullptr || (flags & DDPCAPS_8BIT) == 0 ||
      (flags & ~(DDPCAPS_8BIT | DDPCAPS_ALLOW256)) != 0) {
    return DDERR_INVALIDPARAMS;
  }
  if (const HRESULT fault = TakeFault(Fault::kCreatePalette); FAILED(fault)) {
    return fault;
  }
  return Hand(new Palette(*this, entries), palette);
}

// Both arguments are ignored. With no window known yet, it returns at once with success.
HRESULT DirectDraw::WaitForVerticalBlank(DWORD, HANDLE) {
  const HWND window = PresentedWindow();
  if (window != nullptr) {
    ScreenOf(window).WaitForRefresh(window);
  }
  return DD_OK;
}

// Keeps the high byte of each 16-bit entry: 0x8080 becomes 128. A ramp whose entry i is i * 257
// therefore comes out as the identity.
void DirectDraw::SetGammaRamp(const DDGAMMARAMP& ramp) {
  identityGamma_ = true;
  for (int i = 0; i < 256; ++i) {
    gamma_.red[i] = static_cast<std::uint8_t>(ramp.red[i] >> 8);
    gamma_.green[i] = static_cast<std::uint8_t>(ramp.green[i] >> 8);
    gamma_.blue[i] = static_cast<std::uint8_t>(ramp.blue[i] >> 8);
    // One differing entry in any channel makes this false for the rest of the loop.
    identityGamma_ = identityGamma_ && gamma_.red[i] == i && gamma_.green[i] == i &&
                     gamma_.blue[i] == i;
  }
  // The display shows a new ramp at once, without a new frame.
  const HWND window = PresentedWindow();
  // Before anything was presented there is no picture to show again, so the ramp is only stored
  // and takes effect at the next Present.
  if (PresentedScreen(window) != nullptr) {
    Present(window, false);
  }
}

void DirectDraw::Present(HWND window, bool waitForRefresh) {
  // Remembered so that later ramp changes and refresh waits go to the window last drawn in, which
  // can differ from the cooperative-level window.
  presentedWindow_ = window;
  ScreenOf(window).Present(window, waitForRefresh, identityGamma_ ? nullptr : &gamma_);
}

void DirectDraw::MarkAllLost(bool videoMemoryOnly) {
  for (Offspring* offspring : made_) {
    // The set also holds clippers, palettes and gamma controls; the cast picks out the surfaces.
    auto* surface = dynamic_cast<Surface*>(offspring);
    if (surface != nullptr && (!videoMemoryOnly || surface->videoMemory())) {
      surface->MarkLost();
    }
  }
}

// Runs before the derived part is built, so Adopt may only store the address. If a derived
// constructor then throws, the base destructor takes it out again.
Offspring::Offspring(DirectDraw& maker) : maker_(&maker) { maker.Adopt(*this); }

Offspring::~Offspring() {
  // Null after Orphan, when the maker is busy freeing and has already taken this one out of its
  // set.
  if (maker_ != nullptr) {
    maker_->Forget(*this);
  }
}

}  // namespace platform::ddraw

HRESULT WINAPI DirectDrawCreateEx(GUID* driver, void** object, REFIID interfaceId,
                                  IUnknown* outer) {
  using namespace platform::ddraw;
  if (object == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  *object = nullptr;
  if (outer != nullptr) {
    return CLASS_E_NOAGGREGATION;
  }
  // Only the default driver, passed as null, and the version 7 interface are supported.
  if (driver != nullptr || !(interfaceId == IID_IDirectDraw7)) {
    return DDERR_INVALIDPARAMS;
  }
  if (const HRESULT fault = TakeFault(Fault::kCreateObject); FAILED(fault)) {
    return fault;
  }
  *object = static_cast<IDirectDraw7*>(new DirectDraw());
  return DD_OK;
}
