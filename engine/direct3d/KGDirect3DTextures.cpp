// The engine's texture-making calls, the sphere mesh of the game's planet and
// the levels' shared vertex buffers.
#include <cmath>
#include <vector>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"

namespace {

// Textures are cut from memory surfaces, and the calls that take a path first load the picture
// into the scratch surface, cut from it through the surface-based CreateTexture and then remove
// it. CreateSphere refines an icosahedron with Subdivide and writes every triangle corner through
// MakeVertex into a new or existing vertex buffer. CreateDynamicVertexBuffer hands out counted
// records that are shared by vertex format, and each successful call must be paired with one
// Release.
struct Point3 {
  double x, y, z;
};

struct Triangle {
  Point3 p, q, r;
};

// The squares of kA and kB add up to 1, so each corner built from them and a zero already lies on
// the unit sphere.
constexpr double kA = 0.5257311121191336;
constexpr double kB = 0.8506508083520400;

// Twenty faces of three corners make the 60 vertices from which CreateSphere works out its buffer
// size.
const Triangle kIcosahedron[20] = {
    {{kA, 0, kB}, {0, kB, kA}, {-kA, 0, kB}},     {{kA, 0, kB}, {-kA, 0, kB}, {0, -kB, kA}},
    {{kA, 0, -kB}, {-kA, 0, -kB}, {0, kB, -kA}},  {{kA, 0, -kB}, {0, -kB, -kA}, {-kA, 0, -kB}},
    {{kB, kA, 0}, {kA, 0, kB}, {kB, -kA, 0}},     {{kB, kA, 0}, {kB, -kA, 0}, {kA, 0, -kB}},
    {{-kB, -kA, 0}, {-kA, 0, kB}, {-kB, kA, 0}},  {{-kB, -kA, 0}, {-kB, kA, 0}, {-kA, 0, -kB}},
    {{0, kB, kA}, {kB, kA, 0}, {0, kB, -kA}},     {{0, kB, kA}, {0, kB, -kA}, {-kB, kA, 0}},
    {{0, -kB, kA}, {0, -kB, -kA}, {kB, -kA, 0}},  {{0, -kB, kA}, {-kB, -kA, 0}, {0, -kB, -kA}},
    {{0, kB, kA}, {kA, 0, kB}, {kB, kA, 0}},      {{0, kB, -kA}, {kB, kA, 0}, {kA, 0, -kB}},
    {{kA, 0, kB}, {0, -kB, kA}, {kB, -kA, 0}},    {{kA, 0, -kB}, {kB, -kA, 0}, {0, -kB, -kA}},
    {{-kA, 0, kB}, {0, kB, kA}, {-kB, kA, 0}},    {{-kA, 0, -kB}, {-kB, kA, 0}, {0, kB, -kA}},
    {{-kA, 0, kB}, {-kB, -kA, 0}, {0, -kB, kA}},  {{-kA, 0, -kB}, {0, -kB, -kA}, {-kB, -kA, 0}},
};

// Pushes the midpoint of an edge out onto the unit sphere. Opposite points have their midpoint at
// the origin, which is returned as it is to avoid dividing by zero.
Point3 UnitMidpoint(const Point3& a, const Point3& b) {
  Point3 m{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  const double length = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
  if (length == 0.0) return m;
  return Point3{m.x / length, m.y / length, m.z / length};
}

// Splits each triangle into three corner triangles and a middle one, all with the winding of their
// parent. Two triangles sharing an edge get the same midpoint whichever way they run along it, so
// no gaps open between them.
std::vector<Triangle> Subdivide(const std::vector<Triangle>& triangles) {
  std::vector<Triangle> result;
  result.reserve(triangles.size() * 4);
  for (const Triangle& t : triangles) {
    const Point3 pq = UnitMidpoint(t.p, t.q);
    const Point3 qr = UnitMidpoint(t.q, t.r);
    const Point3 rp = UnitMidpoint(t.r, t.p);
    result.push_back({t.p, pq, rp});
    result.push_back({pq, t.q, qr});
    result.push_back({rp, pq, qr});
    result.push_back({rp, qr, t.r});
  }
  return result;
}

// CreateSphere writes these straight into the locked buffer, so the fields must follow the layout
// of kUnitFormat and kUnitVertexSize. Eleven four-byte fields make 44 bytes.
struct SphereVertex {
  float x, y, z;
  float nx, ny, nz;
  std::uint32_t diffuse;
  float u0, v0, u1, v1;
};

// The point must be of unit length, because it is used unscaled as the normal and its y goes into
// asin.
SphereVertex MakeVertex(const Point3& point, float radius) {
  const float x = static_cast<float>(point.x);
  const float y = static_cast<float>(point.y);
  const float z = static_cast<float>(point.z);
  // The angle around the y axis is mapped to 0 to 1, so x 1, z 0 gives 0.5. At the poles the angle
  // means nothing and u is set to 0.
  const double u = (x == 0.0f && z == 0.0f) ? 0.0 : std::atan2(z, x) / 6.283185307179586 + 0.5;
  // The top, y 1, gives v 0 and the bottom, y -1, gives v 1.
  const double v = 1.0 - (std::asin(y) / 3.141592653589793 + 0.5);
  return SphereVertex{radius * x, radius * y, radius * z, x, y, z, 0xFFFFFFFF, static_cast<float>(u),
                      static_cast<float>(v), 0.0f, 0.0f};
}

bool Inside(const KGDirect3DMemorySurface& surface, int x, int y, int width, int height) {
  return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= surface.width && y + height <= surface.height;
}

}  // namespace

// A missing surface is not an error: the texture is then made without being filled. On every
// failure after the null check, *out is left null, which CreateTextures relies on for the request
// that failed.
KGError KGraphicsEngineDirect3D::CreateTexture(KGDirect3DTexture** out, int surfaceId, int x, int y, int w, int h,
                                               unsigned long usage, unsigned long reserved, std::uint32_t color,
                                               KGDirect3DBlitMode mode, bool border) {
  if (out == nullptr) return KGError("Null Texture Pointer Passed");
  KGDirect3DMemorySurface* surface = d3d->GetMemorySurface(surfaceId, true);
  // A rectangle leaving the surface would be read from beyond its pixels.
  if (surface != nullptr && !Inside(*surface, x, y, w, h)) {
    *out = nullptr;
    return KGError("Texture Rectangle Outside Surface\nSurface: %i (X: %i, Y: %i, W: %i, H: %i)", surfaceId, x, y, w, h);
  }
  D3DLOCKED_RECT locked{};
  if (surface != nullptr)
    *out = d3d->CreateAndLockTexture(w, h, &locked, usage, reserved, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
  else
    *out = d3d->CreateTexture(w, h, false, usage, reserved, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
  if (*out == nullptr) return KGError("Failed to Create Texture");
  if (surface == nullptr) return KGError();
  // The surface's pitch is its width times 4 bytes. The texture's own size is passed beside the
  // rectangle's, so the two need not be equal.
  const bool filled = d3d->BlitOther(locked.pBits, locked.Pitch, surface->pixels, surface->width * 4, x, y, w, h,
                                     border, (*out)->width, (*out)->height, color, mode);
  // Unlocked before the result is looked at, so a texture that is about to be deleted is not still
  // locked.
  d3d->UnlockTexture(*out);
  if (!filled) {
    delete *out;
    *out = nullptr;
    return KGError("Failed to Create Texture");
  }
  return KGError();
}

KGError KGraphicsEngineDirect3D::CreateTexture(KGDirect3DTexture** out, const char* path, std::uint32_t colorKey,
                                               unsigned long usage, unsigned long reserved, std::uint32_t color,
                                               KGDirect3DBlitMode mode, bool border) {
  KGError error = LoadBitmapToSurface(path, kScratchSurfaceId, 0, 0, colorKey);
  if (error.IsError()) return error;
  KGDirect3DMemorySurface* surface = d3d->GetMemorySurface(kScratchSurfaceId, true);
  error = CreateTexture(out, kScratchSurfaceId, 0, 0, surface->width, surface->height, usage, reserved, color, mode,
                        border);
  // The texture holds its own copy of the pixels by now, so the scratch surface can go whether or
  // not the cut succeeded.
  RemoveUserSurface(kScratchSurfaceId);
  return error;
}

KGError KGraphicsEngineDirect3D::CreateTextures(KTVector<KGD3DNewTextureInfo>* requests, const char* path,
                                                std::uint32_t colorKey) {
  KGError error = LoadBitmapToSurface(path, kScratchSurfaceId, 0, 0, colorKey);
  if (error.IsError()) return error;
  // A null request list counts as empty, but the picture is still loaded and its load errors are
  // still reported.
  const int count = requests != nullptr ? requests->NumItems() : 0;
  for (int n = 0; n < count; ++n) {
    KGD3DNewTextureInfo& request = requests->Get(n);
    error = CreateTexture(&request.texture, kScratchSurfaceId, request.x, request.y, request.width, request.height,
                          request.usage, request.reserved, request.color, request.mode, request.border);
    if (!error.IsError()) continue;
    // The requests succeed or fail together. If request 2 fails, textures 0 and 1 are deleted and
    // their pointers cleared, so the caller has nothing to free.
    for (int made = 0; made < n; ++made) {
      delete requests->Get(made).texture;
      requests->Get(made).texture = nullptr;
    }
    RemoveUserSurface(kScratchSurfaceId);
    return KGError("Error Occured While Creating Texture #%i From File '%s'", n, path) +
           KGError("Texture Details - (X: %i, Y: %i, W: %i, H: %i)", request.x, request.y, request.width,
                   request.height) +
           error;
  }
  RemoveUserSurface(kScratchSurfaceId);
  return KGError();
}

KGError KGraphicsEngineDirect3D::CreateSphere(KGDirect3DVertexBuffer** buffer, float radius, int subdivisions) {
  constexpr const char* kFailure = "Sphere Creation Error\nCause: %s";
  if (!initialized) return KGError(kFailure, "Graphics Engine Not Initialized");
  if (buffer == nullptr) return KGError(kFailure, "Null Vertex Buffer Pointer");
  // Written as a negation so that a radius that is not a number is refused too.
  if (!(radius > 0.0f)) return KGError(kFailure, "Invalid Sphere Radius");
  if (subdivisions < 1) return KGError(kFailure, "Invalid Number of Sub Divisions");
  // Each further subdivision multiplies the triangles by four: 1 gives 60 vertices, 2 gives 240
  // and 3 gives 960.
  const long vertexCount = 60L << (2 * (subdivisions - 1));
  // A wrapper whose buffer a reset could not make again is made anew.
  if (*buffer != nullptr && (*buffer)->buffer == nullptr) {
    // Clearing the pointer afterwards sends the code below down the path that creates a buffer.
    delete *buffer;
    *buffer = nullptr;
  }
  if (*buffer != nullptr) {
    D3DVERTEXBUFFER_DESC description{};
    if ((*buffer)->buffer->GetDesc(&description) != D3D_OK)
      return KGError(kFailure, "Failed to Retrieve Description of Existing Vertex Buffer");
    // The counts must be equal, so a buffer made for a different number of subdivisions is refused
    // whether it is smaller or larger.
    if (static_cast<long>(description.Size / static_cast<UINT>((*buffer)->vertexSize)) != vertexCount)
      return KGError(kFailure, "Existing Vertex Buffer Is Too Small");
  }
  std::vector<Triangle> triangles(std::begin(kIcosahedron), std::end(kIcosahedron));
  // Starts at 1 because one subdivision means the plain icosahedron, in step with the exponent in
  // vertexCount.
  for (int i = 1; i < subdivisions; ++i) triangles = Subdivide(triangles);
  void* data = nullptr;
  if (*buffer != nullptr) {
    data = d3d->LockVertexBuffer(*buffer, 0);
    if (data == nullptr) return KGError(kFailure, "Failed to Lock Existing Vertex Buffer");
  } else {
    *buffer = d3d->CreateAndLockVertexBuffer(static_cast<unsigned long>(triangles.size() * 3), &data,
                                             KGDirect3DObjects::kUnitFormat, KGDirect3DObjects::kUnitVertexSize,
                                             false, 0);
    if (*buffer == nullptr) return KGError(kFailure, "Failed to Create Vertex Buffer");
  }
  auto* vertices = static_cast<SphereVertex*>(data);
  for (const Triangle& t : triangles) {
    *vertices++ = MakeVertex(t.p, radius);
    *vertices++ = MakeVertex(t.q, radius);
    *vertices++ = MakeVertex(t.r, radius);
  }
  // The lost flag is cleared only when there is a real buffer that has just been filled.
  if (d3d->IsDeviceReady() && (*buffer)->buffer != nullptr) {
    (*buffer)->buffer->Unlock();
    (*buffer)->lost = false;
  }
  return KGError();
}

KGError KGraphicsEngineDirect3D::CreateDynamicVertexBuffer(KGDynamicVertexBuffer** out, unsigned long vertexFormat,
                                                           unsigned long vertexSize) {
  if (!initialized) return KGError("Graphics Engine Not Initialized");
  *out = nullptr;
  for (int i = 0; i < dynamicVertexBuffers->NumItems(); ++i) {
    KGDynamicVertexBuffer* record = dynamicVertexBuffers->Get(i);
    // Records are matched by format alone and vertexSize is not compared, so all users of one
    // format must agree on its size.
    if (record->buffer != nullptr && record->buffer->vertexFormat == vertexFormat) {
      ++record->references;
      *out = record;
      return KGError();
    }
  }
  // A new record starts with one reference, which belongs to this caller, so only the shared path
  // above counts up.
  auto* record = new KGDynamicVertexBuffer(this, dynamicVertexBuffers);
  // Added before Create runs, so that Release finds it in the vector if creation fails.
  dynamicVertexBuffers->Add(record);
  *out = record;
  KGError error = record->Create(vertexFormat, vertexSize);
  if (error.IsError()) {
    // Drops the only reference and with it the record, so the pointer must not be used afterwards.
    record->Release();
    *out = nullptr;
  }
  return error;
}

KGError KGDynamicVertexBuffer::Create(unsigned long vertexFormat, unsigned long vertexSize) {
  KGDirect3DObjects* objects = engine->GetD3DObjects();
  if (objects == nullptr) return KGError("D3DObjects Does Not Exist");
  buffer = objects->CreateVertexBuffer(kVertexCount, vertexFormat, vertexSize, true, 0, nullptr);
  if (buffer == nullptr) return KGError("Failed to Create Direct3D Vertex Buffer");
  return KGError();
}

// The last call destroys the object, so callers must drop their pointer. A record found in the
// owner's vector is removed through it, so that no dead entry stays there; otherwise it deletes
// itself.
void KGDynamicVertexBuffer::Release() {
  if (--references > 0) return;
  const int index = owner != nullptr ? owner->FindExactItem(this) : -1;
  if (index >= 0)
    owner->Remove(index, true);
  else
    delete this;
}
