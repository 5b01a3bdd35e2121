// The screen tint and the maker logo on the software device: the creators'
// instance ids, the registration, the calls each effect sends (through the
// call-recording device) and the pixels they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "engine/core/KGOverlay.h"
#include "game/effects/EffectRegistration.h"
#include "game/effects/Logo.h"
#include "game/effects/ScreenTint.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/support/game_engine_fixture.h"

namespace {

using d3d_engine_test::DeviceCall;
using d3d_engine_test::DeviceRecording;

// Another kind of object between two tints in one draw list.
class OtherEffect : public KGCustomObject {
 public:
  OtherEffect(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  // It sends nothing to the device, so state calls that come back after it in a recording come
  // from the tint drawn next, not from this object.
  bool Draw() override { return true; }
};
// Lies outside the ids 1 to 12 that the Direct3D set takes, so registering it collides with no
// effect.
constexpr int kOtherType = 50;

// Runs a Direct3D engine with the whole effect set registered. A test adds its effects first and
// then opens a DeviceRecording, so the recorded calls are those of the drawn frame and not those
// of creation.
class GameEffectsTest : public game_test::GameEngineTest {
 protected:
  void SetUp() override {
    GameEngineTest::SetUp();
    MirrorData();
    StartEngine();
    // Needs the running engine, since the types register with it. True selects the Direct3D set,
    // the one that holds KLogoDirect3D, to which AddLogo casts.
    RegisterEffectTypes(true);
  }

  // Adds a tint to viewport 0, ready to draw. The z order matters only where several objects share
  // the draw list.
  KScreenTint* AddTint(int z, std::uint32_t colour, std::uint8_t alpha) {
    KScreenTintInitData data(0, z, colour, alpha);
    KGCustomObject* object = nullptr;
    EXPECT_FALSE(Engine()->CreateCustomObject(&object, KEffectScreenTint, &data).IsError());
    // A tint is created hidden, so without this call DrawAt would send none of its calls and leave
    // no colour.
    object->SetVisibility(true);
    return static_cast<KScreenTint*>(object);
  }

  // Loads the picture into surface 2 before creating the logo, which builds its letters from that
  // surface. The logo comes back visible but with fadeLevel 0, so a test that wants to see it must
  // raise the level first.
  KLogoDirect3D* AddLogo() {
    const KGError loaded = Engine()->LoadBitmapToSurface("data\\source\\larkmoor.png", 2, 0, 0, 0xFFFFFFFF);
    EXPECT_FALSE(loaded.IsError()) << Message(loaded);
    KLogoInitData data(0.0015f);
    KGCustomObject* object = nullptr;
    const KGError error = Engine()->CreateCustomObject(&object, KEffectLogo, &data);
    EXPECT_FALSE(error.IsError()) << Message(error);
    return static_cast<KLogoDirect3D*>(object);
  }

  // Runs one whole frame at the given time: the clock is set before the update so that time-driven
  // effects see it. The assertion leaves only this helper when drawing fails; the calling test
  // goes on.
  void DrawAt(std::uint32_t time) {
    Engine()->SetTime(time);
    Engine()->UpdateFrame();
    Engine()->Interpolate(1.0f);
    ASSERT_FALSE(Engine()->DrawFrame().IsError());
  }

  // The one buffer of four effect vertices: the logo's quad.
  KGDirect3DVertexBuffer* LogoQuad() const {
    // Finds the quad by its shape, as the logo hands out no pointer to it. The unit quad that
    // tints draw is ruled out by identity, since format and count alone need not tell the two
    // apart. Returns the first match, so it suits tests with a single logo, and null when there is
    // none.
    KTLinkedP<KGDirect3DVertexBuffer*>* buffers = Objects().GetVertexBuffers();
    for (int k = 0; k < buffers->count; ++k) {
      KGDirect3DVertexBuffer* buffer = buffers->Get(k);
      if (buffer->vertexFormat == KEffectVertexFormat && buffer->vertexCount == 4 && buffer != Objects().GetUnitQuad()) {
        return buffer;
      }
    }
    return nullptr;
  }

  // Copies the calls with this name and these two leading arguments, in the order they were sent.
  // For SetTextureStageState these are stage and state, for DrawPrimitive the primitive type and
  // start vertex; a call with one leading argument, such as SetRenderState, is looked up with 0 as
  // the second.
  static std::vector<DeviceCall> Matching(const std::vector<DeviceCall>& calls, const std::string& name, DWORD first,
                                          DWORD second) {
    std::vector<DeviceCall> found;
    for (const DeviceCall& call : calls) {
      if (call.name == name && call.first == first && call.second == second) found.push_back(call);
    }
    return found;
  }

  // Narrows Matching by the value sent. For DrawPrimitive the value is the primitive count, so a
  // quad drawn as a strip of four vertices counts under 2.
  static int CountSet(const std::vector<DeviceCall>& calls, const std::string& name, DWORD first, DWORD second,
                      DWORD value) {
    int n = 0;
    for (const DeviceCall& call : Matching(calls, name, first, second)) n += call.value == value;
    return n;
  }
};

TEST_F(GameEffectsTest, EachCreatorNumbersItsInstancesFromZero) {
  std::vector<int> tintIds;
  for (int k = 0; k < 3; ++k) tintIds.push_back(AddTint(0, 0, 0)->GetInstanceID());
  EXPECT_EQ(tintIds, (std::vector<int>{0, 1, 2}));
  // The logo still gets 0 after three tints, so the counters belong to the creators and are not
  // shared across types.
  EXPECT_EQ(AddLogo()->GetInstanceID(), 0);
}

TEST_F(GameEffectsTest, ACloneStartsCountingAgainWithTheSameId) {
  KScreenTintDirect3DType type(KEffectScreenTint);
  // Moves the counter to 1. Deleting the object does not take it back, so the clone's 0 below
  // can't be mistaken for a copied value.
  delete type.Create(Engine());
  KGCustomObjectType* clone = type.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->typeId, KEffectScreenTint);
  EXPECT_EQ(clone->instanceCounter, 0);
  EXPECT_EQ(type.instanceCounter, 1);
  // Clone hands over a new object that no engine holds here, so the test has to free it.
  delete clone;
}

// An id is taken when another type can no longer register under it. The
// wind arrows (type 2) register where their classes are built.
TEST_F(GameEffectsTest, TheDirect3DSetTakesEveryEffectId) {
  std::vector<int> taken;
  // Runs one past the last expected id, so the list also shows that 13 is still free.
  for (int id = 1; id <= 13; ++id) {
    KEffectCreatorType<OtherEffect> probe(id);
    // A probe that succeeds takes the id itself, so each id can be tried only once per engine.
    if (!Engine()->RegisterCustomObjectType(&probe)) taken.push_back(id);
  }
  EXPECT_EQ(taken, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(GameEffectsTest, OnlyTheTypesThatExistAreRegistered) {
  KGCustomObject* object = nullptr;
  KGCustomObjectInitData data(0, 0xFFFFFFFF, 0xFFFFFFFF, 0, true, true);
  // Asks for an id that neither the set nor the test registered. The failure comes back as an
  // error that names the id, not as a null object alone.
  const KGError error = Engine()->CreateCustomObject(&object, 99, &data);
  EXPECT_EQ(Message(error), "Custom Object Type Not Registered\nObject Type ID: 99");
}

TEST_F(GameEffectsTest, TheTintRecordBindsBehindTheViewportHidden) {
  KScreenTintInitData data(0, 7, 0x00123456, 99);
  KGCustomObject* object = nullptr;
  // Creates the tint directly, because AddTint would make it visible and hide the state the record
  // leaves it in.
  ASSERT_FALSE(Engine()->CreateCustomObject(&object, KEffectScreenTint, &data).IsError());
  auto* tint = static_cast<KScreenTint*>(object);
  EXPECT_EQ(tint->color, 0x00123456u);
  EXPECT_EQ(tint->alpha, 99);
  EXPECT_EQ(tint->GetZOrder(), 7);
  EXPECT_FALSE(tint->GetVisibility());
  EXPECT_FALSE(tint->GetDrawOnTop());
  EXPECT_EQ(tint->GetViewPort(), Engine()->GetViewPort(0));
}

TEST_F(GameEffectsTest, TheTintDrawsTheUnitQuadScaledToTheViewportInItsColour) {
  AddTint(0, 0x00102030, 0x80);
  DeviceRecording recording(Objects());
  DrawAt(0);
  const auto& calls = recording.device.calls;
  // The alpha fills the top byte above the colour: 0x80 << 24 combined with 0x102030 gives
  // 0x80102030. One texture factor thus carries both colour and opacity.
  EXPECT_EQ(CountSet(calls, "SetRenderState", D3DRS_TEXTUREFACTOR, 0, 0x80102030), 1);
  const auto worlds = Matching(calls, "SetTransform", D3DTS_WORLD, 0);
  ASSERT_FALSE(worlds.empty());
  bool scaled = false;
  // The frame may set other world matrices too, so one match is enough. On a quad of side 1,
  // scales of 640 and 480 with no offset cover the whole viewport.
  for (const DeviceCall& call : worlds) {
    scaled |= call.matrix._11 == 640.0f && call.matrix._22 == 480.0f && call.matrix._33 == 1.0f &&
              call.matrix._41 == 0.0f && call.matrix._42 == 0.0f;
  }
  EXPECT_TRUE(scaled);
  EXPECT_EQ(CountSet(calls, "DrawPrimitive", D3DPT_TRIANGLESTRIP, 0, 2), 1);
}

// Consecutive tints share one stage setup, while an object of another type in between forces a new
// one, as it may have changed the stages. Skipping the second setup would draw the later tint with
// foreign state.
TEST_F(GameEffectsTest, TintsInARowSetTheirStagesOnceAndAgainAfterAnotherType) {
  KEffectCreatorType<OtherEffect> other(kOtherType);
  Engine()->RegisterCustomObjectType(&other);
  AddTint(3, 0, 10);
  AddTint(2, 0, 20);
  {
    // Lives in its own block, so this recording ends before the list changes and the second one
    // starts.
    DeviceRecording recording(Objects());
    DrawAt(0);
    EXPECT_EQ(CountSet(recording.device.calls, "SetTextureStageState", 0, D3DTSS_COLORARG1, D3DTA_TFACTOR), 1);
    EXPECT_EQ(CountSet(recording.device.calls, "SetTextureStageState", 0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR), 1);
  }
  KGCustomObject* between = nullptr;
  // Order 1 falls between the tints at 3 and 2 and the one added at 0, so the list splits into two
  // runs of tints whichever end drawing starts from.
  KGCustomObjectInitData data(0, 0xFFFFFFFE, 0xFFFFFFFF, 1, false, true);
  ASSERT_FALSE(Engine()->CreateCustomObject(&between, kOtherType, &data).IsError());
  AddTint(0, 0, 30);
  DeviceRecording recording(Objects());
  DrawAt(20);
  // One setup for the pair at 3 and 2, and one for the tint at 0 after the other object.
  EXPECT_EQ(CountSet(recording.device.calls, "SetTextureStageState", 0, D3DTSS_COLORARG1, D3DTA_TFACTOR), 2);
  EXPECT_EQ(CountSet(recording.device.calls, "SetTextureStageState", 1, D3DTSS_COLOROP, D3DTOP_DISABLE), 2);
}

TEST_F(GameEffectsTest, TheTintBlendsItsColourOverThePicture) {
  ASSERT_FALSE(Engine()->LoadBitmapToSurface("data\\source\\titlescreen.png", 0, 0, 0, 0xFFFFFFFF).IsError());
  KGOverlay* picture = nullptr;
  ASSERT_FALSE(Engine()->CreateOverlay(&picture, 0, 0xFFFFFFFE, 0xFFFFFFFF, 0, 0, 0, 640, 480, INT32_MAX, false)
                   .IsError());
  DrawAt(0);
  // Must be read before the tinted frame is drawn, because the front buffer holds only the latest
  // picture.
  const platform::d3d::Pixels before = platform::d3d::ReadFrontBuffer(Objects().GetDevice());
  AddTint(0, 0x00FF4000, 128);
  DrawAt(20);
  const platform::d3d::Pixels after = platform::d3d::ReadFrontBuffer(Objects().GetDevice());
  ASSERT_EQ(after.width, 640);
  int wrong = 0;
  // Samples every seventh pixel both ways, 92 columns by 69 rows, and counts the misses, so a
  // broken blend reports one number instead of thousands of failures.
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 640; x += 7) {
      for (int shift : {0, 8, 16}) {
        const double old = (before.At(x, y) >> shift) & 0xFF;
        const double colour = (0x00FF4000u >> shift) & 0xFF;
        // Ordinary source-over blending with alpha 128/255. A red value of 100 under the tint's
        // 255 becomes 100 x 127/255 + 128 = 177.8; the allowance of 1 below covers the device's
        // rounding.
        const double expected = old * (1.0 - 128.0 / 255.0) + colour * 128.0 / 255.0;
        const double drawn = (after.At(x, y) >> shift) & 0xFF;
        wrong += std::fabs(drawn - expected) > 1.0;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(GameEffectsTest, TheLogoRecordBindsOnTopOfTheViewportInFront) {
  KLogoDirect3D* logo = AddLogo();
  EXPECT_EQ(logo->scrollSpeed, 0.0015f);
  EXPECT_EQ(logo->fadeLevel, 0);
  // The largest signed 32-bit value, so no z order can lie beyond the logo's.
  EXPECT_EQ(logo->GetZOrder(), 0x7FFFFFFF);
  // Unlike a tint, the logo is visible from creation; it is fadeLevel 0 that keeps it unseen at
  // first.
  EXPECT_TRUE(logo->GetVisibility());
  EXPECT_TRUE(logo->GetDrawOnTop());
  EXPECT_EQ(logo->GetViewPort(), Engine()->GetViewPort(0));
}

TEST_F(GameEffectsTest, TheLogoQuadHoldsItsVertexTable) {
  AddLogo();
  KGDirect3DVertexBuffer* quad = LogoQuad();
  ASSERT_NE(quad, nullptr);
  // Three floats of position, three of normal, a four-byte colour and two pairs of texture
  // coordinates: 12 + 12 + 4 + 16 = 44 bytes. A change to KEffectVertex must keep to the layout
  // the vertex format describes.
  EXPECT_EQ(quad->vertexSize, 44);
  EXPECT_FALSE(quad->lost);
  void* data = nullptr;
  ASSERT_EQ(quad->buffer->Lock(0, 0, &data, 0), D3D_OK);
  const auto* vertices = static_cast<const KEffectVertex*>(data);
  // The first coordinate set runs to 7 and repeats the strip seven times across the 444 pixels;
  // the second runs to 1 and lays the letters once. The order is that of a triangle strip: top
  // left, top right, bottom left, bottom right.
  const struct {
    float x, y;
    std::uint32_t diffuse;
    float u0, v0, u1, v1;
  } expected[4] = {{0, 0, 0x00FDF131, 0, 0, 0, 0},
                   {444, 0, 0xFFFFFFFF, 7, 0, 1, 0},
                   {0, 128, 0x00DFA019, 0, 1, 0, 1},
                   {444, 128, 0x00C24F02, 7, 1, 1, 1}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("vertex " + std::to_string(k));
    EXPECT_EQ(vertices[k].x, expected[k].x);
    EXPECT_EQ(vertices[k].y, expected[k].y);
    EXPECT_EQ(vertices[k].z, 1.0f);
    EXPECT_EQ(vertices[k].normalX, 0.0f);
    EXPECT_EQ(vertices[k].normalY, 0.0f);
    EXPECT_EQ(vertices[k].normalZ, -1.0f);
    EXPECT_EQ(vertices[k].diffuse, expected[k].diffuse);
    EXPECT_EQ(vertices[k].u0, expected[k].u0);
    EXPECT_EQ(vertices[k].v0, expected[k].v0);
    EXPECT_EQ(vertices[k].u1, expected[k].u1);
    EXPECT_EQ(vertices[k].v1, expected[k].v1);
  }
  // Reached even when values differ, since the checks in the loop are not fatal; the buffer must
  // not stay locked.
  quad->buffer->Unlock();
}

struct ScrollCase {
  std::string name;
  std::uint32_t time;
  float offset;  // the texture matrix's _31
};

// GoogleTest finds this through the type's namespace and prints the case's name instead of its raw
// bytes.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class LogoScrollTest : public GameEffectsTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(LogoScrollTest, TheStripMovesLeftOneWidthPerPeriod) {
  // A level other than 0 and 255, so the texture factor checked at the end must come from this
  // field and not from a default.
  AddLogo()->fadeLevel = 200;
  DeviceRecording recording(Objects());
  DrawAt(GetParam().time);
  const auto& calls = recording.device.calls;
  const auto textures = Matching(calls, "SetTransform", D3DTS_TEXTURE0, 0);
  ASSERT_EQ(textures.size(), 1u);
  // Two-component texture coordinates are extended with a 1 in third place, so the third row of
  // the matrix is what shifts u. _31 therefore holds the scroll and _32 the vertical shift, which
  // stays 0.
  EXPECT_NEAR(textures[0].matrix._31, GetParam().offset, 1e-5);
  EXPECT_EQ(textures[0].matrix._11, 1.0f);
  EXPECT_EQ(textures[0].matrix._22, 1.0f);
  EXPECT_EQ(textures[0].matrix._32, 0.0f);
  bool translated = false;
  for (const DeviceCall& call : Matching(calls, "SetTransform", D3DTS_WORLD, 0)) {
    // The quad's own corner is at 0, 0, so the world matrix alone places it: 96 = (640 - 448) / 2
    // and 176 = (480 - 128) / 2, where 448 is the width of the letters in the source picture.
    translated |= call.matrix._41 == 96.0f && call.matrix._42 == 176.0f && call.matrix._43 == 0.0f &&
                  call.matrix._11 == 1.0f;
  }
  EXPECT_TRUE(translated);
  // The fade level goes into the alpha byte only; the colour bytes stay 0, as the stages read just
  // the factor's alpha.
  EXPECT_EQ(CountSet(calls, "SetRenderState", D3DRS_TEXTUREFACTOR, 0, 200u << 24), 1);
}

// The offset is minus the fraction of time x 0.0015. At 200 that is 0.3; at 1000 the product is
// 1.5, which leaves 0.5; at 5100 it is 7.65, which leaves 0.65. Whole widths drop out because the
// strip repeats.
INSTANTIATE_TEST_SUITE_P(Times, LogoScrollTest,
                         ::testing::Values(ScrollCase{"AtZero", 0, 0.0f}, ScrollCase{"AtTwoHundred", 200, -0.3f},
                                           ScrollCase{"AtOnePeriod", 1000, -0.5f},
                                           ScrollCase{"AfterSeveralPeriods", 5100, -0.65f}),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameEffectsTest, TheLogoSetsItsStagesForLettersOverTheStrip) {
  AddLogo();
  DeviceRecording recording(Objects());
  DrawAt(0);
  const auto& calls = recording.device.calls;
  // Stage 0 takes the strip's colour and multiplies its alpha by the fade. Stage 1 lays the
  // letters over it by their own alpha but passes on the alpha of stage 0, so letters never show
  // where the strip is transparent. Stage 2 ends the chain.
  const struct {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE state;
    DWORD value;
  } stages[] = {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},      {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},        {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                {0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR},        {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2},
                {1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA}, {1, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                {1, D3DTSS_COLORARG2, D3DTA_CURRENT},        {1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                {1, D3DTSS_ALPHAARG1, D3DTA_CURRENT},        {1, D3DTSS_TEXCOORDINDEX, 1},
                {2, D3DTSS_COLOROP, D3DTOP_DISABLE}};
  for (const auto& stage : stages) {
    // At least once rather than exactly once, since other drawing in the same frame may set the
    // same value.
    EXPECT_GE(CountSet(calls, "SetTextureStageState", stage.stage, stage.state, stage.value), 1)
        << "stage " << stage.stage << " state " << stage.state;
  }
  // The strip's u runs up to 7 and is shifted by the scroll, so it leaves the range 0 to 1;
  // without wrapping the texture would not repeat.
  EXPECT_EQ(CountSet(calls, "SetSamplerState", 0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP), 1);
  EXPECT_EQ(CountSet(calls, "DrawPrimitive", D3DPT_TRIANGLESTRIP, 0, 2), 1);
}

TEST_F(GameEffectsTest, ALogoWhoseBufferLostItsContentsRefillsItBeforeDrawing) {
  KLogoDirect3D* logo = AddLogo();
  KGDirect3DVertexBuffer* quad = LogoQuad();
  ASSERT_NE(quad, nullptr);
  void* data = nullptr;
  ASSERT_EQ(quad->buffer->Lock(0, 0, &data, 0), D3D_OK);
  // Spoils the right edge, 444 in the table, so the check below can tell a real refill from a
  // cleared flag.
  static_cast<KEffectVertex*>(data)[1].x = -5.0f;
  quad->buffer->Unlock();
  // Stands in for the loss of the contents. FillVertices must both rewrite the table and clear
  // this flag.
  quad->lost = true;
  EXPECT_TRUE(logo->FillVertices());
  EXPECT_FALSE(quad->lost);
  ASSERT_EQ(quad->buffer->Lock(0, 0, &data, 0), D3D_OK);
  EXPECT_EQ(static_cast<KEffectVertex*>(data)[1].x, 444.0f);
  quad->buffer->Unlock();
}

struct LogoFailureCase {
  std::string name;
  platform::d3d::Fault fault;
  std::string message;  // how the error begins
};

void PrintTo(const LogoFailureCase& c, std::ostream* os) { *os << c.name; }

class LogoFailureTest : public GameEffectsTest, public ::testing::WithParamInterface<LogoFailureCase> {};

// The engine then deletes the object; under AddressSanitizer its destructor
// frees what Init had made exactly once.
TEST_P(LogoFailureTest, InitFailsWithItsMessageAndLeavesNoObject) {
  ASSERT_FALSE(Engine()->LoadBitmapToSurface("data\\source\\larkmoor.png", 2, 0, 0, 0xFFFFFFFF).IsError());
  // Armed only after the picture has loaded, so the failure strikes the logo's own creation and
  // not the setup.
  platform::d3d::FailNext(GetParam().fault, E_OUTOFMEMORY);
  KLogoInitData data(0.0015f);
  KGCustomObject* object = nullptr;
  const std::string message = Message(Engine()->CreateCustomObject(&object, KEffectLogo, &data));
  // Compares only the beginning, because the message may go on with details of the device error.
  EXPECT_EQ(message.substr(0, GetParam().message.size()), GetParam().message);
  // A type without objects may have no list at all or an empty one; both mean that the failed logo
  // is gone.
  KTLinkedP<KGBaseObject*>* logos = Engine()->GetCustomObjectList(KEffectLogo);
  EXPECT_TRUE(logos == nullptr || logos->count == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LogoFailureTest,
    ::testing::Values(LogoFailureCase{"LettersTexture", platform::d3d::Fault::kCreateTexture,
                                      "Failed to Create Larkmoor Logo Texture\nCause: Failed to Create Texture"},
                      LogoFailureCase{"VertexBuffer", platform::d3d::Fault::kCreateVertexBuffer,
                                      "Failed to Create Larkmoor Logo Vertex Buffer"}),
    [](const auto& info) { return info.param.name; });

// At level 0 the texture factor's alpha is 0, which makes the quad's alpha 0 everywhere, so the
// logo is drawn but adds nothing to the black background.
TEST_F(GameEffectsTest, TheLogoAtFadeZeroLeavesTheFrameBlack) {
  AddLogo();
  DrawAt(0);
  const platform::d3d::Pixels frame = platform::d3d::ReadFrontBuffer(Objects().GetDevice());
  int lit = 0;
  // The mask drops the top byte, which is not part of the visible colour.
  for (std::uint32_t pixel : frame.argb) lit += (pixel & 0x00FFFFFF) != 0;
  EXPECT_EQ(lit, 0);
}

// Each pixel of the quad shows the letters blended over the strip by their
// alpha, over black: within the range its neighbouring texels give.
TEST_F(GameEffectsTest, TheLogoAtFullFadeShowsTheLettersOverTheStrip) {
  AddLogo()->fadeLevel = 255;
  DrawAt(0);
  const platform::d3d::Pixels frame = platform::d3d::ReadFrontBuffer(Objects().GetDevice());
  const KGDirect3DMemorySurface* source = Objects().GetMemorySurface(2, true);
  ASSERT_NE(source, nullptr);
  auto texel = [&](int x, int y) { return source->pixels[static_cast<std::size_t>(y) * source->width + x]; };
  // Repeats the stage setup by hand for one channel: the strip mixed with the letter by the
  // letter's alpha, then scaled by the strip's alpha over black. A strip of 200 under a letter of
  // 100 at alpha 128 gives 149.8 when the strip is opaque. The fade of 255 multiplies by 1 and is
  // left out.
  auto shown = [](std::uint32_t letter, std::uint32_t strip, int shift) {
    const double letterAlpha = (letter >> 24) / 255.0;
    const double mixed = ((strip >> shift) & 0xFF) * (1 - letterAlpha) + ((letter >> shift) & 0xFF) * letterAlpha;
    return mixed * (strip >> 24) / 255.0;
  };
  int wrong = 0;
  int lit = 0;
  // Stays two pixels inside the quad, so the rows y - 1 and y + 1 read below always exist and its
  // edges are not judged.
  for (int y = 2; y < 126; y += 3) {
    for (int x = 2; x < 442; x += 3) {
      // The letters' 448 columns are squeezed into 444 pixels, so pixel and texel drift apart by
      // up to four columns towards the right.
      const int letterX = static_cast<int>((x + 0.5) * 448.0 / 444.0);
      // The strip is the 64 columns from 448 on, repeated seven times. For x = 100, 100.5 x 7 /
      // 444 = 1.584; the fraction 0.584 x 64 gives 37, so column 485.
      const int stripX = 448 + static_cast<int>(std::fmod((x + 0.5) * 7.0 / 444.0, 1.0) * 64.0);
      for (int shift : {0, 8, 16}) {
        double low = 255.0;
        double high = 0.0;
        // Filtering may mix neighbouring texels, so the drawn value is held to the lowest and
        // highest result around the point instead of one exact figure. The column limits keep
        // letters and strip from being read as each other.
        for (int ly = y - 1; ly <= y + 1; ++ly) {
          for (int lx = std::max(0, letterX - 1); lx <= std::min(447, letterX + 1); ++lx) {
            for (int sx = std::max(448, stripX - 1); sx <= std::min(511, stripX + 1); ++sx) {
              const double value = shown(texel(lx, ly), texel(sx, ly), shift);
              low = std::min(low, value);
              high = std::max(high, value);
            }
          }
        }
        const double drawn = (frame.At(96 + x, 176 + y) >> shift) & 0xFF;
        lit += drawn > 0;
        wrong += drawn < low - 2.0 || drawn > high + 2.0;
      }
    }
  }
  // Makes sure that something was drawn, so that a black frame can't pass.
  EXPECT_GT(lit, 0);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
