// Vertex buffers, textures and surfaces, and the locks on them.
#include "platform/direct3d9/resources.h"

#include "platform/direct3d9/device_controls.h"

namespace platform::d3d {

// Implements the locking, description and lifetime counting of buffers, textures and surfaces. A
// resource's LedgerEntry member adds it to the shared ledger's count on construction and takes it
// off on destruction. Pixel locks first run the draws held back, then go through LockPixels, which
// checks the rectangle before taking the resource's LockState. A texture and the surface of its
// level hold the same PixelBuffer, so writes through one show in the other.
LedgerEntry::LedgerEntry(std::shared_ptr<ResourceLedger> ledger, D3DPOOL pool, bool counted)
    : ledger_(std::move(ledger)), counted_(ledger_ != nullptr && counted && pool == D3DPOOL_DEFAULT) {
  if (counted_) {
    ++ledger_->liveDefaultPool;
  }
}

LedgerEntry::~LedgerEntry() {
  // Tests the flag fixed at construction, so the decrement matches the increment.
  if (counted_) {
    --ledger_->liveDefaultPool;
  }
}

void LedgerEntry::DrawHeld() const {
  if (ledger_ != nullptr && ledger_->drawHeld) {
    ledger_->drawHeld();
  }
}

HRESULT LockState::Lock() {
  if (locked_) {
    return D3DERR_INVALIDCALL;
  }
  // A fault returns before locked_ is set, so a failed lock must not be followed by Unlock, which
  // would be refused.
  const HRESULT fault = TakeFault(Fault::kLock);
  if (FAILED(fault)) {
    return fault;
  }
  locked_ = true;
  return D3D_OK;
}

HRESULT LockState::Unlock() {
  if (!locked_) {
    return D3DERR_INVALIDCALL;
  }
  locked_ = false;
  return D3D_OK;
}

VertexBuffer::VertexBuffer(std::shared_ptr<ResourceLedger> ledger,
                           const D3DVERTEXBUFFER_DESC& description)
    : entry_(std::move(ledger), description.Pool),
      description_(description),
      bytes_(description.Size) {}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  if (data == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *data = nullptr;
  // Size 0 means from the offset to the end: 100 bytes at offset 40 give 60. The min keeps the
  // unsigned subtraction from wrapping: offset 120 gives length 0, and the range check below then
  // refuses 120 > 100.
  const std::size_t length = size == 0 ? bytes_.size() - std::min<std::size_t>(offset, bytes_.size())
                                       : size;
  if (static_cast<std::size_t>(offset) + length > bytes_.size()) {
    return D3DERR_INVALIDCALL;
  }
  // Taken only after the arguments pass, so a refused call does not leave the buffer locked.
  const HRESULT result = lock_.Lock();
  if (SUCCEEDED(result)) {
    *data = bytes_.data() + offset;
  }
  return result;
}

HRESULT VertexBuffer::Unlock() { return lock_.Unlock(); }

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* description) {
  if (description == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *description = description_;
  return D3D_OK;
}

HRESULT LockPixels(PixelBuffer& pixels, LockState& lock, D3DLOCKED_RECT* locked,
                   const RECT* rect) {
  if (locked == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  const RECT area = rect != nullptr ? *rect : RECT{0, 0, pixels.width(), pixels.height()};
  // Empty and inverted rectangles are refused as well as those reaching outside the buffer.
  if (area.left < 0 || area.top < 0 || area.right > pixels.width() ||
      area.bottom > pixels.height() || area.left >= area.right || area.top >= area.bottom) {
    return D3DERR_INVALIDCALL;
  }
  const HRESULT result = lock.Lock();
  if (FAILED(result)) {
    *locked = D3DLOCKED_RECT{0, nullptr};
    return result;
  }
  locked->Pitch = pixels.pitch();
  // Points at the rectangle's first pixel, while Pitch stays that of the whole buffer: with left
  // 3, top 2 and 4 bytes per pixel, this is 12 bytes into row 2.
  locked->pBits = pixels.RowBytes(area.top) + area.left * PixelBuffer::BytesPerPixel(pixels.format());
  return D3D_OK;
}

Surface::Surface(std::shared_ptr<ResourceLedger> ledger, const D3DSURFACE_DESC& description,
                 std::shared_ptr<PixelBuffer> pixels, bool counted)
    : entry_(std::move(ledger), description.Pool, counted),
      description_(description),
      pixels_(std::move(pixels)) {}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* description) {
  if (description == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *description = description_;
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  // Runs the held draws before the lock is tried, so they run even when the lock is then refused.
  entry_.DrawHeld();
  return LockPixels(*pixels_, lock_, locked, rect);
}

HRESULT Surface::UnlockRect() { return lock_.Unlock(); }

Texture::Texture(std::shared_ptr<ResourceLedger> ledger, const D3DSURFACE_DESC& description)
    : entry_(std::move(ledger), description.Pool),
      description_(description),
      pixels_(std::make_shared<PixelBuffer>(description.Width, description.Height,
                                            description.Format)) {}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* description) {
  if (level != 0 || description == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *description = description_;
  return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (surface == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *surface = nullptr;
  if (level != 0) {
    return D3DERR_INVALIDCALL;
  }
  // The surface is made once and kept, so repeated calls return the same object. It shares
  // ownership of the pixels, which therefore outlive the texture while a caller still holds the
  // surface.
  if (level0_.get() == nullptr) {
    // The texture's own pixels; the texture alone counts in the ledger.
    Surface* created = new Surface(entry_.ledger(), description_, pixels_, false);
    level0_ = ComRef<IDirect3DSurface9>(created);
    // Drops the reference from creation, leaving level0_ as the owner; the AddRef below is the
    // caller's own, which the caller must release.
    created->Release();
  }
  *surface = level0_.get();
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (level != 0) {
    return D3DERR_INVALIDCALL;
  }
  // Held draws may read the texels about to change.
  entry_.DrawHeld();
  return LockPixels(*pixels_, lock_, locked, rect);
}

HRESULT Texture::UnlockRect(UINT level) {
  return level == 0 ? lock_.Unlock() : D3DERR_INVALIDCALL;
}

// These casts give null both for a null pointer and for an object of another class, so callers
// must check the result.
Texture* AsTexture(IDirect3DBaseTexture9* texture) { return dynamic_cast<Texture*>(texture); }
Surface* AsSurface(IDirect3DSurface9* surface) { return dynamic_cast<Surface*>(surface); }
VertexBuffer* AsVertexBuffer(IDirect3DVertexBuffer9* buffer) {
  return dynamic_cast<VertexBuffer*>(buffer);
}

}  // namespace platform::d3d
