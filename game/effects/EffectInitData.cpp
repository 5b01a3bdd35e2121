/*
 * Builds the parameter objects from which star fields, their background, the texture scroller and
 * the underwater distortion are set up. The constructors mostly store their arguments beside fixed
 * base settings. The background also owns a list of star fields, which copying duplicates, and a
 * distortion can take its textures from an earlier one.
 */
#include "game/effects/EffectInitData.h"

#include "game/effects/StarField.h"

namespace {

// White, blue and yellow, in that order; together they make 100.
constexpr int kDefaultColorChances[3] = {85, 10, 5};

KStarFieldBackgroundInitData::StarFieldList* NewStarFieldList() {
  return new KStarFieldBackgroundInitData::StarFieldList(4, DefaultDeleteNone, VectorSortNone);
}

}  // namespace

KStarFieldInitData::KStarFieldInitData(std::uint32_t level, std::uint32_t layer, int z, int referenceLayer,
                                       int fieldWidth, int fieldHeight, float starDensity, bool white, float skew,
                                       bool biasTop, float factorX, float factorY, bool repeats, std::uint32_t mask,
                                       bool twinkles, float spread, KTVector<StarAttractor>* pulls,
                                       const int* colorChances, float starBrightness)
    : KGCustomObjectInitData(0, level, layer, z, true, true),
      referenceLayerId(referenceLayer),
      width(fieldWidth),
      height(fieldHeight),
      density(starDensity),
      allWhite(white),
      sizeSkew(skew),
      topBias(biasTop),
      scrollFactorX(factorX),
      scrollFactorY(factorY),
      wrap(repeats),
      maskColor(mask),
      twinkle(twinkles),
      dimSpread(spread),
      attractors(pulls),
      brightness(starBrightness) {
  // A caller's array must hold three values; they are copied, so it need not outlive the call.
  const int* chances = colorChances != nullptr ? colorChances : kDefaultColorChances;
  whiteChance = chances[0];
  blueChance = chances[1];
  yellowChance = chances[2];
}

KStarFieldBackgroundInitData::KStarFieldBackgroundInitData(std::uint32_t level, std::uint32_t layer, int z,
                                                           std::uint32_t glow, bool bake)
    : KGCustomObjectInitData(0, level, layer, z, true, true),
      starFields(NewStarFieldList()),
      glowColor(glow),
      bakeStars(bake) {}

KStarFieldBackgroundInitData::~KStarFieldBackgroundInitData() { delete starFields; }

// Starts with an empty list of its own, because the assignment deletes the list it finds.
KStarFieldBackgroundInitData::KStarFieldBackgroundInitData(const KStarFieldBackgroundInitData& other)
    : KGCustomObjectInitData(other), starFields(NewStarFieldList()), glowColor(0), bakeStars(false) {
  *this = other;
}

KStarFieldBackgroundInitData& KStarFieldBackgroundInitData::operator=(const KStarFieldBackgroundInitData& other) {
  if (this == &other) return *this;
  KGCustomObjectInitData::operator=(other);
  // The new list is filled before the old one goes, and each object keeps a separate list, so the
  // destructor frees each only once.
  StarFieldList* fresh = NewStarFieldList();
  for (int k = 0; k < other.starFields->itemCount; ++k) fresh->Add(other.starFields->items[k]);
  delete starFields;
  starFields = fresh;
  glowColor = other.glowColor;
  bakeStars = other.bakeStars;
  return *this;
}

// The grey is repeated in three bytes, so 0x80 becomes 0x808080. The z is two above the smallest
// int.
KTextureScrollerInitData::KTextureScrollerInitData(std::uint32_t level, std::uint32_t layer, double scale,
                                                   double rate, std::uint8_t grey)
    : KGCustomObjectInitData(0, level, layer, static_cast<int>(0x80000002u), true, true),
      tileScale(scale),
      animationRate(rate),
      color(grey * 0x010101u) {}

KUnderwaterDistortionInitData::KUnderwaterDistortionInitData(std::uint32_t level, std::uint32_t layer,
                                                             const KUnderwaterDistortionInitData* shareFrom,
                                                             std::uint32_t clear)
    : KGCustomObjectInitData(0, level, layer, 0x7FFFFFFF, false, true), clearColor(clear) {
  // Without a source the members keep their initial values; with one, clearColor still comes from
  // the argument.
  if (shareFrom == nullptr) return;
  bumpTexture = shareFrom->bumpTexture;
  backgroundTexture = shareFrom->backgroundTexture;
  sharedBlock = shareFrom->sharedBlock;
}
