/*
 * Reads the internal id of a level's layer 0 tile set and gives that level its wrapping,
 * visibility and culling changes, and its effect objects where the settings allow them.
 * CreateCourseEffects dispatches to one function per id; these fill records, largely from
 * constexpr tables, and pass them to the engine through Create. False means a fatal failure and
 * stops the work at once, while an effect that the back end or effects level rules out is skipped
 * with true. CourseEffectsWork goes from level to level, carrying the attractor list and the last
 * distortion record.
 */
#include "game/play/CourseEffects.h"

#include <cstdint>
#include <vector>

#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/effects/EffectTypes.h"
#include "game/effects/StarField.h"
#include "game/play/GameRandom.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"

namespace {

// The engine's -2 as an unsigned id. CourseEffectsWork holds the same value as a signed
// starFieldLayer, and casting that back gives this constant again.
constexpr std::uint32_t kBoundToLevel = static_cast<std::uint32_t>(-2);
constexpr int kDirectDrawStarFieldLayer = 6;

// The tables keep z unsigned because 0x80000001 in braces would be a narrowing error for an int.
// The cast keeps the bits, so that value reaches the record as -2147483647.
int Z(std::uint32_t order) { return static_cast<int>(order); }

// Stars thin out with the effects level, in single precision as the
// densities are tabled.
float DensityFactor() { return 1.0f - 0.35f * static_cast<float>(3 - Game.EffectsLevel); }

// A snapshot taken once per level, so that each decision about one level rests on the same
// settings.
struct Conditions {
  bool direct3d;
  // Implies direct3d, so code that tests bump need not test the back end as well.
  bool bump;
  int effects;
};

// Bump mapping is a Direct3D device's: the effects that need it exist only
// with that back end.
Conditions CurrentConditions() {
  return {Game.Acceleration3D, Game.Acceleration3D && Game.BumpMappingSupported, Game.EffectsLevel};
}

// Layer changes by fixed index skip the layers a level does not have.
void HideLayer(KGLevel* level, int index) {
  if (KGLayer* layer = level->GetLayer(index)) layer->SetVisibility(false);
}

void IgnoreWhileCulling(KGLevel* level, int index) {
  if (KGLayer* layer = level->GetLayer(index)) layer->SetIgnoreWhileCulling(true);
}

// The object pointer goes out through `made` only on success; after a failure the caller's
// variable keeps its old value.
bool Create(int type, KGCustomObjectInitData* record, KGCustomObject** made = nullptr) {
  KGCustomObject* object = nullptr;
  if (CheckFatal(Game.Engine->CreateCustomObject(&object, type, record))) return false;
  if (made != nullptr) *made = object;
  return true;
}


// One group of attractors, each from four draws: outer, inner, y, x.
struct AttractorGroup {
  // How many attractors the group adds. Each range and base pair below gives base + draw % range,
  // so 55 and 20 mean 20 to 74.
  int count;
  int outerRange, outerBase;
  int innerRange, innerBase;
  int yRange, yBase;
  int xRange, xBase;
};

// The first group spreads over x 30 to 609 and y 30 to 481 of the 640 by 512 field. The second,
// with fewer and larger ones, keeps to the middle: x 160 to 479, y 128 to 383.
constexpr AttractorGroup kRoute12Attractors[] = {
    {25, 55, 20, 10, 5, 452, 30, 580, 30},
    {5, 75, 50, 15, 10, 256, 128, 320, 160},
};
// The same two groups fitted to a field 480 high: y runs from 30 to 449 in the first and from 120
// to 359 in the second.
constexpr AttractorGroup kNightSkyAttractors[] = {
    {25, 55, 20, 10, 5, 420, 30, 580, 30},
    {5, 75, 50, 15, 10, 240, 120, 320, 160},
};

// Seeded afresh so that the layout is the same in every set-up.
template <std::size_t N>
void RefillAttractors(KTVector<StarAttractor>& attractors, const AttractorGroup (&groups)[N]) {
  attractors.Clear();
  // This restarts the generator that the rest of the game draws from too, so whatever draws next
  // continues from this fixed sequence.
  GameSrand(1);
  for (const AttractorGroup& group : groups) {
    for (int i = 0; i < group.count; ++i) {
      // The four draws are separate statements because C++ leaves the evaluation order of call
      // arguments open. Reordering them, or adding a draw, changes the whole layout.
      const int u = GameRand() % group.outerRange;
      const int v = GameRand() % group.innerRange;
      const int w = GameRand() % group.yRange;
      const int z = GameRand() % group.xRange;
      attractors.Add(StarAttractor(z + group.xBase, w + group.yBase, static_cast<float>(v + group.innerBase),
                                   static_cast<float>(u + group.outerBase)));
    }
  }
}


constexpr int kMixedChances[3] = {50, 45, 5};

// One star field as table data; CreateStarField turns a row into the engine's record.
struct StarFieldRow {
  std::uint32_t z;
  int referenceLayer;
  int width, height;
  float density;
  // Level 3 keeps the full density, level 2 takes 0.65 of it and level 1 takes 0.3. At level 0 the
  // factor would be negative (-0.05), so callers must return before creating thinned fields there.
  bool thinned;  // the density scales with the effects level
  float sizeSkew;
  bool topBias;
  // Handed to the record twice, so one number serves both scroll arguments.
  float scroll;
  bool wrap;
  std::uint32_t mask;
  bool twinkle;
  float dimSpread;
  // Set, the field is given the address of work.attractors; clear, it gets null.
  bool attracted;
  bool mixedChances;  // else the default 85/10/5
  float brightness;
};

// All three fields go into the background's list, though the last one takes no attractors.
constexpr StarFieldRow kRoute12Fields[] = {
    {0x7FFFFFFE, 8, 640, 512, 0.005f, true, 2.0f, true, 1.0f, false, 0, true, 0.25f, true, false, 1.0f},
    {0x7FFFFFFD, 8, 640, 512, 0.001f, true, 0.8f, true, 1.0f, false, 0, true, 0.8f, true, false, 1.0f},
    {0x7FFFFFFC, 8, 640, 512, 0.00025f, true, 0.5f, true, 1.0f, false, 0, true, 0.5f, false, false, 1.0f},
};

constexpr std::uint32_t kSkyMask = 0xFF010101;
// Created with both back ends, after the near fields and with z values below theirs.
constexpr StarFieldRow kNightSkyFar[] = {
    {0x7FFFFFFB, 0, 640, 480, 0.00075f, true, 0.5f, false, 0.2f, true, kSkyMask, false, 0.5f, false, false, 1.0f},
    {0x7FFFFFFA, 0, 640, 480, 0.0005f, true, 0.2f, false, 0.3f, true, kSkyMask, false, 0.75f, false, false, 1.0f},
};
// The three the background's glow is made from.
constexpr StarFieldRow kNightSkyNearDirect3D[] = {
    {0x7FFFFFFE, 0, 640, 480, 0.0075f, false, 2.0f, false, 0.1f, true, kSkyMask, false, 0.25f, true, true, 0.5f},
    {0x7FFFFFFD, 0, 640, 480, 0.002f, false, 0.75f, false, 0.1f, true, kSkyMask, false, 0.25f, true, true, 0.5f},
    {0x7FFFFFFC, 0, 640, 480, 0.0005f, false, 0.5f, false, 0.1f, true, kSkyMask, false, 0.25f, true, true, 0.5f},
};
// One thinned field at a tenth of the first Direct3D row's density stands in for three. It takes
// no attractors, so this path can leave the list unfilled.
constexpr StarFieldRow kNightSkyNearDirectDraw[] = {
    {0x7FFFFFFE, 0, 640, 480, 0.00075f, true, 2.0f, false, 0.1f, true, kSkyMask, false, 0.25f, false, false, 0.5f},
};

// The attractor list is passed by address, not built here: a caller with attracted rows runs
// RefillAttractors first.
bool CreateStarField(int levelId, std::uint32_t layer, const StarFieldRow& row, CourseEffectsWork& work,
                     KStarField** made) {
  const float density = row.thinned ? DensityFactor() * row.density : row.density;
  KStarFieldInitData record(static_cast<std::uint32_t>(levelId), layer, Z(row.z), row.referenceLayer, row.width,
                            row.height, density, false, row.sizeSkew, row.topBias, row.scroll, row.scroll, row.wrap,
                            row.mask, row.twinkle, row.dimSpread, row.attracted ? &work.attractors : nullptr,
                            row.mixedChances ? kMixedChances : nullptr, row.brightness);
  KGCustomObject* object = nullptr;
  if (!Create(KEffectStarField, &record, &object)) return false;
  // Both back ends' star-field classes derive from KStarField.
  *made = static_cast<KStarField*>(object);
  return true;
}

// Creates the rows in table order and stops at the first failure; fields created before it are not
// taken back here. `made` is null when no background will need the fields.
template <std::size_t N>
bool CreateStarFields(int levelId, std::uint32_t layer, const StarFieldRow (&rows)[N], CourseEffectsWork& work,
                      std::vector<KStarField*>* made) {
  for (const StarFieldRow& row : rows) {
    KStarField* field = nullptr;
    if (!CreateStarField(levelId, layer, row, work, &field)) return false;
    if (made != nullptr) made->push_back(field);
  }
  return true;
}

// The fields must already exist, since the record lists them by pointer. Its z of 0x7FFFFFFF is
// one above the highest z in the star-field tables.
bool CreateStarFieldBackground(int levelId, std::uint32_t glow, bool bake, const std::vector<KStarField*>& fields,
                               CourseEffectsWork& work) {
  work.starFieldBackground =
      KStarFieldBackgroundInitData(static_cast<std::uint32_t>(levelId), kBoundToLevel, 0x7FFFFFFF, glow, bake);
  for (KStarField* field : fields) work.starFieldBackground.starFields->Add(field);
  return Create(KEffectStarFieldBackground, &work.starFieldBackground);
}


// One distortion object. The rows come in pairs, a capturing one followed by one drawn on top, and
// their order matters because each record is built from the one before.
struct DistortionRow {
  int layer;
  std::uint32_t z;
  bool top;
  bool capture;
  int waveCount;
  double scrollSpeed;
  int cameraLayer;
  // Non-zero only in the two lava captures that have no waves.
  std::uint32_t clearColor;
};

constexpr DistortionRow kAquaParkDistortion[] = {
    {2, 0x7FFFFFFF, false, true, 1, 0.0, 0, 0},  {2, 0x80000001, true, false, 4, 0.4, 2, 0},
    {4, 0x7FFFFFFF, false, true, 1, 0.5, 0, 0},  {3, 0x80000001, true, false, 1, 0.2, 3, 0},
    {11, 0x7FFFFFFF, false, true, 1, 0.5, 0, 0}, {8, 0x80000001, true, false, 2, 0.2, 11, 0},
};
constexpr DistortionRow kLavaDistortion[] = {
    {8, 0x7FFFFFFF, false, true, 1, 0.0, 0, 0},         {8, 0x80000001, true, false, 5, 0.3, 8, 0},
    {3, 0x7FFFFFFF, false, true, 0, 0.0, 0, 0xFF3601},  {3, 0x80000001, true, false, 10, 0.3, 3, 0},
    {6, 0x7FFFFFFF, false, true, 0, 0.0, 0, 0xFCA502},  {6, 0x80000001, true, false, 10, 0.3, 6, 0},
};

// Each record takes the shared slots of the one before it; the first
// object's Init writes the texture and block it made back into its record.
template <std::size_t N>
bool CreateDistortions(int levelId, const DistortionRow (&rows)[N], CourseEffectsWork& work) {
  for (const DistortionRow& row : rows) {
    // Built from the previous record in work, which is how the shared slots reach this one.
    KUnderwaterDistortionInitData record(static_cast<std::uint32_t>(levelId), static_cast<std::uint32_t>(row.layer),
                                         &work.distortion, row.clearColor);
    record.zOrder = Z(row.z);
    record.drawOnTop = row.top;
    record.capture = row.capture;
    record.waveCount = row.waveCount;
    record.scrollSpeed = row.scrollSpeed;
    record.cameraLayerId = row.cameraLayer;
    if (!Create(KEffectUnderwaterDistortion, &record)) return false;
    // Copied only after Create has succeeded, because Init fills the record during that call. An
    // earlier copy would pass on the slots as they were before Init.
    work.distortion = record;
  }
  return true;
}


// Layer 6 is hidden only when the beams are about to be made; without Direct3D or at effects level
// 0 it stays as it was.
bool DecorateSunsetRuin(int k, KGLevel* level, const Conditions& when) {
  if (!when.direct3d || when.effects == 0) return true;
  HideLayer(level, 6);
  KLayerLightBeamsInitData beams(0, static_cast<std::uint32_t>(k), 7, Z(0x80000000), true, true);
  // 180, 270 or 360 beams at effects levels 1, 2 and 3.
  beams.beamCount = (when.effects + 1) * 90;
  beams.centreX = 320;
  beams.centreY = 518;
  beams.cameraLayerId = 6;
  return Create(KEffectLayerLightBeams, &beams);
}

bool DecorateAquaPark(int k, KGLevel* level, const Conditions& when, CourseEffectsWork& work) {
  // The wrapping belongs to the level itself and is set before any test of the settings.
  level->SetWrapping(2, false, true);
  level->SetWrapping(5, true, true);
  level->SetWrapping(6, false, true);
  level->SetWrapping(7, false, true);
  const auto levelId = static_cast<std::uint32_t>(k);
  // The scrollers and distortions need the top effects level here, while the light beams below
  // start at level 2 and do not need bump mapping.
  if (when.bump && when.effects == 3) {
    KTextureScrollerInitData caustics(levelId, 3, 2.0, 1.0, 0x60);
    if (!Create(KEffectTextureScroller, &caustics)) return false;
    KTextureScrollerInitData deepCaustics(levelId, 11, 4.0, 0.75, 40);
    if (!Create(KEffectTextureScroller, &deepCaustics)) return false;
    if (!CreateDistortions(k, kAquaParkDistortion, work)) return false;
  }
  if (!when.direct3d || when.effects <= 1) return true;
  KLightBeamsInitData beams(0, levelId, 3, Z(0x80000000), true, true);
  beams.beamCount = 250;
  beams.timeScale = 1.0;
  return Create(KEffectLightBeams, &beams);
}

bool DecorateLavaChasm(int k, const Conditions& when, CourseEffectsWork& work) {
  // The lava distortions start at effects level 2, one lower than the water's.
  if (!when.bump || when.effects <= 1) return true;
  return CreateDistortions(k, kLavaDistortion, work);
}

bool DecorateRoute12(int k, const Conditions& when, CourseEffectsWork& work) {
  if (when.effects == 0) return true;
  // Filled before the fields are created, because the first two are given this list.
  RefillAttractors(work.attractors, kRoute12Attractors);
  std::vector<KStarField*> fields;
  if (!CreateStarFields(k, kBoundToLevel, kRoute12Fields, work, &fields)) return false;
  // The star fields are made with either back end; only the background needs Direct3D and effects
  // level 2.
  if (!when.direct3d || when.effects <= 1) return true;
  return CreateStarFieldBackground(k, 0x4080FF, false, fields, work);
}

bool DecorateNovaHound(int k, KGLevel* level, const Conditions& when, CourseEffectsWork& work) {
  level->SetWrapping(4, false, false);
  if (!when.direct3d) IgnoreWhileCulling(level, 7);
  if (when.direct3d && when.effects > 1) {
    // The planet object takes the place of these three layers. With DirectDraw they stay visible,
    // and the star fields bind to layer 6.
    for (int hidden : {6, 7, 8}) HideLayer(level, hidden);
    KGCustomObjectInitData planet(0, static_cast<std::uint32_t>(k), kBoundToLevel, Z(0x7FFFFFF5), true, true);
    if (!Create(KEffectPlanet, &planet)) return false;
  }
  if (when.effects == 0) return true;
  const auto layer = static_cast<std::uint32_t>(work.starFieldLayer);
  if (!when.direct3d) {
    return CreateStarFields(k, layer, kNightSkyNearDirectDraw, work, nullptr) &&
           CreateStarFields(k, layer, kNightSkyFar, work, nullptr);
  }
  // Only the Direct3D near fields are attracted, so the list is filled after the DirectDraw path
  // has returned.
  RefillAttractors(work.attractors, kNightSkyAttractors);
  // Collects the near fields alone. The far ones are created with a null list and so stay out of
  // the background.
  std::vector<KStarField*> glowing;
  if (!CreateStarFields(k, layer, kNightSkyNearDirect3D, work, &glowing)) return false;
  if (!CreateStarFields(k, layer, kNightSkyFar, work, nullptr)) return false;
  // Made from effects level 1 up, unlike the Route 12 background, which waits for level 2.
  return CreateStarFieldBackground(k, 0x030060FF, true, glowing, work);
}

void AdjustSkyBattle(KGLevel* level) {
  for (int layer : {7, 12}) {
    IgnoreWhileCulling(level, layer);
    level->SetWrapping(layer, false, false);
  }
}

}  // namespace

// The distortion record starts with no predecessor, so the first object of the set begins the
// chain. `direct3d` must agree with Game.Acceleration3D, which the decorating functions read for
// themselves.
CourseEffectsWork::CourseEffectsWork(bool direct3d)
    : attractors(10),
      distortion(0, 0, nullptr, 0),
      starFieldBackground(0, 0, 0, 0, false),
      starFieldLayer(direct3d ? -2 : kDirectDrawStarFieldLayer) {}

// Expects the level to be loaded already. A missing level, layer 0 or tile set counts as nothing
// to decorate and returns true.
bool CreateCourseEffects(int levelId, CourseEffectsWork& work) {
  KGLevel* level = Game.Engine->GetLevel(levelId);
  KGLayer* first = level != nullptr ? level->GetLayer(0) : nullptr;
  if (first == nullptr || first->GetTileSet() == nullptr) return true;
  const Conditions when = CurrentConditions();
  // Ids without a case leave the level as it was loaded.
  switch (first->GetTileSet()->GetInternalID()) {
    case 24:
      return DecorateSunsetRuin(levelId, level, when);
    case 27:
      level->SetWrapping(5, false, false);
      return true;
    case 28:
      return DecorateAquaPark(levelId, level, when, work);
    case 29:
      return DecorateLavaChasm(levelId, when, work);
    case 30:
      return DecorateRoute12(levelId, when, work);
    case 31:
      return DecorateNovaHound(levelId, level, when, work);
    case 34:
      AdjustSkyBattle(level);
      return true;
    case 35:
      level->SetWrapping(10, false, false);
      return true;
    default:
      return true;
  }
}
