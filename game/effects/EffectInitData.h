// The init records of the background effects, one include for every creator:
// the engine's base fields first, then each effect's own.
#pragma once

#include <cstdint>

#include "engine/core/KGCustomObject.h"
#include "engine/templates/KTVector.h"
#include "engine/templates/KTVectorP.h"

class KStarField;

// A point that pulls some of a star field's stars towards itself.
struct StarAttractor : KTItemBaseClass {
  StarAttractor() = default;
  StarAttractor(int x, int y, float inner, float outer)
      : centreX(x), centreY(y), innerRadius(inner), outerRadius(outer), ringWidth(outer - inner) {}

  int centreX = 0;
  int centreY = 0;
  float innerRadius = 0.0f;
  float outerRadius = 0.0f;
  float ringWidth = 0.0f;
};

class KStarFieldInitData : public KGCustomObjectInitData {
 public:
  // A null `colorChances` means 85 % white, 10 % blue and 5 % yellow.
  KStarFieldInitData(std::uint32_t level, std::uint32_t layer, int z, int referenceLayer, int fieldWidth,
                     int fieldHeight, float starDensity, bool white, float skew, bool biasTop, float factorX,
                     float factorY, bool repeats, std::uint32_t mask, bool twinkles, float spread,
                     KTVector<StarAttractor>* pulls, const int* colorChances, float starBrightness);

  int referenceLayerId;
  int width;
  int height;
  float density;
  bool allWhite;
  float sizeSkew;
  bool topBias;
  float scrollFactorX;
  float scrollFactorY;
  bool wrap;
  std::uint32_t maskColor;
  bool twinkle;
  float dimSpread;
  KTVector<StarAttractor>* attractors;
  int whiteChance;
  int blueChance;
  int yellowChance;
  float brightness;
};

class KStarFieldBackgroundInitData : public KGCustomObjectInitData {
 public:
  using StarFieldList = KTVectorP<KStarField*>;

  KStarFieldBackgroundInitData(std::uint32_t level, std::uint32_t layer, int z, std::uint32_t glow, bool bake);
  ~KStarFieldBackgroundInitData();
  KStarFieldBackgroundInitData(const KStarFieldBackgroundInitData& other);
  // Takes a list of its own holding the other's pointers; the star fields
  // themselves are shared, never copied.
  KStarFieldBackgroundInitData& operator=(const KStarFieldBackgroundInitData& other);

  StarFieldList* starFields;
  std::uint32_t glowColor;
  bool bakeStars;
};

class KGlitterInitData : public KGCustomObjectInitData {
 public:
  using KGCustomObjectInitData::KGCustomObjectInitData;

  std::uint32_t startTick = 0;
  std::uint32_t emissionDuration = 0;
  std::uint32_t particleLimit = 0;
  float emissionInterval = 0.0f;
};

class KSnowfallInitData : public KGCustomObjectInitData {
 public:
  using KGCustomObjectInitData::KGCustomObjectInitData;

  double initialTime = 0.0;
  float flakeInterval = 0.0f;
};

class KLightBeamsInitData : public KGCustomObjectInitData {
 public:
  using KGCustomObjectInitData::KGCustomObjectInitData;

  int beamCount = 0;
  double timeScale = 1.0;
};

class KLayerLightBeamsInitData : public KGCustomObjectInitData {
 public:
  using KGCustomObjectInitData::KGCustomObjectInitData;

  int beamCount = 0;
  int centreX = 0;
  int centreY = 0;
  int cameraLayerId = 0;
};

class KTextureScrollerInitData : public KGCustomObjectInitData {
 public:
  KTextureScrollerInitData(std::uint32_t level, std::uint32_t layer, double scale, double rate, std::uint8_t grey);

  double tileScale;
  double animationRate;  // cycles of 32 frames per second
  std::uint32_t color;   // 0x00GGGGGG
};

class KGDirect3DTexture;
struct KUnderwaterCapture;

class KUnderwaterDistortionInitData : public KGCustomObjectInitData {
 public:
  // Shares the textures and block of `shareFrom` when it is given.
  KUnderwaterDistortionInitData(std::uint32_t level, std::uint32_t layer, const KUnderwaterDistortionInitData* shareFrom,
                                std::uint32_t clear);

  bool capture = true;
  KGDirect3DTexture* bumpTexture = nullptr;
  // Written back by the first object's Init, so that later ones share them.
  KGDirect3DTexture* backgroundTexture = nullptr;
  KUnderwaterCapture* sharedBlock = nullptr;
  int waveCount = 1;
  double scrollSpeed = 0.0;
  int cameraLayerId = 0;
  std::uint32_t clearColor;
};
