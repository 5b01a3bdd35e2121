// Star fields: a rectangle of generated stars that scrolls with a reference
// layer at its own parallax, optionally repeating, with twinkling stars;
// drawn on Direct3D as point sprites or textured quads in batches, on
// DirectDraw as stamps blended into the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "game/effects/EffectTypes.h"

class KGLayer;
class KGDirect3DVertexBuffer;
class KStarFieldInitData;

struct StarRecord {
  float x;
  float y;
  std::uint32_t color;  // 0x00RRGGBB
  // Size class in bits 12 to 15, twinkle amplitude (0 or 64 to 127) below.
  std::uint16_t flags;
  std::uint8_t alpha;
  std::uint16_t twinklePeriod;
  std::uint16_t halfPeriod;

  int SizeClass() const { return flags >> 12; }
  int TwinkleAmplitude() const { return flags & 0x7F; }
};

// Which star colour a roll of 0 to 99 picks.
struct StarColorTable {
  int thresholds[2];
  int colorIndex[3];  // 0 white, 1 blue, 2 yellow
};
StarColorTable MakeStarColorTable(int white, int blue, int yellow);
int PickStarColorIndex(const StarColorTable& table, int roll);

// (cumulative chance, size class), the first entry above a roll of 0 to 99 wins.
struct SizeClassEntry {
  int chance;
  int sizeClass;
};
std::vector<SizeClassEntry> MakeSizeClassTable(float skew, int classCount);
int PickSizeClass(const std::vector<SizeClassEntry>& table, int roll);

// The star colour with each colour byte lowered by the twinkle at this tick.
std::uint32_t TwinkledColor(const StarRecord& star, std::uint32_t tick);

class KStarField : public KGCustomObject {
 public:
  ~KStarField() override;
  KStarField(const KStarField&) = delete;
  KStarField& operator=(const KStarField&) = delete;

  bool Draw() override;
  virtual void SetSizeClass(int sizeClass) = 0;
  virtual void DrawStar(double x, double y, std::uint32_t color, int sizeClass, std::uint8_t alpha) = 0;
  virtual void UpdateScroll();

  KGLayer* referenceLayer = nullptr;
  int sizeClassCount = 0;
  StarRecord* stars = nullptr;
  std::uint32_t starCount = 0;
  int width = 0;
  int height = 0;
  float scrollFactorX = 0.0f;
  float scrollFactorY = 0.0f;
  bool wrap = false;
  std::uint32_t maskColor = 0;
  std::uint32_t drawIndex = 0;
  double scrollX = 0.0;
  double scrollY = 0.0;
  double viewRight = 0.0;
  double viewBottom = 0.0;
  bool wrapsX = false;
  bool wrapsY = false;
  double overflowX = 0.0;
  double overflowY = 0.0;
  double extentLeft = 0.0;
  double extentTop = 0.0;
  double extentRight = 0.0;
  double extentBottom = 0.0;

 protected:
  KStarField(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  KGError Init(KGCustomObjectInitData* data) override;
  void SetExtents(double leftTop, double rightBottom);

 private:
  KGError GenerateStars(const KStarFieldInitData& record);
  void PlaceStar(StarRecord& star, const KStarFieldInitData& record) const;
  void PullTowardsAttractors(const KStarFieldInitData& record);
  void SortBySizeClass();
  // False when the star is not in view; else its place in the viewport.
  bool ScreenPosition(const StarRecord& star, const KGViewPort* view, double* x, double* y) const;
};

class KStarFieldDirect3D : public KStarField {
 public:
  static constexpr int kClasses = 6;

  KStarFieldDirect3D(KGraphicsEngine* engine, int typeId, int instanceId) : KStarField(engine, typeId, instanceId) {}
  ~KStarFieldDirect3D() override;

  bool Draw() override;
  void SetSizeClass(int sizeClass) override;
  void DrawStar(double x, double y, std::uint32_t color, int sizeClass, std::uint8_t alpha) override;
  void UpdateScroll() override;

  KGDirect3DVertexBuffer* vertexBuffer = nullptr;
  int batchSize = 0;
  // Set by the star-field background while it renders the field unscrolled.
  bool renderToTexture = false;
  std::uint32_t overrideColor = 0;
  bool pointSprites = false;
  int currentClass = -1;
  int pendingStars = 0;
  float halfSize = 0.0f;
  unsigned char* write = nullptr;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  void SetStages() const;
  void ChangeClass(int sizeClass);
  void WriteStar(float x, float y, std::uint32_t diffuse);
  void Flush();
  void DrawPending();
};

using KStarFieldDirect3DType = KEffectCreatorType<KStarFieldDirect3D>;

// Stamps each star into the locked frame, in four size classes.
class KStarFieldDirectDraw : public KStarField {
 public:
  static constexpr int kClasses = 4;
  KStarFieldDirectDraw(KGraphicsEngine* engine, int typeId, int instanceId) : KStarField(engine, typeId, instanceId) {}

  void SetSizeClass(int sizeClass) override;
  void DrawStar(double x, double y, std::uint32_t color, int sizeClass, std::uint8_t alpha) override;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;
};

using KStarFieldDirectDrawType = KEffectCreatorType<KStarFieldDirectDraw>;
