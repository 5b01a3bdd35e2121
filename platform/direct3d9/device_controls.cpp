// The adapter settings, injected failures and the device controls of tests.
#include "platform/direct3d9/device_controls.h"

#include "platform/direct3d9/device.h"
#include "platform/one_shot_faults.h"

namespace platform::d3d {
namespace {

// What this device implements, and sizes that suit the engine's texture pages.
D3DCAPS9 DefaultCaps() {
  // Zeroed first, so a capability not set below reports as absent or 0.
  D3DCAPS9 caps{};
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.AdapterOrdinal = D3DADAPTER_DEFAULT;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  caps.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
  const DWORD blendFactors = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR |
                             D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_SRCALPHA |
                             D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_DESTALPHA |
                             D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR |
                             D3DPBLENDCAPS_INVDESTCOLOR;
  caps.SrcBlendCaps = blendFactors;
  caps.DestBlendCaps = blendFactors;
  caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  // Neither the POW2 nor the SQUAREONLY flag is set, so callers are told that textures need not
  // have power-of-two or square sizes.
  caps.TextureCaps = D3DPTEXTURECAPS_ALPHA;
  caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                           D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP;
  caps.MaxTextureWidth = 1024;
  caps.MaxTextureHeight = 1024;
  caps.MaxTextureRepeat = 8192;
  caps.MaxTextureAspectRatio = 1024;
  caps.MaxAnisotropy = 1;
  caps.MaxVertexW = 1.0f;
  caps.GuardBandLeft = -8192.0f;
  caps.GuardBandTop = -8192.0f;
  caps.GuardBandRight = 8192.0f;
  caps.GuardBandBottom = 8192.0f;
  // The low 16 bits carry the number of texture coordinate sets, here 8; PSIZE is a separate flag
  // above them, which WithoutPointSprites can clear without touching the count.
  caps.FVFCaps = 8 | D3DFVFCAPS_PSIZE;
  caps.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                       D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                       D3DTEXOPCAPS_BUMPENVMAP;
  caps.MaxTextureBlendStages = 8;
  caps.MaxSimultaneousTextures = 8;
  caps.MaxPointSize = kMaxPointSprite;
  caps.MaxPrimitiveCount = 0xFFFFF;
  caps.MaxVertexIndex = 0xFFFFF;
  caps.MaxStreams = 16;
  caps.MaxStreamStride = 255;
  return caps;
}

// One set of faults for the whole process, built on first use. Faults are filed by point and not
// by device, so whichever call reaches the point first takes the failure.
OneShotFaults<Fault>& PendingFaults() {
  static OneShotFaults<Fault> faults;
  return faults;
}

}  // namespace

AdapterSettings DefaultAdapterSettings() {
  AdapterSettings settings;
  settings.caps = DefaultCaps();
  settings.modes = {{640, 480, 60, D3DFMT_X8R8G8B8},
                    {640, 480, 75, D3DFMT_X8R8G8B8},
                    {800, 600, 60, D3DFMT_X8R8G8B8},
                    {1024, 768, 60, D3DFMT_X8R8G8B8}};
  // Repeats the last entry of the mode list, so the desktop runs in a mode the adapter also
  // reports.
  settings.desktopMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
  return settings;
}

// Hands out the live settings by reference: a change made through it stays in force for the whole
// process until RestoreDefaultAdapter.
AdapterSettings& Adapter() {
  static AdapterSettings settings = DefaultAdapterSettings();
  return settings;
}

// Assigns over the same object, so references from Adapter() stay valid, though iterators into its
// mode list do not. Pending faults are kept apart and need ClearFaults.
void RestoreDefaultAdapter() { Adapter() = DefaultAdapterSettings(); }

void WithoutBumpMapping(AdapterSettings& settings) {
  settings.caps.TextureOpCaps &= ~D3DTEXOPCAPS_BUMPENVMAP;
}

// Lowers both signs of sprite support together: the largest size falls from 256 to 1, and the
// vertex format flag for a size per vertex goes.
void WithoutPointSprites(AdapterSettings& settings) {
  settings.caps.MaxPointSize = 1.0f;
  settings.caps.FVFCaps &= ~D3DFVFCAPS_PSIZE;
}

// Looks at the live settings on each call, so WithoutBumpMapping applied to Adapter() shows in the
// next answer.
bool BumpMappingReported() { return (Adapter().caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP) != 0; }

void FailNext(Fault point, HRESULT result) { PendingFaults().FailNext(point, result); }

void ClearFaults() { PendingFaults().Clear(); }

HRESULT TakeFault(Fault point) { return PendingFaults().Take(point); }

// AsDevice gives null for a foreign device, which is then left untouched and answered with false;
// the three setters after this one work the same way.
bool SetDeviceCondition(IDirect3DDevice9* device, DeviceCondition condition) {
  Device* ours = AsDevice(device);
  if (ours != nullptr) {
    ours->SetCondition(condition);
  }
  return ours != nullptr;
}

bool SetRasterPath(IDirect3DDevice9* device, RasterPath path) {
  Device* ours = AsDevice(device);
  if (ours != nullptr) {
    ours->SetRasterPath(path);
  }
  return ours != nullptr;
}

bool SetBandThreads(IDirect3DDevice9* device, int threads, int pixelsPerBand) {
  Device* ours = AsDevice(device);
  if (ours != nullptr) {
    ours->SetBandThreads(threads, pixelsPerBand);
  }
  return ours != nullptr;
}

bool SetHeldBandRows(IDirect3DDevice9* device, int rows) {
  Device* ours = AsDevice(device);
  if (ours != nullptr) {
    ours->SetHeldBandRows(rows);
  }
  return ours != nullptr;
}

namespace {

// Copies row by row through Row(y), so the result is packed however the buffer spaces its rows. In
// a picture 640 wide, pixel (3, 2) lands at 2 * 640 + 3 = 1283, where Pixels::At looks for it.
Pixels ReadPixels(const PixelBuffer& buffer) {
  Pixels pixels{buffer.width(), buffer.height(), {}};
  // One operand is widened before multiplying, so the product is not formed in int; 640 by 480
  // reserves 307200 pixels at once.
  pixels.argb.reserve(static_cast<std::size_t>(buffer.width()) * buffer.height());
  for (int y = 0; y < buffer.height(); ++y) {
    pixels.argb.insert(pixels.argb.end(), buffer.Row(y), buffer.Row(y) + buffer.width());
  }
  return pixels;
}

}  // namespace

// Not a passive read: backBuffer() first carries out the draws held back, which is why the pointer
// here is not const.
Pixels ReadBackBuffer(IDirect3DDevice9* device) {
  Device* ours = AsDevice(device);
  return ours != nullptr ? ReadPixels(ours->backBuffer()) : Pixels{};
}

// Takes the front buffer as it stands and draws nothing held back, so a const device is enough.
Pixels ReadFrontBuffer(IDirect3DDevice9* device) {
  const Device* ours = AsDevice(device);
  return ours != nullptr ? ReadPixels(ours->frontBuffer()) : Pixels{};
}

}  // namespace platform::d3d
