// Snowfall: flakes born above a layer's view at a fixed rate, each falling in
// a straight line at its own speed and angle, dropped outside a margin round
// the view, drawn through one dynamic buffer as point sprites or quads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/KGCustomObject.h"
#include "engine/templates/KGeometry.h"
#include "game/effects/EffectTypes.h"

class KGDirect3DVertexBuffer;

struct KSnowflake {
  float x;
  float y;
  float size;
  float speed;
  float direction;
  std::uint8_t alpha;
  KSnowflake* next;

  // Flakes come from one compact pool: every frame walks all of them after
  // the device has drawn over the caches, and scattered heap records made
  // that walk wait on memory for each flake.
  static void* operator new(std::size_t size);
  static void operator delete(void* flake) noexcept;
};

class KSnowfall : public KGCustomObject {
 public:
  KSnowfall(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  ~KSnowfall() override;
  KSnowfall(const KSnowfall&) = delete;
  KSnowfall& operator=(const KSnowfall&) = delete;

  bool Draw() override;
  // A new flake at height y that has already fallen for `advance` ms.
  static KSnowflake* ResetFlake(float y, float advance);
  bool UpdateFlakes(float elapsed);

  double timeStore = 0.0;
  int flakeCount = 0;
  KSnowflake* firstFlake = nullptr;
  KSnowflake* lastFlake = nullptr;
  float interval = 0.0f;
  KGDirect3DVertexBuffer* vertexBuffer = nullptr;
  int batchSize = 0;
  bool pointSprites = false;
  double lastTime = -1.0;
  // The bound layer's view this frame, in layer pixels.
  KRect view;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  void SpawnFlakes();
  void Append(KSnowflake* flake);
  bool Outside(const KSnowflake& flake) const;
  void WriteFlake(const KSnowflake& flake, unsigned char*& write) const;
  void DrawBatch(int flakes) const;
  void SetStates() const;

  double initialTime_ = 0.0;
};

using KSnowfallType = KEffectCreatorType<KSnowfall>;
