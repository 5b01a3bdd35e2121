// Surfaces: locking, colour fills, stretched copies, presentation onto the
// window primary, flipping, loss and the gamma control of a primary.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/directdraw7/objects.h"
#include "platform/directdraw7/screen.h"
#include "platform/win_window.h"

namespace platform::ddraw {
namespace {

// Right and bottom are exclusive, so equal edges mean no pixels. Reversed edges count as empty
// too, which lets the result of Intersection be tested directly.
bool Empty(const RECT& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

bool Inside(const RECT& rect, const RECT& bounds) {
  return rect.left >= bounds.left && rect.top >= bounds.top && rect.right <= bounds.right &&
         rect.bottom <= bounds.bottom;
}

// Rectangles that do not meet give reversed edges: columns 0 to 10 and 20 to 30 yield left 20,
// right 10. Test the result with Empty before using its size.
RECT Intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
  return a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask &&
         a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask;
}

SIZE DesktopSize() {
  RECT desktop{};
  GetClientRect(GetDesktopWindow(), &desktop);
  return SIZE{desktop.right, desktop.bottom};
}

}  // namespace

Surface::Surface(DirectDraw& maker, SurfaceKind kind, DWORD caps,
                 std::optional<SurfaceMemory> memory, const DDPIXELFORMAT& format)
    : Offspring(maker), kind_(kind), caps_(caps), memory_(std::move(memory)), format_(format) {
  // The destructor undoes both counts, so they must be changed in pairs. Bytes are counted only
  // for surfaces that own pixels in video memory; a surface without memory_ adds nothing.
  ++LiveCounts().surfaces;
  if (memory_ && videoMemory()) {
    VideoBytesInUse() += memory_->bytes();
  }
}

Surface::~Surface() {
  // The last chance to notice writes beside the pixels, as memory_ is freed with the surface.
  CheckGuards();
  if (memory_ && videoMemory()) {
    VideoBytesInUse() -= memory_->bytes();
  }
  if (primary() && !orphaned()) {
    maker().PrimaryGone();
  }
  --LiveCounts().surfaces;
}

void Surface::DropSiblings() {
  backBuffer_ = ComRef<Surface>();
  clipper_ = ComRef<Clipper>();
  palette_ = ComRef<Palette>();
}

void Surface::AttachBackBuffer(Surface& backBuffer) { backBuffer_ = ComRef<Surface>(&backBuffer); }

HRESULT Surface::QueryInterface(REFIID interfaceId, void** object) {
  if (object != nullptr && interfaceId == IID_IDirectDrawGammaControl) {
    return QueryGammaControl(object);
  }
  return ComObject::QueryInterface(interfaceId, object);
}

HRESULT Surface::QueryGammaControl(void** object) {
  *object = nullptr;
  // The result is already null here, so each failure below leaves the caller without a stale
  // pointer.
  if (const HRESULT fault = TakeFault(Fault::kQueryGammaControl); FAILED(fault)) {
    return fault;
  }
  if (!primary() || (Driver().caps.dwCaps2 & DDCAPS2_PRIMARYGAMMA) == 0) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IDirectDrawGammaControl*>(new GammaControl(maker(), *this));
  return S_OK;
}

// A surface without its own pixels has empty bounds, so callers must test memory_ first if they
// need a real area.
RECT Surface::Bounds() const {
  return memory_ ? RECT{0, 0, memory_->width(), memory_->height()} : RECT{0, 0, 0, 0};
}

// Loss is reported ahead of a lock: a surface that is both lost and locked answers
// DDERR_SURFACELOST.
HRESULT Surface::Usable() const {
  if (lost_) {
    return DDERR_SURFACELOST;
  }
  return locked_ ? DDERR_SURFACEBUSY : DD_OK;
}

// Damage is only recorded; the call that runs the check still succeeds.
void Surface::CheckGuards() const {
  if (memory_ && !memory_->GuardsIntact()) {
    RecordGuardDamage();
  }
}

void Surface::Describe(DDSURFACEDESC2& description) const {
  // The caller's dwSize is saved because the next assignment wipes the whole structure, and later
  // calls check that field.
  const DWORD size = description.dwSize;
  description = DDSURFACEDESC2{};
  description.dwSize = size;
  description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  if (memory_) {
    description.dwFlags |= DDSD_PITCH;
    description.dwWidth = static_cast<DWORD>(memory_->width());
    description.dwHeight = static_cast<DWORD>(memory_->height());
    description.lPitch = memory_->pitch();
  } else {
    // Without pixels of its own the surface reports the desktop's size and no pitch, so DDSD_PITCH
    // stays unset.
    const SIZE desktop = DesktopSize();
    description.dwWidth = static_cast<DWORD>(desktop.cx);
    description.dwHeight = static_cast<DWORD>(desktop.cy);
  }
  if (kind_ == SurfaceKind::kFlipPrimary) {
    description.dwFlags |= DDSD_BACKBUFFERCOUNT;
    description.dwBackBufferCount = 1;
  }
  description.ddpfPixelFormat = format_;
  description.ddsCaps = DDSCAPS2{caps_, 0, 0, 0};
}

// Only the whole surface can be locked, and the flags are ignored: a second lock fails at once
// with DDERR_SURFACEBUSY, even if the caller asked to wait. The description is left untouched on
// each failure path.
HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC2* description, DWORD, HANDLE) {
  if (rect != nullptr) {
    return DDERR_UNSUPPORTED;
  }
  if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC2)) {
    return DDERR_INVALIDPARAMS;
  }
  if (const HRESULT fault = TakeFault(Fault::kLock); FAILED(fault)) {
    return fault;
  }
  if (!memory_) {
    return DDERR_UNSUPPORTED;
  }
  if (const HRESULT state = Usable(); FAILED(state)) {
    return state;
  }
  locked_ = true;
  ++counts_.locks;
  // Describe resets the structure, so the pixel pointer and its flag have to be added after it.
  Describe(*description);
  description->dwFlags |= DDSD_LPSURFACE;
  description->lpSurface = memory_->pixels();
  return DD_OK;
}

// A fault returns before the state changes, so the surface stays locked and can be unlocked by a
// later call.
HRESULT Surface::Unlock(RECT*) {
  if (const HRESULT fault = TakeFault(Fault::kUnlock); FAILED(fault)) {
    return fault;
  }
  if (!locked_) {
    return DDERR_NOTLOCKED;
  }
  locked_ = false;
  ++counts_.unlocks;
  // The caller wrote through a raw pointer while the lock was held, so this is the first moment
  // its writes can be checked.
  CheckGuards();
  return DD_OK;
}

// Two forms are accepted: a colour fill without a source, and a plain copy with one. DDBLT_WAIT is
// allowed in both but changes nothing; other flags are refused so that an effect is not silently
// left out.
HRESULT Surface::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags,
                     DDBLTFX* fx) {
  if ((flags & DDBLT_COLORFILL) != 0) {
    if ((flags & ~(DDBLT_COLORFILL | DDBLT_WAIT)) != 0 || source != nullptr) {
      return DDERR_UNSUPPORTED;
    }
    return ColorFill(destRect, fx);
  }
  if ((flags & ~DDBLT_WAIT) != 0 || source == nullptr) {
    return DDERR_UNSUPPORTED;
  }
  // Copy needs the private members of Surface, so a source implemented by another class is turned
  // away.
  auto* from = dynamic_cast<Surface*>(source);
  if (from == nullptr) {
    return DDERR_INVALIDOBJECT;
  }
  return Copy(destRect, *from, sourceRect);
}

// Gives the full destination in rect and the parts to write in clips. Without a clipper a
// rectangle that leaves the surface is an error; with one it is trimmed. On a 640-wide surface,
// columns -10 to 50 fail in the first case and can become 0 to 50 in the second. A clipper that
// hides everything gives no clips and still DD_OK.
HRESULT Surface::Clips(const RECT* destRect, RECT& rect, std::vector<RECT>& clips) const {
  const RECT bounds = Bounds();
  rect = destRect != nullptr ? *destRect : bounds;
  if (Empty(rect)) {
    return DDERR_INVALIDRECT;
  }
  if (clipper_.get() == nullptr) {
    if (!Inside(rect, bounds)) {
      return DDERR_INVALIDRECT;
    }
    clips.push_back(rect);
    return DD_OK;
  }
  for (const RECT& area : clipper_.get()->Areas(bounds)) {
    // rect itself stays untrimmed, because StretchCopy derives its scale from the full
    // destination. Trimming it would squeeze the picture instead of cutting it.
    const RECT clip = Intersection(Intersection(rect, area), bounds);
    if (!Empty(clip)) {
      clips.push_back(clip);
    }
  }
  return DD_OK;
}

HRESULT Surface::ColorFill(const RECT* destRect, const DDBLTFX* fx) {
  if (fx == nullptr || fx->dwSize != sizeof(DDBLTFX)) {
    return DDERR_INVALIDPARAMS;
  }
  if (const HRESULT fault = TakeFault(Fault::kColorFillBlt); FAILED(fault)) {
    return fault;
  }
  if (!memory_) {
    return DDERR_UNSUPPORTED;
  }
  if (const HRESULT state = Usable(); FAILED(state)) {
    return state;
  }
  RECT rect;
  std::vector<RECT> clips;
  if (const HRESULT result = Clips(destRect, rect, clips); FAILED(result)) {
    return result;
  }
  for (const RECT& clip : clips) {
    // Clips has cut each area to the bounds, which Fill requires and does not check.
    Fill(memory_->View(), clip, fx->dwFillColor);
  }
  return DD_OK;
}

// A source is never trimmed, with or without a clipper: one pixel beyond the bounds makes the
// whole copy fail.
HRESULT Surface::SourceRectangle(const RECT* sourceRect, RECT& rect) const {
  rect = sourceRect != nullptr ? *sourceRect : Bounds();
  return Empty(rect) || !Inside(rect, Bounds()) ? DDERR_INVALIDRECT : DD_OK;
}

HRESULT Surface::Copy(const RECT* destRect, Surface& source, const RECT* sourceRect) {
  if (const HRESULT fault = TakeFault(Fault::kCopyBlt); FAILED(fault)) {
    return fault;
  }
  if (!source.memory_) {
    return DDERR_UNSUPPORTED;
  }
  if (const HRESULT state = source.Usable(); FAILED(state)) {
    return state;
  }
  // A destination without memory is shown in a window instead. Present makes its own loss and
  // format checks, so the tests below apply only to copies between surfaces with pixels.
  if (!memory_) {
    return Present(destRect, source, sourceRect);
  }
  if (const HRESULT state = Usable(); FAILED(state)) {
    return state;
  }
  // StretchCopy moves raw pixels without converting them, so both sides must agree in depth and
  // colour masks.
  if (!SameFormat(format_, source.format_)) {
    return DDERR_INVALIDPIXELFORMAT;
  }
  RECT from;
  if (const HRESULT result = source.SourceRectangle(sourceRect, from); FAILED(result)) {
    return result;
  }
  RECT rect;
  std::vector<RECT> clips;
  if (const HRESULT result = Clips(destRect, rect, clips); FAILED(result)) {
    return result;
  }
  for (const RECT& clip : clips) {
    StretchCopy(memory_->View(), rect, clip, source.memory_->View(), from);
  }
  return DD_OK;
}

// The destination is in screen coordinates; the window's client area takes
// what falls inside it and the covered rest of the picture stays as it was.
HRESULT Surface::Present(const RECT* destRect, Surface& source, const RECT* sourceRect) {
  if (lost_) {
    return DDERR_SURFACELOST;
  }
  if (!SameFormat(format_, source.format_)) {
    return DDERR_INVALIDPIXELFORMAT;
  }
  RECT from;
  if (const HRESULT result = source.SourceRectangle(sourceRect, from); FAILED(result)) {
    return result;
  }
  const Clipper* clipper = clipper_.get();
  // A clipper's window takes precedence over the maker's, so the output can go to a different
  // window.
  const HWND window =
      clipper != nullptr && clipper->window() != nullptr ? clipper->window() : maker().window();
  RECT client{};
  POINT origin{0, 0};
  if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) {
    return DDERR_GENERIC;
  }
  RECT rect = client;
  if (destRect != nullptr) {
    // Moves the rectangle from screen to client coordinates. With the client area at (100, 50), a
    // destination of 100, 50, 740, 530 becomes 0, 0, 640, 480.
    rect = RECT{destRect->left - origin.x, destRect->top - origin.y, destRect->right - origin.x,
                destRect->bottom - origin.y};
  }
  if (Empty(rect)) {
    return DDERR_INVALIDRECT;
  }
  Screen& screen = ScreenOf(window);
  // A client rectangle starts at 0, 0, so right and bottom are its size. The resize must come
  // before View, which points into the buffer that Resize may replace.
  screen.Resize(client.right, client.bottom);
  // The intersection may be empty when the destination lies outside the client area. StretchCopy
  // then writes nothing and the old picture is presented again.
  StretchCopy(screen.View(), rect, Intersection(rect, client), source.memory_->View(), from);
  maker().Present(window, false);
  return DD_OK;
}

HRESULT Surface::Flip(IDirectDrawSurface7* target, DWORD flags) {
  if (target != nullptr || (flags & ~DDFLIP_WAIT) != 0) {
    return DDERR_INVALIDPARAMS;
  }
  if (const HRESULT fault = TakeFault(Fault::kFlip); FAILED(fault)) {
    return fault;
  }
  Surface* back = backBuffer_.get();
  if (kind_ != SurfaceKind::kFlipPrimary || back == nullptr) {
    return DDERR_NOTFLIPPABLE;
  }
  // Both surfaces must be unlocked: swapping the memory under a lock would leave its holder
  // writing into the other surface.
  if (locked_ || back->locked_) {
    return DDERR_SURFACEBUSY;
  }
  if (lost_ || back->lost_) {
    return DDERR_SURFACELOST;
  }
  CheckGuards();
  back->CheckGuards();
  // Only the pixels change places; the surface objects and the pointers held by the caller stay
  // valid. After the swap the back buffer holds the former front picture, and this surface holds
  // the one just drawn.
  std::swap(memory_, back->memory_);
  const HWND window = maker().window();
  Screen& screen = ScreenOf(window);
  screen.Resize(memory_->width(), memory_->height());
  const RECT whole = Bounds();
  // Equal rectangles make this a plain row copy. The screen has 4-byte pixels, so the flip chain
  // must have them too.
  StretchCopy(screen.View(), whole, whole, memory_->View(), whole);
  maker().Present(window, true);
  return DD_OK;
}

HRESULT Surface::IsLost() { return lost_ ? DDERR_SURFACELOST : DD_OK; }

// The old contents are not brought back: the pixels are zeroed and have to be drawn again.
// Restoring a flip primary restores its back buffer as well, so one call makes the chain ready for
// Flip.
HRESULT Surface::Restore() {
  lost_ = false;
  if (memory_) {
    memory_->Clear();
  }
  if (kind_ == SurfaceKind::kFlipPrimary && backBuffer_.get() != nullptr) {
    backBuffer_.get()->Restore();
  }
  return DD_OK;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) {
  if (caps == nullptr || surface == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  *surface = nullptr;
  if (const HRESULT fault = TakeFault(Fault::kGetAttachedSurface); FAILED(fault)) {
    return fault;
  }
  Surface* back = backBuffer_.get();
  if (back == nullptr || (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0) {
    return DDERR_NOTFOUND;
  }
  // The caller receives a reference of its own and has to release it.
  back->AddRef();
  *surface = back;
  return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC2* description) {
  if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC2)) {
    return DDERR_INVALIDPARAMS;
  }
  if (const HRESULT fault = TakeFault(Fault::kGetSurfaceDesc); FAILED(fault)) {
    return fault;
  }
  Describe(*description);
  return DD_OK;
}

HRESULT Surface::SetClipper(IDirectDrawClipper* clipper) {
  if (const HRESULT fault = TakeFault(Fault::kSetClipper); FAILED(fault)) {
    return fault;
  }
  auto* ours = dynamic_cast<Clipper*>(clipper);
  // The cast gives null both for a null argument and for a foreign object. Only the second is an
  // error; null detaches the current clipper.
  if (clipper != nullptr && ours == nullptr) {
    return DDERR_INVALIDOBJECT;
  }
  clipper_ = ComRef<Clipper>(ours);
  return DD_OK;
}

HRESULT Surface::SetPalette(IDirectDrawPalette* palette) {
  auto* ours = dynamic_cast<Palette*>(palette);
  if (palette != nullptr && ours == nullptr) {
    return DDERR_INVALIDOBJECT;
  }
  // The depth is tested for null as well, so even removing a palette fails unless the surface has
  // 8 bits per pixel.
  if (format_.dwRGBBitCount != 8) {
    return DDERR_INVALIDPIXELFORMAT;
  }
  palette_ = ComRef<Palette>(ours);
  return DD_OK;
}

// Nothing is pinned; the call is only counted.
HRESULT Surface::PageLock(DWORD) {
  ++counts_.pageLocks;
  return DD_OK;
}

HRESULT Surface::PageUnlock(DWORD) {
  ++counts_.pageUnlocks;
  return DD_OK;
}

GammaControl::GammaControl(DirectDraw& maker, Surface& primary)
    : Offspring(maker), primary_(&primary) {
  ++LiveCounts().gammaControls;
}

GammaControl::~GammaControl() { --LiveCounts().gammaControls; }

HRESULT GammaControl::SetGammaRamp(DWORD flags, const DDGAMMARAMP* ramp) {
  if (const HRESULT fault = TakeFault(Fault::kSetGammaRamp); FAILED(fault)) {
    return fault;
  }
  if (flags != 0 || ramp == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  // The ramp goes to the maker, not to the surface, so it outlives this control.
  maker().SetGammaRamp(*ramp);
  return DD_OK;
}

}  // namespace platform::ddraw
