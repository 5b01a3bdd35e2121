// The wrappers of every Direct3D buffer and texture the back end and the game
// make, the system-memory image surfaces textures are cut from, and the
// records the texture-making calls take. The game reads the buffer and
// texture wrappers in place, so their field order and widths must not change.
#pragma once

#include <cstdint>

#include "engine/templates/KGeometry.h"
#include "engine/templates/KTLinkedP.h"
#include "platform/direct3d9/direct3d9.h"

class KGDirect3DVertexBuffer {
 public:
  KGDirect3DVertexBuffer(IDirect3DVertexBuffer9* buffer, int vertexCount, std::uint32_t vertexFormat, int vertexSize,
                         bool systemMemory, std::uint32_t usage);
  // Releases the buffer and leaves the device owner's list.
  ~KGDirect3DVertexBuffer();
  KGDirect3DVertexBuffer(const KGDirect3DVertexBuffer&) = default;
  KGDirect3DVertexBuffer& operator=(const KGDirect3DVertexBuffer&) = default;

  void SetContainer(KTLinkedItemP<KGDirect3DVertexBuffer*>* item) { link = item; }

  KTLinkedItemP<KGDirect3DVertexBuffer*>* link = nullptr;
  // Null when a device reset could not make it again.
  IDirect3DVertexBuffer9* buffer;
  int vertexCount;
  std::uint32_t vertexFormat;
  int vertexSize;
  bool systemMemory;
  std::uint32_t usage;
  // Its owner refills it while set.
  bool lost = true;
};

class KGDirect3DTexture {
 public:
  KGDirect3DTexture(IDirect3DTexture9* texture, bool kept, std::uint32_t usage, std::uint32_t pool);
  virtual ~KGDirect3DTexture();
  KGDirect3DTexture(const KGDirect3DTexture&) = default;
  KGDirect3DTexture& operator=(const KGDirect3DTexture&) = default;

  // All four -1 when the rectangle leaves the texture.
  KRect ConvertPixelRectToUV(int x, int y, int width, int height) const;

  KTLinkedItemP<KGDirect3DTexture*>* link = nullptr;
  IDirect3DTexture9* texture;
  // Survives device resets: made without RENDERTARGET or DYNAMIC usage.
  bool kept;
  std::uint32_t usage;
  std::uint32_t pool;
  int width = 0;
  int height = 0;
  bool lost = true;
};

// A picture in system memory, 32-bit 0xAARRGGBB pixels row after row.
class KGDirect3DMemorySurface {
 public:
  KGDirect3DMemorySurface() = default;
  // A search key without pixels.
  KGDirect3DMemorySurface(int id, bool user) : id(id), user(user) {}
  KGDirect3DMemorySurface(int id, int width, int height, bool user);
  ~KGDirect3DMemorySurface() { delete[] pixels; }
  KGDirect3DMemorySurface(const KGDirect3DMemorySurface&) = delete;
  KGDirect3DMemorySurface& operator=(const KGDirect3DMemorySurface&) = delete;

  int GetPitch() const { return width * 4; }
  // By id, then sprite surfaces before user surfaces.
  static int Sort(void* a, void* b);

  int id = 0;
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  bool user = false;
};

enum KGDirect3DBlitMode : std::int32_t {
  KGBlitModeCopy = 0,
  KGBlitModeColorKey = 1,
  KGBlitModeMask = 2,
  KGBlitModeBrightnessAlpha = 3,
};

struct KGD3DNewTextureInfo {
  KGD3DNewTextureInfo() = default;
  KGD3DNewTextureInfo(int x, int y, int width, int height, unsigned long usage, unsigned long reserved,
                      std::uint32_t color, KGDirect3DBlitMode mode, bool border)
      : x(x), y(y), width(width), height(height), usage(usage), reserved(reserved), color(color), mode(mode),
        border(border) {}
  // Requests have no order; the vector only needs the operators.
  bool operator==(const KGD3DNewTextureInfo&) const { return false; }
  bool operator<(const KGD3DNewTextureInfo&) const { return false; }
  bool operator>(const KGD3DNewTextureInfo&) const { return false; }

  KGDirect3DTexture* texture = nullptr;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  unsigned long usage = 0;
  unsigned long reserved = 0;
  std::uint32_t color = 0;
  KGDirect3DBlitMode mode = KGBlitModeCopy;
  bool border = false;
};
