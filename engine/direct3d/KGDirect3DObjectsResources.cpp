// The device owner's resource operations: vertex buffers and textures kept in
// its lists, locking them, and the system-memory image surfaces.
#include "engine/direct3d/KGDirect3DObjects.h"

namespace {
// One record for every texture lock.
D3DLOCKED_RECT g_lockedRect;
}  // namespace

// `result` receives -1 when the device is not ready, -2 when the list refuses the wrapper, and the
// HRESULT when creation fails. On success it is not written, so the caller sets a starting value,
// as Initialize does with 0.
KGDirect3DVertexBuffer* KGDirect3DObjects::CreateVertexBuffer(unsigned long vertexCount, unsigned long vertexFormat,
                                                              unsigned long vertexSize, bool systemMemory,
                                                              unsigned long usage, long* result) {
  if (!ready) {
    if (result != nullptr) *result = -1;
    return nullptr;
  }
  // Dynamic usage overrides the systemMemory request, so the buffer lands in the default pool and
  // is released and remade around a reset.
  if ((usage & D3DUSAGE_DYNAMIC) != 0) systemMemory = false;
  usage |= D3DUSAGE_WRITEONLY;
  if (systemMemory) usage |= D3DUSAGE_SOFTWAREPROCESSING;
  const D3DPOOL pool = systemMemory ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
  IDirect3DVertexBuffer9* buffer = nullptr;
  // The size is in bytes: the unit quad's 4 vertices of 44 bytes make 176.
  const HRESULT created = device->CreateVertexBuffer(static_cast<UINT>(vertexCount * vertexSize),
                                                     static_cast<DWORD>(usage), static_cast<DWORD>(vertexFormat),
                                                     pool, &buffer, nullptr);
  if (created != D3D_OK) {
    if (result != nullptr) *result = created;
    return nullptr;
  }
  // The wrapper gets the usage with the flags added above, so RecreateDefaultPoolResources can
  // pass it on unchanged.
  auto* wrapper = new KGDirect3DVertexBuffer(buffer, static_cast<int>(vertexCount), static_cast<std::uint32_t>(vertexFormat),
                                             static_cast<int>(vertexSize), systemMemory, static_cast<std::uint32_t>(usage));
  if (vertexBuffers->Add(wrapper) == nullptr) {
    if (result != nullptr) *result = -2;
    delete wrapper;
    return nullptr;
  }
  // Added last; found from the tail, as a search from the head grows with every buffer.
  wrapper->SetContainer(vertexBuffers->GetLinkedItem(vertexBuffers->count - 1));
  return wrapper;
}

// Returns with the whole buffer locked; the caller writes through `data` and then calls
// UnlockVertexBuffer. If the lock fails the new wrapper is deleted, and null comes back as for a
// failed creation.
KGDirect3DVertexBuffer* KGDirect3DObjects::CreateAndLockVertexBuffer(unsigned long vertexCount, void** data,
                                                                     unsigned long vertexFormat,
                                                                     unsigned long vertexSize, bool systemMemory,
                                                                     unsigned long usage) {
  KGDirect3DVertexBuffer* wrapper = CreateVertexBuffer(vertexCount, vertexFormat, vertexSize, systemMemory, usage, nullptr);
  if (wrapper == nullptr) return nullptr;
  if (wrapper->buffer->Lock(0, 0, data, 0) != D3D_OK) {
    delete wrapper;
    return nullptr;
  }
  return wrapper;
}

void* KGDirect3DObjects::LockVertexBuffer(KGDirect3DVertexBuffer* buffer, unsigned long flags) {
  if (!ready || buffer == nullptr || buffer->buffer == nullptr) return nullptr;
  // Discard lets the driver hand out fresh memory instead of waiting for the card to finish with
  // the old. Earlier contents are gone, so the caller has to write everything it will draw.
  if ((buffer->usage & D3DUSAGE_DYNAMIC) != 0) flags |= D3DLOCK_DISCARD;
  void* data = nullptr;
  if (buffer->buffer->Lock(0, 0, &data, static_cast<DWORD>(flags)) != D3D_OK) return nullptr;
  return data;
}

void KGDirect3DObjects::UnlockVertexBuffer(KGDirect3DVertexBuffer* buffer) {
  if (!ready || buffer == nullptr || buffer->buffer == nullptr) return;
  buffer->buffer->Unlock();
  // An unlock counts as a refill, so it clears the mark set when the buffer was remade after a
  // reset.
  buffer->lost = false;
}

KGDirect3DTexture* KGDirect3DObjects::CreateTexture(int width, int height, bool, unsigned long usage, unsigned long,
                                                    D3DFORMAT format, D3DPOOL pool) {
  if (!ready) return nullptr;
  // False for render targets and dynamic textures, the ones the reset code releases and remakes.
  const bool kept = (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) == 0;
  // Direct3D does not allow render targets or dynamic textures in the managed pool.
  if (pool == static_cast<D3DPOOL>(-1)) pool = kept ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  if (pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH) {
    // Odd sides grow by one: 33 becomes 34, while 64 stays 64.
    width += width & 1;
    height += height & 1;
  }
  IDirect3DTexture9* texture = nullptr;
  if (device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, static_cast<DWORD>(usage), format,
                            pool, &texture, nullptr) != D3D_OK)
    return nullptr;
  auto* wrapper = new KGDirect3DTexture(texture, kept, static_cast<std::uint32_t>(usage), static_cast<std::uint32_t>(pool));
  if (textures->Add(wrapper) == nullptr) {
    delete wrapper;
    return nullptr;
  }
  // The rounded size is stored, so a texture remade after a reset has the same dimensions.
  wrapper->width = width;
  wrapper->height = height;
  // Added last; found from the tail, as a search from the head grows with every texture.
  wrapper->link = textures->GetLinkedItem(textures->count - 1);
  return wrapper;
}

// The texture comes back locked, with its pitch and address in `locked`; the caller ends the lock
// with UnlockTexture.
KGDirect3DTexture* KGDirect3DObjects::CreateAndLockTexture(int width, int height, D3DLOCKED_RECT* locked,
                                                           unsigned long usage, unsigned long unusedValue,
                                                           D3DFORMAT format, D3DPOOL pool) {
  if (!ready) return nullptr;
  KGDirect3DTexture* wrapper = CreateTexture(width, height, false, usage, unusedValue, format, pool);
  if (wrapper == nullptr) return nullptr;
  if (wrapper->texture->LockRect(0, locked, nullptr, 0) != D3D_OK) {
    delete wrapper;
    return nullptr;
  }
  return wrapper;
}

D3DLOCKED_RECT* KGDirect3DObjects::LockTexture(KGDirect3DTexture* texture) {
  if (!ready || texture == nullptr || texture->texture == nullptr) return nullptr;
  // Direct3D accepts the discard flag on dynamic textures alone; their old contents are lost.
  const DWORD flags = (texture->usage & D3DUSAGE_DYNAMIC) != 0 ? D3DLOCK_DISCARD : 0;
  if (texture->texture->LockRect(0, &g_lockedRect, nullptr, flags) != D3D_OK) return nullptr;
  return &g_lockedRect;
}

void KGDirect3DObjects::UnlockTexture(KGDirect3DTexture* texture) {
  if (!ready || texture == nullptr || texture->texture == nullptr) return;
  texture->texture->UnlockRect(0);
  // Moves a managed texture into video memory now, not at its first draw.
  texture->texture->PreLoad();
  texture->lost = false;
}

// When a surface with this id and user flag exists the result is null, not that surface;
// GetMemorySurface fetches it. Unlike buffers and textures, surfaces are not refused while the
// device is not ready.
KGDirect3DMemorySurface* KGDirect3DObjects::CreateMemorySurface(int id, int width, int height, bool user) {
  if (GetMemorySurface(id, user) != nullptr) return nullptr;
  auto* surface = new KGDirect3DMemorySurface(id, width, height, user);
  if (memorySurfaces->Add(surface) == nullptr) {
    delete surface;
    return nullptr;
  }
  // Raised once the surface is in the vector, so a failed add leaves the count right.
  if (user) ++userSurfaceCount;
  return surface;
}

KGDirect3DMemorySurface* KGDirect3DObjects::GetMemorySurface(int id, bool user) {
  // A temporary surface holding just the id and user flag serves as the search key.
  KGDirect3DMemorySurface key(id, user);
  const int index = memorySurfaces->FindExactItem(&key);
  return index < 0 ? nullptr : memorySurfaces->Get(index);
}

bool KGDirect3DObjects::RemoveMemorySurface(int id, bool user) {
  KGDirect3DMemorySurface key(id, user);
  const int index = memorySurfaces->FindExactItem(&key);
  if (index < 0) return false;
  memorySurfaces->Remove(index, true);
  if (user) --userSurfaceCount;
  return true;
}

void KGDirect3DObjects::RemoveAllMemorySurfaces() {
  memorySurfaces->Clear();
  userSurfaceCount = 0;
}
