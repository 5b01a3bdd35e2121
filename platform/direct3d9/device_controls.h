// What a test can configure about the software adapter and its devices: the
// capabilities, display modes and multisample answers the adapter reports,
// device loss, failures of single calls, and the drawing path; and what it
// can read back: the back and front buffers.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/direct3d9/band_workers.h"
#include "platform/direct3d9/direct3d9.h"

namespace platform::d3d {

struct AdapterSettings {
  D3DCAPS9 caps;
  // The display modes of format X8R8G8B8.
  std::vector<D3DDISPLAYMODE> modes;
  D3DDISPLAYMODE desktopMode;
  // Quality levels of each supported multisample type; none by default.
  std::map<D3DMULTISAMPLE_TYPE, DWORD> multisampleQualityLevels;
  // Reset refuses while any resource of the default pool lives, as an exact
  // implementation of the interface would.
  bool strictReset = false;
};

AdapterSettings DefaultAdapterSettings();

// The process-wide settings, read by every later call.
AdapterSettings& Adapter();
void RestoreDefaultAdapter();

// The largest point sprite drawn while the capabilities report sprites.
inline constexpr float kMaxPointSprite = 256.0f;

// Capabilities as a device without bump mapping or point sprites would
// report them; the device then refuses bump textures and draws points at
// size 1, so that callers' fallbacks can be exercised.
void WithoutBumpMapping(AdapterSettings& settings);
void WithoutPointSprites(AdapterSettings& settings);
// Whether the capabilities report bump mapping (and so the V8U8 format).
bool BumpMappingReported();

enum class Fault {
  kCreateDirect3D,
  kCheckDeviceType,
  kGetDeviceCaps,
  kCreateDevice,
  kReset,
  kCreateVertexBuffer,
  kCreateTexture,
  kCreateSurface,
  kLock,
  kGetFrontBufferData,
  kSaveSurface,
};

// The next call at that point fails with the result; later calls succeed.
void FailNext(Fault point, HRESULT result);
void ClearFaults();
// Consumes a pending failure: D3D_OK when none is pending.
HRESULT TakeFault(Fault point);

enum class DeviceCondition {
  kOperational,
  kLost,           // lost and not yet resettable
  kNotReset,       // lost and ready for Reset
  kDriverError,
};

// False when the device is not this platform's.
bool SetDeviceCondition(IDirect3DDevice9* device, DeviceCondition condition);

enum class RasterPath {
  kFast,       // the fast paths where they apply, else the reference
  kReference,  // every pixel through the reference rasteriser
};

bool SetRasterPath(IDirect3DDevice9* device, RasterPath path);

// How many threads (the caller's among them) share out the device's large
// draws, and how many pixels make a band (tests lower it, so that their
// small screens are shared out as a full one is); the picture is the same
// whatever the numbers. The held-back frame's bands return to their
// default for that many threads.
bool SetBandThreads(IDirect3DDevice9* device, int threads,
                    int pixelsPerBand = BandWorkers::kPixelsPerBand);

// How many rows make a band of the frame the device holds back (tests
// lower it, so that their small screens make many bands, and hold frames
// back on one thread too); 0 draws every call at once. The picture is the
// same whatever the number.
bool SetHeldBandRows(IDirect3DDevice9* device, int rows);

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // rows top to bottom, no padding

  std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// Empty for a device that is not this platform's.
Pixels ReadBackBuffer(IDirect3DDevice9* device);
Pixels ReadFrontBuffer(IDirect3DDevice9* device);

}  // namespace platform::d3d
