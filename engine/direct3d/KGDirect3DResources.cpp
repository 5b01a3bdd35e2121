// The resource wrappers' own behaviour: releasing their Direct3D objects and
// leaving the device owner's lists.
#include "engine/direct3d/KGDirect3DResources.h"

// Each wrapper takes over one reference to its Direct3D object when constructed and gives it back
// in its destructor, which also deletes the list item stored by SetContainer. The texture
// constructor leaves width and height at zero, so ConvertPixelRectToUV refuses any rectangle with
// a positive size until they have been filled in.
KGDirect3DVertexBuffer::KGDirect3DVertexBuffer(IDirect3DVertexBuffer9* buffer, int vertexCount,
                                               std::uint32_t vertexFormat, int vertexSize, bool systemMemory,
                                               std::uint32_t usage)
    : buffer(buffer), vertexCount(vertexCount), vertexFormat(vertexFormat), vertexSize(vertexSize),
      systemMemory(systemMemory), usage(usage) {}

KGDirect3DVertexBuffer::~KGDirect3DVertexBuffer() {
  if (buffer != nullptr) buffer->Release();
  delete link;
}

KGDirect3DTexture::KGDirect3DTexture(IDirect3DTexture9* texture, bool kept, std::uint32_t usage, std::uint32_t pool)
    : texture(texture), kept(kept), usage(usage), pool(pool) {}

KGDirect3DTexture::~KGDirect3DTexture() {
  if (texture != nullptr) texture->Release();
  delete link;
}

KRect KGDirect3DTexture::ConvertPixelRectToUV(int x, int y, int w, int h) const {
  // The far edges may touch the border. On a 256 x 128 texture the rectangle 64, 32, 64, 32 gives
  // 0.25, 0.25, 0.5, 0.5.
  if (x < 0 || y < 0 || x + w > width || y + h > height) return KRect(-1.0, -1.0, -1.0, -1.0);
  const double tw = width;
  const double th = height;
  return KRect(x / tw, y / th, (x + w) / tw, (y + h) / th);
}

// The pixels start zeroed, which is fully transparent.
KGDirect3DMemorySurface::KGDirect3DMemorySurface(int id, int width, int height, bool user)
    : id(id), pixels(new std::uint32_t[static_cast<std::size_t>(width) * height]()), width(width), height(height),
      user(user) {}

int KGDirect3DMemorySurface::Sort(void* a, void* b) {
  if (a == nullptr || b == nullptr) return 0;
  const auto* left = static_cast<const KGDirect3DMemorySurface*>(a);
  const auto* right = static_cast<const KGDirect3DMemorySurface*>(b);
  if (left->id != right->id) return left->id < right->id ? -1 : 1;
  // A sprite and a user surface may share an id, so only a match in both fields counts as equal.
  if (left->user != right->user) return left->user ? 1 : -1;
  return 0;
}
