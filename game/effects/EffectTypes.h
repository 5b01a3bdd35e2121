// What every effect shares: the effect type ids the engine knows them by,
// the creator type that makes an effect class's instances, and the vertex
// layout most Direct3D effects draw with.
#pragma once

#include <cstdint>
#include <new>

#include "engine/core/KGCustomObject.h"

enum KEffectType : int {
  KEffectScreenTint = 1,
  KEffectWindArrow = 2,
  KEffectStarField = 3,
  KEffectStarFieldBackground = 4,
  KEffectPlanet = 5,
  KEffectGlitter = 6,
  KEffectSnowfall = 7,
  KEffectLogo = 8,
  KEffectUnderwaterDistortion = 9,
  KEffectTextureScroller = 10,
  KEffectLightBeams = 11,
  KEffectLayerLightBeams = 12,
};

// Position, normal, diffuse colour and two texture coordinate sets.
inline constexpr std::uint32_t KEffectVertexFormat = 0x252;

struct KEffectVertex {
  KEffectVertex() = default;
  KEffectVertex(float x, float y, float z, std::uint32_t diffuse, float u0, float v0, float u1, float v1)
      : x(x), y(y), z(z), diffuse(diffuse), u0(u0), v0(v0), u1(u1), v1(v1) {}

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float normalX = 0.0f;
  float normalY = 0.0f;
  float normalZ = -1.0f;
  std::uint32_t diffuse = 0;
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 0.0f;
  float v1 = 0.0f;
};
static_assert(sizeof(KEffectVertex) == 44, "the device reads effect vertices 44 bytes apart");

// The creator of one effect class. The class's constructor takes (engine,
// type id, instance id) and leaves every field its destructor frees null, so
// that the destructor after a failed Init finds nothing to free.
template <class Effect>
struct KEffectCreatorType : KGCustomObjectType {
  explicit KEffectCreatorType(int type) : KGCustomObjectType(type, 0) {}

  KGCustomObjectType* Clone() override { return new (std::nothrow) KEffectCreatorType(typeId); }

  KGCustomObject* Create(KGraphicsEngine* engine) override {
    Effect* effect = new (std::nothrow) Effect(engine, typeId, instanceCounter);
    if (effect != nullptr) ++instanceCounter;
    return effect;
  }
};

// A coloured point: the star sprites and the glitter sparks.
inline constexpr std::uint32_t KPointVertexFormat = 0x42;
struct KPointVertex {
  float x;
  float y;
  float z;
  std::uint32_t diffuse;
};
static_assert(sizeof(KPointVertex) == 16, "the device reads point vertices 16 bytes apart");

// A coloured vertex with one texture coordinate set.
inline constexpr std::uint32_t KTexturedVertexFormat = 0x142;
struct KTexturedVertex {
  float x;
  float y;
  float z;
  std::uint32_t diffuse;
  float u;
  float v;
};
static_assert(sizeof(KTexturedVertex) == 24, "the device reads textured vertices 24 bytes apart");

// A point sprite of its own size.
inline constexpr std::uint32_t KSizedPointVertexFormat = 0x62;
struct KSizedPointVertex {
  float x;
  float y;
  float z;
  float size;
  std::uint32_t diffuse;
};
static_assert(sizeof(KSizedPointVertex) == 20, "the device reads sized points 20 bytes apart");

// A vertex with one texture coordinate set and no colour.
inline constexpr std::uint32_t KPlainTexturedVertexFormat = 0x102;
struct KPlainTexturedVertex {
  float x;
  float y;
  float z;
  float u;
  float v;
};
static_assert(sizeof(KPlainTexturedVertex) == 20, "the device reads plain textured vertices 20 bytes apart");
