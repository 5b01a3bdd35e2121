// The decoration of a course level by the tile set of its layer 0: which
// effect records the set-up creates, in which order and with which values,
// for every effects level with and without Direct3D and bump mapping; the
// layer adjustments; the attractor layout; the shared slots of the
// distortion records; and levels with fewer layers than their tile set
// expects. Recording creators stand in for the effects, so that every path
// runs whichever back end the engine under the test is; the real effects make
// the whole course set of the generated data.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/KGLevel.h"
#include "game/effects/EffectInitData.h"
#include "game/effects/EffectTypes.h"
#include "game/effects/StarField.h"
#include "game/effects/UnderwaterDistortion.h"
#include "game/play/CourseEffects.h"
#include "game/play/GameRandom.h"
#include "game/shell/GameState.h"
#include "tests/support/case_names.h"
#include "tests/game/play/course_set_fixture.h"
#include "tests/support/game_engine_fixture.h"

namespace {

constexpr int kLevel = 4;
// The id under which the engine keeps the tile set. It is separate from the internal id that the
// tests vary, so one slot serves all tile sets.
constexpr int kTileSet = 70;

// What a recording creator saw of one record.
struct Made {
  int type;
  std::string text;
  // Not owned. The tests use it to tell which object a record produced, as when comparing the
  // fields held by a background.
  KGCustomObject* object;
  // The background's star fields; a distortion's texture and shared block.
  std::vector<const void*> links;
  // Copied by value, so that they can still be read after the set-up that built the record's own
  // list has ended.
  std::vector<StarAttractor> attractors;
};

// Global, because the engine creates the recording objects and they have no way back to the test.
// It grows in creation order and is emptied by SetUp, TearDown and Decorate; a test that calls
// CreateCourseEffects twice by itself collects both runs.
std::vector<Made> made;

// Text beyond 511 characters is cut off without notice, so a much longer record format would need
// a larger buffer. Arguments are not checked against the format and must match it in type and
// order.
std::string Format(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

// Checks the values that are the same for all records on the spot and turns the varying ones into
// text. The layer is printed signed, so a special layer reads L-2, while the z-order is printed as
// unsigned hex: 7fffffff is the highest int and 80000000 the lowest.
std::string BaseText(int type, const KGCustomObjectInitData& record) {
  EXPECT_EQ(record.viewPortId, 0u);
  EXPECT_EQ(record.levelId, static_cast<std::uint32_t>(kLevel));
  EXPECT_TRUE(record.visible);
  return Format("%d L%d z%x %s", type, static_cast<int>(record.layerId), static_cast<unsigned>(record.zOrder),
                record.drawOnTop ? "top" : "under");
}

// Picks the record's real class by the effect type, so a type and a record that do not belong
// together would be misread by the cast. Types without values of their own return an empty string
// and leave just the base text, as in "5 L-2 z7ffffff5 top".
std::string OwnText(int type, KGCustomObjectInitData* data) {
  switch (type) {
    case KEffectStarField: {
      const auto& r = *static_cast<KStarFieldInitData*>(data);
      // A missing list reads "none", which keeps it apart from an empty one, which would read "0".
      const std::string pulls = r.attractors != nullptr ? std::to_string(r.attractors->NumItems()) : "none";
      // %g drops trailing zeros, so the expected texts have to say 0.0075 and not 0.007500. Flags
      // pass through the variable arguments as ints and print as 0 or 1.
      return Format(" ref=%d %dx%d density=%g white=%d skew=%g topbias=%d scroll=%g,%g wrap=%d mask=%x twinkle=%d "
                    "spread=%g attractors=%s chances=%d/%d/%d brightness=%g",
                    r.referenceLayerId, r.width, r.height, r.density, r.allWhite, r.sizeSkew, r.topBias,
                    r.scrollFactorX, r.scrollFactorY, r.wrap, r.maskColor, r.twinkle, r.dimSpread, pulls.c_str(),
                    r.whiteChance, r.blueChance, r.yellowChance, r.brightness);
    }
    case KEffectStarFieldBackground: {
      const auto& r = *static_cast<KStarFieldBackgroundInitData*>(data);
      return Format(" glow=%x bake=%d fields=%d", r.glowColor, r.bakeStars, r.starFields->itemCount);
    }
    case KEffectUnderwaterDistortion: {
      const auto& r = *static_cast<KUnderwaterDistortionInitData*>(data);
      return Format(" capture=%d waves=%d scroll=%g camera=%d clear=%x", r.capture, r.waveCount, r.scrollSpeed,
                    r.cameraLayerId, r.clearColor);
    }
    case KEffectTextureScroller: {
      const auto& r = *static_cast<KTextureScrollerInitData*>(data);
      // Padded to six digits, unlike the other colours, which print without leading zeros.
      return Format(" scale=%g rate=%g colour=%06x", r.tileScale, r.animationRate, r.color);
    }
    case KEffectLightBeams: {
      const auto& r = *static_cast<KLightBeamsInitData*>(data);
      return Format(" count=%d scale=%g", r.beamCount, r.timeScale);
    }
    case KEffectLayerLightBeams: {
      const auto& r = *static_cast<KLayerLightBeamsInitData*>(data);
      return Format(" count=%d centre=%d,%d camera=%d", r.beamCount, r.centreX, r.centreY, r.cameraLayerId);
    }
    default:
      return "";
  }
}

// Stand-ins for the shared slots a first distortion object makes.
char fakeTexture;
// Only the addresses of these two are used. They are passed on as typed pointers but not read
// through, so a single char is enough to stand for a texture or a block.
char fakeBlock;

// Takes the whole snapshot while the engine is initialising the object, since the record may be
// changed or reused for the next effect. What a record points to is copied into the entry, and the
// entry is appended last, so the list keeps the order of creation.
void Record(int type, KGCustomObjectInitData* data, KGCustomObject* object) {
  Made entry{type, BaseText(type, *data) + OwnText(type, data), object, {}, {}};
  if (type == KEffectStarField) {
    const KTVector<StarAttractor>* pulls = static_cast<KStarFieldInitData*>(data)->attractors;
    for (int i = 0; pulls != nullptr && i < pulls->NumItems(); ++i) entry.attractors.push_back(pulls->Get(i));
  }
  if (type == KEffectStarFieldBackground) {
    const auto* fields = static_cast<KStarFieldBackgroundInitData*>(data)->starFields;
    // Keeps the bare addresses in list order, to be compared later with the star fields that were
    // made.
    for (int i = 0; i < fields->itemCount; ++i) entry.links.push_back(fields->items[i]);
  }
  if (type == KEffectUnderwaterDistortion) {
    // Like the effect's own Init: the first object writes what it made back.
    auto& record = *static_cast<KUnderwaterDistortionInitData*>(data);
    // The links are saved before the write-back below, so the entry shows what the record brought
    // with it. For the first distortion that is two nulls, for the later ones the addresses filled
    // in here.
    entry.links = {record.backgroundTexture, record.sharedBlock};
    if (record.backgroundTexture == nullptr) record.backgroundTexture = reinterpret_cast<KGDirect3DTexture*>(&fakeTexture);
    if (record.sharedBlock == nullptr) record.sharedBlock = reinterpret_cast<KUnderwaterCapture*>(&fakeBlock);
  }
  made.push_back(entry);
}

class RecordingEffect : public KGCustomObject {
 public:
  RecordingEffect(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}

 protected:
  // Records before the base Init runs, so the entry exists whatever that call returns. The base
  // result is passed on, and the set-up sees a normally created object.
  KGError Init(KGCustomObjectInitData* data) override {
    Record(GetObjectType(), data, this);
    return KGCustomObject::Init(data);
  }
};

// The background keeps star fields by their common class.
class RecordingStarField : public KStarField {
 public:
  RecordingStarField(KGraphicsEngine* engine, int typeId, int instanceId) : KStarField(engine, typeId, instanceId) {}
  bool Draw() override { return false; }
  void SetSizeClass(int) override {}
  // Part of the star field's interface and left empty, for the tests look at records and draw
  // nothing.
  void DrawStar(double, double, std::uint32_t, int, std::uint8_t) override {}

 protected:
  // Goes straight to KGCustomObject::Init and passes over the star field's own, so no stars are
  // built and the object needs nothing from the graphics back end.
  KGError Init(KGCustomObjectInitData* data) override {
    Record(GetObjectType(), data, this);
    return KGCustomObject::Init(data);
  }
};

// A creator for either recording class. Clone builds a new creator from the type id, so one
// declared as a local in SetUp can be duplicated by the engine, and Create hands out a rising
// instance number to keep the objects of one type apart.
template <class Effect>
struct RecordingType : KGCustomObjectType {
  explicit RecordingType(int type) : KGCustomObjectType(type, 0) {}
  KGCustomObjectType* Clone() override { return new RecordingType(typeId); }
  KGCustomObject* Create(KGraphicsEngine* engine) override { return new Effect(engine, typeId, instanceCounter++); }
};

// The three combinations of flags that the tables use. Bump mapping without Direct3D is not among
// them and has a test of its own, which sets the flag by hand.
enum class Mode { kDirectDraw, kDirect3D, kDirect3DBump };

const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::kDirectDraw:
      return "DirectDraw";
    case Mode::kDirect3D:
      return "Direct3D";
    default:
      return "Direct3D bump";
  }
}

class CourseEffectsTest : public game_test::GameEngineTest {
 protected:
  void SetUp() override {
    GameEngineTest::SetUp();
    StartEngine();
    // Covers every type number between the two ends, so the set-up finds a recording creator for
    // each effect it may ask for. A new type outside this range would have to be added here.
    for (int type = KEffectWindArrow; type <= KEffectLayerLightBeams; ++type) {
      if (type == KEffectStarField) {
        RecordingType<RecordingStarField> creator(type);
        Engine()->RegisterCustomObjectType(&creator);
      } else {
        RecordingType<RecordingEffect> creator(type);
        Engine()->RegisterCustomObjectType(&creator);
      }
    }
    made.clear();
  }

  void TearDown() override {
    made.clear();
    GameEngineTest::TearDown();
  }

  // A level whose every layer shows a tile set of internal id t (levels name
  // their sets by internal id), wrapping
  // horizontally only, so that each wrapping change shows.
  KGLevel* NewLevel(int t, int layers) {
    // The level goes before the tile set its layers show. Freeing both lets a test build one level
    // after another under the same two ids.
    Engine()->FreeLevel(kLevel);
    Engine()->FreeTileSet(kTileSet);
    const KGError set = Engine()->NewVirtualTileSet(kTileSet, t, 32, 32, 16);
    EXPECT_FALSE(set.IsError()) << Message(set);
    // This local result hides the global list of the same name until the function ends, so records
    // cannot be reached from here.
    const KGError made = Engine()->NewLevel(kLevel, t, 20, 15, layers, kLevel);
    EXPECT_FALSE(made.IsError()) << Message(made);
    KGLevel* level = Engine()->GetLevel(kLevel);
    for (int i = 0; i < layers; ++i) level->SetWrapping(i, true, false);
    return level;
  }

  // Sets the three settings the course set-up decides by. They need not match the device that is
  // really running, which is how DirectDraw paths are tested on any back end.
  static void Choose(Mode mode, int effects) {
    Game.Acceleration3D = mode != Mode::kDirectDraw;
    Game.BumpMappingSupported = mode == Mode::kDirect3DBump;
    Game.EffectsLevel = effects;
  }

  // Decorates a fresh level; "type@layer" of each record made, in order.
  std::string Decorate(int t, Mode mode, int effects, int layers = 14) {
    // The fresh level comes first and the list is emptied afterwards, so that only the records of
    // this one decoration remain in it.
    NewLevel(t, layers);
    Choose(mode, effects);
    made.clear();
    CourseEffectsWork work(Game.Acceleration3D);
    EXPECT_TRUE(CreateCourseEffects(kLevel, work));
    std::string sequence;
    for (const Made& entry : made) {
      int layer = 0;
      // Skips the type number and reads the layer back from the recorded text: "12 L7 z80000000
      // top" gives 7 and adds "12@7" to the sequence. A layer of -2 is read with its sign.
      std::sscanf(entry.text.c_str(), "%*d L%d", &layer);
      sequence += (sequence.empty() ? "" : " ") + std::to_string(entry.type) + "@" + std::to_string(layer);
    }
    return sequence;
  }

  static std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const Made& entry : made) texts.push_back(entry.text);
    return texts;
  }
};

// Every tile set, effects level and back end; combinations not listed make
// nothing.
TEST_F(CourseEffectsTest, EachTileSetMakesItsEffectsByEffectsLevelAndBackEnd) {
  using Key = std::tuple<int, Mode, int>;
  // The numbers before the @ are effect types, as the recorded texts show: 3 is a star field, 4
  // its background, 9 a distortion, 10 a texture scroller, 11 light beams and 12 layer light
  // beams.
  const std::string kAquaParkAll = "10@3 10@11 9@2 9@2 9@4 9@3 9@11 9@8 11@3";
  // Three pairs of distortions, with both halves of a pair on the same layer: 8, then 3, then 6.
  const std::string kLava = "9@8 9@8 9@3 9@3 9@6 9@6";
  const std::string kNightSky = "3@-2 3@-2 3@-2 3@-2 3@-2 4@-2";
  // Only combinations that make something are listed. Level 0 has no entry for any tile set, and
  // the sets 23, 27, 34 and 35 have none at all.
  const std::map<Key, std::string> expected = {
      {{24, Mode::kDirect3D, 1}, "12@7"},        {{24, Mode::kDirect3D, 2}, "12@7"},
      {{24, Mode::kDirect3D, 3}, "12@7"},        {{24, Mode::kDirect3DBump, 1}, "12@7"},
      {{24, Mode::kDirect3DBump, 2}, "12@7"},    {{24, Mode::kDirect3DBump, 3}, "12@7"},
      {{28, Mode::kDirect3D, 2}, "11@3"},        {{28, Mode::kDirect3D, 3}, "11@3"},
      {{28, Mode::kDirect3DBump, 2}, "11@3"},    {{28, Mode::kDirect3DBump, 3}, kAquaParkAll},
      {{29, Mode::kDirect3DBump, 2}, kLava},     {{29, Mode::kDirect3DBump, 3}, kLava},
      {{30, Mode::kDirectDraw, 1}, "3@-2 3@-2 3@-2"},
      {{30, Mode::kDirectDraw, 2}, "3@-2 3@-2 3@-2"},
      {{30, Mode::kDirectDraw, 3}, "3@-2 3@-2 3@-2"},
      {{30, Mode::kDirect3D, 1}, "3@-2 3@-2 3@-2"},
      {{30, Mode::kDirect3D, 2}, "3@-2 3@-2 3@-2 4@-2"},
      {{30, Mode::kDirect3D, 3}, "3@-2 3@-2 3@-2 4@-2"},
      {{30, Mode::kDirect3DBump, 1}, "3@-2 3@-2 3@-2"},
      {{30, Mode::kDirect3DBump, 2}, "3@-2 3@-2 3@-2 4@-2"},
      {{30, Mode::kDirect3DBump, 3}, "3@-2 3@-2 3@-2 4@-2"},
      {{31, Mode::kDirectDraw, 1}, "3@6 3@6 3@6"},
      {{31, Mode::kDirectDraw, 2}, "3@6 3@6 3@6"},
      {{31, Mode::kDirectDraw, 3}, "3@6 3@6 3@6"},
      {{31, Mode::kDirect3D, 1}, kNightSky},     {{31, Mode::kDirect3D, 2}, "5@-2 " + kNightSky},
      {{31, Mode::kDirect3D, 3}, "5@-2 " + kNightSky},
      {{31, Mode::kDirect3DBump, 1}, kNightSky}, {{31, Mode::kDirect3DBump, 2}, "5@-2 " + kNightSky},
      {{31, Mode::kDirect3DBump, 3}, "5@-2 " + kNightSky},
  };
  // Nine tile sets, three modes and four levels make 108 decorations, each on a new level. The
  // sets without an entry are run too, so an effect that turns up where none belongs is noticed.
  for (int t : {23, 24, 27, 28, 29, 30, 31, 34, 35}) {
    for (Mode mode : {Mode::kDirectDraw, Mode::kDirect3D, Mode::kDirect3DBump}) {
      for (int effects = 0; effects <= 3; ++effects) {
        const auto found = expected.find(Key{t, mode, effects});
        // A combination missing from the table is compared with the empty string, so it passes
        // only when nothing was made.
        EXPECT_EQ(Decorate(t, mode, effects), found != expected.end() ? found->second : "")
            << "tile set " << t << ", " << ModeName(mode) << ", effects level " << effects;
      }
    }
  }
}

// Only a Direct3D device reports bump mapping; DirectDraw has none of the
// types that use it.
TEST_F(CourseEffectsTest, DirectDrawMakesNoBumpEffectsWhateverTheFlagSays) {
  for (int t : {28, 29}) {
    NewLevel(t, 14);
    Choose(Mode::kDirectDraw, 3);
    // Has to follow Choose, which clears the flag for DirectDraw.
    Game.BumpMappingSupported = true;
    made.clear();
    // The work object is told about the back end separately, so its argument has to agree with the
    // mode chosen above.
    CourseEffectsWork work(false);
    EXPECT_TRUE(CreateCourseEffects(kLevel, work));
    EXPECT_TRUE(made.empty()) << t;
  }
}

struct ValuesCase {
  std::string name;
  int tileSet;
  Mode mode;
  int effects;
  // The full texts in creation order. A changed value, a missing record and a swapped pair all
  // fail the comparison.
  std::vector<std::string> records;
};

void PrintTo(const ValuesCase& c, std::ostream* os) { *os << c.name; }

class CourseEffectValuesTest : public CourseEffectsTest, public ::testing::WithParamInterface<ValuesCase> {};

TEST_P(CourseEffectValuesTest, RecordsCarryTheTabledValues) {
  const ValuesCase& c = GetParam();
  Decorate(c.tileSet, c.mode, c.effects);
  EXPECT_EQ(Texts(), c.records);
}

// The middle part shared by the star fields of the night sky. It continues directly after the
// z-order and ends where the density follows.
const std::string kSky = " top ref=0 640x480 density=";

// Some values depend on the effects level: the sunset has 360 beams at level 3 and 180 at level 1.
// The last two night-sky fields have densities 0.00075 and 0.0005 at level 3 with Direct3D, and
// 0.3 times that, 0.000225 and 0.00015, at level 1 with DirectDraw.
INSTANTIATE_TEST_SUITE_P(
    TileSets, CourseEffectValuesTest,
    ::testing::Values(
        ValuesCase{"sunset rays at effects level 3", 24, Mode::kDirect3D, 3,
                   {"12 L7 z80000000 top count=360 centre=320,518 camera=6"}},
        ValuesCase{"sunset rays at effects level 1", 24, Mode::kDirect3D, 1,
                   {"12 L7 z80000000 top count=180 centre=320,518 camera=6"}},
        ValuesCase{"water with bump mapping",
                   28,
                   Mode::kDirect3DBump,
                   3,
                   {"10 L3 z80000002 top scale=2 rate=1 colour=606060",
                    "10 L11 z80000002 top scale=4 rate=0.75 colour=282828",
                    "9 L2 z7fffffff under capture=1 waves=1 scroll=0 camera=0 clear=0",
                    "9 L2 z80000001 top capture=0 waves=4 scroll=0.4 camera=2 clear=0",
                    "9 L4 z7fffffff under capture=1 waves=1 scroll=0.5 camera=0 clear=0",
                    "9 L3 z80000001 top capture=0 waves=1 scroll=0.2 camera=3 clear=0",
                    "9 L11 z7fffffff under capture=1 waves=1 scroll=0.5 camera=0 clear=0",
                    "9 L8 z80000001 top capture=0 waves=2 scroll=0.2 camera=11 clear=0",
                    "11 L3 z80000000 top count=250 scale=1"}},
        ValuesCase{"lava with bump mapping",
                   29,
                   Mode::kDirect3DBump,
                   2,
                   {"9 L8 z7fffffff under capture=1 waves=1 scroll=0 camera=0 clear=0",
                    "9 L8 z80000001 top capture=0 waves=5 scroll=0.3 camera=8 clear=0",
                    "9 L3 z7fffffff under capture=1 waves=0 scroll=0 camera=0 clear=ff3601",
                    "9 L3 z80000001 top capture=0 waves=10 scroll=0.3 camera=3 clear=0",
                    "9 L6 z7fffffff under capture=1 waves=0 scroll=0 camera=0 clear=fca502",
                    "9 L6 z80000001 top capture=0 waves=10 scroll=0.3 camera=6 clear=0"}},
        ValuesCase{"star fields thinned at effects level 2",
                   30,
                   Mode::kDirect3D,
                   2,
                   {"3 L-2 z7ffffffe top ref=8 640x512 density=0.00325 white=0 skew=2 topbias=1 scroll=1,1 wrap=0 "
                    "mask=0 twinkle=1 spread=0.25 attractors=30 chances=85/10/5 brightness=1",
                    "3 L-2 z7ffffffd top ref=8 640x512 density=0.00065 white=0 skew=0.8 topbias=1 scroll=1,1 wrap=0 "
                    "mask=0 twinkle=1 spread=0.8 attractors=30 chances=85/10/5 brightness=1",
                    "3 L-2 z7ffffffc top ref=8 640x512 density=0.0001625 white=0 skew=0.5 topbias=1 scroll=1,1 "
                    "wrap=0 mask=0 twinkle=1 spread=0.5 attractors=none chances=85/10/5 brightness=1",
                    "4 L-2 z7fffffff top glow=4080ff bake=0 fields=3"}},
        ValuesCase{"the night sky with Direct3D",
                   31,
                   Mode::kDirect3D,
                   3,
                   {"5 L-2 z7ffffff5 top",
                    "3 L-2 z7ffffffe" + kSky +
                        "0.0075 white=0 skew=2 topbias=0 scroll=0.1,0.1 wrap=1 mask=ff010101 twinkle=0 spread=0.25 "
                        "attractors=30 chances=50/45/5 brightness=0.5",
                    "3 L-2 z7ffffffd" + kSky +
                        "0.002 white=0 skew=0.75 topbias=0 scroll=0.1,0.1 wrap=1 mask=ff010101 twinkle=0 spread=0.25 "
                        "attractors=30 chances=50/45/5 brightness=0.5",
                    "3 L-2 z7ffffffc" + kSky +
                        "0.0005 white=0 skew=0.5 topbias=0 scroll=0.1,0.1 wrap=1 mask=ff010101 twinkle=0 spread=0.25 "
                        "attractors=30 chances=50/45/5 brightness=0.5",
                    "3 L-2 z7ffffffb" + kSky +
                        "0.00075 white=0 skew=0.5 topbias=0 scroll=0.2,0.2 wrap=1 mask=ff010101 twinkle=0 spread=0.5 "
                        "attractors=none chances=85/10/5 brightness=1",
                    "3 L-2 z7ffffffa" + kSky +
                        "0.0005 white=0 skew=0.2 topbias=0 scroll=0.3,0.3 wrap=1 mask=ff010101 twinkle=0 spread=0.75 "
                        "attractors=none chances=85/10/5 brightness=1",
                    "4 L-2 z7fffffff top glow=30060ff bake=1 fields=3"}},
        ValuesCase{"the night sky with DirectDraw at effects level 1",
                   31,
                   Mode::kDirectDraw,
                   1,
                   {"3 L6 z7ffffffe" + kSky +
                        "0.000225 white=0 skew=2 topbias=0 scroll=0.1,0.1 wrap=1 mask=ff010101 twinkle=0 spread=0.25 "
                        "attractors=none chances=85/10/5 brightness=0.5",
                    "3 L6 z7ffffffb" + kSky +
                        "0.000225 white=0 skew=0.5 topbias=0 scroll=0.2,0.2 wrap=1 mask=ff010101 twinkle=0 "
                        "spread=0.5 attractors=none chances=85/10/5 brightness=1",
                    "3 L6 z7ffffffa" + kSky +
                        "0.00015 white=0 skew=0.2 topbias=0 scroll=0.3,0.3 wrap=1 mask=ff010101 twinkle=0 "
                        "spread=0.75 attractors=none chances=85/10/5 brightness=1"}}),
    test_support::ByPrintedCase());

TEST_F(CourseEffectsTest, TheStarFieldBackgroundHoldsTheFieldsItGlowsFrom) {
  struct Case {
    int tileSet;
    std::size_t glowing;
  };
  // Tile set 30 makes three star fields and the background takes them all. Tile set 31 makes five,
  // of which only the first three are held.
  for (const Case c : {Case{30, 3}, Case{31, 3}}) {
    SCOPED_TRACE(c.tileSet);
    Decorate(c.tileSet, Mode::kDirect3D, 3);
    std::vector<const void*> fields;
    for (const Made& entry : made) {
      // Stops after the glowing fields, so the two further ones of the night sky stay out of the
      // expected list.
      if (entry.type == KEffectStarField && fields.size() < c.glowing)
        fields.push_back(static_cast<KStarField*>(entry.object));
    }
    // The background comes last, since its record lists star fields that must already exist.
    ASSERT_EQ(made.back().type, KEffectStarFieldBackground);
    EXPECT_EQ(made.back().links, fields);
  }
}

// The layers after decoration, only those that differ from a fresh layer
// (visible, wrapping horizontally only, culled): "n:" then h and v for the
// wrapping directions, x when hidden, c when ignored while culling.
std::string ChangedLayers(KGLevel* level, int layers) {
  // Builds one entry for every layer whose state is not exactly "h". A layer that lost its
  // horizontal wrapping and gained nothing has an empty state and is shown as a dash: "5:-" for
  // the canyon, against "6:hx" for a sunset layer that still wraps but is hidden.
  std::string changes;
  for (int i = 0; i < layers; ++i) {
    KGLayer* layer = level->GetLayer(i);
    std::string state;
    if (layer->GetHorzWrapping()) state += "h";
    if (layer->GetVertWrapping()) state += "v";
    if (!layer->GetVisibility()) state += "x";
    if (layer->GetIgnoreWhileCulling()) state += "c";
    if (state == "h") continue;
    changes += (changes.empty() ? "" : " ") + std::to_string(i) + ":" + (state.empty() ? "-" : state);
  }
  return changes;
}

struct LayerCase {
  std::string name;
  int tileSet;
  Mode mode;
  int effects;
  // How many layers the level gets, numbered from 0. It also limits the comparison, so no layer
  // beyond the level is asked for.
  int layers;
  std::string changed;
};

void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class CourseLayersTest : public CourseEffectsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(CourseLayersTest, LayersAreAdjustedByTileSet) {
  const LayerCase& c = GetParam();
  Decorate(c.tileSet, c.mode, c.effects, c.layers);
  EXPECT_EQ(ChangedLayers(Engine()->GetLevel(kLevel), c.layers), c.changed);
}

// The short levels repeat a tile set with its upper layers missing, and the changes for those drop
// out. The night sky with DirectDraw gives "4:- 7:hc" on 14 layers but only "4:-" on six, whose
// last is 5; the storm changes layer 10, which a level of ten layers does not have.
INSTANTIATE_TEST_SUITE_P(
    TileSets, CourseLayersTest,
    ::testing::Values(
        LayerCase{"sunset hides its sky for the rays", 24, Mode::kDirect3D, 1, 14, "6:hx"},
        LayerCase{"sunset without effects", 24, Mode::kDirect3D, 0, 14, ""},
        LayerCase{"sunset with DirectDraw", 24, Mode::kDirectDraw, 3, 14, ""},
        LayerCase{"canyon", 27, Mode::kDirectDraw, 0, 14, "5:-"},
        LayerCase{"water without effects", 28, Mode::kDirectDraw, 0, 14, "2:v 5:hv 6:v 7:v"},
        LayerCase{"night sky with DirectDraw", 31, Mode::kDirectDraw, 0, 14, "4:- 7:hc"},
        LayerCase{"night sky at effects level 1", 31, Mode::kDirect3D, 1, 14, "4:-"},
        LayerCase{"night sky with the planet", 31, Mode::kDirect3D, 2, 14, "4:- 6:hx 7:hx 8:hx"},
        LayerCase{"sky battle", 34, Mode::kDirect3D, 3, 14, "7:c 12:c"},
        LayerCase{"storm", 35, Mode::kDirect3D, 3, 14, "10:-"},
        LayerCase{"water of three layers", 28, Mode::kDirect3D, 0, 3, "2:v"},
        LayerCase{"night sky of six layers with DirectDraw", 31, Mode::kDirectDraw, 0, 6, "4:-"},
        LayerCase{"night sky of six layers with the planet", 31, Mode::kDirect3D, 3, 6, "4:-"},
        LayerCase{"sky battle of eight layers", 34, Mode::kDirect3D, 3, 8, "7:c"},
        LayerCase{"sunset of six layers without effects", 24, Mode::kDirect3D, 0, 6, ""},
        LayerCase{"storm of ten layers", 35, Mode::kDirect3D, 3, 10, ""}),
    test_support::ByPrintedCase());

TEST_F(CourseEffectsTest, AttractorsAreLaidOutFromSeedOneInTheTabledDrawOrder) {
  std::vector<std::vector<StarAttractor>> layouts;
  for (int setUp = 0; setUp < 2; ++setUp) {
    // The two rounds start from different seeds and make a draw first. Equal layouts can then only
    // come from the set-up seeding the generator itself, not from the state it found.
    GameSrand(1234 + setUp);
    GameRand();
    Decorate(30, Mode::kDirect3D, 3);
    ASSERT_FALSE(made.empty());
    // With tile set 30 the first record is a star field with attractors, so the front entry holds
    // the layout.
    layouts.push_back(made.front().attractors);
  }
  ASSERT_EQ(layouts[0].size(), 30u);
  ASSERT_EQ(layouts[1].size(), 30u);
  for (std::size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(layouts[0][i].centreX, layouts[1][i].centreX) << i;
    EXPECT_EQ(layouts[0][i].centreY, layouts[1][i].centreY) << i;
    EXPECT_EQ(layouts[0][i].outerRadius, layouts[1][i].outerRadius) << i;
  }
  // The draws go to outer, inner, y and x in that order.
  GameSrand(1);
  std::vector<int> draws;
  // Thirty attractors with four draws each make 120. Attractor i uses the draws from index 4 * i
  // on, which is how the expectations below find theirs.
  for (int i = 0; i < 120; ++i) draws.push_back(GameRand());
  const StarAttractor& first = layouts[0][0];
  // The remainders set the ranges of the first attractor: outer radius 20 to 74, inner 5 to 14, y
  // 30 to 481 and x 30 to 609. The inner radius is therefore at least 6 below the outer one, and
  // the ring width stays positive.
  EXPECT_EQ(first.outerRadius, static_cast<float>(draws[0] % 55 + 20));
  EXPECT_EQ(first.innerRadius, static_cast<float>(draws[1] % 10 + 5));
  EXPECT_EQ(first.centreY, draws[2] % 452 + 30);
  EXPECT_EQ(first.centreX, draws[3] % 580 + 30);
  EXPECT_EQ(first.ringWidth, first.outerRadius - first.innerRadius);
  // Attractor 25 starts at draw 25 * 4 = 100 and follows a wider rule: outer radius 50 to 124,
  // inner 10 to 24, y 128 to 383 and x 160 to 479.
  const StarAttractor& wide = layouts[0][25];
  EXPECT_EQ(wide.outerRadius, static_cast<float>(draws[100] % 75 + 50));
  EXPECT_EQ(wide.innerRadius, static_cast<float>(draws[101] % 15 + 10));
  EXPECT_EQ(wide.centreY, draws[102] % 256 + 128);
  EXPECT_EQ(wide.centreX, draws[103] % 320 + 160);

  Decorate(31, Mode::kDirect3D, 3);
  // Index 1, because at level 3 the night sky makes its type 5 effect before the first star field.
  const std::vector<StarAttractor>& sky = made[1].attractors;
  ASSERT_EQ(sky.size(), 30u);
  // The draws are the same as for tile set 30, since the layout starts from the same seed. Only
  // the vertical range differs: up to 449 instead of 481 here, and 120 to 359 for attractor 25.
  EXPECT_EQ(sky[0].centreY, draws[2] % 420 + 30) << "the night sky's are lower";
  EXPECT_EQ(sky[25].centreY, draws[102] % 240 + 120);
  EXPECT_EQ(sky[25].centreX, wide.centreX);
}

TEST_F(CourseEffectsTest, EveryDistortionRecordTakesTheSlotsTheFirstObjectMade) {
  NewLevel(29, 14);
  Choose(Mode::kDirect3DBump, 3);
  // One work object serves both courses. It carries the texture and the block from the first
  // course to the second, so a new one for the water would start with empty slots again.
  CourseEffectsWork work(true);
  ASSERT_TRUE(CreateCourseEffects(kLevel, work));
  // Frees the lava level and builds the water level under the same id. The list of records is not
  // emptied in between, so it ends up holding both courses.
  NewLevel(28, 14);
  ASSERT_TRUE(CreateCourseEffects(kLevel, work));
  std::vector<std::vector<const void*>> slots;
  for (const Made& entry : made) {
    if (entry.type == KEffectUnderwaterDistortion) slots.push_back(entry.links);
  }
  // Six distortions from the lava and six from the water.
  ASSERT_EQ(slots.size(), 12u);
  EXPECT_EQ(slots[0], (std::vector<const void*>{nullptr, nullptr})) << "the first starts empty";
  // Index 6 is the first record of the second course, so the loop also shows that the slots
  // outlive the level they were first made for.
  for (std::size_t i = 1; i < slots.size(); ++i)
    EXPECT_EQ(slots[i], (std::vector<const void*>{&fakeTexture, &fakeBlock})) << i;
}

}  // namespace

namespace {

class CourseSetEffectsTest : public play_test::CourseSetTest {
 protected:
  std::vector<KUnderwaterDistortion*> Distortions() {
    std::vector<KUnderwaterDistortion*> found;
    KTLinkedP<KGBaseObject*>* list = Engine()->GetCustomObjectList(KEffectUnderwaterDistortion);
    // The walk uses the list's own position, so nothing inside the loop may start another walk
    // over the same list. A type without a list gives an empty result.
    for (KGBaseObject* object = list != nullptr ? list->GetFirst() : nullptr; object != nullptr;
         object = list->GetNext())
      found.push_back(static_cast<KUnderwaterDistortion*>(object));
    return found;
  }

  int Count(int type) {
    KTLinkedP<KGBaseObject*>* list = Engine()->GetCustomObjectList(type);
    // A type for which the engine has no list counts as zero, so the checks need not tell it from
    // an empty list.
    return list != nullptr ? list->count : 0;
  }
};

TEST_F(CourseSetEffectsTest, TheWholeSetSharesOneDistortionTextureAndBlock) {
  // Both settings are needed before the set-up, for with fewer than these the water course makes
  // no distortions at all.
  Game.BumpMappingSupported = true;
  Game.EffectsLevel = 3;
  ASSERT_TRUE(SetUpCourseLevel());
  const std::vector<KUnderwaterDistortion*> distortions = Distortions();
  ASSERT_EQ(distortions.size(), 12u) << "six on the lava course, six on the water course";
  int textureOwners = 0;
  int blockOwners = 0;
  for (KUnderwaterDistortion* distortion : distortions) {
    EXPECT_NE(distortion->backgroundTexture, nullptr);
    EXPECT_EQ(distortion->backgroundTexture, distortions[0]->backgroundTexture);
    EXPECT_NE(distortion->shared, nullptr);
    EXPECT_EQ(distortion->shared, distortions[0]->shared);
    // Adds up the flags as 0 or 1. All twelve objects point to the same texture and block, so
    // exactly one may own them; with two owners they would be released twice, with none they would
    // be left behind.
    textureOwners += distortion->ownsBackgroundTexture;
    blockOwners += distortion->ownsShared;
  }
  EXPECT_EQ(textureOwners, 1);
  EXPECT_EQ(blockOwners, 1);
  EXPECT_EQ(Count(KEffectPlanet), 1);
  // One each for the tile sets 30 and 31, which both make a background at this level with
  // Direct3D.
  EXPECT_EQ(Count(KEffectStarFieldBackground), 2);

  // Setting up again at level 0 has to remove the effects of the first run as well as make no new
  // ones, or the counts would still show the old objects.
  Game.EffectsLevel = 0;
  ASSERT_TRUE(SetUpCourseLevel());
  for (int type = KEffectStarField; type <= KEffectLayerLightBeams; ++type) EXPECT_EQ(Count(type), 0) << type;
}

}  // namespace
