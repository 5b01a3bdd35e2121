// The Direct3D object: the one software adapter, its modes, formats and
// capabilities as the adapter settings say, and device creation.
#include <algorithm>

#include "platform/direct3d9/device.h"

namespace platform::d3d {
namespace {

// Answers questions about adapter 0 from the settings that Adapter() returns, and passes device
// creation on to Device::Create. The object keeps no state of its own, so what a caller enumerates
// and what the checks accept follow the same settings. An adapter index other than 0 is an invalid
// call (or a mode count of 0), while adapter 0 lacking what is asked for gives
// D3DERR_NOTAVAILABLE. TakeFault can make some calls fail on demand, and its result is then what
// decides the call.
bool IsOurAdapter(UINT adapter, D3DDEVTYPE deviceType) {
  return adapter == D3DADAPTER_DEFAULT && deviceType == D3DDEVTYPE_HAL;
}

bool IsColorFormat(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

class Direct3D final : public ComObject<IDirect3D9> {
 public:
  UINT STDMETHODCALLTYPE GetAdapterCount() override { return 1; }

  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
    // Modes are listed under X8R8G8B8 alone; A8R8G8B8 is accepted as a back buffer format but has
    // no display modes.
    const bool listed = adapter == D3DADAPTER_DEFAULT && format == D3DFMT_X8R8G8B8;
    return listed ? static_cast<UINT>(Adapter().modes.size()) : 0;
  }

  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                                             D3DDISPLAYMODE* displayMode) override {
    // The count is 0 for a wrong adapter or format, so this one comparison rejects those as well
    // as an index past the end. With three modes, index 2 passes and 3 fails.
    if (displayMode == nullptr || mode >= GetAdapterModeCount(adapter, format)) {
      return D3DERR_INVALIDCALL;
    }
    *displayMode = Adapter().modes[mode];
    return D3D_OK;
  }

  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter,
                                                  D3DDISPLAYMODE* displayMode) override {
    if (adapter != D3DADAPTER_DEFAULT || displayMode == nullptr) {
      return D3DERR_INVALIDCALL;
    }
    *displayMode = Adapter().desktopMode;
    return D3D_OK;
  }

  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType,
                                            D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                                            BOOL windowed) override {
    if (adapter != D3DADAPTER_DEFAULT) {
      return D3DERR_INVALIDCALL;
    }
    // Taken after the adapter test, so a call with a bad index does not reach the fault.
    const HRESULT fault = TakeFault(Fault::kCheckDeviceType);
    if (FAILED(fault)) {
      return fault;
    }
    // D3DFMT_UNKNOWN is accepted only for a windowed device; a full-screen one must name its
    // format.
    const bool backBufferUsable =
        IsColorFormat(backBufferFormat) || (windowed && backBufferFormat == D3DFMT_UNKNOWN);
    return IsOurAdapter(adapter, deviceType) && adapterFormat == D3DFMT_X8R8G8B8 &&
                   backBufferUsable
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
  }

  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType,
                                              D3DFORMAT adapterFormat, DWORD usage,
                                              D3DRESOURCETYPE resourceType,
                                              D3DFORMAT checkFormat) override {
    if (adapter != D3DADAPTER_DEFAULT) {
      return D3DERR_INVALIDCALL;
    }
    const bool drawable = resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE;
    // V8U8 is offered for textures alone, not as a render target, and only while bump mapping is
    // reported.
    const bool bumpTexture = resourceType == D3DRTYPE_TEXTURE && checkFormat == D3DFMT_V8U8 &&
                             (usage & D3DUSAGE_RENDERTARGET) == 0 && BumpMappingReported();
    return IsOurAdapter(adapter, deviceType) && adapterFormat == D3DFMT_X8R8G8B8 &&
                   ((drawable && IsColorFormat(checkFormat)) || bumpTexture)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
  }

  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType,
                                                       D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type,
                                                       DWORD* qualityLevels) override {
    if (adapter != D3DADAPTER_DEFAULT) {
      return D3DERR_INVALIDCALL;
    }
    // Stays 0 for a type the settings don't list, which the test below reads as unsupported.
    DWORD levels = 0;
    if (type == D3DMULTISAMPLE_NONE) {
      levels = 1;
    } else if (const auto found = Adapter().multisampleQualityLevels.find(type);
               found != Adapter().multisampleQualityLevels.end()) {
      levels = found->second;
    }
    const bool supported = IsOurAdapter(adapter, deviceType) && levels > 0;
    // The count is written on refusal too, as 0, so a caller that ignores the result code still
    // reads no usable level.
    if (qualityLevels != nullptr) {
      *qualityLevels = supported ? levels : 0;
    }
    return supported ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType,
                                          D3DCAPS9* caps) override {
    if (adapter != D3DADAPTER_DEFAULT || caps == nullptr) {
      return D3DERR_INVALIDCALL;
    }
    if (deviceType != D3DDEVTYPE_HAL) {
      return D3DERR_NOTAVAILABLE;
    }
    const HRESULT fault = TakeFault(Fault::kGetDeviceCaps);
    if (SUCCEEDED(fault)) {
      *caps = Adapter().caps;
    }
    return fault;
  }

  HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow,
                                         DWORD, D3DPRESENT_PARAMETERS* parameters,
                                         IDirect3DDevice9** device) override {
    // The out pointer is checked and cleared before the other arguments, so the failures below
    // leave the caller with null instead of a stale device.
    if (device == nullptr) {
      return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || parameters == nullptr) {
      return D3DERR_INVALIDCALL;
    }
    if (deviceType != D3DDEVTYPE_HAL) {
      return D3DERR_NOTAVAILABLE;
    }
    // The behaviour flags are unnamed above and go no further: the device is created the same way
    // whichever vertex processing was asked for.
    return Device::Create(this, focusWindow, *parameters, device);
  }
};

}  // namespace
}  // namespace platform::d3d

IDirect3D9* WINAPI Direct3DCreate9(UINT sdkVersion) {
  // The version is compared first, so a wrong one returns null without taking the fault.
  if (sdkVersion != D3D_SDK_VERSION ||
      FAILED(platform::d3d::TakeFault(platform::d3d::Fault::kCreateDirect3D))) {
    return nullptr;
  }
  return new platform::d3d::Direct3D();
}
