// The device owner's life: device creation with the window set up for the
// screen mode, the settings every device gets, lost-device resets and the
// release of everything at the end.
#include "engine/direct3d/KGDirect3DObjects.h"

#include "engine/core/BackEndWindowQueries.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "platform/direct3d9/directx_setup.h"
#include "platform/win_user.h"

namespace {

constexpr const char* kDirectXVersionMessage =
    "This game requires DirectX 9.0 or above for 3D accelerated mode.\n"
    "You can download the latest DirectX version from Microsoft's website.\n"
    "URL: %s";
constexpr const char* kDirectXDownloadPage = "https://windhound.example/directx9";

// Pairs a capability test with the text shown when it fails. The tests are captureless lambdas,
// which convert to plain function pointers.
struct Requirement {
  bool (*met)(const D3DCAPS9&);
  const char* detail;
};

// CheckMinimumRequirements walks this table from the top and stops at the first failure, so the
// order decides which shortcoming is reported for a card that has several.
constexpr Requirement kRequirements[] = {
    {[](const D3DCAPS9& c) { return c.MaxSimultaneousTextures >= 2; },
     "Fewer Than Two Simultanoues Textures Supported"},
    {[](const D3DCAPS9& c) { return (c.TextureCaps & D3DPTEXTURECAPS_ALPHA) != 0; },
     "Texture Alpha Blending Not Supported"},
    {[](const D3DCAPS9& c) {
       // POW2 alone restricts textures to power-of-two sides, so the card fails. With
       // NONPOW2CONDITIONAL beside it other sizes work under conditions, and without POW2 there is
       // no such limit; both of those pass.
       return !((c.TextureCaps & D3DPTEXTURECAPS_POW2) != 0 && (c.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) == 0);
     },
     "Non Power-of-Two Texture Are Not Conditionally Supported"},
    {[](const D3DCAPS9& c) { return (c.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) == 0; },
     "Non Square Textures Are Not Supported"},
    {[](const D3DCAPS9& c) { return (c.TextureAddressCaps & D3DPTADDRESSCAPS_CLAMP) != 0; },
     "Texture Clamping Not Supported"},
    {[](const D3DCAPS9& c) { return (c.TextureAddressCaps & D3DPTADDRESSCAPS_WRAP) != 0; },
     "Texture Wrapping Not Supported"},
    {[](const D3DCAPS9& c) { return (c.SrcBlendCaps & D3DPBLENDCAPS_SRCALPHA) != 0; },
     "Source Alpha Blending Not Supported"},
    {[](const D3DCAPS9& c) { return (c.DestBlendCaps & D3DPBLENDCAPS_INVSRCALPHA) != 0; },
     "Destination Alpha Blending Not Supported"},
};

}  // namespace

// Makes no Direct3D call; device work waits for Initialize. The two linked lists get
// DefaultDeleteNone, so Kill deletes their wrappers itself.
KGDirect3DObjects::KGDirect3DObjects(KGraphicsEngineDirect3D* owner, KGDirect3DInit init)
    : created(true), engine(owner), window(init.window),
      memorySurfaces(new KTVectorP<KGDirect3DMemorySurface*>(20, DefaultDeleteObject, VectorSortAscending)),
      vertexBuffers(new KTLinkedP<KGDirect3DVertexBuffer*>(DefaultDeleteNone, false, true)),
      textures(new KTLinkedP<KGDirect3DTexture*>(DefaultDeleteNone, false, true)) {
  memorySurfaces->RegisterSortFunc(KTVectorP<KGDirect3DMemorySurface*>::SortFunc(&KGDirect3DMemorySurface::Sort));
}

// Kill works through the three containers, so it has to run before they are deleted.
KGDirect3DObjects::~KGDirect3DObjects() {
  Kill();
  delete memorySurfaces;
  delete vertexBuffers;
  delete textures;
}

// Serves a start and a reset. A start finds no device and creates everything; HandleLostDevice
// calls again with the device in place, and then the window, device settings, back buffer
// reference and flags are renewed while all creation is skipped.
KGError KGDirect3DObjects::Initialize() {
  if (!created) return KGError("Direct3D Objects Not Created");
  if (initialized) return KGError("Direct3D Objects Already Initialized");
  DWORD version = 0;
  DWORD revision = 0;
  // A return of zero is a failed query; the version is zeroed so that the test below rejects it.
  if (DirectXSetupGetVersion(&version, &revision) == 0) version = 0;
  // The low word holds the major version: 0x00040009 gives 9 and passes, 0x00040008 gives 8 and is
  // refused.
  if ((version & 0xFFFF) < 9) return KGError(kDirectXVersionMessage, kDirectXDownloadPage);
  if (window == nullptr) window = GetActiveWindow();
  if (window == nullptr) return KGError("Main Application Window Not Accessable");
  KGError error = PrepareWindow(window);
  if (error.IsError()) return error;
  const bool windowed = !engine->fullScreen;
  // A reset finds the device in place; a start after a failed creation makes
  // everything anew.
  const bool firstCreation = device == nullptr;
  if (firstCreation) {
    if (direct3d != nullptr) direct3d->Release();
    direct3d = nullptr;
    error = CreateDirect3DObjects(windowed);
    if (error.IsError()) return error;
  }
  // Runs after a reset too, because Reset puts render and sampler states back to their defaults.
  ApplyDeviceSettings();
  HoldBackBuffer();
  screenMode = windowed ? 2 : 1;
  if (!engine->showCursor) HideCursorOnce();
  // Must come before the unit quad is made: CreateVertexBuffer refuses with -1 while ready is
  // false.
  ready = true;
  if (firstCreation) {
    long result = 0;
    unitQuad = CreateVertexBuffer(4, kUnitFormat, kUnitVertexSize, false, 0, &result);
    if (unitQuad == nullptr) return KGError("Failure to Create Unit Vertex Buffer\nResult: %i", static_cast<int>(result));
    if (!CreateUnitVBuffer()) return KGError("Failure to Fill Unit Vertex Buffer");
  }
  initialized = true;
  return KGError();
}

// Full screen needs the styles alone, as the device sets the display mode. In a window the engine
// also takes its colour depth from the desktop, for example 32, and the window is centred and
// shown at the engine's size.
KGError KGDirect3DObjects::PrepareWindow(HWND target) {
  const DWORD style = ApplyScreenModeStyles(target, engine->fullScreen);
  if (engine->fullScreen) return KGError();
  DEVMODEA desktop{};
  // Windows requires the structure's size to be filled in before the call.
  desktop.dmSize = sizeof(desktop);
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop))
    return KGError(KGErrorSystemQuery, "Failure To Retrieve Desktop Settings");
  engine->colorDepth = static_cast<int>(desktop.dmBitsPerPel);
  CentreAndShowWindow(target, style, engine->width, engine->height);
  return KGError();
}

// Leaves direct3d set when a later step fails; the next Initialize without a device, or Kill,
// releases it.
KGError KGDirect3DObjects::CreateDirect3DObjects(bool windowed) {
  direct3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (direct3d == nullptr) return KGError("Direct3D Object Creation Failure");
  // D3DFMT_UNKNOWN lets a windowed back buffer take the desktop's format; full screen has to name
  // one. FillPresentParameters makes the same choice, so the format checked here is the one
  // requested.
  const D3DFORMAT backFormat = windowed ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8;
  if (direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, backFormat, windowed) != D3D_OK)
    return KGError("Requested Display Mode Not Supported");
  FillPresentParameters(windowed);
  D3DCAPS9 adapterCaps{};
  if (direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &adapterCaps) != D3D_OK)
    return KGError("Failure to Retrieve Device Capabilities of Primary Display Device");
  const bool hardware = (adapterCaps.DevCaps & (D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE)) != 0;
  // Mixed processing keeps software vertex processing available beside hardware, which buffers
  // made with D3DUSAGE_SOFTWAREPROCESSING need. D3DCREATE_FPU_PRESERVE stops Direct3D from
  // switching the thread's floating-point unit to single precision.
  const DWORD behaviour =
      (hardware ? D3DCREATE_MIXED_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING) | D3DCREATE_FPU_PRESERVE;
  KGError requirements = CheckMinimumRequirements(adapterCaps);
  if (requirements.IsError()) return requirements;
  // CreateDevice may write the values it chose back into the structure. The copy takes those
  // writes, so presentParameters keeps the original request for later resets.
  D3DPRESENT_PARAMETERS copy = presentParameters;
  if (direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window, behaviour, &copy, &device) != D3D_OK) {
    device = nullptr;
    return KGError("Failure To Create Primary Direct3D Device");
  }
  if (device->GetDeviceCaps(&engine->caps) != D3D_OK) return KGError("Failure to Retrieve Device Capabilities");
  return KGError();
}

KGError KGDirect3DObjects::CheckMinimumRequirements(const D3DCAPS9& adapterCaps) const {
  for (const Requirement& requirement : kRequirements)
    if (!requirement.met(adapterCaps))
      return KGError("Primary Video Card Fails To Meet Minimum System Requirements\nDetails: %s", requirement.detail);
  return KGError();
}

// Needs direct3d in place, since the antialiasing and refresh rate choices query it.
void KGDirect3DObjects::FillPresentParameters(bool windowed) {
  presentParameters = D3DPRESENT_PARAMETERS{};
  presentParameters.BackBufferWidth = static_cast<UINT>(engine->width);
  presentParameters.BackBufferHeight = static_cast<UINT>(engine->height);
  presentParameters.BackBufferFormat = windowed ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8;
  presentParameters.BackBufferCount = 2;
  unsigned long quality = 0;
  presentParameters.MultiSampleType = GetBestAntialiasing(windowed, &quality);
  presentParameters.MultiSampleQuality = static_cast<DWORD>(quality);
  // Direct3D 9 permits multisampling with the discard swap effect alone.
  presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParameters.hDeviceWindow = window;
  presentParameters.Windowed = windowed;
  presentParameters.EnableAutoDepthStencil = engine->depthBuffer;
  // Stencil counts only together with depth: both give D15S1, depth alone gives D16, and stencil
  // without depth gives no surface.
  presentParameters.AutoDepthStencilFormat =
      engine->depthBuffer ? (engine->stencil ? D3DFMT_D15S1 : D3DFMT_D16) : D3DFMT_UNKNOWN;
  presentParameters.Flags = 0;
  presentParameters.FullScreen_RefreshRateInHz = GetOptimalRefreshRate();
  presentParameters.PresentationInterval = engine->verticalSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

void KGDirect3DObjects::ApplyDeviceSettings() {
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  if (engine->antiAliasing && !engine->antiAliasLevelsOnly) device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
  for (DWORD sampler = 0; sampler < kStages; ++sampler) {
    // Under the default wrap mode, linear filtering at a texture's edge would blend in texels from
    // the opposite edge.
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  }
  // Ordinary alpha blending: a source value of 200 at alpha 0.25 over 100 gives 50 + 75 = 125.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetFVF(kUnitFormat);
}

// ShowCursor moves a counter, so the single call here is balanced by the single ShowCursor(TRUE)
// in Kill.
void KGDirect3DObjects::HideCursorOnce() {
  if (cursorHidden_) return;
  ShowCursor(FALSE);
  cursorHidden_ = true;
}

// Takes the first sample count the adapter supports, from four down to two. Quality levels count
// from zero, so 4 reported levels give quality 3. With antialiasing off or nothing supported, the
// result is NONE with quality 0.
D3DMULTISAMPLE_TYPE KGDirect3DObjects::GetBestAntialiasing(bool windowed, unsigned long* quality) {
  *quality = 0;
  if (!engine->antiAliasing) return D3DMULTISAMPLE_NONE;
  const D3DFORMAT format = windowed ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8;
  for (D3DMULTISAMPLE_TYPE type : {D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_3_SAMPLES, D3DMULTISAMPLE_2_SAMPLES}) {
    DWORD levels = 0;
    if (direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, format, windowed, type, &levels) == D3D_OK) {
      *quality = levels > 0 ? levels - 1 : 0;
      return type;
    }
  }
  return D3DMULTISAMPLE_NONE;
}

// Also fills engine->refreshRates with the rates of modes matching the engine's size, even when a
// requested rate is then returned. With 60, 75 and 85 listed and none requested, it returns 85. An
// empty list gives 0, which Direct3D takes as the default rate.
unsigned int KGDirect3DObjects::GetOptimalRefreshRate() {
  if (!engine->fullScreen) return 0;
  const UINT modes = direct3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
  for (UINT i = 0; i < modes; ++i) {
    D3DDISPLAYMODE mode{};
    if (direct3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &mode) != D3D_OK) continue;
    if (static_cast<int>(mode.Width) == engine->width && static_cast<int>(mode.Height) == engine->height)
      engine->refreshRates->Add(static_cast<int>(mode.RefreshRate));
  }
  if (engine->refreshRate != 0) return static_cast<unsigned int>(engine->refreshRate);
  int best = 0;
  for (int i = 0; i < engine->refreshRates->NumItems(); ++i)
    if (engine->refreshRates->Get(i) > best) best = engine->refreshRates->Get(i);
  engine->initialRefreshRate = best;
  return static_cast<unsigned int>(best);
}

// Mode and rate changes come through here too: a healthy device answers D3D_OK and is reset with
// whatever presentParameters holds. The second handler call comes before
// RecreateDefaultPoolResources, so the owner has not yet remade its released buffers and textures
// at that point.
KGError KGDirect3DObjects::HandleLostDevice() {
  if (device == nullptr) return KGError("No Device");
  const HRESULT cooperation = device->TestCooperativeLevel();
  // A device that is still lost cannot be reset yet, so nothing is released and a later call can
  // try again.
  if (cooperation == D3DERR_DEVICELOST) return ready ? KGError() : KGError("Device Not Ready");
  if (cooperation == D3DERR_DRIVERINTERNALERROR) return KGError("Internal Driver Error");
  D3DPRESENT_PARAMETERS copy = presentParameters;
  // From here until Initialize sets it again, creating and locking buffers or textures is refused;
  // an error return on the way leaves it so.
  ready = false;
  // Reset fails while resources in the default pool still exist.
  ReleaseDefaultPoolResources();
  KGError handled = engine->lostDeviceHandler(engine, KGLostDeviceBeforeReset);
  if (handled.IsError()) return KGError("Failed to Handle D3D Pre-Device Reset\nReason: %s", handled.GetErrorMessage());
  const HRESULT reset = device->Reset(&copy);
  if (reset != D3D_OK) return KGError("Device Reset Failed\nCode: %s", KGraphicsEngineDirect3D::GetD3DErrorString(reset));
  handled = engine->lostDeviceHandler(engine, KGLostDeviceAfterReset);
  if (handled.IsError())
    return KGError("Failed to Handle D3D Post-Device Reset\nReason: %s", handled.GetErrorMessage());
  RecreateDefaultPoolResources();
  // Initialize refuses to run while this is true.
  initialized = false;
  if (Initialize().IsError()) return KGError("Engine Initialization Failed");
  return KGError();
}

// A failed reset leaves them released; a retry must not release them again.
void KGDirect3DObjects::ReleaseDefaultPoolResources() {
  ReleaseBackBuffer();
  // The wrappers stay in the list with a null buffer, so pointers to them held elsewhere remain
  // valid and RecreateDefaultPoolResources can find them. System-memory buffers survive a reset.
  for (KGDirect3DVertexBuffer* vb = vertexBuffers->GetFirst(); vb != nullptr; vb = vertexBuffers->GetNext()) {
    if (vb->systemMemory || vb->buffer == nullptr) continue;
    vb->buffer->Release();
    vb->buffer = nullptr;
  }
  for (KGDirect3DTexture* texture = textures->GetFirst(); texture != nullptr; texture = textures->GetNext()) {
    if (texture->kept || texture->texture == nullptr) continue;
    texture->texture->Release();
    texture->texture = nullptr;
  }
}

// Right after creation or a reset, render target 0 is the back buffer.
void KGDirect3DObjects::HoldBackBuffer() {
  // GetRenderTarget adds a reference, which ReleaseBackBuffer gives back. A surface already held
  // is kept, so no second reference is taken.
  if (backBuffer_ == nullptr && device->GetRenderTarget(0, &backBuffer_) != D3D_OK) backBuffer_ = nullptr;
}

// A reset needs every reference to the old back buffer given up.
void KGDirect3DObjects::ReleaseBackBuffer() {
  if (backBuffer_ == nullptr) return;
  backBuffer_->Release();
  backBuffer_ = nullptr;
}

// Rebuilds from the sizes and usage stored in the wrappers. The new memory has no contents, so
// `lost` marks it until the next unlock. A failed creation leaves the pointer null, which the lock
// methods check, and the next reset tries again.
void KGDirect3DObjects::RecreateDefaultPoolResources() {
  for (KGDirect3DVertexBuffer* vb = vertexBuffers->GetFirst(); vb != nullptr; vb = vertexBuffers->GetNext()) {
    if (vb->systemMemory || vb->buffer != nullptr) continue;
    if (device->CreateVertexBuffer(static_cast<UINT>(vb->vertexCount * vb->vertexSize), vb->usage, vb->vertexFormat,
                                   D3DPOOL_DEFAULT, &vb->buffer, nullptr) == D3D_OK)
      vb->lost = true;
    else
      vb->buffer = nullptr;
  }
  for (KGDirect3DTexture* texture = textures->GetFirst(); texture != nullptr; texture = textures->GetNext()) {
    if (texture->kept || texture->texture != nullptr) continue;
    if (device->CreateTexture(static_cast<UINT>(texture->width), static_cast<UINT>(texture->height), 1, texture->usage,
                              D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture->texture, nullptr) == D3D_OK)
      texture->lost = true;
    else
      texture->texture = nullptr;
  }
}

// Takes the mode and size from the engine, so the caller sets them beforehand. Multisampling and
// depth settings stay as chosen at device creation.
KGError KGDirect3DObjects::ChangeScreenMode() {
  if (!initialized) return KGError("Direct3D Objects Not Initialized");
  if (!ready) return KGError("Device is Not Ready");
  const D3DPRESENT_PARAMETERS previous = presentParameters;
  const bool windowed = !engine->fullScreen;
  presentParameters.Windowed = windowed;
  presentParameters.BackBufferFormat = windowed ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8;
  presentParameters.FullScreen_RefreshRateInHz = GetOptimalRefreshRate();
  presentParameters.BackBufferWidth = static_cast<UINT>(engine->width);
  presentParameters.BackBufferHeight = static_cast<UINT>(engine->height);
  KGError error = HandleLostDevice();
  if (!error.IsError()) return KGError();
  // The error was captured before this second reset, so the message names the first failure.
  RestorePresentation(previous);
  return KGError("Screen Mode Change Failure\nCause: %s", error.GetErrorMessage());
}

// Differs from ChangeScreenMode in the rate alone, which is passed straight through without
// touching engine->refreshRate or the list of rates.
KGError KGDirect3DObjects::ChangeRefreshRate(int rate) {
  if (!initialized) return KGError("Direct3D Objects Not Initialized");
  if (!ready) return KGError("Device is Not Ready");
  const D3DPRESENT_PARAMETERS previous = presentParameters;
  const bool windowed = !engine->fullScreen;
  presentParameters.Windowed = windowed;
  presentParameters.BackBufferFormat = windowed ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8;
  // Direct3D requires 0 for a windowed device.
  presentParameters.FullScreen_RefreshRateInHz = windowed ? 0 : static_cast<UINT>(rate);
  presentParameters.BackBufferWidth = static_cast<UINT>(engine->width);
  presentParameters.BackBufferHeight = static_cast<UINT>(engine->height);
  KGError error = HandleLostDevice();
  if (!error.IsError()) return KGError();
  RestorePresentation(previous);
  return KGError("Refresh Rate Change Failure\nCause: %s", error.GetErrorMessage());
}

// A failed change must not leave its parameters for every later recovery:
// go back to the ones the device last worked with and reset with them.
void KGDirect3DObjects::RestorePresentation(const D3DPRESENT_PARAMETERS& previous) {
  presentParameters = previous;
  // HandleLostDevice ends in Initialize, which styles the window by this flag, so it must match
  // the restored parameters first.
  engine->fullScreen = !previous.Windowed;
  // HandleLostDevice can fail before it clears ready itself, for instance on an internal driver
  // error.
  if (HandleLostDevice().IsError()) ready = false;
}

// Children go before parents: resources, then the device, then the Direct3D object that made it.
// Pointers are nulled and `created` stays true, so a second Kill or a fresh Initialize can follow.
void KGDirect3DObjects::Kill() {
  memorySurfaces->Clear();
  userSurfaceCount = 0;
  // The quad is also in vertexBuffers, so it is deleted and nulled before the loop below empties
  // that list. Both loops delete the head until none is left, which relies on a wrapper's deletion
  // unlinking it.
  delete unitQuad;
  unitQuad = nullptr;
  while (KGDirect3DVertexBuffer* buffer = vertexBuffers->GetFirst()) delete buffer;
  while (KGDirect3DTexture* texture = textures->GetFirst()) delete texture;
  ReleaseBackBuffer();
  if (device != nullptr) {
    device->SetStreamSource(0, nullptr, 0, 0);
    device->Release();
    device = nullptr;
  }
  if (direct3d != nullptr) {
    direct3d->Release();
    direct3d = nullptr;
  }
  if (cursorHidden_) {
    ShowCursor(TRUE);
    cursorHidden_ = false;
  }
  initialized = false;
  ready = false;
  ClearLastTextures();
}
