// Direct3D sprites: images cut from sprite surfaces into textures, item quads
// placed, scaled, turned and mirrored, culled against the viewport, the
// draw-sprite hook, and the texture-stage set-up consecutive items share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGViewPort.h"
#include "engine/direct3d/KGSpriteDirect3D.h"
#include "tests/engine/core/probe_levels.h"
#include "tests/engine/direct3d/engine_fixture.h"
#include "tests/engine/direct3d/recording_device.h"

namespace d3d_engine_test {
namespace {

// Draws small sprites through the engine and checks them in two ways: by the pixels read from the
// back buffer, and by the device calls a recorder notes during a frame. The fixture's SetUp()
// builds the engine, level, viewport and picture sheet, then Place() makes an item and Frame()
// draws and reads back. Items stay on the level between frames, so the table-driven drawing tests
// delete the item of one case before the next. SpriteEngine replaces its `levels` object in its
// constructor, before SetUp() makes the level. The last test runs without SpriteEngine, on the
// engine's own levels.
class SpriteEngine : public TestEngine {
 public:
  // KGBoundObjectBase is a virtual base, so the most derived class has to initialise it; what
  // TestEngine passes to it is ignored here.
  explicit SpriteEngine(KGDirect3DInit init) : KGBoundObjectBase(this), TestEngine(init) {
    // The object the base constructor left here is freed first, as the next line overwrites the
    // pointer to it.
    delete levels;
    levels = new probe_levels::ProbeLevels<KGBoundObjectBaseDirect3D>(this);
  }
};

// A custom object that draws nothing but counts as drawn.
class MarkerObject : public KGCustomObject {
 public:
  MarkerObject(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  bool Draw() override { return true; }
};

struct MarkerType : KGCustomObjectType {
  explicit MarkerType(int type) : KGCustomObjectType(type, 0) {}
  // The copy constructor carries the type id and the instance counter over to the clone.
  KGCustomObjectType* Clone() override { return new MarkerType(*this); }
  // The post-increment gives the object the current count and moves the counter on, so objects
  // made by one type get different ids.
  KGCustomObject* Create(KGraphicsEngine* engine) override {
    return new MarkerObject(engine, typeId, instanceCounter++);
  }
};

constexpr int kSheet = 5;
constexpr int kLevel = 1;
// Opaque dark grey, 32 in each channel. No picture colour equals it, so a pixel that still has it
// was not drawn on.
constexpr std::uint32_t kBackground = 0xFF202020;
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kCyan = 0xFF00FFFF, kGrey = 0xFF808080;

// The sheet: a 4 x 2 picture at (0, 0) with origin (1, 0), eight distinct
// colours, beside room for larger sprites.
constexpr std::uint32_t kPicture[2][4] = {{kRed, kGreen, kBlue, kWhite}, {kCyan, 0xFFFF00FF, 0xFFFFFF00, kGrey}};

class SpriteTest : public EngineTest {
 protected:
  // The order matters: the back buffer colour goes into the settings before Initialize() gets
  // them, the level names tile set 1, and the viewport needs a level to show.
  void SetUp() override {
    EngineTest::SetUp();
    settings.backBufferColor = kBackground;
    engine = std::make_unique<SpriteEngine>(init);
    ASSERT_FALSE(engine->Initialize(&settings).IsError());
    // Taken once, before a test opens a DeviceRecording, so that Frame() reads the back buffer
    // through this pointer while calls are being recorded too.
    real = Device();
    ASSERT_FALSE(engine->NewVirtualTileSet(1, 1, 32, 32, 16).IsError());
    ASSERT_FALSE(engine->NewLevel(kLevel, 1, 40, 30, 1, kLevel).IsError());
    engine->GetLevel(kLevel)->SetWrapping(0, false, false);
    // The right and bottom of the rectangle are inclusive: 0 to 639 is 640 pixels wide.
    ASSERT_FALSE(engine->CreateViewPort(1, RECT{0, 0, 639, 479}, 640, 480, false).IsError());
    ASSERT_FALSE(engine->SetViewPortLevel(1, kLevel).IsError());
    KGDirect3DMemorySurface* sheet = Objects().CreateMemorySurface(kSheet, 32, 16, false);
    ASSERT_NE(sheet, nullptr);
    // Zero has an alpha of 0, so all of the sheet outside the picture is clear. The padding test
    // counts on this for the row below the picture.
    std::fill_n(sheet->pixels, sheet->width * sheet->height, 0u);
    // Rows are stepped by the surface's own width, 32, and not by the picture's 4.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) sheet->pixels[y * sheet->width + x] = kPicture[y][x];
    // Cut at (0, 0), 4 x 2, origin (1, 0): placed at x = 100, column 0 lands on 99 and column 3 on
    // 102.
    ASSERT_TRUE(engine->NewSprite(1, kSheet, 0, 0, 4, 2, 1, 0));
    // Cut from the clear part of the sheet, up to its right edge (16 + 16 = 32). It has no visible
    // pixels, so its test reads matrices instead of the frame.
    ASSERT_TRUE(engine->NewSprite(2, kSheet, 16, 0, 16, 8, 3, 2));
  }

  // A one-item sprite object showing the sprite, placed on the level's layer.
  KGSpriteItemInstance* Place(int spriteId, float x, float y, int z = 0, int layer = 0) {
    // A new object id for each call lets several items share a frame, as in the texture-stage
    // tests.
    const int objectId = nextObject++;
    KGSpriteObject* object = engine->NewSpriteObject(objectId, z);
    KGSpriteObjectItem* item = object->NewSpriteObjectItem(KGSpriteObject::NoParent, 1, 0);
    item->CreateSpriteAnimSequence(1, spriteId, KGSpriteAnimLoop);
    KGSpriteInstance* instance = engine->NewSpriteInstance(objectId, kLevel, layer);
    // EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_NE(instance, nullptr);
    KGSpriteItemInstance* placed = instance->GetPrimaryItem();
    placed->Move(x, y, false);
    // Callers take the item off the level again by deleting its owner, the sprite instance.
    return placed;
  }

  // Draws whatever is on the level now, items left from earlier calls included, and returns a copy
  // of the screen to look pixels up in.
  platform::d3d::Pixels Frame() {
    EXPECT_FALSE(engine->DrawFrame().IsError());
    return platform::d3d::ReadBackBuffer(real);
  }

  // The device the frames are read back from, whether or not a recorder is in use.
  IDirect3DDevice9* real = nullptr;
  int nextObject = 10;
};

// A screen position and the exact ARGB value expected there.
struct PixelCase {
  int x;
  int y;
  std::uint32_t color;
};

struct PlacementCase {
  std::string name;
  bool flip;
  float degrees;
  std::vector<PixelCase> pixels;
};

// The picture placed at (100, 50) by its origin (1, 0).
TEST_F(SpriteTest, ItemsAreDrawnByTheirOriginMirroredAndTurned) {
  // Mirroring keeps origin column 1 on x = 100, so column 0 moves to 101 and column 3 to 98. A
  // quarter turn sends column c, row r to (99 - r, 49 + c): grey, at column 3, row 1, lands on
  // (98, 52).
  const PlacementCase cases[] = {
      {"plain", false, 0.0f, {{99, 50, kRed}, {100, 50, kGreen}, {102, 50, kWhite}, {99, 51, kCyan},
                              {102, 51, kGrey}, {98, 50, kBackground}, {103, 50, kBackground}}},
      // The origin pixel keeps its place; the picture runs the other way.
      {"mirrored", true, 0.0f, {{98, 50, kWhite}, {99, 50, kBlue}, {100, 50, kGreen}, {101, 50, kRed},
                                {101, 51, kCyan}, {102, 50, kBackground}}},
      // Clockwise on screen: the top row runs down the column left of x.
      {"turned", false, 90.0f, {{99, 49, kRed}, {99, 50, kGreen}, {99, 52, kWhite}, {98, 49, kCyan},
                                {98, 52, kGrey}, {100, 50, kBackground}}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    KGSpriteItemInstance* item = Place(1, 100.0f, 50.0f);
    item->SetHorzFlip(c.flip, false);
    item->Rotate(c.degrees, false);
    const platform::d3d::Pixels frame = Frame();
    for (const PixelCase& p : c.pixels) EXPECT_EQ(frame.At(p.x, p.y), p.color) << p.x << ", " << p.y;
    // The cases share one position, so an item left behind would show through in the next case's
    // background pixels.
    engine->DeleteSpriteInstance(item->GetOwner());
  }
}

TEST_F(SpriteTest, TheItemsAlphaFadesThePicture) {
  // 128 of 255 is about one half: red becomes 255 / 2 + 32 / 2, or 128 + 16.
  Place(1, 100.0f, 50.0f)->SetAlpha(128);
  const std::uint32_t pixel = Frame().At(99, 50);
  // Half of red over the dark grey.
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 128 + 16, 2);
  // Red has no blue of its own, so what is left is about half of the background's 32. The margin
  // of 2 allows for rounding in the blend.
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 16, 2);
}

// The two points are where the quad's corners (0, 0) and (1, 1) land. After a turn they need not
// be the top left and bottom right on screen: the turned case has its first corner at x = 102 and
// its second at 94.
struct CornerCase {
  std::string name;
  float scaleX;
  float scaleY;
  float degrees;
  bool flip;
  float topLeft[2];
  float bottomRight[2];
};

struct Point {
  float x;
  float y;
};

// Direct3D multiplies a row vector by the matrix, so the move sits in the fourth row. z is 0 and w
// is 1, which leaves the third row out.
Point Corner(const D3DMATRIX& m, float x, float y) {
  return Point{x * m._11 + y * m._21 + m._41, x * m._12 + y * m._22 + m._42};
}

// The transform the last draw call of the frame was made with.
const DeviceCall* DrawnTransform(const RecordingDevice& device, D3DTRANSFORMSTATETYPE state) {
  // `found` follows the latest setting of this state and is copied to `drawn` at a draw call, so a
  // transform set after the last draw does not count. The result is null if nothing was drawn or
  // the state was not set before the last draw. It points into the recorder's list and is valid as
  // long as that entry is.
  const DeviceCall* found = nullptr;
  const DeviceCall* drawn = nullptr;
  for (const DeviceCall& call : device.calls) {
    if (call.name == "SetTransform" && call.first == static_cast<DWORD>(state)) found = &call;
    if (call.name == "DrawPrimitive") drawn = found;
  }
  return drawn;
}

// Sprite 2 is 16 x 8 with origin (3, 2); the unit quad's corners land where
// scaling, moving the origin to (0, 0), turning and placing at (100, 50) put
// them, worked out by hand.
TEST_F(SpriteTest, TheWorldMatrixScalesMovesTheOriginTurnsAndPlaces) {
  // Plain: 100 - 3 = 97 and 50 - 2 = 48, then 16 and 8 further for the far corner. Scaled by 2,
  // the origin is 6 and the width 32, giving 94 to 126. Turned, the offset (-3, -2) becomes (2,
  // -3), hence (102, 47). Mirrored, the origin is 16 - 1 - 3 = 12. Mirrored and turned, (-12, -2)
  // becomes (-2, 12), hence (98, 62): the turn runs the other way.
  const CornerCase cases[] = {
      {"plain", 1, 1, 0, false, {97, 48}, {113, 56}},
      {"scaled", 2, 1, 0, false, {94, 48}, {126, 56}},
      {"turned", 1, 1, 90, false, {102, 47}, {94, 63}},
      {"mirrored: origin 3 becomes 12", 1, 1, 0, true, {88, 48}, {104, 56}},
      {"mirrored and turned the other way", 1, 1, 90, true, {98, 62}, {106, 46}},
  };
  for (const CornerCase& c : cases) {
    SCOPED_TRACE(c.name);
    KGSpriteItemInstance* item = Place(2, 100.0f, 50.0f);
    item->Scale(c.scaleX, c.scaleY, false);
    item->Rotate(c.degrees, false);
    item->SetHorzFlip(c.flip, false);
    // Opened inside the loop, so that the transforms found belong to this case's frame.
    DeviceRecording recording(Objects());
    Frame();
    const DeviceCall* world = DrawnTransform(recording.device, D3DTS_WORLD);
    const DeviceCall* texture = DrawnTransform(recording.device, D3DTS_TEXTURE0);
    ASSERT_NE(world, nullptr);
    ASSERT_NE(texture, nullptr);
    // The quad runs from 0 to 1 on both axes, so these two opposite corners show scale, turn and
    // position together.
    const Point a = Corner(world->matrix, 0, 0);
    const Point b = Corner(world->matrix, 1, 1);
    EXPECT_NEAR(a.x, c.topLeft[0], 1e-3);
    EXPECT_NEAR(a.y, c.topLeft[1], 1e-3);
    EXPECT_NEAR(b.x, c.bottomRight[0], 1e-3);
    EXPECT_NEAR(b.y, c.bottomRight[1], 1e-3);
    // The texture coordinates: u' = 1 - u when mirrored, v' = v.
    const D3DMATRIX& t = texture->matrix;
    // The third row holds the move of a two-dimensional texture transform. With -1 and 1, u = 0
    // reads the right edge and u = 1 the left.
    EXPECT_EQ(t._11, c.flip ? -1.0f : 1.0f);
    EXPECT_EQ(t._31, c.flip ? 1.0f : 0.0f);
    EXPECT_EQ(t._22, 1.0f);
    EXPECT_EQ(t._32, 0.0f);
    engine->DeleteSpriteInstance(item->GetOwner());
  }
}

// Positions come from the item's box, so that each case lies exactly on a
// viewport edge (0 pixels inside) or one pixel inside it.
TEST_F(SpriteTest, ItemsWhollyOutsideTheViewportCostNoDrawCall) {
  // An item at (0, 0) has a box that equals its offsets from the position, which the cases below
  // add to or subtract from the viewport's edges.
  KGSpriteItemInstance* probe = Place(1, 0.0f, 0.0f);
  // Copied by value, since the item is deleted on the next line.
  const KRect box = probe->GetBoundingBox();
  engine->DeleteSpriteInstance(probe->GetOwner());
  struct Case {
    std::string name;
    double x;
    double y;
    int draws;
  };
  // At x = -box.right the box ends at 0 and covers no column of the viewport; one more pixel
  // brings one column in. The same holds at 640 - box.left on the other side, and for the rows at
  // 0 and 480.
  const Case cases[] = {
      {"ends at the left edge", -box.right, 10, 0},     {"one pixel in on the left", 1 - box.right, 10, 1},
      {"starts at the right edge", 640 - box.left, 10, 0}, {"one pixel in on the right", 639 - box.left, 10, 1},
      {"ends at the top edge", 10, -box.bottom, 0},     {"one pixel in at the top", 10, 1 - box.bottom, 1},
      {"starts at the bottom edge", 10, 480 - box.top, 0}, {"one pixel in at the bottom", 10, 479 - box.top, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KGSpriteItemInstance* item = Place(1, static_cast<float>(c.x), static_cast<float>(c.y));
    DeviceRecording recording(Objects());
    Frame();
    EXPECT_EQ(recording.device.Count("DrawPrimitive"), c.draws);
    // A culled item must not bind its texture either, so the check has to come before any of its
    // drawing set-up.
    EXPECT_EQ(recording.device.Count("SetTexture"), c.draws);
    engine->DeleteSpriteInstance(item->GetOwner());
  }
}

// Layer -1 binds the items to the level itself, where nothing places them.
TEST_F(SpriteTest, AnItemBoundToTheLevelAloneIsNotDrawn) {
  KGSpriteItemInstance* item = Place(1, 100.0f, 50.0f, 0, -1);
  // These two make sure that the item really is on the level and has no layer; otherwise a count
  // of 0 could have another cause.
  ASSERT_EQ(item->GetLayer(), nullptr);
  ASSERT_EQ(item->GetLevel(), engine->GetLevel(kLevel));
  DeviceRecording recording(Objects());
  Frame();
  EXPECT_EQ(recording.device.Count("DrawPrimitive"), 0);
}

// Answers `first` to the first call and `second` to any later one, noting
// each call among the device's.
struct RecordingHook {
  RecordingHook(int firstAnswer, int laterAnswer) : first(firstAnswer), second(laterAnswer) {}
  // The call is stored before the answer is chosen, so the first call finds a size of 1 and gets
  // `first`.
  KGSpriteDrawType Call(KGraphicsEngine*, KGDrawSpriteInfo* info) {
    seen.push_back(*info);
    // Noting the call in the recorder's own list puts it in order with the device calls around it.
    // Without a recorder, as when Draw() is called directly, this is skipped.
    if (log != nullptr) log->Note("hook", static_cast<DWORD>(info->callKind));
    // The cast lets a test give answers outside the usual ones, such as 7.
    return static_cast<KGSpriteDrawType>(seen.size() == 1 ? first : second);
  }

  int first;
  int second;
  // Not owned. It points into a DeviceRecording and is set once that exists.
  RecordingDevice* log = nullptr;
  std::vector<KGDrawSpriteInfo> seen;
};

// `kinds` lists the callKind of each hook call in order; `sequence` lists the hook calls among the
// texture and draw calls.
struct HookCase {
  std::string name;
  int first;
  int second;
  std::vector<int> kinds;
  std::vector<std::string> sequence;
};

TEST_F(SpriteTest, TheHookTakesOverOrBracketsTheDraw) {
  const std::vector<std::string> normal = {"hook", "SetTexture", "DrawPrimitive"};
  // Answer 0 leads to one hook call and a normal draw. Answer 1 leads to a second call, of kind 1,
  // and no device call. Answer 2 leads to kinds 2 and 3 right before and after DrawPrimitive, with
  // the texture already set at kind 2.
  const HookCase cases[] = {
      {"engine draws", 0, 0, {0}, normal},
      {"an unknown answer counts as 0", 7, 0, {0}, normal},
      {"the hook draws: no device call", 1, 1, {0, 1}, {"hook", "hook"}},
      {"bracketed around one draw call", 2, 0, {0, 2, 3}, {"hook", "SetTexture", "hook", "DrawPrimitive", "hook"}},
  };
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    KGSpriteItemInstance* item = Place(1, 100.0f, 50.0f);
    RecordingHook hook(c.first, c.second);
    engine->RegisterDrawSpriteFunc(KGDrawSpriteFunc(&hook, &RecordingHook::Call));
    {
      DeviceRecording recording(Objects());
      hook.log = &recording.device;
      Frame();
      std::vector<std::string> drawn;
      bool started = false;
      for (const DeviceCall& call : recording.device.calls) {
        // Calls made before the first hook call belong to the frame's own set-up and are left out.
        started = started || call.name == "hook";
        if (started && (call.name == "hook" || call.name == "DrawPrimitive" || call.name == "SetTexture"))
          drawn.push_back(call.name);
      }
      EXPECT_EQ(drawn, c.sequence);
    }
    std::vector<int> kinds;
    for (const KGDrawSpriteInfo& info : hook.seen) {
      kinds.push_back(info.callKind);
      // All calls of one draw have to name the same sprite, instance and item, which are still
      // alive at this point.
      EXPECT_EQ(info.sprite, engine->GetSprite(1));
      EXPECT_EQ(info.spriteInstance, item->GetOwner());
      EXPECT_EQ(info.itemInstance, item);
    }
    EXPECT_EQ(kinds, c.kinds);
    // An empty function takes the hook off while `hook` still exists; the registered one holds a
    // pointer to that local object.
    engine->RegisterDrawSpriteFunc(KGDrawSpriteFunc());
    engine->DeleteSpriteInstance(item->GetOwner());
  }
}

TEST_F(SpriteTest, AnItemTheHookDrewAnswersTheHooksSecondAnswer) {
  KGSpriteItemInstance* item = Place(1, 100.0f, 50.0f);
  // The first answer, 1, makes the hook draw. Its second answer then decides what Draw() returns:
  // 0 means not drawn, and 1 and 5 both mean drawn.
  for (const int second : {0, 1, 5}) {
    RecordingHook hook(1, second);
    engine->RegisterDrawSpriteFunc(KGDrawSpriteFunc(&hook, &RecordingHook::Call));
    EXPECT_EQ(item->Draw(), second != 0) << second;
  }
}

TEST_F(SpriteTest, ConsecutiveItemsSetTheTextureStagesOnce) {
  Place(1, 100.0f, 50.0f, 2);
  Place(1, 200.0f, 50.0f, 1);
  DeviceRecording recording(Objects());
  Frame();
  const RecordingDevice& device = recording.device;
  EXPECT_EQ(device.Count("DrawPrimitive"), 2);
  EXPECT_EQ(device.CountState("SetTextureStageState", 0, D3DTSS_COLOROP), 1);
  // One setting is the items' shared set-up and two come from the resets on either side of them. A
  // set-up repeated for the second item would make it 4.
  EXPECT_EQ(device.CountState("SetTextureStageState", 0, D3DTSS_TEXTURETRANSFORMFLAGS), 1 + 2)
      << "the items' set-up between the resets before and after them";
  // The unit quad goes into stream 0 once, the shared texture once.
  EXPECT_EQ(device.Count("SetStreamSource"), 1);
  EXPECT_EQ(device.Count("SetTexture"), 1);
}

// Each reset of the stages touches every stage's coordinate index.
int ResetsBeforeTheLastDraw(const RecordingDevice& device) {
  int resets = 0;
  int counted = 0;
  for (const DeviceCall& call : device.calls) {
    // A reset touches several stages, so counting stage 0 alone makes one reset count as one.
    if (call.name == "SetTextureStageState" && call.first == 0 && call.second == D3DTSS_TEXCOORDINDEX) ++resets;
    // Keeps the count as it stood at the latest draw, which leaves out resets made after it.
    if (call.name == "DrawPrimitive") counted = resets;
  }
  return counted;
}

TEST_F(SpriteTest, TheStagesAreResetWhenTheKindOfObjectChanges) {
  MarkerType marker(1);
  ASSERT_TRUE(engine->RegisterCustomObjectType(&marker));
  KGSpriteItemInstance* first = nullptr;
  KGSpriteItemInstance* last = nullptr;
  {
    // Depths 3 and 1 leave room for the marker at 2.
    first = Place(1, 100.0f, 50.0f, 3);
    last = Place(1, 200.0f, 50.0f, 1);
    DeviceRecording recording(Objects());
    Frame();
    // Two sprites in a row need just the reset before the first.
    EXPECT_EQ(ResetsBeforeTheLastDraw(recording.device), 1);
  }
  KGCustomObject* between = nullptr;
  KGCustomObjectInitData data(0xFFFFFFFF, kLevel, 0, 2, true, true);
  ASSERT_FALSE(engine->CreateCustomObject(&between, 1, &data).IsError());
  first->InvalidateState();
  last->InvalidateState();
  DeviceRecording recording(Objects());
  Frame();
  // The marker makes no draw call, so both counted draws are the sprites' own.
  EXPECT_EQ(recording.device.Count("DrawPrimitive"), 2);
  // One reset before the first sprite, one on going over to the marker and one on coming back to a
  // sprite.
  EXPECT_EQ(ResetsBeforeTheLastDraw(recording.device), 3);
}

// The overlay before it leaves its red tint in the colour argument; the
// sprite's own set-up puts the texture back.
TEST_F(SpriteTest, AnItemAfterATintedOverlayShowsItsOwnColours) {
  ASSERT_FALSE(engine->CreateUserSurface(7, 2, 2).IsError());
  std::fill_n(Objects().GetMemorySurface(7, true)->pixels, 4, kWhite);
  KGOverlay* overlay = nullptr;
  // Depth 5 against the sprite's 1 puts the overlay first. In the other order its tint could not
  // reach the sprite, and the test would show nothing.
  ASSERT_FALSE(engine->CreateOverlay(&overlay, 0xFFFFFFFF, kLevel, 0, 7, 0, 0, 2, 2, 5, true).IsError());
  overlay->SetLocation(10.0, 10.0);
  overlay->SetColor(0xFF0000);
  Place(1, 100.0f, 50.0f, 1);
  const platform::d3d::Pixels frame = Frame();
  // The mask drops the red channel, leaving full alpha and no green or blue: white tinted to pure
  // red.
  EXPECT_EQ(frame.At(10, 10) & 0xFF00FFFF, 0xFF000000u);
  EXPECT_GT((frame.At(10, 10) >> 16) & 0xFF, 0xF0u);
  // Green and blue hold no red, so a tint left over from the overlay would change both pixels.
  EXPECT_EQ(frame.At(100, 50), kGreen);
  EXPECT_EQ(frame.At(101, 50), kBlue);
}

struct SheetCase {
  std::string name;
  int surface;
  int x;
  int y;
  int width;
  int height;
  bool made;
};

TEST_F(SpriteTest, ASpriteIsCutOnlyFromInsideItsSpriteSurface) {
  // The same size as the sheet, so its kind is the one reason left to refuse it.
  ASSERT_FALSE(engine->CreateUserSurface(kSheet + 1, 32, 16).IsError());
  // The sheet is 32 x 16: 28 + 4 = 32 and 14 + 2 = 16 just fit, while 29 + 4 = 33 and 15 + 2 = 17
  // do not.
  const SheetCase cases[] = {
      {"ends at the right edge", kSheet, 28, 0, 4, 2, true},
      {"one pixel beyond the right edge", kSheet, 29, 0, 4, 2, false},
      {"ends at the bottom edge", kSheet, 0, 14, 4, 2, true},
      {"one pixel beyond the bottom edge", kSheet, 0, 15, 4, 2, false},
      {"no such surface", kSheet + 7, 0, 0, 4, 2, false},
      {"a user surface is no sprite surface", kSheet + 1, 0, 0, 4, 2, false},
  };
  // A new id for each case, so that a refusal cannot come from an id already in use.
  int id = 100;
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine->NewSprite(id, c.surface, c.x, c.y, c.width, c.height, 0, 0), c.made);
    EXPECT_EQ(engine->GetSprite(id) != nullptr, c.made);
    ++id;
  }
}

TEST_F(SpriteTest, SpriteCreationFailuresLeaveNoSprite) {
  auto* first = static_cast<KGSpriteDirect3D*>(engine->GetSprite(1));
  // The rectangle lies inside the sheet, so the id alone causes the refusal. The sprite already
  // there must keep its place and its texture.
  EXPECT_FALSE(engine->NewSprite(1, kSheet, 4, 4, 2, 2, 0, 0)) << "the id is taken";
  EXPECT_EQ(engine->GetSprite(1), first);
  EXPECT_NE(first->GetTexture(), nullptr);

  // Makes the next texture creation fail. Id 3 must then be empty, not hold a sprite without a
  // texture.
  platform::d3d::FailNext(platform::d3d::Fault::kCreateTexture, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_FALSE(engine->NewSprite(3, kSheet, 0, 0, 4, 2, 0, 0));
  EXPECT_EQ(engine->GetSprite(3), nullptr);

  engine->Kill();
  EXPECT_FALSE(engine->NewSprite(3, kSheet, 0, 0, 4, 2, 0, 0)) << "not initialised";
}

// A 3 x 3 image gets a 4 x 4 texture whose extra column and row are clear.
TEST_F(SpriteTest, AnOddSizedImageIsPaddedWithClearPixels) {
  // Cut from column 1, so texel (0, 0) is the sheet's green and texel (2, 1) is column 3 of its
  // second row, grey.
  ASSERT_TRUE(engine->NewSprite(3, kSheet, 1, 0, 3, 3, 0, 0));
  KGDirect3DTexture* texture = static_cast<KGSpriteDirect3D*>(engine->GetSprite(3))->GetTextureWrapper();
  ASSERT_EQ(texture->width, 4);
  ASSERT_EQ(texture->height, 4);
  D3DLOCKED_RECT* locked = Objects().LockTexture(texture);
  ASSERT_NE(locked, nullptr);
  // Pitch counts bytes, so the row is found with a char pointer before the cast to pixels.
  auto row = [&](int y) { return reinterpret_cast<const std::uint32_t*>(static_cast<char*>(locked->pBits) + y * locked->Pitch); };
  EXPECT_EQ(row(0)[0], kGreen);
  EXPECT_EQ(row(1)[2], kGrey);
  EXPECT_EQ(row(2)[0], 0u) << "the sheet is clear below the picture";
  for (int y = 0; y < 4; ++y) EXPECT_EQ(row(y)[3], 0u);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(row(3)[x], 0u);
  Objects().UnlockTexture(texture);
}

// The same placement on the engine's own levels, whose layers also draw
// their (here empty) tile maps.
TEST_F(EngineTest, SpritesOnADirect3DLevelLayerReachTheBackBuffer) {
  settings.backBufferColor = kBackground;
  ASSERT_FALSE(Start().IsError());
  IDirect3DDevice9* device = Device();
  ASSERT_FALSE(engine->NewVirtualTileSet(1, 1, 32, 32, 16).IsError());
  ASSERT_FALSE(engine->NewLevel(kLevel, 1, 40, 30, 2, kLevel).IsError());
  ASSERT_FALSE(engine->CreateViewPort(1, RECT{0, 0, 639, 479}, 640, 480, false).IsError());
  ASSERT_FALSE(engine->SetViewPortLevel(1, kLevel).IsError());
  // Exactly the picture's size, so the loop fills the whole surface and nothing has to be cleared
  // first.
  KGDirect3DMemorySurface* sheet = Objects().CreateMemorySurface(kSheet, 4, 2, false);
  ASSERT_NE(sheet, nullptr);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) sheet->pixels[y * 4 + x] = kPicture[y][x];
  ASSERT_TRUE(engine->NewSprite(1, kSheet, 0, 0, 4, 2, 1, 0));
  struct Placed {
    int layer;
    float x;
    float y;
    bool flip;
  };
  // One item on each of the two layers, the second mirrored, so both layers have to draw their
  // sprites.
  const Placed placed[] = {{0, 100, 50, false}, {1, 200, 60, true}};
  for (const Placed& p : placed) {
    KGSpriteObject* object = engine->NewSpriteObject(p.layer + 10, 0);
    object->NewSpriteObjectItem(KGSpriteObject::NoParent, 1, 0)->CreateSpriteAnimSequence(1, 1, KGSpriteAnimLoop);
    KGSpriteInstance* instance = engine->NewSpriteInstance(p.layer + 10, kLevel, p.layer);
    ASSERT_NE(instance, nullptr);
    instance->GetPrimaryItem()->Move(p.x, p.y, false);
    instance->GetPrimaryItem()->SetHorzFlip(p.flip, false);
  }
  ASSERT_FALSE(engine->DrawFrame().IsError());
  const platform::d3d::Pixels frame = platform::d3d::ReadBackBuffer(device);
  EXPECT_EQ(frame.At(99, 50), kRed);
  EXPECT_EQ(frame.At(102, 51), kGrey);
  // Mirrored about x = 200: column 3 lands on 198, column 0 on 201, and 202 is already outside.
  EXPECT_EQ(frame.At(198, 60), kWhite);
  EXPECT_EQ(frame.At(201, 61), kCyan);
  EXPECT_EQ(frame.At(202, 60), kBackground);
}

}  // namespace
}  // namespace d3d_engine_test
