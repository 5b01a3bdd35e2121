// The software device.
#include "platform/direct3d9/device.h"

#include <algorithm>

#include "platform/win_window.h"
#include "platform/window_state.h"

namespace platform::d3d {
namespace {

// Carries out the calls of a Direct3D 9 device in software. The setters check their arguments and
// store them in state_, which DrawPrimitive hands to the drawer together with the current target.
// While holds_ is set, draws and clears collect in held_, and DrawHeld later carries them out on
// renderTarget_, so it must run before the target, the workers or the raster path change. Present
// copies the back buffer to the front buffer and shows that. Creation and Reset both complete the
// caller's parameters first and then build buffers and default state in CreateBuffers.
bool IsPool(D3DPOOL pool) { return pool >= D3DPOOL_DEFAULT && pool <= D3DPOOL_SCRATCH; }

bool IsColorFormat(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// Bump texels exist only while the adapter reports bump mapping, and are
// never drawn into.
bool IsTextureFormat(D3DFORMAT format, bool renderTarget) {
  return IsColorFormat(format) || (format == D3DFMT_V8U8 && !renderTarget && BumpMappingReported());
}

bool IsDepthFormat(D3DFORMAT format) {
  return format == D3DFMT_D16 || format == D3DFMT_D15S1 || format == D3DFMT_D24S8 ||
         format == D3DFMT_D32;
}

// A refresh rate of 0 matches a listed size at whatever rate it has.
bool IsListedMode(UINT width, UINT height, UINT refreshRate) {
  const auto& modes = Adapter().modes;
  return std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& mode) {
    return mode.Width == width && mode.Height == height &&
           (refreshRate == 0 || mode.RefreshRate == refreshRate);
  });
}

// The table holds the number of quality levels of a type and quality counts from 0, so an entry of
// 2 admits 0 and 1. Without multisampling the quality is not looked at.
bool IsSupportedMultisample(D3DMULTISAMPLE_TYPE type, DWORD quality) {
  if (type == D3DMULTISAMPLE_NONE) {
    return true;
  }
  const auto& levels = Adapter().multisampleQualityLevels;
  const auto found = levels.find(type);
  return found != levels.end() && quality < found->second;
}

// A zero size in a window means the client area's; the windowed back buffer
// takes the desktop's format.
HRESULT CompleteWindowed(HWND window, D3DPRESENT_PARAMETERS& parameters) {
  if (parameters.FullScreen_RefreshRateInHz != 0) {
    return D3DERR_INVALIDCALL;
  }
  // Each dimension is filled in on its own, so a width given by the caller stays when only the
  // height is 0. The window is read only if one of them is missing.
  if (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0) {
    const std::optional<WindowState> state = ReadWindowState(window);
    if (!state) {
      return D3DERR_INVALIDCALL;
    }
    const RECT& client = state->clientRect;
    if (parameters.BackBufferWidth == 0) {
      // An empty client area still gives one pixel, so the buffers never get a zero size from
      // here.
      parameters.BackBufferWidth = std::max<LONG>(1, client.right - client.left);
    }
    if (parameters.BackBufferHeight == 0) {
      parameters.BackBufferHeight = std::max<LONG>(1, client.bottom - client.top);
    }
  }
  if (parameters.BackBufferFormat == D3DFMT_UNKNOWN) {
    parameters.BackBufferFormat = Adapter().desktopMode.Format;
  }
  return D3D_OK;
}

// Checks the parameters and fills in the missing ones in place, for both creation and Reset. A
// failure may come after some fields were already filled in. Full-screen sizes are not completed:
// they must match a listed mode as given.
HRESULT CompleteParameters(HWND window, D3DPRESENT_PARAMETERS& parameters) {
  if (window == nullptr || parameters.SwapEffect < D3DSWAPEFFECT_DISCARD ||
      parameters.SwapEffect > D3DSWAPEFFECT_COPY || parameters.BackBufferCount > 3) {
    return D3DERR_INVALIDCALL;
  }
  const UINT interval = parameters.PresentationInterval;
  if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
      interval != D3DPRESENT_INTERVAL_IMMEDIATE) {
    return D3DERR_INVALIDCALL;
  }
  if (!IsSupportedMultisample(parameters.MultiSampleType, parameters.MultiSampleQuality) ||
      (parameters.EnableAutoDepthStencil && !IsDepthFormat(parameters.AutoDepthStencilFormat))) {
    return D3DERR_INVALIDCALL;
  }
  if (parameters.Windowed) {
    const HRESULT result = CompleteWindowed(window, parameters);
    if (FAILED(result)) {
      return result;
    }
  } else if (!IsListedMode(parameters.BackBufferWidth, parameters.BackBufferHeight,
                           parameters.FullScreen_RefreshRateInHz)) {
    return D3DERR_INVALIDCALL;
  }
  // Checked after CompleteWindowed, because an unknown format has been replaced by the desktop's
  // by then. In full screen nothing replaces it, so an unknown format fails here.
  if (!IsColorFormat(parameters.BackBufferFormat)) {
    return D3DERR_INVALIDCALL;
  }
  // A count of 0 is accepted and reported back to the caller as 1.
  parameters.BackBufferCount = std::max<UINT>(1, parameters.BackBufferCount);
  return D3D_OK;
}

HWND DeviceWindow(HWND focusWindow, const D3DPRESENT_PARAMETERS& parameters) {
  return parameters.hDeviceWindow != nullptr ? parameters.hDeviceWindow : focusWindow;
}

}  // namespace

// Gives null for a device of another class as well as for a null pointer.
Device* AsDevice(IDirect3DDevice9* device) { return dynamic_cast<Device*>(device); }

HRESULT Device::Create(IDirect3D9* direct3d, HWND focusWindow, D3DPRESENT_PARAMETERS& parameters,
                       IDirect3DDevice9** device) {
  const HWND window = DeviceWindow(focusWindow, parameters);
  HRESULT result = CompleteParameters(window, parameters);
  if (SUCCEEDED(result)) {
    // Asked only once the parameters are valid, so a refused call does not get this far. The
    // creating calls below keep the same order.
    result = TakeFault(Fault::kCreateDevice);
  }
  *device = SUCCEEDED(result) ? new Device(direct3d, window, parameters) : nullptr;
  // A full-screen device takes over the display with its window, so the
  // window shows even when its owner had hidden it.
  if (*device != nullptr && !parameters.Windowed) ShowWindow(window, SW_SHOWNORMAL);
  return result;
}

// The ledger's callback lets holders of the ledger have pending draws carried out without knowing
// the device. The buffers are made before the band rows are set, so a render target exists from
// then on.
Device::Device(IDirect3D9* direct3d, HWND window, const D3DPRESENT_PARAMETERS& parameters)
    : direct3d_(direct3d), window_(window), parameters_(parameters) {
  ledger_->drawHeld = [this] { DrawHeld(); };
  CreateBuffers();
  SetHeldBandRows(DefaultHeldBandRows(workers_->threads()));
}

// The callback captures this, so it is cleared before a surviving resource could call into a
// destroyed device. Draws still held are dropped, not drawn.
Device::~Device() {
  // Resources may outlive the device.
  ledger_->drawHeld = nullptr;
  held_.Discard();
}

// The target is supplied here and not when a clear is held, so held work lands in whatever
// renderTarget_ points to now. SetRenderTarget therefore calls this before it switches.
void Device::DrawHeld() {
  if (!held_.empty()) {
    held_.Draw(*renderTarget_, *workers_);
  }
}

// Held draws are finished first, so the caller sees the pixels of everything issued so far.
const PixelBuffer& Device::backBuffer() {
  DrawHeld();
  return *backBuffer_;
}

// Draws issued before the change still reach the target, whatever the new condition is.
void Device::SetCondition(DeviceCondition condition) {
  DrawHeld();
  condition_ = condition;
}

// Zero or fewer rows switches holding off, and later draws go straight to the target. What was
// held before is drawn first, so it cannot end up behind those later draws.
void Device::SetHeldBandRows(int rows) {
  DrawHeld();
  holds_ = rows > 0;
  held_.SetBandRows(rows);
}

// Only later DrawPrimitive calls are given the new path; the held ones are finished before it
// changes.
void Device::SetRasterPath(RasterPath path) {
  DrawHeld();
  path_ = path;
}

// Replaces both buffers and resets all of state_, so textures, streams and render states set
// earlier are gone after a Reset. It reads parameters_, which must already hold the completed
// values, and leaves the new back buffer as the render target.
void Device::CreateBuffers() {
  const UINT width = parameters_.BackBufferWidth;
  const UINT height = parameters_.BackBufferHeight;
  backBuffer_ = std::make_shared<PixelBuffer>(width, height, parameters_.BackBufferFormat);
  frontBuffer_ = std::make_unique<PixelBuffer>(width, height, parameters_.BackBufferFormat);
  // Part of the device, so not counted among the resources a Reset refuses.
  const D3DSURFACE_DESC description{parameters_.BackBufferFormat, D3DRTYPE_SURFACE,
                                    D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE,
                                    0, width, height};
  Surface* surface = new Surface(ledger_, description, backBuffer_, false);
  backBufferSurface_ = ComRef<IDirect3DSurface9>(surface);
  // The ComRef has taken its own reference, so the one from creation is given back. The surface
  // stays alive through backBufferSurface_ and can still be used below.
  surface->Release();
  state_ = DefaultDeviceState(width, height, parameters_.EnableAutoDepthStencil != FALSE);
  UseRenderTarget(surface);
}

// renderTarget_ is a plain pointer into the surface, valid only because renderTargetSurface_ holds
// a reference to it. The two must change together.
void Device::UseRenderTarget(Surface* surface) {
  renderTargetSurface_ = ComRef<IDirect3DSurface9>(surface);
  renderTarget_ = &surface->pixels();
}

HRESULT Device::TestCooperativeLevel() {
  switch (condition_) {
    case DeviceCondition::kOperational:
      return D3D_OK;
    case DeviceCondition::kLost:
      return D3DERR_DEVICELOST;
    case DeviceCondition::kNotReset:
      return D3DERR_DEVICENOTRESET;
    case DeviceCondition::kDriverError:
      return D3DERR_DRIVERINTERNALERROR;
  }
  // Reached only for a value without a case above, which is reported like a driver error.
  return D3DERR_DRIVERINTERNALERROR;
}

// The caller receives a reference of its own and has to release it. The other getters that return
// objects do the same.
HRESULT Device::GetDirect3D(IDirect3D9** direct3d) {
  if (direct3d == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *direct3d = direct3d_.get();
  (*direct3d)->AddRef();
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
  if (caps == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  const HRESULT result = TakeFault(Fault::kGetDeviceCaps);
  if (SUCCEEDED(result)) {
    *caps = Adapter().caps;
  }
  return result;
}

// A null argument or an open scene is refused without touching the condition. A lost device also
// stays lost: it must first be moved to kNotReset by SetCondition before a reset can succeed. An
// operational device may be reset too.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (parameters == nullptr || inScene_) {
    return D3DERR_INVALIDCALL;
  }
  DrawHeld();
  if (condition_ == DeviceCondition::kLost) {
    return D3DERR_DEVICELOST;
  }
  if (condition_ == DeviceCondition::kDriverError) {
    return D3DERR_DRIVERINTERNALERROR;
  }
  // Completing a copy keeps the caller's structure and parameters_ unchanged if any later check
  // fails.
  D3DPRESENT_PARAMETERS completed = *parameters;
  // Without an explicit device window the current window is kept, since window_ stands in for the
  // focus window here.
  HRESULT result = CompleteParameters(DeviceWindow(window_, completed), completed);
  // With strict resets, a single live resource counted in the default pool is enough to refuse.
  // The device's own back buffer is not in that count.
  if (SUCCEEDED(result) && Adapter().strictReset && ledger_->liveDefaultPool > 0) {
    result = D3DERR_INVALIDCALL;
  }
  if (SUCCEEDED(result)) {
    result = TakeFault(Fault::kReset);
  }
  if (FAILED(result)) {
    // A failed reset leaves the device lost, waiting for another reset.
    condition_ = DeviceCondition::kNotReset;
    return result;
  }
  *parameters = completed;
  parameters_ = completed;
  window_ = DeviceWindow(window_, completed);
  CreateBuffers();
  condition_ = DeviceCondition::kOperational;
  return D3D_OK;
}

// The rectangles and the region are ignored, so the whole back buffer is shown each time. A device
// waiting for a reset answers as lost here, while TestCooperativeLevel tells the two apart.
HRESULT Device::Present(const RECT*, const RECT*, HWND destWindowOverride, const RGNDATA*) {
  if (inScene_) {
    return D3DERR_INVALIDCALL;
  }
  if (condition_ == DeviceCondition::kDriverError) {
    return D3DERR_DRIVERINTERNALERROR;
  }
  if (condition_ != DeviceCondition::kOperational) {
    return D3DERR_DEVICELOST;
  }
  DrawHeld();
  // The copy comes from the back buffer even if another surface is the current render target.
  // GetFrontBufferData later reads this copy, so it sees the last presented frame and not drawing
  // in progress.
  frontBuffer_->CopyFrom(*backBuffer_);
  const FrameView frame{frontBuffer_->Row(0), frontBuffer_->width(), frontBuffer_->height(),
                        frontBuffer_->pitch()};
  // An override window applies to this call only. The last argument is false just for the
  // immediate interval; the default and the one-refresh interval both give true.
  presenter_.Show(destWindowOverride != nullptr ? destWindowOverride : window_, frame,
                  parameters_.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
  return D3D_OK;
}

// Levels of 0 and 1 are both accepted and make the same texture, as the value is not passed on;
// more are refused. The output is cleared before the checks, so a failure past the null test
// leaves null in it. Render targets must be in the default pool, and dynamic textures may not be
// managed.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture9** texture, HANDLE*) {
  if (texture == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *texture = nullptr;
  const D3DCAPS9& caps = Adapter().caps;
  const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
  const bool dynamic = (usage & D3DUSAGE_DYNAMIC) != 0;
  if (width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight ||
      levels > 1 || !IsTextureFormat(format, renderTarget) || !IsPool(pool) ||
      (renderTarget && pool != D3DPOOL_DEFAULT) || (dynamic && pool == D3DPOOL_MANAGED)) {
    return D3DERR_INVALIDCALL;
  }
  const HRESULT result = TakeFault(Fault::kCreateTexture);
  if (SUCCEEDED(result)) {
    const D3DSURFACE_DESC description{format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE,
                                      0, width, height};
    *texture = new Texture(ledger_, description);
  }
  return result;
}

// Only the length and the pool are checked. Usage and vertex format are recorded in the
// description as given.
HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** vertexBuffer, HANDLE*) {
  if (vertexBuffer == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *vertexBuffer = nullptr;
  if (length == 0 || !IsPool(pool)) {
    return D3DERR_INVALIDCALL;
  }
  const HRESULT result = TakeFault(Fault::kCreateVertexBuffer);
  if (SUCCEEDED(result)) {
    *vertexBuffer = new VertexBuffer(
        ledger_, D3DVERTEXBUFFER_DESC{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf});
  }
  return result;
}

// Copies without scaling or converting, so format and size must match exactly and the destination
// must be in system memory. The arguments are checked before the condition: a bad call is reported
// as invalid even on a lost device.
HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                    IDirect3DSurface9* destSurface) {
  Surface* source = AsSurface(renderTarget);
  Surface* dest = AsSurface(destSurface);
  if (source == nullptr || dest == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  const D3DSURFACE_DESC& from = source->description();
  const D3DSURFACE_DESC& to = dest->description();
  if ((from.Usage & D3DUSAGE_RENDERTARGET) == 0 || to.Pool != D3DPOOL_SYSTEMMEM ||
      from.Format != to.Format || from.Width != to.Width || from.Height != to.Height) {
    return D3DERR_INVALIDCALL;
  }
  if (condition_ != DeviceCondition::kOperational) {
    return D3DERR_DEVICELOST;
  }
  dest->pixels().CopyFrom(source->pixels());
  return D3D_OK;
}

HRESULT Device::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destSurface) {
  Surface* surface = AsSurface(destSurface);
  if (swapChain != 0 || surface == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC description;
  surface->GetDesc(&description);
  // The destination may be larger than the front buffer but not smaller: an 800×600 frame fits a
  // 1024×768 surface.
  if (description.Format != D3DFMT_A8R8G8B8 || description.Pool != D3DPOOL_SYSTEMMEM ||
      static_cast<int>(description.Width) < frontBuffer_->width() ||
      static_cast<int>(description.Height) < frontBuffer_->height()) {
    return D3DERR_INVALIDCALL;
  }
  if (condition_ != DeviceCondition::kOperational) {
    return D3DERR_DEVICELOST;
  }
  const HRESULT result = TakeFault(Fault::kGetFrontBufferData);
  if (FAILED(result)) {
    return result;
  }
  PixelBuffer& pixels = surface->pixels();
  pixels.CopyFrom(*frontBuffer_);
  // The front buffer has no meaningful alpha.
  for (int y = 0; y < frontBuffer_->height(); ++y) {
    std::uint32_t* row = pixels.Row(y);
    for (int x = 0; x < frontBuffer_->width(); ++x) {
      // Only the alpha byte changes, so 0x00123456 becomes 0xFF123456. Pixels of a larger
      // destination outside the frame's area are not touched by this loop.
      row[x] |= 0xFF000000;
    }
  }
  return D3D_OK;
}

// The usage is recorded as 0, so such a surface can be neither a render target nor the source of
// GetRenderTargetData. In system memory it can be the destination of the copying calls.
HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE*) {
  if (surface == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *surface = nullptr;
  if (width == 0 || height == 0 || !IsColorFormat(format) || !IsPool(pool) ||
      pool == D3DPOOL_MANAGED) {
    return D3DERR_INVALIDCALL;
  }
  const HRESULT result = TakeFault(Fault::kCreateSurface);
  if (SUCCEEDED(result)) {
    const D3DSURFACE_DESC description{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE,
                                      0, width, height};
    *surface = new Surface(ledger_, description,
                           std::make_shared<PixelBuffer>(width, height, format));
  }
  return result;
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  Surface* ours = AsSurface(surface);
  if (index != 0 || ours == nullptr || (ours->description().Usage & D3DUSAGE_RENDERTARGET) == 0) {
    return D3DERR_INVALIDCALL;
  }
  // Must come before the switch, or draws meant for the old target would appear in the new one.
  DrawHeld();
  UseRenderTarget(ours);
  // A new target is drawn whole until the caller narrows the viewport.
  state_.viewport = D3DVIEWPORT9{0, 0, ours->description().Width, ours->description().Height,
                                 0.0f, 1.0f};
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (surface == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *surface = nullptr;
  if (index != 0) {
    return D3DERR_NOTFOUND;
  }
  *surface = renderTargetSurface_.get();
  (*surface)->AddRef();
  return D3D_OK;
}

// Scenes do not nest. While the flag is set, Present and Reset refuse to run.
HRESULT Device::BeginScene() {
  if (inScene_) {
    return D3DERR_INVALIDCALL;
  }
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) {
    return D3DERR_INVALIDCALL;
  }
  inScene_ = false;
  // What the scene drew may be read before anything else is called.
  DrawHeld();
  return D3D_OK;
}

// Depth and stencil flags are accepted if the device was set up with a depth buffer, but only the
// colour target is filled. Rectangles are clipped to the viewport: with a viewport 640 wide, one
// from x = 600 to 700 fills 600 to 640. No rectangles at all means the whole viewport.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float,
                      DWORD) {
  const bool depth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0;
  if ((flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0 ||
      (depth && !parameters_.EnableAutoDepthStencil) || (count > 0 && rects == nullptr)) {
    return D3DERR_INVALIDCALL;
  }
  if ((flags & D3DCLEAR_TARGET) == 0 || !Drawing()) {
    return D3D_OK;
  }
  const D3DVIEWPORT9& v = state_.viewport;
  const PixelRect viewport{static_cast<int>(v.X), static_cast<int>(v.Y),
                           static_cast<int>(v.X + v.Width), static_cast<int>(v.Y + v.Height)};
  if (count == 0) {
    FillRect(viewport, color);
    return D3D_OK;
  }
  for (DWORD index = 0; index < count; ++index) {
    const D3DRECT& rect = rects[index];
    const PixelRect area = Intersection(viewport, PixelRect{rect.x1, rect.y1, rect.x2, rect.y2});
    // A rectangle outside the viewport leaves an empty or inverted area, which is skipped.
    if (area.left < area.right && area.top < area.bottom) {
      FillRect(area, color);
    }
  }
  return D3D_OK;
}

// A held clear keeps its place among the held draws. When the holder is full it is drawn out first
// to make room for this one.
void Device::FillRect(const PixelRect& rect, D3DCOLOR color) {
  if (holds_) {
    if (held_.full()) {
      DrawHeld();
    }
    held_.HoldFill(rect, color);
    return;
  }
  // Drawn at once, a clear is a draw like any other: large ones are shared
  // out in bands.
  workers_->ForEachBand(rect, Area(rect), [&](const PixelRect& band) {
    FillRows(*renderTarget_, band, color);
  });
}

// The old workers finish the held draws before they are replaced. The band rows are then derived
// again from the new thread count, which overrides an earlier SetHeldBandRows.
void Device::SetBandThreads(int threads, int pixelsPerBand) {
  DrawHeld();
  workers_ = std::make_unique<BandWorkers>(threads, pixelsPerBand);
  SetHeldBandRows(DefaultHeldBandRows(workers_->threads()));
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  // The slot test also guards the array access below, since state is used directly as the index.
  if (!IsTransformSlot(state) || matrix == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  state_.transforms[state] = *matrix;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (!IsTransformSlot(state) || matrix == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *matrix = state_.transforms[state];
  return D3D_OK;
}

// The sums are formed in 64 bits because they could wrap in 32: X = 4294967295 with a width of 1
// would come to 0 and pass. Clear relies on the result when it adds the same fields in 32 bits.
// The limit is the current render target's size, not the back buffer's.
HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
  if (viewport == nullptr ||
      std::uint64_t{viewport->X} + viewport->Width > static_cast<std::uint64_t>(renderTarget_->width()) ||
      std::uint64_t{viewport->Y} + viewport->Height > static_cast<std::uint64_t>(renderTarget_->height())) {
    return D3DERR_INVALIDCALL;
  }
  state_.viewport = *viewport;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) {
  if (viewport == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *viewport = state_.viewport;
  return D3D_OK;
}

// Only the index is checked. The value is stored as it comes, and GetRenderState returns it
// unchanged.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= kRenderStateCount) {
    return D3DERR_INVALIDCALL;
  }
  state_.render[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state >= kRenderStateCount || value == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *value = state_.render[state];
  return D3D_OK;
}

// An empty stage is a success with a null texture, so the caller must test the pointer before
// using or releasing it.
HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  if (stage >= kStageCount || texture == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *texture = state_.textures[stage].get();
  if (*texture != nullptr) {
    (*texture)->AddRef();
  }
  return D3D_OK;
}

// The pixel pointer is cached next to the counted reference that keeps its texture alive, so both
// are set together. Null unbinds the stage, while a texture that is not this device's is refused
// and the old binding stays.
HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  const Texture* ours = texture != nullptr ? AsTexture(texture) : nullptr;
  if (stage >= kStageCount || (texture != nullptr && ours == nullptr)) {
    return D3DERR_INVALIDCALL;
  }
  state_.textures[stage] = ComRef<IDirect3DBaseTexture9>(texture);
  state_.texturePixels[stage] = ours != nullptr ? &ours->pixels() : nullptr;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (stage >= kStageCount || type >= kStageStateCount || value == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *value = state_.stages[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= kStageCount || type >= kStageStateCount) {
    return D3DERR_INVALIDCALL;
  }
  state_.stages[stage][type] = value;
  return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  if (sampler >= kSamplerCount || type >= kSamplerStateCount || value == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *value = state_.samplers[sampler][type];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (sampler >= kSamplerCount || type >= kSamplerStateCount) {
    return D3DERR_INVALIDCALL;
  }
  state_.samplers[sampler][type] = value;
  return D3D_OK;
}

// Accepted and ignored for either value; nothing is stored.
HRESULT Device::SetSoftwareVertexProcessing(BOOL) { return D3D_OK; }

// Vertices come from stream 0 only. With no buffer bound the drawer gets null bytes and has to
// handle that itself. Drawing nothing, or while Drawing() is false, counts as success.
HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (!Drawing() || primitiveCount == 0) {
    return D3D_OK;
  }
  const StreamSource& source = state_.streams[0];
  const VertexBuffer* buffer = AsVertexBuffer(source.buffer.get());
  const VertexStream stream{buffer != nullptr ? &buffer->bytes() : nullptr, source.offset,
                            source.stride};
  // A null holder makes the drawer draw at once; otherwise it is given held_, the same holder that
  // clears go to, which keeps the two in order.
  return drawer_.Draw(state_, state_.texturePixels, stream, *renderTarget_, path_,
                      DrawCall{type, startVertex, primitiveCount}, workers_.get(),
                      holds_ ? &held_ : nullptr);
}

HRESULT Device::SetFVF(DWORD fvf) {
  state_.fvf = fvf;
  return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) {
  if (fvf == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *fvf = state_.fvf;
  return D3D_OK;
}

// A null buffer unbinds the stream. Offset and stride are stored without being compared with the
// buffer's length, and the stored reference keeps the buffer alive after the caller releases it.
HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes,
                                UINT stride) {
  if (stream >= kStreamCount || (buffer != nullptr && AsVertexBuffer(buffer) == nullptr)) {
    return D3DERR_INVALIDCALL;
  }
  state_.streams[stream] =
      StreamSource{ComRef<IDirect3DVertexBuffer9>(buffer), offsetInBytes, stride};
  return D3D_OK;
}

}  // namespace platform::d3d
