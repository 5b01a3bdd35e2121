// The layer's objects behind the interfaces. A DirectDraw object keeps track
// of everything it made, holding no reference on it and given none by it;
// when the object goes, whatever it made that is still alive goes too.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <vector>

#include "platform/com_object.h"
#include "platform/direct3d9/com_object.h"
#include "platform/directdraw7/ddraw.h"
#include "platform/directdraw7/driver_controls.h"
#include "platform/directdraw7/surface_memory.h"
#include "platform/presenter.h"

namespace platform::ddraw {

using d3d::ComRef;

// Offspring and DirectDraw refer to each other, so one has to be declared ahead.
class DirectDraw;

// Whatever a DirectDraw object makes.
class Offspring {
 public:
  explicit Offspring(DirectDraw& maker);
  // The maker tracks offspring by address. A copy would carry the maker's pointer without being in
  // its set, and so would be missed when the maker frees them.
  Offspring(const Offspring&) = delete;
  Offspring& operator=(const Offspring&) = delete;
  // Virtual because FreeOffspring deletes through this base.
  virtual ~Offspring();

  // Gives up the references held on the maker's other offspring, before the
  // maker frees them all.
  virtual void DropSiblings() {}
  // Called just before the maker deletes this object, so that its destructor doesn't reach back
  // into the maker.
  void Orphan() { maker_ = nullptr; }
  bool orphaned() const { return maker_ == nullptr; }

 protected:
  // Must not be used once orphaned, as the pointer is then null; destructors need to ask
  // orphaned() first.
  DirectDraw& maker() const { return *maker_; }

 private:
  // Not a reference: the offspring doesn't keep its maker alive, and the maker clears this when it
  // goes first.
  DirectDraw* maker_;
};

class Clipper final : public ComObject<IDirectDrawClipper>, public Offspring {
 public:
  explicit Clipper(DirectDraw& maker);
  ~Clipper() override;

  HRESULT STDMETHODCALLTYPE SetHWnd(DWORD flags, HWND window) override;
  HRESULT STDMETHODCALLTYPE SetClipList(const RGNDATA* clipList, DWORD flags) override;

  HWND window() const { return window_; }
  // Empty when none was set.
  const std::vector<RECT>& clipList() const { return clipList_; }
  // Where a blit into a surface of these bounds may write: the clip list's
  // rectangles, or the whole surface when there is none.
  std::vector<RECT> Areas(const RECT& bounds) const;

 private:
  HWND window_ = nullptr;
  // Kept apart from the list because an empty vector alone can't tell a list with no rectangles
  // from no list.
  bool hasClipList_ = false;
  std::vector<RECT> clipList_;
};

class Palette final : public ComObject<IDirectDrawPalette>, public Offspring {
 public:
  Palette(DirectDraw& maker, const PALETTEENTRY* entries);
  ~Palette() override;

  HRESULT STDMETHODCALLTYPE SetEntries(DWORD flags, DWORD start, DWORD count,
                                       const PALETTEENTRY* entries) override;

  const std::array<PALETTEENTRY, 256>& entries() const { return entries_; }

 private:
  // Held by value, so the palette doesn't depend on the caller's array after creation.
  std::array<PALETTEENTRY, 256> entries_;
};

// The first kind is made without pixel memory and the other three with it. The two flip kinds are
// made as a pair.
enum class SurfaceKind { kWindowPrimary, kFlipPrimary, kBackBuffer, kOffscreen };

// Its lifetime has two masters: the reference count normally ends it, but the maker deletes it
// outright if it goes first.
class Surface final : public ComObject<IDirectDrawSurface7>, public Offspring {
 public:
  // Window primaries have no memory.
  Surface(DirectDraw& maker, SurfaceKind kind, DWORD caps, std::optional<SurfaceMemory> memory,
          const DDPIXELFORMAT& format);
  ~Surface() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override;
  HRESULT STDMETHODCALLTYPE Lock(RECT* rect, DDSURFACEDESC2* description, DWORD flags,
                                 HANDLE event) override;
  HRESULT STDMETHODCALLTYPE Unlock(RECT* rect) override;
  HRESULT STDMETHODCALLTYPE Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect,
                                DWORD flags, DDBLTFX* fx) override;
  HRESULT STDMETHODCALLTYPE Flip(IDirectDrawSurface7* target, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE IsLost() override;
  HRESULT STDMETHODCALLTYPE Restore() override;
  HRESULT STDMETHODCALLTYPE GetAttachedSurface(DDSCAPS2* caps,
                                               IDirectDrawSurface7** surface) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceDesc(DDSURFACEDESC2* description) override;
  HRESULT STDMETHODCALLTYPE SetClipper(IDirectDrawClipper* clipper) override;
  HRESULT STDMETHODCALLTYPE SetPalette(IDirectDrawPalette* palette) override;
  HRESULT STDMETHODCALLTYPE PageLock(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE PageUnlock(DWORD flags) override;

  void DropSiblings() override;
  void AttachBackBuffer(Surface& backBuffer);
  // Only sets the flag; the pixels and the references held stay as they are.
  void MarkLost() { lost_ = true; }
  // Judged by the caps, not by memory_, so a window primary counts as video memory and is lost on
  // a mode change even though it has no pixels here.
  bool videoMemory() const { return (caps_ & DDSCAPS_VIDEOMEMORY) != 0; }
  // A back buffer doesn't count, although it belongs to the same chain as a flip primary.
  bool primary() const {
    return kind_ == SurfaceKind::kWindowPrimary || kind_ == SurfaceKind::kFlipPrimary;
  }
  const SurfaceCounts& counts() const { return counts_; }

 private:
  HRESULT Usable() const;
  HRESULT ColorFill(const RECT* destRect, const DDBLTFX* fx);
  HRESULT Copy(const RECT* destRect, Surface& source, const RECT* sourceRect);
  HRESULT Present(const RECT* destRect, Surface& source, const RECT* sourceRect);
  HRESULT SourceRectangle(const RECT* sourceRect, RECT& rect) const;
  HRESULT Clips(const RECT* destRect, RECT& rect, std::vector<RECT>& clips) const;
  HRESULT QueryGammaControl(void** object);
  void Describe(DDSURFACEDESC2& description) const;
  void CheckGuards() const;
  RECT Bounds() const;

  SurfaceKind kind_;
  DWORD caps_;
  // Empty for a window primary, so code that reads pixels must check the kind or this first.
  std::optional<SurfaceMemory> memory_;
  DDPIXELFORMAT format_;
  bool locked_ = false;
  bool lost_ = false;
  // These three point at siblings made by the same DirectDraw. They have to be emptied before the
  // maker deletes anything, or a surface's destructor could release a sibling that is already
  // gone.
  ComRef<Surface> backBuffer_;
  ComRef<Clipper> clipper_;
  ComRef<Palette> palette_;
  SurfaceCounts counts_;
};

// Holds a reference on its primary, so the primary stays alive while a caller keeps only the
// control.
class GammaControl final : public ComObject<IDirectDrawGammaControl>, public Offspring {
 public:
  GammaControl(DirectDraw& maker, Surface& primary);
  ~GammaControl() override;

  HRESULT STDMETHODCALLTYPE SetGammaRamp(DWORD flags, const DDGAMMARAMP* ramp) override;
  // This may release the primary's last reference and delete it in the middle of the maker's first
  // pass, which is why that pass checks its set before each step.
  void DropSiblings() override { primary_ = ComRef<Surface>(); }

 protected:
  bool AnswersTo(REFIID interfaceId) const override {
    return interfaceId == IID_IDirectDrawGammaControl;
  }

 private:
  ComRef<Surface> primary_;
};

class DirectDraw final : public ComObject<IDirectDraw7> {
 public:
  DirectDraw();
  ~DirectDraw() override;

  HRESULT STDMETHODCALLTYPE GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) override;
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel,
                                           DWORD refreshRate, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override;
  HRESULT STDMETHODCALLTYPE CreateSurface(DDSURFACEDESC2* description,
                                          IDirectDrawSurface7** surface,
                                          IUnknown* outer) override;
  HRESULT STDMETHODCALLTYPE CreateClipper(DWORD flags, IDirectDrawClipper** clipper,
                                          IUnknown* outer) override;
  HRESULT STDMETHODCALLTYPE CreatePalette(DWORD flags, const PALETTEENTRY* entries,
                                          IDirectDrawPalette** palette, IUnknown* outer) override;
  HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD flags, HANDLE event) override;

  // Called from the Offspring constructor, when the object is not complete yet; only its address
  // may be used.
  void Adopt(Offspring& made) { made_.insert(&made); }
  // Called from the base destructor, when the derived part is already gone, so nothing virtual may
  // be called on it here.
  void Forget(Offspring& made) { made_.erase(&made); }
  // Lets a primary of either kind be created again; without it, later attempts would keep failing
  // with DDERR_PRIMARYSURFACEALREADYEXISTS.
  void PrimaryGone() { primaryExists_ = false; }

  HWND window() const { return window_; }
  DWORD level() const { return level_; }
  const std::optional<DisplayMode>& mode() const { return mode_; }
  const ChannelLookup& gammaTables() const { return gamma_; }
  void SetGammaRamp(const DDGAMMARAMP& ramp);
  // Shows the window's picture through the current gamma.
  void Present(HWND window, bool waitForRefresh);
  // With true, system-memory surfaces are skipped, as a mode change needs; with false, every
  // surface is marked.
  void MarkAllLost(bool videoMemoryOnly);

 protected:
  bool AnswersTo(REFIID interfaceId) const override { return interfaceId == IID_IDirectDraw7; }

 private:
  HRESULT CreateFlipChain(const DDSURFACEDESC2& description, IDirectDrawSurface7** surface);
  HRESULT CreateWindowPrimary(IDirectDrawSurface7** surface);
  HRESULT CreateOffscreen(const DDSURFACEDESC2& description, IDirectDrawSurface7** surface);
  // The window last presented in comes before the cooperative-level one. Null when neither is
  // known, so callers have to allow for that.
  HWND PresentedWindow() const { return presentedWindow_ != nullptr ? presentedWindow_ : window_; }
  void FreeOffspring();

  HWND window_ = nullptr;
  // 0 until a level is set, which equals neither accepted level, so calls that need the exclusive
  // one fail.
  DWORD level_ = 0;
  // Empty means no mode was chosen, and a flip chain then falls back to the default full-screen
  // size.
  std::optional<DisplayMode> mode_;
  ChannelLookup gamma_;
  // Must be kept in step with gamma_: while it is true, Present passes no table and gamma_ has no
  // effect on the picture.
  bool identityGamma_ = true;
  // Shared by both kinds of primary, so a flip chain and a window primary can't exist together on
  // one object.
  bool primaryExists_ = false;
  HWND presentedWindow_ = nullptr;
  // Plain pointers ordered by address, so offspring are freed in no useful order; that is why
  // references between them are dropped beforehand.
  std::set<Offspring*> made_;
};

// Process-wide bookkeeping of the layer.
LiveObjects& LiveCounts();
std::size_t& VideoBytesInUse();
void RecordGuardDamage();

}  // namespace platform::ddraw
