// Wind arrows on the software device: the mesh of an arrow and of its
// mirror, arrows sharing one buffer at running first vertices, culling at
// the view's edges, the rebuild of a lost buffer, the buffer's end with the
// last arrow, the passes of a two-stage device, and the creation function's
// failures.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/KGLevel.h"
#include "engine/direct3d/KGDirect3DResources.h"
#include "game/effects/EffectRegistration.h"
#include "game/effects/WindArrow.h"
#include "game/shell/ScreenObjects.h"
#include "platform/direct3d9/device_controls.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/support/game_engine_fixture.h"

namespace {

using d3d_engine_test::DeviceRecording;

constexpr int kLevel = 3;

class WindArrowTest : public game_test::GameEngineTest {
 protected:
  void SetUp() override {
    GameEngineTest::SetUp();
    StartUp();
  }

  // Kept apart from SetUp so that a test can delete the engine, change the adapter's capabilities
  // and build the same level again.
  void StartUp() {
    StartEngine();
    RegisterEffectTypes(true);
    ASSERT_FALSE(Engine()->NewVirtualTileSet(50, 50, 32, 32, 16).IsError());
    ASSERT_FALSE(Engine()->NewLevel(kLevel, 50, 20, 60, 2, kLevel).IsError());
    ASSERT_FALSE(Engine()->SetViewPortLevel(0, kLevel).IsError());
    baselineDraws_ = DrawCallsOfFrame();
  }

  // The arrows' draws of one frame: the frame's draws beyond those of the
  // level without arrows.
  int DrawCallsOfFrame() {
    // The recording lasts for this call only, so it sees exactly one frame.
    DeviceRecording recording(Objects());
    DrawFrame();
    return recording.device.Count("DrawPrimitive") - baselineDraws_;
  }

  std::vector<KWindArrowDirect3D*> Arrows() {
    std::vector<KWindArrowDirect3D*> arrows;
    // There may be no list for the type at all, which counts as no arrows. The pointers are copied
    // out in list order, so a test can delete arrows without disturbing a walk through the list.
    KTLinkedP<KGBaseObject*>* list = Engine()->GetCustomObjectList(KEffectWindArrow);
    if (list == nullptr) return arrows;
    for (KGBaseObject* o = list->GetFirst(); o != nullptr; o = list->GetNext()) {
      arrows.push_back(dynamic_cast<KWindArrowDirect3D*>(o));
    }
    return arrows;
  }

  // Interpolating at 1.0 shows the state just reached by the update. The ASSERT leaves only this
  // helper on failure, not the test that called it.
  void DrawFrame() {
    Engine()->UpdateFrame();
    Engine()->Interpolate(1.0f);
    ASSERT_FALSE(Engine()->DrawFrame().IsError());
  }

  int VertexBuffers() const { return Objects().GetVertexBuffers()->count; }

  int baselineDraws_ = 0;

  // Builds the arrow's vertices in plain memory, as a reference for what the shared buffer should
  // hold. A quad has 4 vertices and an arrow of n segments has 2n - 2 quads: 3 segments make 16
  // vertices, 6 make 40.
  static std::vector<KEffectVertex> Mesh(const KWindArrowDirect3D& arrow) {
    std::vector<KEffectVertex> mesh(static_cast<std::size_t>(WindArrowVertexCount(arrow.GetSegments())));
    arrow.BuildMesh(mesh.data());
    return mesh;
  }
};

// Six segments of 32 pixels make a box from x 128 to 320. The head takes the first 48 pixels at
// the full height of 32, and nine cells of 16 pixels fill the rest of the lower half.
TEST_F(WindArrowTest, AnArrowOfSixSegmentsIsAHeadThenCellsToTheTail) {
  ASSERT_FALSE(CreateWindArrows(kLevel, 1, {{128, 64, 6, true}}).IsError());
  ASSERT_EQ(Arrows().size(), 1u);
  const std::vector<KEffectVertex> mesh = Mesh(*Arrows()[0]);
  ASSERT_EQ(mesh.size(), 40u);
  EXPECT_EQ(mesh[0].x, 128.0f);
  EXPECT_EQ(mesh[0].y, 64.0f);
  EXPECT_EQ(mesh[3].x, 176.0f);
  EXPECT_EQ(mesh[3].y, 96.0f);
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    // The head's four vertices come first, so cell k starts at vertex 4 + 4k. The last cell, k =
    // 8, is the tail at vertex 36.
    const KEffectVertex* cell = &mesh[4 + 4 * k];
    EXPECT_EQ(cell[0].x, 176.0f + 16 * k);
    EXPECT_EQ(cell[0].y, 80.0f);
    EXPECT_EQ(cell[3].x, 192.0f + 16 * k);
    EXPECT_EQ(cell[3].y, 96.0f);
    EXPECT_EQ(cell[0].v1, 0.5f);
    EXPECT_EQ(cell[0].u0, 0.0f);
    EXPECT_EQ(cell[1].u0, 1.0f);
  }
  EXPECT_EQ(mesh[36].x, 304.0f) << "the tail";
  EXPECT_EQ(mesh[39].x, 320.0f);
  // Left and right u1 of the first six quads. The pattern repeats every 64 pixels, so the 48-pixel
  // head covers 0 to 0.75 and each 16-pixel cell 0.25 more. A cell that would start at 1.0 starts
  // at 0 again, which keeps the pattern without a seam.
  const float pattern[][2] = {{0.0f, 0.75f}, {0.75f, 1.0f}, {0.0f, 0.25f}, {0.25f, 0.5f}, {0.5f, 0.75f}, {0.75f, 1.0f}};
  for (int q = 0; q < 6; ++q) {
    EXPECT_EQ(mesh[4 * q].u1, pattern[q][0]) << "quad " << q;
    EXPECT_EQ(mesh[4 * q + 1].u1, pattern[q][1]) << "quad " << q;
  }
  EXPECT_EQ(mesh[0].z, 1.0f);
  EXPECT_EQ(mesh[0].normalZ, -1.0f);
  EXPECT_EQ(mesh[0].diffuse, 0xFFFFFFFFu);
}

// The box stays at 128 to 320 while its contents are reflected: the head moves to 272 and the
// first cell from 176 to 256. The vertices of a quad still run from left to right; only their u
// values trade places.
TEST_F(WindArrowTest, AMirroredArrowHasItsHeadOnTheRightAndMirroredTextures) {
  ASSERT_FALSE(CreateWindArrows(kLevel, 1, {{128, 64, 6, false}}).IsError());
  const std::vector<KEffectVertex> mesh = Mesh(*Arrows()[0]);
  EXPECT_EQ(mesh[0].x, 272.0f);
  EXPECT_EQ(mesh[3].x, 320.0f);
  EXPECT_EQ(mesh[0].u0, 1.0f) << "left and right u exchanged";
  EXPECT_EQ(mesh[0].u1, 0.75f);
  EXPECT_EQ(mesh[1].u1, 0.0f);
  EXPECT_EQ(mesh[4].x, 256.0f) << "the first cell next to the head";
  EXPECT_EQ(mesh[5].x, 272.0f);
  EXPECT_EQ(mesh[36].x, 128.0f) << "the tail at the box's left";
  EXPECT_EQ(mesh[37].x, 144.0f);
}

// Each arrow starts where the one before it ends: 3 segments take 16 vertices, 5 take 32 and 2
// take 8, which gives the starts 0, 16 and 48 and a total of 56.
TEST_F(WindArrowTest, ArrowsShareOneBufferAtRunningFirstVertices) {
  const int buffersBefore = VertexBuffers();
  ASSERT_FALSE(CreateWindArrows(kLevel, 1, {{0, 64, 3, true}, {0, 160, 5, false}, {64, 256, 2, true}}).IsError());
  EXPECT_EQ(VertexBuffers(), buffersBefore + 1);
  const std::vector<KWindArrowDirect3D*> arrows = Arrows();
  ASSERT_EQ(arrows.size(), 3u);
  EXPECT_EQ(arrows[0]->GetSharedBuffer(), arrows[2]->GetSharedBuffer());
  EXPECT_EQ(arrows[0]->GetSharedBuffer()->references, 3) << "one per arrow, none left to the creation";
  EXPECT_EQ(arrows[1]->GetFirstVertex(), 16);
  EXPECT_EQ(arrows[2]->GetFirstVertex(), 48);
  KGDirect3DVertexBuffer* buffer = arrows[0]->GetSharedBuffer()->buffer;
  EXPECT_EQ(buffer->vertexCount, 56);
  EXPECT_FALSE(buffer->lost) << "unlocked after the creation";
  // Reads the buffer back to show that the second arrow's vertices, 16 to 47, really lie at its
  // first vertex.
  auto* stored = static_cast<KEffectVertex*>(Objects().LockVertexBuffer(buffer, 0));
  ASSERT_NE(stored, nullptr);
  const std::vector<KEffectVertex> second = Mesh(*arrows[1]);
  EXPECT_EQ(stored[16].x, second[0].x);
  EXPECT_EQ(stored[16 + 31].x, second[31].x);
  Objects().UnlockVertexBuffer(buffer);
}

// An empty list is a success, not an error, and must not ask the device for a buffer of no size.
TEST_F(WindArrowTest, NoArrowsMakeNoBuffer) {
  const int buffersBefore = VertexBuffers();
  EXPECT_FALSE(CreateWindArrows(kLevel, 1, {}).IsError());
  EXPECT_EQ(VertexBuffers(), buffersBefore);
  EXPECT_TRUE(Arrows().empty());
}

TEST_F(WindArrowTest, AFailedBufferIsReportedWithTheLevel) {
  // Makes the next vertex buffer creation fail, which here is the arrows' shared one. The failure
  // leaves no arrow behind.
  platform::d3d::FailNext(platform::d3d::Fault::kCreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(Message(CreateWindArrows(kLevel, 1, {{0, 64, 3, true}})), "Failed To Create Wind Arrows Vertex Buffer\nLevel: 3");
  EXPECT_TRUE(Arrows().empty());
}

// One segment is 32 pixels wide, less than the 48 of the head alone. The error is reported, yet
// the arrow made before it stays and holds the only reference to the buffer.
TEST_F(WindArrowTest, AOneSegmentArrowIsRefusedAndTheOthersKeepTheBuffer) {
  const int buffersBefore = VertexBuffers();
  EXPECT_EQ(Message(CreateWindArrows(kLevel, 1, {{0, 64, 3, true}, {0, 128, 1, true}})),
            "Wind Arrow Has Invalid Number Of Segments");
  ASSERT_EQ(Arrows().size(), 1u);
  EXPECT_EQ(Arrows()[0]->GetSharedBuffer()->references, 1);
  EXPECT_EQ(VertexBuffers(), buffersBefore + 1);
  EXPECT_FALSE(Arrows()[0]->GetSharedBuffer()->buffer->lost) << "unlocked although an arrow failed";
}

TEST_F(WindArrowTest, TheLastArrowsEndDestroysTheSharedBuffer) {
  const int buffersBefore = VertexBuffers();
  ASSERT_FALSE(CreateWindArrows(kLevel, 1, {{0, 64, 3, true}, {0, 160, 3, true}}).IsError());
  std::vector<KWindArrowDirect3D*> arrows = Arrows();
  // The block may be read after the first deletion because the second arrow still holds a
  // reference. After the second deletion it is gone, so only the device's buffer count is checked.
  KSharedVertexBuffer* shared = arrows[0]->GetSharedBuffer();
  // DeleteCustomObject takes the address of a base class pointer, hence the copies into
  // KGCustomObject variables.
  KGCustomObject* first = arrows[0];
  Engine()->DeleteCustomObject(&first);
  EXPECT_EQ(shared->references, 1);
  EXPECT_EQ(VertexBuffers(), buffersBefore + 1);
  KGCustomObject* second = arrows[1];
  Engine()->DeleteCustomObject(&second);
  EXPECT_EQ(VertexBuffers(), buffersBefore);
}

TEST_F(WindArrowTest, ALostBufferIsRebuiltForEveryArrowSharingIt) {
  ASSERT_FALSE(CreateWindArrows(kLevel, 1, {{0, 200, 3, true}, {0, 300, 4, false}}).IsError());
  const std::vector<KWindArrowDirect3D*> arrows = Arrows();
  KGDirect3DVertexBuffer* buffer = arrows[0]->GetSharedBuffer()->buffer;
  auto* stored = static_cast<KEffectVertex*>(Objects().LockVertexBuffer(buffer, 0));
  ASSERT_NE(stored, nullptr);
  for (int i = 0; i < buffer->vertexCount; ++i) stored[i] = KEffectVertex();
  Objects().UnlockVertexBuffer(buffer);
  buffer->lost = true;
  // Drawing the frame triggers the rebuild. The arrows have 2 * 3 - 2 = 4 and 2 * 4 - 2 = 6 quads,
  // each drawn by its own call.
  EXPECT_EQ(DrawCallsOfFrame(), 4 + 6);
  EXPECT_FALSE(buffer->lost);
  stored = static_cast<KEffectVertex*>(Objects().LockVertexBuffer(buffer, 0));
  const std::vector<KEffectVertex> first = Mesh(*arrows[0]);
  const std::vector<KEffectVertex> second = Mesh(*arrows[1]);
  // Checks a corner of the first arrow's head and vertex 39, the last of the buffer's 40, so a
  // rebuild that stopped after the first arrow would show.
  EXPECT_EQ(stored[3].x, first[3].x);
  EXPECT_EQ(stored[16 + 23].x, second[23].x);
  EXPECT_EQ(stored[16 + 23].u1, second[23].u1);
  Objects().UnlockVertexBuffer(buffer);
}

TEST_F(WindArrowTest, ArrowsTouchingTheViewAreDrawnAndThoseBeyondItNot) {
  // Arrows are culled against the view of the layer they stand on, so the limits are taken from
  // layer 1 and not from the screen.
  const KRect view = Engine()->GetLevel(kLevel)->GetLayer(1)->GetPixelViewReal();
  const int top = static_cast<int>(view.top);
  const int bottom = static_cast<int>(view.bottom);
  ASSERT_GT(bottom, top);
  struct Case {
    const char* name;
    int x;
    int y;
    bool drawn;
  };
  // An arrow is 32 pixels high, so at top - 32 its lower edge just meets the view. Touching counts
  // as visible and one pixel further does not. Only the vertical position decides: the arrow at x
  // 5000 is still drawn.
  const Case cases[] = {{"top edge on the view's bottom", 0, bottom, true},
                        {"top edge below the view", 0, bottom + 1, false},
                        {"bottom edge on the view's top", 0, top - 32, true},
                        {"bottom edge above the view", 0, top - 33, false},
                        {"far to the side", 5000, top + 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(CreateWindArrows(kLevel, 1, {{c.x, c.y, 3, true}}).IsError());
    EXPECT_EQ(DrawCallsOfFrame(), c.drawn ? 4 : 0) << "head, two cells, tail";
    // The arrow is deleted before the next case, so each count belongs to a single arrow.
    KGCustomObject* arrow = Arrows().back();
    Engine()->DeleteCustomObject(&arrow);
  }
}

TEST_F(WindArrowTest, EveryQuadIsDrawnOnceWithThreeStagesAndTwiceWithTwo) {
  ASSERT_FALSE(CreateWindArrows(kLevel, 1, {{0, 200, 4, true}}).IsError());
  {
    // The inner block ends the recording before the engine it hooks into is deleted below.
    DeviceRecording recording(Objects());
    DrawFrame();
    EXPECT_EQ(recording.device.Count("DrawPrimitive") - baselineDraws_, 6);
    // The third stage is set up once for the whole frame, not once per quad.
    EXPECT_EQ(recording.device.CountState("SetTextureStageState", 2, D3DTSS_COLOROP), 1) << "the picture stage";
  }
  delete Game.Engine;
  Game.Engine = nullptr;
  // The capability is lowered while no engine exists, so the new engine starts on a device of two
  // stages. Pattern, shape and picture no longer fit in one pass, and the 6 quads are drawn twice.
  platform::d3d::Adapter().caps.MaxSimultaneousTextures = 2;
  StartUp();
  ASSERT_FALSE(CreateWindArrows(kLevel, 1, {{0, 200, 4, true}}).IsError());
  EXPECT_EQ(DrawCallsOfFrame(), 12) << "pattern pass, then picture pass";
}

// Uniform arrow textures: opaque black shapes, a red pattern and pictures
// of the given colour (transparent by default).
class WindArrowPixelTest : public WindArrowTest {
 protected:
  void MakeTextures(std::uint32_t picture) {
    for (int k = 0; k < 7; ++k) {
      // Slots 0 to 2 hold the pictures, slot 3 the pattern and slots 4 to 6 the shapes.
      const std::uint32_t colour = k == 3 ? 0xFFFF0000u : k >= 4 ? 0xFF000000u : picture;
      D3DLOCKED_RECT locked{};
      KGDirect3DTexture* texture =
          Objects().CreateAndLockTexture(64, 32, &locked, 0, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
      ASSERT_NE(texture, nullptr);
      for (int y = 0; y < 32; ++y) {
        // Rows are stepped by the pitch in bytes, which may be larger than the 64 * 4 = 256 bytes
        // of the pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 64; ++x) row[x] = colour;
      }
      Objects().UnlockTexture(texture);
      Screens.ArrowTextures[k] = texture;
    }
  }

  void TearDown() override {
    // Screens is global, so its slots are emptied here; otherwise the next test would find
    // pointers to textures of an engine that no longer exists.
    for (KGDirect3DTexture*& texture : Screens.ArrowTextures) texture = nullptr;
    WindArrowTest::TearDown();
  }

  // The textures must be in place before this call. Two segments give the smallest arrow, a head
  // of 48 pixels and a tail of 16. The creation is checked with EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  platform::d3d::Pixels DrawArrow() {
    EXPECT_FALSE(CreateWindArrows(kLevel, 1, {{64, 64, 2, true}}).IsError());
    DrawFrame();
    return platform::d3d::ReadFrontBuffer(Objects().GetDevice());
  }

  static int Red(std::uint32_t pixel) { return (pixel >> 16) & 0xFF; }
  static int Green(std::uint32_t pixel) { return (pixel >> 8) & 0xFF; }
};

// The pattern shows inside the shape at 192/255 over the black frame: head
// (64, 64)-(112, 96), tail (112, 80)-(128, 96).
TEST_F(WindArrowPixelTest, ThePatternShowsInsideTheShapeAtThreeQuarters) {
  MakeTextures(0x00000000u);
  const platform::d3d::Pixels frame = DrawArrow();
  ASSERT_EQ(frame.width, 640);
  // Full red at 192/255 over black gives 192; the tolerance of 2 allows for rounding in the
  // blending stages.
  EXPECT_NEAR(Red(frame.At(80, 70)), 192, 2) << "head";
  EXPECT_NEAR(Red(frame.At(120, 88)), 192, 2) << "tail";
  EXPECT_EQ(frame.At(120, 70) & 0xFFFFFF, 0u) << "above the tail";
  EXPECT_EQ(frame.At(20, 20) & 0xFFFFFF, 0u) << "beside the arrow";
}

TEST_F(WindArrowPixelTest, TwoStagesDrawTheSamePatternInTwoPasses) {
  delete Game.Engine;
  Game.Engine = nullptr;
  platform::d3d::Adapter().caps.MaxSimultaneousTextures = 2;
  StartUp();
  // Textures belong to the engine that made them, so they are created only after the restart.
  MakeTextures(0x00000000u);
  const platform::d3d::Pixels frame = DrawArrow();
  EXPECT_NEAR(Red(frame.At(80, 70)), 192, 2);
  EXPECT_NEAR(Red(frame.At(120, 88)), 192, 2);
  EXPECT_EQ(frame.At(20, 20) & 0xFFFFFF, 0u);
}

// With the picture's alpha at 255 nothing of the red pattern remains, and the arrow's own 192/255
// then applies to the green: 192 green, 0 red.
TEST_F(WindArrowPixelTest, AnOpaquePictureCoversThePattern) {
  MakeTextures(0xFF00FF00u);
  const platform::d3d::Pixels frame = DrawArrow();
  EXPECT_NEAR(Green(frame.At(80, 70)), 192, 2);
  EXPECT_NEAR(Red(frame.At(80, 70)), 0, 2);
}

}  // namespace
