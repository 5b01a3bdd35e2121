// The device's resources: vertex buffers, textures (one level, whose surface
// shares the texture's pixels) and plain surfaces, all in system memory. A ledger shared with the device counts the
// live resources of the default pool, which a strict Reset refuses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/direct3d9/com_object.h"
#include "platform/direct3d9/direct3d9.h"
#include "platform/direct3d9/pixel_buffer.h"

namespace platform::d3d {

struct ResourceLedger {
  int liveDefaultPool = 0;
  // Draws the device has held back (empty when there is no device): run
  // before pixels are locked or read outside a draw, so that they see
  // every draw called before.
  std::function<void()> drawHeld;
};

// Counts itself in the ledger for its lifetime when it is in the default pool
// (there is a ledger, and `counted`).
class LedgerEntry {
 public:
  LedgerEntry(std::shared_ptr<ResourceLedger> ledger, D3DPOOL pool, bool counted = true);
  ~LedgerEntry();
  LedgerEntry(const LedgerEntry&) = delete;
  LedgerEntry& operator=(const LedgerEntry&) = delete;

  const std::shared_ptr<ResourceLedger>& ledger() const { return ledger_; }
  void DrawHeld() const;

 private:
  std::shared_ptr<ResourceLedger> ledger_;
  bool counted_;
};

// One outstanding lock at a time; a failure can be injected into locking.
class LockState {
 public:
  HRESULT Lock();
  HRESULT Unlock();

 private:
  bool locked_ = false;
};

class VertexBuffer final : public ComObject<IDirect3DVertexBuffer9> {
 public:
  VertexBuffer(std::shared_ptr<ResourceLedger> ledger, const D3DVERTEXBUFFER_DESC& description);

  void STDMETHODCALLTYPE PreLoad() override {}
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Unlock() override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* description) override;

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  LedgerEntry entry_;
  D3DVERTEXBUFFER_DESC description_;
  std::vector<std::uint8_t> bytes_;
  LockState lock_;
};

// Locking any rectangle of a pixel buffer.
HRESULT LockPixels(PixelBuffer& pixels, LockState& lock, D3DLOCKED_RECT* locked,
                   const RECT* rect);

class Surface final : public ComObject<IDirect3DSurface9> {
 public:
  // An uncounted surface is part of something else counted on its own (the
  // device's back buffer, a texture's level).
  Surface(std::shared_ptr<ResourceLedger> ledger, const D3DSURFACE_DESC& description,
          std::shared_ptr<PixelBuffer> pixels, bool counted = true);

  void STDMETHODCALLTYPE PreLoad() override {}
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* description) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect,
                                     DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

  // After the draws held back, which may write them.
  PixelBuffer& pixels() {
    entry_.DrawHeld();
    return *pixels_;
  }
  const D3DSURFACE_DESC& description() const { return description_; }

 private:
  LedgerEntry entry_;
  D3DSURFACE_DESC description_;
  std::shared_ptr<PixelBuffer> pixels_;
  LockState lock_;
};

class Texture final : public ComObject<IDirect3DTexture9> {
 public:
  Texture(std::shared_ptr<ResourceLedger> ledger, const D3DSURFACE_DESC& description);

  void STDMETHODCALLTYPE PreLoad() override {}
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* description) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                     DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;

  const PixelBuffer& pixels() const { return *pixels_; }

 private:
  LedgerEntry entry_;
  D3DSURFACE_DESC description_;
  std::shared_ptr<PixelBuffer> pixels_;
  LockState lock_;
  ComRef<IDirect3DSurface9> level0_;  // made on first request, then handed out again
};

// Our own objects behind the interfaces: textures and surfaces handed to the
// device must be ones it made.
Texture* AsTexture(IDirect3DBaseTexture9* texture);
Surface* AsSurface(IDirect3DSurface9* surface);
VertexBuffer* AsVertexBuffer(IDirect3DVertexBuffer9* buffer);

}  // namespace platform::d3d
