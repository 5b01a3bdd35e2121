// The wind arrow: a long horizontal arrow over a wind strip, a 48 x 32 head
// followed by 16 x 16 body cells and a tail cell, through which a wind
// pattern scrolls. The Direct3D class draws textured quads from a vertex
// buffer shared by all arrows of a level or screen; the DirectDraw class
// composes the parts in software.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "game/effects/EffectTypes.h"
#include "game/effects/SharedVertexBuffer.h"

class KGDirectDrawSurface;

// The pattern phase: the running screen's time in ms / 15.
extern double WindPhase;

inline constexpr int kWindArrowHeadWidth = 48;
inline constexpr int kWindArrowHeight = 32;
inline constexpr int kWindArrowCell = 16;
inline constexpr std::uint8_t kWindArrowAlpha = 192;

// Vertices of an arrow of n segments in the shared buffer.
constexpr int WindArrowVertexCount(int segments) { return 8 * segments - 8; }

class KWindArrowInitData : public KGCustomObjectInitData {
 public:
  KWindArrowInitData(std::uint32_t level, std::uint32_t layer, bool headLeft, int segmentCount, int left, int top,
                     KSharedVertexBuffer* shared, int first, KEffectVertex* memory);

  bool headAtLeft;
  int segments;
  int x;
  int y;
  // Direct3D only; null, 0 and null with DirectDraw.
  KSharedVertexBuffer* sharedBuffer;
  int firstVertex;
  KEffectVertex* vertexData;
};

class KWindArrow : public KGCustomObject {
 public:
  int GetSegments() const { return segments_; }
  std::uint8_t GetAlpha() const { return alpha_; }
  // The instructions fade their arrows in; the courses keep 192.
  void SetAlpha(std::uint8_t alpha) { alpha_ = alpha; }

 protected:
  KWindArrow(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  KGError Init(KGCustomObjectInitData* data) override;

  int segments_ = 0;
  int x_ = 0;
  int y_ = 0;
  std::uint8_t headAtLeft_ = 1;
  std::uint8_t alpha_ = kWindArrowAlpha;
};

class KWindArrowDirect3D : public KWindArrow {
 public:
  KWindArrowDirect3D(KGraphicsEngine* engine, int typeId, int instanceId) : KWindArrow(engine, typeId, instanceId) {}
  ~KWindArrowDirect3D() override;
  KWindArrowDirect3D(const KWindArrowDirect3D&) = delete;
  KWindArrowDirect3D& operator=(const KWindArrowDirect3D&) = delete;

  bool Draw() override;
  KSharedVertexBuffer* GetSharedBuffer() const { return sharedBuffer_; }
  int GetFirstVertex() const { return firstVertex_; }
  // Writes the arrow's 8n - 8 vertices.
  void BuildMesh(KEffectVertex* vertices) const;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  bool RebuildSharedBuffer();
  void SetStages(bool threeStages);
  void DrawPass(bool firstPass, bool threeStages);

  KSharedVertexBuffer* sharedBuffer_ = nullptr;
  int firstVertex_ = 0;
};

using KWindArrowDirect3DType = KEffectCreatorType<KWindArrowDirect3D>;

// Composes each part in the work area of user surface 30 and blits it into
// the locked frame. Owns nothing; the segment count is not checked.
class KWindArrowDirectDraw : public KWindArrow {
 public:
  KWindArrowDirectDraw(KGraphicsEngine* engine, int typeId, int instanceId) : KWindArrow(engine, typeId, instanceId) {}

  bool Draw() override;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  KGDirectDrawSurface* sourceSurface_ = nullptr;
};

using KWindArrowDirectDrawType = KEffectCreatorType<KWindArrowDirectDraw>;

struct WindArrowPlacement {
  int x;
  int y;
  int segments;
  bool headAtLeft;
};

// Creates the arrows on layer `layerId` of level `levelId` (viewport 0),
// with Direct3D all from one new shared buffer, and answers the first error.
// No arrows make no buffer. The creation's own reference on the buffer is
// given up at the end, so that a failed arrow never frees it under the rest.
KGError CreateWindArrows(int levelId, int layerId, const std::vector<WindArrowPlacement>& arrows);
// The same, with `levelName` naming the level in the buffer's failure.
KGError CreateWindArrows(int levelId, int layerId, const std::vector<WindArrowPlacement>& arrows,
                         const char* levelName);
