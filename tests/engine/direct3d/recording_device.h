// A device for the Direct3D engine's tests that passes every call on to the
// software device and logs the calls that set drawing state or draw, so a
// test can check what the engine sent and in which order.
#pragma once

#include <string>
#include <vector>

#include "engine/direct3d/KGDirect3DObjects.h"
#include "platform/direct3d9/direct3d9.h"

namespace d3d_engine_test {

// Wraps a Direct3D device so a test can see what the engine sent to it. RecordingDevice forwards
// every device call to the real one and, for the setters of transforms, states, textures, vertex
// format and stream and for DrawPrimitive, first appends a DeviceCall to a public list. Other
// calls, Clear and SetViewport among them, leave no entry. DeviceRecording swaps the recorder into
// the engine's device owner for its own lifetime, so a test creates one, runs engine code, then
// reads the list directly or through the counting helpers.
struct DeviceCall {
  std::string name;
  // What this holds depends on the call: the state for SetTransform and SetRenderState, the stage
  // or sampler for the texture calls, the primitive type for a draw, the format for SetFVF, the
  // stream number for SetStreamSource.
  DWORD first = 0;
  // The state type for stage and sampler states, the start vertex for a draw, the byte offset for
  // a stream; 0 for the rest.
  DWORD second = 0;
  DWORD value = 0;
  // Texture or vertex buffer as passed. The log takes no reference, so compare it for identity
  // only; the object may be gone by the time a test looks.
  const void* pointer = nullptr;
  // A copy, so the entry keeps its values when the caller reuses its matrix; all zeros for calls
  // other than SetTransform.
  D3DMATRIX matrix{};
};

class RecordingDevice : public IDirect3DDevice9 {
 public:
  // Borrows the device without adding a reference, so the real device must outlive the recorder.
  explicit RecordingDevice(IDirect3DDevice9* real) : real_(real) {}
  virtual ~RecordingDevice() = default;

  IDirect3DDevice9* Real() const { return real_; }
  // Lets a test put its own marks (hook calls, say) between the device's.
  void Note(const std::string& name, DWORD first = 0) { calls.push_back(DeviceCall{name, first}); }
  int Count(const std::string& name) const {
    int n = 0;
    for (const DeviceCall& call : calls) n += call.name == name ? 1 : 0;
    return n;
  }
  // Ignores the value, so setting one state to two different values counts twice. For
  // SetRenderState the state is in first and second must be 0.
  int CountState(const std::string& name, DWORD first, DWORD second) const {
    int n = 0;
    for (const DeviceCall& call : calls) n += call.name == name && call.first == first && call.second == second;
    return n;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const DeviceCall& call : calls) names.push_back(call.name);
    return names;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override { return real_->QueryInterface(id, object); }
  // Reference counts belong to the real device; neither AddRef nor Release affects how long the
  // recorder itself lives.
  ULONG STDMETHODCALLTYPE AddRef() override { return real_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return real_->Release(); }
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return real_->TestCooperativeLevel(); }
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** direct3d) override { return real_->GetDirect3D(direct3d); }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override { return real_->GetDeviceCaps(caps); }
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override { return real_->Reset(parameters); }
  HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* destination, HWND window,
                                    const RGNDATA* dirty) override {
    return real_->Present(source, destination, window, dirty);
  }
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override {
    return real_->CreateTexture(width, height, levels, usage, format, pool, texture, shared);
  }
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override {
    return real_->CreateVertexBuffer(length, usage, fvf, pool, buffer, shared);
  }
  HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT swapChain, IDirect3DSurface9* surface) override {
    return real_->GetFrontBufferData(swapChain, surface);
  }
  HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                        IDirect3DSurface9** surface, HANDLE* shared) override {
    return real_->CreateOffscreenPlainSurface(width, height, format, pool, surface, shared);
  }
  HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* surface) override {
    return real_->GetRenderTargetData(target, surface);
  }
  HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override {
    return real_->SetRenderTarget(index, surface);
  }
  HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override {
    return real_->GetRenderTarget(index, surface);
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override { return real_->BeginScene(); }
  HRESULT STDMETHODCALLTYPE EndScene() override { return real_->EndScene(); }
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override {
    return real_->Clear(count, rects, flags, color, z, stencil);
  }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    // Logged before forwarding, as in the other recording methods, so a call the real device
    // rejects still appears. The matrix is copied here, so it must not be null.
    calls.push_back(DeviceCall{"SetTransform", static_cast<DWORD>(state), 0, 0, nullptr, *matrix});
    return real_->SetTransform(state, matrix);
  }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
    return real_->GetTransform(state, matrix);
  }
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) override { return real_->SetViewport(viewport); }
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* viewport) override { return real_->GetViewport(viewport); }
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    calls.push_back(DeviceCall{"SetRenderState", static_cast<DWORD>(state), 0, value});
    return real_->SetRenderState(state, value);
  }
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
    return real_->GetRenderState(state, value);
  }
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override {
    return real_->GetTexture(stage, texture);
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
    calls.push_back(DeviceCall{"SetTexture", stage, 0, 0, texture});
    return real_->SetTexture(stage, texture);
  }
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
    return real_->GetTextureStageState(stage, type, value);
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    calls.push_back(DeviceCall{"SetTextureStageState", stage, static_cast<DWORD>(type), value});
    return real_->SetTextureStageState(stage, type, value);
  }
  HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override {
    return real_->GetSamplerState(sampler, type, value);
  }
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
    calls.push_back(DeviceCall{"SetSamplerState", sampler, static_cast<DWORD>(type), value});
    return real_->SetSamplerState(sampler, type, value);
  }
  HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(BOOL software) override {
    return real_->SetSoftwareVertexProcessing(software);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    // Two triangles from vertex 0 are logged with second 0 and value 2, as value holds the
    // primitive count, not the vertex count.
    calls.push_back(DeviceCall{"DrawPrimitive", static_cast<DWORD>(type), start, count});
    return real_->DrawPrimitive(type, start, count);
  }
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override {
    calls.push_back(DeviceCall{"SetFVF", fvf});
    return real_->SetFVF(fvf);
  }
  HRESULT STDMETHODCALLTYPE GetFVF(DWORD* fvf) override { return real_->GetFVF(fvf); }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                            UINT stride) override {
    // The stride goes into value and the offset into second, the reverse of their order in the
    // parameter list's tail.
    calls.push_back(DeviceCall{"SetStreamSource", stream, offset, stride, buffer});
    return real_->SetStreamSource(stream, buffer, offset, stride);
  }

  // In call order, with Note marks in between. Nothing here empties it, so a test that wants only
  // later calls must clear it itself.
  std::vector<DeviceCall> calls;

 private:
  IDirect3DDevice9* real_;
};

// Puts the recorder in the device owner's place while it lives.
class DeviceRecording {
 public:
  // The recorder captures the owner's current device before the body replaces that pointer. A
  // second recording on the same owner would wrap the first, so nested ones must end in reverse
  // order.
  explicit DeviceRecording(KGDirect3DObjects& objects) : objects_(objects), device(objects.device) {
    objects_.device = &device;
  }
  // Restores the device captured at construction, so the owner must still exist when the recording
  // ends.
  ~DeviceRecording() { objects_.device = device.Real(); }
  // A copy would hold a second recorder the owner does not point to, and would restore the device
  // a second time.
  DeviceRecording(const DeviceRecording&) = delete;
  DeviceRecording& operator=(const DeviceRecording&) = delete;

 private:
  KGDirect3DObjects& objects_;

 public:
  // The owner holds this member's address, so it has to stay in place until the destructor runs.
  RecordingDevice device;
};

}  // namespace d3d_engine_test
