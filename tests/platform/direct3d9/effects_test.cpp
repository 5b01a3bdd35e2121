// The device features the game's effects draw with, on both drawing paths:
// the stage operations and arguments of several stages, Gouraud colour,
// points and point sprites, rendering into a texture within a frame,
// cylindrical wrapping, bump mapping and the capabilities that report them.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "device_fixture.h"
#include "tests/support/case_names.h"

namespace d3d_test {
namespace {

using platform::d3d::RasterPath;

// The 0x142 vertex (position, diffuse, one texture set).
struct ColoredVertex {
  // Twenty-four bytes in the order the format code lays them out: position, packed diffuse, then
  // one pair of texture coordinates. The tests pass sizeof of the struct as the stride, so a
  // member added or moved here must be matched in the format constant below.
  float x, y, z;
  D3DCOLOR diffuse;
  float u, v;
};
// Position adds 0x002, diffuse 0x040 and one texture set 0x100, which gives 0x142.
inline constexpr DWORD kColoredFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The 0x42 point and the 0x62 one with its own size.
struct PointVertex {
  // Sixteen bytes with no texture coordinates, so a textured draw of these vertices gets varying
  // coordinates only when point sprites generate them.
  float x, y, z;
  D3DCOLOR diffuse;
};
inline constexpr DWORD kPointFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// The fixed-function formats place the point size between the position and the diffuse colour, so
// size must stay ahead of diffuse. A vertex is twenty bytes, and its size takes the place of the
// device-wide point size state.
struct SizedPointVertex {
  float x, y, z;
  float size;
  D3DCOLOR diffuse;
};
inline constexpr DWORD kSizedPointFvf = D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE;

// Gives an opaque colour that names its own position: for (1, 0) red is 37, green 5 and blue 29,
// so 0xFF25051D. Any two positions less than 128 apart on both axes differ in red or green, so a
// texel that is shifted, swapped or repeated shows up as a wrong colour.
D3DCOLOR PatternTexel(int x, int y) {
  return 0xFF000000u | (std::uint32_t(x * 37 + y * 11) & 0xFF) << 16 |
         (std::uint32_t(x * 5 + y * 97) & 0xFF) << 8 | (std::uint32_t(x ^ y) * 29 & 0xFF);
}

// Render and stage states are DWORDs even where the device reads a float, so the bits must be
// passed unchanged: 1.0f becomes 0x3F800000, while a plain conversion would pass the integer 1.
// Copying with memcpy avoids reading a float through a pointer of another type.
DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// One texel of the signed two-channel format. The bytes stand in memory as du then dv, each from
// −128 to 127, and a value of 127 stands for 1.0.
struct BumpTexel {
  std::int8_t du, dv;
};

// Fixture for the effect features. It brings the device to a plain starting state, so that a test
// sets only what it is about, and it adds helpers for stages, textures, points and pixel checks.
// Objects the helpers create go into created_, so tests use the returned pointers without
// releasing them.
class EffectsTest : public DeviceTest {
 protected:
  // The base set-up runs first because the calls after it use the device. With blending off and
  // point filtering on, a pixel holds exactly what the stages compute from single texels, which is
  // why expected colours can be written as constants.
  void SetUp() override {
    DeviceTest::SetUp();
    ClipToRect(0, 0, kWidth, kHeight);
    UseTextureStage();
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    UseFilter(D3DTEXF_POINT);
    // The same opaque black that ExpectPixels assumes outside the drawn area; changing one means
    // changing the other.
    ClearTo(0xFF000000);
  }

  // Magnification and minification are set alike so the result doesn't depend on which of them the
  // device picks for a given scale. All eight samplers are covered, so a test may use any stage
  // without setting its filter.
  void UseFilter(DWORD filter) {
    for (DWORD sampler = 0; sampler < 8; ++sampler) {
      device_->SetSamplerState(sampler, D3DSAMP_MAGFILTER, filter);
      device_->SetSamplerState(sampler, D3DSAMP_MINFILTER, filter);
    }
  }

  // Sets the six combiner values of one stage and nothing else. Texture, sampler states and
  // coordinate index are the caller's business, as is disabling the stage after the last one,
  // since the cascade runs on until it meets a disabled colour operation.
  void SetStage(DWORD stage, DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp,
                DWORD alphaArg1, DWORD alphaArg2) {
    device_->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
    device_->SetTextureStageState(stage, D3DTSS_COLORARG1, colorArg1);
    device_->SetTextureStageState(stage, D3DTSS_COLORARG2, colorArg2);
    device_->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    device_->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
    device_->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
  }

  // Fills the texture from a function of the texel position. The function is called twice for each
  // texel, once for du and once for dv, so one that draws random numbers gives the two values from
  // separate calls and moves its generator on twice as far.
  IDirect3DTexture9* MakeBumpTexture(int width, int height,
                                     const std::function<BumpTexel(int, int)>& texel) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &texture,
                                     nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < height; ++y) {
      // The pitch counts bytes and may exceed two bytes per texel times the width, so each row is
      // found from the pitch; the one-byte pointer type makes the addition work in bytes.
      auto* row = static_cast<std::int8_t*>(locked.pBits) + y * locked.Pitch;
      for (int x = 0; x < width; ++x) {
        row[2 * x] = texel(x, y).du;
        row[2 * x + 1] = texel(x, y).dv;
      }
    }
    texture->UnlockRect(0);
    created_.push_back(texture);
    return texture;
  }

  // Render targets have to live in the default pool, which can't be locked like a managed texture.
  // Tests therefore read such a texture back through a copy in system memory or by drawing it.
  IDirect3DTexture9* MakeRenderTargetTexture(int width, int height) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    created_.push_back(texture);
    return texture;
  }

  // The pool decides what the surface is good for: only one in system memory can receive the
  // pixels of a render target, and the refusal test below makes one in the default pool to show
  // the difference.
  IDirect3DSurface9* MakePlainSurface(int width, int height, D3DPOOL pool) {
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, pool, &surface,
                                                   nullptr),
              D3D_OK);
    created_.push_back(surface);
    return surface;
  }

  // Draws the whole list with one call, one primitive per vertex, taking the stride from the
  // vertex type, so type and format must agree. The ASSERT leaves only this helper on failure; the
  // calling test goes on to compare pixels.
  template <class VertexType>
  void DrawPoints(const std::vector<VertexType>& points, DWORD fvf) {
    device_->SetFVF(fvf);
    device_->SetStreamSource(0, MakeBuffer(points, fvf), 0, sizeof(VertexType));
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 0, UINT(points.size())), D3D_OK);
  }

  // Every pixel of the back buffer is `inside(x, y)` where `covered(x, y)`,
  // else the clear colour.
  void ExpectPixels(const std::function<bool(int, int)>& covered,
                    const std::function<D3DCOLOR(int, int)>& inside,
                    D3DCOLOR outside = 0xFF000000) {
    // The back buffer is read once and then compared, and the first wrong pixel ends the check, so
    // a misplaced shape reports one position and not thousands.
    const auto pixels = BackBuffer();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(pixels.At(x, y), covered(x, y) ? inside(x, y) : outside) << "at " << x << "," << y;
      }
    }
  }
};

// Runs each of its tests once per drawing path against colours worked out by hand. This pins down
// the reference path as well, which the later tests rely on when they only compare the two paths
// with each other.
class EffectsPathTest : public EffectsTest, public ::testing::WithParamInterface<RasterPath> {
 protected:
  // The path is chosen after the base set-up, because it is a setting of the device created there.
  void SetUp() override {
    EffectsTest::SetUp();
    platform::d3d::SetRasterPath(device_, GetParam());
  }
};

// One stage in the order SetStage takes its values, followed by the only texel of the stage's
// texture. With a single texel the texture coordinates can't influence the result.
struct StageCase {
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  D3DCOLOR texel;  // of the stage's 1 × 1 texture
};

// A cascade of one or more stages with the diffuse and factor colours it can read, and the colour
// that must arrive in the frame with blending off.
struct CombinerCase {
  const char* name;
  std::vector<StageCase> stages;
  D3DCOLOR diffuse, factor, expected;
};

// Each case builds its cascade from stage 0, draws a 4 × 4 square of constant diffuse colour and
// checks the whole back buffer, so both the combined colour and the square's extent are tested.
TEST_P(EffectsPathTest, StageOperationsCombineTheirArguments) {
  constexpr DWORD kSel = D3DTOP_SELECTARG1, kTex = D3DTA_TEXTURE, kDif = D3DTA_DIFFUSE,
                  kCur = D3DTA_CURRENT, kFac = D3DTA_TFACTOR;
  // Two traces. In "three stages" red starts as the factor's 0xC2 (194) and moves 64/255 of the
  // way to 255, giving 209 or 0xD1, while the alphas add as 0x30 + 0x40 = 0x70. In "four stages"
  // alpha 0x80 comes from stage 0, passes stage 1 as the current value and is multiplied by the
  // factor's 0xC0: 128 × 192 / 255 is 96, or 0x60.
  const CombinerCase cases[] = {
      {"diffuse", {{kSel, kDif, kCur, kSel, kDif, kCur, 0xFFFFFFFF}}, 0x8040C020, 0, 0x8040C020},
      {"current is diffuse at stage 0", {{kSel, kCur, kTex, kSel, kCur, kTex, 0}}, 0x8040C020, 0,
       0x8040C020},
      {"second argument",
       {{D3DTOP_SELECTARG2, kTex, kFac, D3DTOP_SELECTARG2, kTex, kFac, 0xFFFFFFFF}}, 0, 0x11223344,
       0x11223344},
      {"modulate", {{D3DTOP_MODULATE, kTex, kDif, D3DTOP_MODULATE, kTex, kDif, 0x80FF8000}},
       0xFF808080, 0, 0x80804000},
      {"add saturates", {{D3DTOP_ADD, kTex, kDif, D3DTOP_ADD, kTex, kDif, 0xC0C08040}}, 0x60608020,
       0, 0xFFFFFF60},
      // 0xFF × ½ + 0 × ½, 0 × ½ + 0xFF × ½ and 0x80 × ½ + 0x40 × ½, ½ being 128/255.
      {"blend by the stage's texture alpha",
       {{D3DTOP_BLENDTEXTUREALPHA, kFac, kDif, kSel, kTex, kCur, 0x80000000}}, 0xFF00FF40,
       0xFFFF0080, 0x80807F60},
      {"blend alpha by texture alpha",
       {{kSel, kTex, kCur, D3DTOP_BLENDTEXTUREALPHA, kFac, kDif, 0xFF123456}}, 0xC0000000,
       0x40000000, 0x40123456},
      {"bump stage passes the current colour on",
       {{D3DTOP_BUMPENVMAP, kTex, kCur, kSel, kFac, kCur, 0xFF000000}}, 0x11223344, 0x99000000,
       0x99223344},
      // The planet's overlay: the factor's colour blended toward white by the
      // second texture's alpha 0x40, alphas added.
      {"three stages",
       {{kSel, kFac, kCur, kSel, kTex, kCur, 0x30FFFFFF},
        {D3DTOP_BLENDTEXTUREALPHA, kDif, kCur, D3DTOP_ADD, kTex, kCur, 0x40000000}},
       0xFFFFFFFF, 0x00C24F02, 0x70D17B41},
      // The wind arrow: stage 2's clear texel leaves stage 1's colour.
      {"four stages",
       {{kSel, kTex, kCur, kSel, kTex, kCur, 0x80102030},
        {kSel, kTex, kCur, kSel, kCur, kCur, 0x11405060},
        {D3DTOP_BLENDTEXTUREALPHA, kTex, kCur, D3DTOP_MODULATE, kCur, kFac, 0x00FF0000}},
       0, 0xC0000000, 0x60405060},
  };
  for (const CombinerCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case needs its own clear, since ExpectPixels also checks the pixels outside the square.
    ClearTo(0xFF000000);
    DWORD stage = 0;
    for (const StageCase& s : test.stages) {
      SetStage(stage, s.colorOp, s.colorArg1, s.colorArg2, s.alphaOp, s.alphaArg1, s.alphaArg2);
      device_->SetTexture(stage, MakeTexture(1, 1, [&](int, int) { return s.texel; }));
      ++stage;
    }
    // After the loop stage is the index just past the last one used. Disabling it ends the cascade
    // there; a later case with more stages turns it on again through SetStage.
    device_->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // Bound but disabled: ignored.
    device_->SetTexture(stage, MakeTexture(1, 1, [](int, int) { return 0xFF0000FF; }));
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, test.factor);
    // All corners share one diffuse colour, so interpolation across the square can't change it.
    const std::vector<ColoredVertex> quad = {{0, 0, 0, test.diffuse, 0, 0},
                                             {4, 0, 0, test.diffuse, 1, 0},
                                             {0, 4, 0, test.diffuse, 0, 1},
                                             {4, 4, 0, test.diffuse, 1, 1}};
    DrawStrip(MakeBuffer(quad, kColoredFvf), sizeof(ColoredVertex), kColoredFvf, 2);
    ExpectPixels([](int x, int y) { return x < 4 && y < 4; },
                 [&](int, int) { return test.expected; });
  }
}

struct PixelCase {
  int x, y;
  D3DCOLOR expected;
};

// With corners on pixel centres the weights are exact eighths. At (7, 0) alpha is 255 − 127 × 7/8,
// about 144 or 0x90, and red is 254 × 7/8, about 222 or 0xDE. At (7, 7) alpha is 128/8 + 64/8 =
// 24, or 0x18. Pixels in row or column 8 aren't tested, because their centres lie on the right and
// bottom edges, which a triangle doesn't cover.
TEST_P(EffectsPathTest, GouraudInterpolatesEachCornersColourAndAlpha) {
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
           D3DTA_CURRENT);
  // Corners on pixel centres 0 and 8; the strip's diagonal runs from the
  // top right to the bottom left through the centre (4, 4).
  const std::vector<FullVertex> quad = {{0.5f, 0.5f, 0, 0, 0, 0, 0xFF000000, 0, 0, 0, 0},
                                        {8.5f, 0.5f, 0, 0, 0, 0, 0x80FE0000, 0, 0, 0, 0},
                                        {0.5f, 8.5f, 0, 0, 0, 0, 0x4000FE00, 0, 0, 0, 0},
                                        {8.5f, 8.5f, 0, 0, 0, 0, 0x000000FF, 0, 0, 0, 0}};
  DrawStrip(MakeBuffer(quad, kFullFvf), sizeof(FullVertex), kFullFvf, 2);
  // The point (4, 4) lies on the diagonal, halfway between the top right and bottom left corners,
  // so it mixes just those two: alpha (128 + 64) / 2 = 96, and red and green 127 each. Either
  // triangle of the strip must give the same value there.
  const PixelCase cases[] = {{0, 0, 0xFF000000},
                             {7, 0, 0x90DE0000},  // 7/8 of the way to the top right
                             {0, 7, 0x5800DE00},
                             {7, 7, 0x182020BF},  // 6/8 bottom right, 1/8 each neighbour
                             {4, 4, 0x607F7F00}};
  const auto pixels = BackBuffer();
  for (const PixelCase& test : cases) {
    EXPECT_EQ(pixels.At(test.x, test.y), test.expected) << test.x << "," << test.y;
  }
}

// The textured format has no diffuse colour, so the device must supply opaque white; a zero
// default would leave the square transparent black.
TEST_P(EffectsPathTest, VerticesWithoutDiffuseAreWhite) {
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
           D3DTA_CURRENT);
  DrawStrip(MakeBuffer(QuadStrip(0, 0, 3, 3), kTexturedFvf), sizeof(TexturedVertex), kTexturedFvf,
            2);
  ExpectPixels([](int x, int y) { return x < 3 && y < 3; }, [](int, int) { return 0xFFFFFFFF; });
}

struct PointCase {
  float x, y;          // in the 2-D view's coordinates
  int pixelX, pixelY;  // -1: drawn nowhere
};

// A point is drawn as a square around its position, and a pixel is covered when its centre lies
// inside or on the top or left edge. At x = 10.3 the square spans 9.8 to 10.8 and holds the centre
// 10.5 of pixel 10. At x = 10.0 it spans 9.5 to 10.5, so the centre of pixel 9 counts and that of
// pixel 10, on the right edge, doesn't.
TEST_P(EffectsPathTest, SizeOnePointsLandOnTheirPixel) {
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
           D3DTA_CURRENT);
  // The view moves everything by half a pixel, so pixel p covers p .. p + 1;
  // a point on a pixel's top or left boundary, seen as a square, covers the
  // pixel before.
  const PointCase cases[] = {{10.3f, 5.7f, 10, 5}, {10.9f, 5.99f, 10, 5}, {0.6f, 0.6f, 0, 0},
                             {63.5f, 47.5f, 63, 47}, {10.0f, 5.0f, 9, 4},   {-3.0f, 2.0f, -1, -1},
                             {70.0f, 2.0f, -1, -1}};
  for (const PointCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.x << "," << test.y);
    // Without this clear the previous point would still stand in the frame and fail the check of
    // the next one.
    ClearTo(0xFF000000);
    DrawPoints(std::vector<PointVertex>{{test.x, test.y, 0, 0xFF20A0C0}}, kPointFvf);
    ExpectPixels([&](int x, int y) { return x == test.pixelX && y == test.pixelY; },
                 [](int, int) { return 0xFF20A0C0; });
  }
}

// One draw with a point for each pixel, each in its own colour, so a point that is lost, doubled
// or out of place leaves a wrong colour somewhere.
TEST_P(EffectsPathTest, OnePointPerPixelFillsTheScreenInOneDraw) {
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
           D3DTA_CURRENT);
  std::vector<PointVertex> points;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The offsets keep every square's edges off the pixel centres: in x it spans x − 0.25 to x +
      // 0.75, in y from y + 0.25 to y + 1.25, and each range holds just the one centre at + 0.5.
      points.push_back({x + 0.25f, y + 0.75f, 0, PatternTexel(x, y)});
    }
  }
  DrawPoints(points, kPointFvf);
  ExpectPixels([](int, int) { return true; }, PatternTexel);
}

struct PointSizeCase {
  bool spritesReported;
  float size;
  int side;  // of the square drawn
};

// The size asked for is limited by the largest size the adapter reports. With sprites switched off
// that limit is 1, so a request for size 4 still draws a single pixel.
TEST_P(EffectsPathTest, PointSizeIsLimitedByTheCapabilities) {
  const PointSizeCase cases[] = {{true, 1.0f, 1}, {true, 4.0f, 4}, {false, 4.0f, 1}};
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
           D3DTA_CURRENT);
  for (const PointSizeCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.size << (test.spritesReported ? " sprites" : ""));
    // Switching sprites off changes the adapter and not just one draw, so each case first returns
    // to the defaults, whatever the case before left behind.
    platform::d3d::RestoreDefaultAdapter();
    if (!test.spritesReported) {
      platform::d3d::WithoutPointSprites(platform::d3d::Adapter());
    }
    ClearTo(0xFF000000);
    device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(test.size));
    // Centred on pixel (10, 10), so an even size covers pixels
    // 10 − size/2 .. 10 + size/2 − 1.
    DrawPoints(std::vector<PointVertex>{{10.5f, 10.5f, 0, 0xFFFFFFFF}}, kPointFvf);
    // For size 4 the square around 10.5 spans 8.5 to 12.5. The centre of pixel 8 lies on the left
    // edge and counts, that of pixel 12 lies on the right edge and doesn't, so the first pixel is
    // 10 − 2 = 8.
    const int first = test.side == 1 ? 10 : 10 - test.side / 2;
    ExpectPixels(
        [&](int x, int y) {
          return x >= first && x < first + test.side && y >= first && y < first + test.side;
        },
        [](int, int) { return 0xFFFFFFFF; });
  }
}

// The vertices carry no coordinates, so the sprite has to generate them from 0 to 1 across the
// square. Four pixels over a texture of four texels then show each texel once, and a flipped or
// shifted mapping gives a different pattern.
TEST_P(EffectsPathTest, PointSpriteIsASquareSpanningTheTextureOnce) {
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
           D3DTA_CURRENT);
  device_->SetTexture(0, MakeTexture(4, 4, PatternTexel));
  device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  // With scaling off the size is in pixels; with it on, the size would be worked out from the
  // distance to the viewer.
  device_->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(4.0f));
  // Centred on the corner shared by pixels 9 and 10: pixels 8 .. 11.
  DrawPoints(std::vector<PointVertex>{{10, 10, 0, 0xFFFFFFFF}}, kPointFvf);
  ExpectPixels([](int x, int y) { return x >= 8 && x < 12 && y >= 8 && y < 12; },
               [](int x, int y) { return PatternTexel(x - 8, y - 8); });
}

// The state asks for size 2 and the vertex for 6, and the vertex must win: around 20.5 the square
// spans 17.5 to 23.5, which holds the centres of pixels 17 to 22. Colour comes from the diffuse
// alone, and alpha is the texel's 0x80 times the diffuse's 0xFF.
TEST_P(EffectsPathTest, PointSpriteTakesItsVertexSizeAndFlatDiffuse) {
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE,
           D3DTA_DIFFUSE);
  device_->SetTexture(0, MakeTexture(2, 2, [](int, int) { return 0x80FFFFFF; }));
  device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(2.0f));
  // Centred on pixel centre 20 of the view: pixels 17 .. 22.
  DrawPoints(std::vector<SizedPointVertex>{{20.5f, 20.5f, 0, 6.0f, 0xFF402010}}, kSizedPointFvf);
  ExpectPixels([](int x, int y) { return x >= 17 && x < 23 && y >= 17 && y < 23; },
               [](int, int) { return 0x80402010; });
}

// A wrap setting, the pixel of the top row to look at and the texel column expected there.
struct WrapCase {
  DWORD wrap;
  int pixel;
  int texel;
};

// With wrapping the right end 0.1 is taken as 1.1, so u at a pixel centre is 0.9 + 0.01 × (pixel +
// 0.5): 0.995 at pixel 9, texel 9, and 1.005 at pixel 10, texel 0. Without it u falls by 0.04 per
// pixel, giving 0.48 at pixel 10, texel 4, and 0.12 at pixel 19, texel 1.
TEST_P(EffectsPathTest, WrappedCoordinatesCrossTheSeamTheShortWay) {
  // u runs from 0.9 to 0.1 over 20 pixels of a 10-texel texture: wrapped,
  // through 1.0 (texels 9 then 0); otherwise back across the whole texture.
  const WrapCase cases[] = {{D3DWRAP_U, 0, 9}, {D3DWRAP_U, 9, 9}, {D3DWRAP_U, 10, 0},
                            {D3DWRAP_U, 19, 0}, {0, 10, 4},        {0, 19, 1}};
  device_->SetTexture(0, MakeTexture(10, 1, PatternTexel));
  // The interpolated coordinate goes past 1.0 at the seam, and repeat addressing brings 1.005 back
  // to texel 0; clamping would hold it at texel 9.
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  IDirect3DVertexBuffer9* quad = MakeBuffer(QuadStrip(0, 0, 20, 1, 0.9f, 0, 0.1f, 1), kTexturedFvf);
  for (const WrapCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.wrap << " pixel " << test.pixel);
    // This state covers coordinate set 0 only, which is the one the quad uses. No clear is needed
    // between cases, as each draw covers the pixel that is read.
    device_->SetRenderState(D3DRS_WRAP0, test.wrap);
    DrawStrip(quad, sizeof(TexturedVertex), kTexturedFvf, 2);
    EXPECT_EQ(BackBuffer().At(test.pixel, 0), PatternTexel(test.texel, 0));
  }
}

// The matrix entries in the order row 0, row 1, and the whole-texel shift they must cause.
struct BumpCase {
  float m00, m01, m10, m11;
  int offsetX, offsetY;  // in texels of the next stage
};

// In the first case u moves by 0.5 × 64/127 × 8, about 2.02 texels, and v by 1.0 × −32/127 × 8,
// about −2.02. The second case uses only the off-diagonal entries, so swapping M01 and M10 would
// be noticed. Pixels start at texel centres, so the extra 0.02 doesn't reach the next texel.
TEST_P(EffectsPathTest, BumpTexelOffsetsTheNextStageByTheMatrixProduct) {
  // du = 64/127 and dv = −32/127, about ±¼ of the 8-texel texture per unit
  // of the matrix: u' = u + M00 du + M10 dv, v' = v + M01 du + M11 dv.
  const BumpCase cases[] = {{0.5f, 0, 0, 1.0f, 2, -2}, {0, 0.25f, 1.0f, 0, -2, 1}};
  device_->SetTexture(0, MakeBumpTexture(1, 1, [](int, int) { return BumpTexel{64, -32}; }));
  device_->SetTexture(1, MakeTexture(8, 8, PatternTexel));
  device_->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device_->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  // Stage 0 takes its alpha from this factor and stage 1 passes it on as the current alpha, so
  // every covered pixel must end with alpha 0x80. This shows that a bump stage still runs its
  // alpha operation.
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80000000);
  SetStage(0, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
           D3DTA_CURRENT);
  SetStage(1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT,
           D3DTA_CURRENT);
  // Stage 1 reads the second coordinate set, the one its offset is added to; stage 0 reads the
  // first, where a single bump texel makes the position irrelevant.
  device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // Set 1 maps the texture one texel per pixel over pixels 0 .. 7.
  const std::vector<FullVertex> quad = {{0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                                        {8, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1, 0, 1, 0},
                                        {0, 8, 0, 0, 0, 0, 0xFFFFFFFF, 0, 1, 0, 1},
                                        {8, 8, 0, 0, 0, 0, 0xFFFFFFFF, 1, 1, 1, 1}};
  IDirect3DVertexBuffer9* buffer = MakeBuffer(quad, kFullFvf);
  for (const BumpCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.offsetX << "," << test.offsetY);
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(test.m00));
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatBits(test.m01));
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatBits(test.m10));
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(test.m11));
    DrawStrip(buffer, sizeof(FullVertex), kFullFvf, 2);
    ExpectPixels([](int x, int y) { return x < 8 && y < 8; },
                 [&](int x, int y) {
                   // Adding 8 before the remainder keeps the operand from going negative: at x = 0
                   // with offset −2 it gives texel 6, as repeat addressing does, where −2 % 8
                   // would be −2 in C++.
                   const D3DCOLOR texel = PatternTexel((x + test.offsetX + 8) % 8,
                                                       (y + test.offsetY + 8) % 8);
                   return 0x80000000 | (texel & 0x00FFFFFF);
                 });
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, EffectsPathTest,
                         ::testing::Values(RasterPath::kFast, RasterPath::kReference),
                         test_support::ByPrintedCase());

// A capture like the effects': the frame's scene is ended, drawing goes to a
// texture with its own viewport and projection, and the frame goes on with
// the saved state and that texture.
TEST_F(EffectsTest, RenderingIntoATextureWithinAFrame) {
  IDirect3DTexture9* texture = MakeRenderTargetTexture(16, 8);
  D3DSURFACE_DESC description{};
  ASSERT_EQ(texture->GetLevelDesc(0, &description), D3D_OK);
  EXPECT_EQ(description.Usage, D3DUSAGE_RENDERTARGET);
  EXPECT_EQ(description.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(description.Width, 16u);
  IDirect3DSurface9* capture = nullptr;
  // Each of these getters hands out a reference of its own, which is passed on to created_.
  ASSERT_EQ(texture->GetSurfaceLevel(0, &capture), D3D_OK);
  created_.push_back(capture);

  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // The viewport and projection are saved by hand because the device doesn't bring them back when
  // the old target returns; setting a target only resets the viewport to that target's full size,
  // as the checks after both switches show.
  D3DVIEWPORT9 savedViewport{};
  D3DMATRIX savedProjection{};
  IDirect3DSurface9* saved = nullptr;
  ASSERT_EQ(device_->GetViewport(&savedViewport), D3D_OK);
  ASSERT_EQ(device_->GetTransform(D3DTS_PROJECTION, &savedProjection), D3D_OK);
  ASSERT_EQ(device_->GetRenderTarget(0, &saved), D3D_OK);
  created_.push_back(saved);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(0, capture), D3D_OK);
  D3DVIEWPORT9 viewport{};
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 16u);
  EXPECT_EQ(viewport.Height, 8u);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ClipToRect(0, 0, 16, 8);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0), D3D_OK);
  // Half-transparent red over the clear target blends its alpha too; solid
  // green copied over the right half.
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
           D3DTA_CURRENT);
  // Half-transparent red over a cleared target gives red 255 × 128/255 = 128 and alpha 128 ×
  // 128/255, about 64, hence 0x40800000. The alpha channel goes through the same blend factors as
  // the colours.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FF0000);
  DrawStrip(MakeBuffer(QuadStrip(0, 0, 16, 8), kTexturedFvf), sizeof(TexturedVertex), kTexturedFvf,
            2);
  // With blending off the green replaces what lies under it, alpha included. It also stays off for
  // the draw to the back buffer further down, so the captured alpha arrives there unchanged.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
  DrawStrip(MakeBuffer(QuadStrip(8, 0, 16, 8), kTexturedFvf), sizeof(TexturedVertex), kTexturedFvf,
            2);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  // The switch back happens between scenes and before the texture is bound for reading, since a
  // texture can't be the source and the target of the same draw.
  ASSERT_EQ(device_->SetRenderTarget(0, saved), D3D_OK);
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, UINT(kWidth));
  EXPECT_EQ(viewport.Height, UINT(kHeight));
  ASSERT_EQ(device_->SetViewport(&savedViewport), D3D_OK);
  ASSERT_EQ(device_->SetTransform(D3DTS_PROJECTION, &savedProjection), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  const auto captured = [](int x, int) { return x < 8 ? 0x40800000u : 0xFF00FF00u; };

  // The copy has the target's size and format and lies in system memory, the conditions for
  // reading a render target back.
  IDirect3DSurface9* copy = MakePlainSurface(16, 8, D3DPOOL_SYSTEMMEM);
  ASSERT_EQ(device_->GetRenderTargetData(capture, copy), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const auto* row = reinterpret_cast<const D3DCOLOR*>(static_cast<char*>(locked.pBits) +
                                                          y * locked.Pitch);
      ASSERT_EQ(row[x], captured(x, y)) << x << "," << y;
    }
  }
  copy->UnlockRect();

  SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
           D3DTA_CURRENT);
  device_->SetTexture(0, texture);
  // Sixteen by eight pixels for sixteen by eight texels, so with point filtering each captured
  // texel lands on one pixel and can be compared exactly.
  DrawStrip(MakeBuffer(QuadStrip(20, 10, 36, 18), kTexturedFvf), sizeof(TexturedVertex),
            kTexturedFvf, 2);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  // The pixels are read after this call, so the check relies on the back buffer keeping its
  // picture when it is presented.
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ExpectPixels([](int x, int y) { return x >= 20 && x < 36 && y >= 10 && y < 18; },
               [&](int x, int y) { return captured(x - 20, y - 10); });
  IDirect3DSurface9* current = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &current), D3D_OK);
  // The device must return the same surface object it gave out before, not an equal one. The extra
  // reference from the getter is released at once.
  EXPECT_EQ(current, saved);
  current->Release();
}

// Goes through calls that have to fail, each with its own error code, using surfaces that differ
// from a usable one in a single respect such as pool, size or kind.
TEST_F(EffectsTest, RenderTargetCallsRefuseWhatTheyCannotDo) {
  IDirect3DTexture9* texture = MakeRenderTargetTexture(16, 8);
  IDirect3DSurface9* capture = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &capture), D3D_OK);
  created_.push_back(capture);
  IDirect3DSurface9* plainTextureLevel = nullptr;
  ASSERT_EQ(MakeTexture(4, 4, PatternTexel)->GetSurfaceLevel(0, &plainTextureLevel), D3D_OK);
  created_.push_back(plainTextureLevel);
  IDirect3DSurface9* systemCopy = MakePlainSurface(16, 8, D3DPOOL_SYSTEMMEM);
  IDirect3DSurface9* defaultCopy = MakePlainSurface(16, 8, D3DPOOL_DEFAULT);
  IDirect3DSurface9* smallCopy = MakePlainSurface(8, 8, D3DPOOL_SYSTEMMEM);
  // Both output pointers start as null and are checked after the loop: a refused call must not
  // hand out an object, which nobody here would release.
  IDirect3DSurface9* unused = nullptr;
  IDirect3DTexture9* refused = nullptr;
  // The calls are wrapped in functions so they run one by one in the loop, where a failure can be
  // reported under the case's name. They refer to the local variables by reference and so are
  // valid only within this test.
  const struct {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
  } cases[] = {
      {"second target", [&] { return device_->SetRenderTarget(1, capture); }, D3DERR_INVALIDCALL},
      {"no target", [&] { return device_->SetRenderTarget(0, nullptr); }, D3DERR_INVALIDCALL},
      {"plain surface", [&] { return device_->SetRenderTarget(0, systemCopy); }, D3DERR_INVALIDCALL},
      {"plain texture", [&] { return device_->SetRenderTarget(0, plainTextureLevel); },
       D3DERR_INVALIDCALL},
      {"get second target", [&] { return device_->GetRenderTarget(1, &unused); }, D3DERR_NOTFOUND},
      {"read into the default pool", [&] { return device_->GetRenderTargetData(capture, defaultCopy); },
       D3DERR_INVALIDCALL},
      {"read into another size", [&] { return device_->GetRenderTargetData(capture, smallCopy); },
       D3DERR_INVALIDCALL},
      {"read from a plain surface",
       [&] { return device_->GetRenderTargetData(defaultCopy, systemCopy); }, D3DERR_INVALIDCALL},
      {"second level", [&] { return texture->GetSurfaceLevel(1, &unused); }, D3DERR_INVALIDCALL},
      {"bump render target",
       [&] {
         return device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_V8U8,
                                       D3DPOOL_DEFAULT, &refused, nullptr);
       },
       D3DERR_INVALIDCALL},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(test.call(), test.expected) << test.name;
  }
  EXPECT_EQ(unused, nullptr);
  EXPECT_EQ(refused, nullptr);
}

// Shows that a texture level is one object with its own lifetime: asking twice gives the same
// pointer, and a reference to the level keeps the pixels alive once the texture has been released.
// The test counts references itself, so nothing here goes into created_.
TEST_F(EffectsTest, TextureLevelIsOneSurfaceThatOutlivesItsTexture) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  IDirect3DSurface9* first = nullptr;
  IDirect3DSurface9* second = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &first), D3D_OK);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &second), D3D_OK);
  EXPECT_EQ(first, second);
  second->Release();
  // The surface becomes the target before the texture is released, so the clear below draws into a
  // level whose texture the test no longer holds.
  ASSERT_EQ(device_->SetRenderTarget(0, first), D3D_OK);
  texture->Release();
  // Drawing into and locking the surface still reach its pixels.
  ClearTo(0xFF123456);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(first->LockRect(&locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(*static_cast<D3DCOLOR*>(locked.pBits), 0xFF123456u);
  first->UnlockRect();
  first->Release();
}

// A reset must drop the chosen target and go back to the back buffer. The texture is still held
// through created_ during the reset, which is expected to succeed all the same.
TEST_F(EffectsTest, ResetReturnsDrawingToTheBackBuffer) {
  IDirect3DSurface9* capture = nullptr;
  ASSERT_EQ(MakeRenderTargetTexture(16, 8)->GetSurfaceLevel(0, &capture), D3D_OK);
  created_.push_back(capture);
  ASSERT_EQ(device_->SetRenderTarget(0, capture), D3D_OK);
  D3DPRESENT_PARAMETERS parameters = WindowedParameters();
  ASSERT_EQ(device_->Reset(&parameters), D3D_OK);
  IDirect3DSurface9* current = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &current), D3D_OK);
  D3DSURFACE_DESC description{};
  current->GetDesc(&description);
  current->Release();
  // The size tells the two surfaces apart, since the capture is only 16 pixels wide; the clear and
  // the read below then show that drawing really reaches the back buffer.
  EXPECT_EQ(description.Width, UINT(kWidth));
  ClearTo(0xFF123456);
  EXPECT_EQ(BackBuffer().At(0, 0), 0xFF123456u);
}

// Asks the same questions before and after the features are switched off. The device isn't created
// anew in between, so its answers must follow the adapter's present state and not a copy made at
// creation.
TEST_F(EffectsTest, CapabilitiesReportBumpMappingAndSpritesUntilSwitchedOff) {
  auto caps = [&] {
    D3DCAPS9 value{};
    EXPECT_EQ(device_->GetDeviceCaps(&value), D3D_OK);
    return value;
  };
  auto bumpFormat = [&] {
    return direct3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                        D3DFMT_V8U8);
  };
  const DWORD ops = D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_BLENDTEXTUREALPHA | D3DTEXOPCAPS_BUMPENVMAP;
  // Comparing the masked value with the whole mask requires all three operations; a test for
  // non-zero would pass with any one of them.
  EXPECT_EQ(caps().TextureOpCaps & ops, ops);
  EXPECT_GE(caps().MaxSimultaneousTextures, 3u);
  EXPECT_GT(caps().MaxPointSize, 1.0f);
  EXPECT_NE(caps().FVFCaps & D3DFVFCAPS_PSIZE, 0u);
  EXPECT_EQ(bumpFormat(), D3D_OK);
  IDirect3DTexture9* bump = nullptr;
  ASSERT_EQ(device_->CreateTexture(256, 256, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump, nullptr),
            D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(bump->LockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, 512);  // two bytes per texel
  bump->UnlockRect(0);
  bump->Release();

  platform::d3d::WithoutBumpMapping(platform::d3d::Adapter());
  platform::d3d::WithoutPointSprites(platform::d3d::Adapter());
  EXPECT_EQ(caps().TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP, 0u);
  // Without sprites the largest size is 1 and not 0, so plain one-pixel points can still be drawn.
  EXPECT_EQ(caps().MaxPointSize, 1.0f);
  EXPECT_EQ(caps().FVFCaps & D3DFVFCAPS_PSIZE, 0u);
  EXPECT_EQ(bumpFormat(), D3DERR_NOTAVAILABLE);
  // The refusal must be consistent: once the format is reported as unavailable, creating a texture
  // in it fails too.
  EXPECT_EQ(device_->CreateTexture(256, 256, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump, nullptr),
            D3DERR_INVALIDCALL);
}

// How a distortion's apply reads its two textures.
struct BumpedApplyCase {
  // The members from bumpLeft on have defaults, so most rows of the table stop at the filter and
  // the special ones add only what they change. New members belong at the end, or the rows would
  // fill the wrong ones.
  int bumpWidth, bumpHeight, colourWidth, colourHeight;
  DWORD addressU, addressV;
  DWORD filter;
  float bumpLeft = -0.2f, bumpRight = 1.3f;  // the bump map's u across the target
  // BUMPENVMAT00, 01, 10, 11.
  float matrix[4] = {0.08f, -0.02f, 0.03f, 0.06f};
  bool extremeBumps = false;  // every du and dv −128 or 127
};

// The underwater distortion's apply over the whole target, a bump map moving
// a captured picture, in each addressing mode on each axis, on power-of-two
// sizes and others, filtered or not: the fast path must give the
// reference's pixels, the picture's edges and the bump map's seams
// included.
TEST_F(EffectsTest, BumpedAppliesMatchTheReferenceInEveryAddressing) {
  const BumpedApplyCase cases[] = {
      {16, 16, 32, 16, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTEXF_LINEAR},
      {16, 8, 64, 32, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR},
      {8, 16, 32, 32, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTEXF_LINEAR},
      {13, 9, 50, 21, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR},
      {16, 16, 32, 16, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTEXF_POINT},
      // A picture one texel high: no pixel's four texels lie inside it.
      {16, 16, 64, 1, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR},
      {16, 16, 64, 1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTEXF_LINEAR},
      // Rows of bump texels inside the map, as the game's full-screen apply
      // reads its 256 × 256 map; one narrower than the target.
      {64, 64, 128, 64, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTEXF_LINEAR, 0.1f, 0.6f},
      {128, 32, 128, 64, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, 0.45f, 0.15f},
      // The largest coefficients whose products the lanes still hold (a
      // coefficient times the picture's size just under 32), of both signs,
      // on the largest bump values.
      {64, 64, 64, 32, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTEXF_LINEAR, 0.1f, 0.6f,
       {-0.49f, -0.99f, 0.49f, 0.99f}, true},
      // Coefficients too large for 16 bits, which the lanes must leave.
      {64, 64, 64, 32, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTEXF_LINEAR, 0.1f, 0.6f,
       {1.1f, 0.0f, 0.0f, -2.2f}, true},
  };
  // A fixed seed makes each run use the same texels, so a failure can be repeated. The generator
  // is shared by all cases, so adding or removing one changes the contents of those after it.
  std::mt19937 random(29);
  for (const BumpedApplyCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.bumpWidth << "x" << test.bumpHeight << " bumps on "
                                    << test.colourWidth << "x" << test.colourHeight
                                    << ", addressing " << test.addressU << "/" << test.addressV);
    const auto bumpValue = [&] {
      // Either one of the two extreme values at random, or the low byte of a random number, which
      // covers the whole signed range.
      return test.extremeBumps ? std::int8_t(random() % 2 == 0 ? -128 : 127)
                               : std::int8_t(random());
    };
    IDirect3DTexture9* bumps = MakeBumpTexture(test.bumpWidth, test.bumpHeight, [&](int, int) {
      return BumpTexel{bumpValue(), bumpValue()};
    });
    IDirect3DTexture9* picture = MakeTexture(test.colourWidth, test.colourHeight,
                                             [&](int, int) { return D3DCOLOR(random()); });
    // Coordinates beyond 0..1 so that both textures are read past their
    // edges; offsets of up to a few texels of the picture.
    const float left = test.bumpLeft, right = test.bumpRight;
    // The diffuse is zero because no part of it reaches the frame: stage 0 passes it on as the
    // current colour, but stage 1 selects only its texture. The last four values of a corner are
    // the bump map's coordinates and then the picture's.
    const std::vector<FullVertex> quad = {
        {0, 0, 0, 0, 0, 0, 0, left, -0.1f, -0.1f, -0.15f},
        {kWidth, 0, 0, 0, 0, 0, 0, right, -0.1f, 1.1f, -0.15f},
        {0, kHeight, 0, 0, 0, 0, 0, left, 1.2f, -0.1f, 1.1f},
        {kWidth, kHeight, 0, 0, 0, 0, 0, right, 1.2f, 1.1f, 1.1f}};
    IDirect3DVertexBuffer9* buffer = MakeBuffer(quad, kFullFvf);
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClearTo(0xFF102030);
      // The picture's alpha is random, so blending makes errors in the sampled alpha visible in
      // the colours too. The background must be the same for both paths, hence the clear in each
      // pass.
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      UseFilter(test.filter);
      device_->SetTexture(0, bumps);
      device_->SetTexture(1, picture);
      for (DWORD stage = 0; stage < 2; ++stage) {
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSU, test.addressU);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSV, test.addressV);
        // Each stage reads the coordinate set with its own number, the bump map set 0 and the
        // picture set 1.
        device_->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
      }
      SetStage(0, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
               D3DTA_CURRENT);
      SetStage(1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
               D3DTA_CURRENT);
      device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(test.matrix[0]));
      device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatBits(test.matrix[1]));
      device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatBits(test.matrix[2]));
      device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(test.matrix[3]));
      device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
      DrawStrip(buffer, sizeof(FullVertex), kFullFvf, 2);
      // Slot 0 holds the fast path's pixels and slot 1 the reference's, whatever the order of the
      // loop.
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// Random scenes of the effects' features drawn on both paths must agree
// pixel for pixel: up to three stages of every operation, a bump stage,
// wrapped coordinates, Gouraud colour, rotated quads, sprites and points.
TEST_F(EffectsTest, FastPathsMatchTheReferenceOnEffectScenes) {
  std::mt19937 random(23);
  auto pick = [&](int limit) { return int(random() % unsigned(limit)); };
  // Multiples of 1/4096 from 0 up to but not including 1, all of which a float holds exactly.
  auto unit = [&] { return float(random() % 4096) / 4096; };
  const DWORD operations[] = {D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, D3DTOP_MODULATE, D3DTOP_ADD,
                              D3DTOP_BLENDTEXTUREALPHA};
  const DWORD arguments[] = {D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTA_CURRENT};
  const DWORD blends[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             {D3DBLEND_ONE, D3DBLEND_ZERO},
                             {D3DBLEND_ONE, D3DBLEND_ONE}};
  for (int scene = 0; scene < 60; ++scene) {
    SCOPED_TRACE(scene);
    auto randomTexel = [&](int, int) {
      // About one texel in four loses its alpha, so fully transparent texels turn up often beside
      // those with any other alpha.
      return D3DCOLOR(random()) & (pick(4) == 0 ? 0x00FFFFFF : 0xFFFFFFFF);
    };
    // Power-of-two sizes wrap in vector lanes, others pixel by pixel.
    auto size = [&] { return pick(2) == 0 ? 1 << pick(5) : 1 + pick(20); };
    const bool bump = pick(2) == 0;
    // Textures and values are prepared for all three stages, but only this many take part; the
    // stage with this index is disabled when drawing.
    const int stages = 1 + pick(3);
    IDirect3DTexture9* textures[3];
    for (int stage = 0; stage < 3; ++stage) {
      textures[stage] =
          bump && stage == 0
              ? MakeBumpTexture(size(), size(),
                                [&](int, int) {
                                  return BumpTexel{std::int8_t(random()), std::int8_t(random())};
                                })
              : MakeTexture(size(), size(), randomTexel);
    }
    DWORD stageValues[3][6];
    for (auto& values : stageValues) {
      values[0] = operations[pick(5)];
      values[1] = arguments[pick(4)];
      values[2] = arguments[pick(4)];
      values[3] = operations[pick(5)];
      values[4] = arguments[pick(4)];
      values[5] = arguments[pick(4)];
    }
    if (bump) {
      // Only the colour operation is replaced. The stage's alpha operation and arguments stay
      // random, and its texture was made in the bump format above for the same condition.
      stageValues[0][0] = D3DTOP_BUMPENVMAP;
    }
    // Now and then too large for products in 32 bits.
    const float scale = pick(4) == 0 ? 40.0f : 1.0f;
    // Each entry lies between −0.5 and 0.5, or between −20 and 20 when the scale is 40.
    const float matrix[4] = {scale * (unit() - 0.5f), scale * (unit() - 0.5f),
                             scale * (unit() - 0.5f), scale * (unit() - 0.5f)};
    std::vector<FullVertex> corners = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0},
                                       {0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1},
                                       {1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1}};
    for (FullVertex& corner : corners) {
      corner.diffuse = pick(2) == 0 ? D3DCOLOR(random()) : 0xFFFFFFFF;
      // At the left corners u1 is zero before this, so the product vanishes and only the shift of
      // up to −1 remains; at the right corners it ends between −0.5 and 2.5. A differing u at each
      // corner slants the mapping, and u0 values more than half apart let the wrap state choose
      // another way round.
      corner.u0 = unit() * 2;
      corner.u1 = corner.u1 * (0.5f + 2 * unit()) - unit();
    }
    IDirect3DVertexBuffer9* quad = MakeBuffer(corners, kFullFvf);
    std::vector<SizedPointVertex> sprites;
    for (int sprite = 0; sprite < 6; ++sprite) {
      // Positions reach a little past the frame on all sides and sizes run from 1 to just under
      // 13, so some squares are cut by the viewport.
      sprites.push_back({unit() * 70 - 3, unit() * 54 - 3, 0, float(1 + pick(12)) + unit(),
                         D3DCOLOR(random())});
    }
    IDirect3DVertexBuffer9* spriteBuffer = MakeBuffer(sprites, kSizedPointFvf);
    const DWORD wrap = pick(2) == 0 ? D3DWRAP_U : 0;
    const DWORD addressV = pick(2) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    const auto& blend = blends[pick(3)];
    const DWORD filter = pick(2) == 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    const D3DCOLOR factor = D3DCOLOR(random());
    const D3DCOLOR background = D3DCOLOR(random());
    struct Placement {
      float x, y, width, height, angle;
    };
    std::vector<Placement> placements;
    for (int sprite = 0; sprite < 4; ++sprite) {
      // About a third of the quads keep the angle 0, so axis-aligned rectangles are covered as
      // well as turned ones.
      const bool aligned = pick(3) == 0;
      placements.push_back({unit() * 60 - 5, unit() * 50 - 5, 3 + unit() * 30, 3 + unit() * 30,
                            aligned ? 0.0f : unit() * 6.2832f});
    }
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClipToRect(2, 3, 58, 42);
      ClearTo(background);
      // Without culling no quad can drop out because of its winding, which would leave less to
      // compare.
      device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device_->SetRenderState(D3DRS_SRCBLEND, blend[0]);
      device_->SetRenderState(D3DRS_DESTBLEND, blend[1]);
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
      device_->SetRenderState(D3DRS_WRAP0, wrap);
      UseFilter(filter);
      for (DWORD stage = 0; stage < 3; ++stage) {
        device_->SetTexture(stage, textures[stage]);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSV, addressV);
        // The vertex has two coordinate sets, so stage 2 shares set 0 with stage 0.
        device_->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage % 2);
        const auto& v = stageValues[stage];
        SetStage(stage, v[0], v[1], v[2], v[3], v[4], v[5]);
      }
      device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(matrix[0]));
      device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatBits(matrix[1]));
      device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatBits(matrix[2]));
      device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(matrix[3]));
      // Ends the cascade after the chosen number of stages. The loop above has just enabled all
      // three, so this has to come after it; with three stages it disables the fourth.
      device_->SetTextureStageState(DWORD(stages), D3DTSS_COLOROP, D3DTOP_DISABLE);
      // The previous pass ended with sprites on, so the state is put back before this pass draws.
      device_->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
      for (const Placement& place : placements) {
        D3DXMATRIX scaling, rotation, translation, scaled, world;
        D3DXMatrixScaling(&scaling, place.width, place.height, 1);
        D3DXMatrixRotationZ(&rotation, place.angle);
        D3DXMatrixTranslation(&translation, place.x, place.y, 0);
        // Vectors are multiplied from the left, so the factors act in the order written: the unit
        // square is scaled, turned about its own top left corner and then moved. Translating
        // before rotating would swing the quad around the origin instead.
        D3DXMatrixMultiply(&scaled, &scaling, &rotation);
        D3DXMatrixMultiply(&world, &scaled, &translation);
        device_->SetTransform(D3DTS_WORLD, &world);
        DrawStrip(quad, sizeof(FullVertex), kFullFvf, 2);
      }
      D3DXMATRIX identity;
      D3DXMatrixIdentity(&identity);
      // The sprites' positions are already in the view's coordinates, so the last quad's placement
      // must not apply to them.
      device_->SetTransform(D3DTS_WORLD, &identity);
      device_->SetFVF(kSizedPointFvf);
      device_->SetStreamSource(0, spriteBuffer, 0, sizeof(SizedPointVertex));
      // The same vertices are drawn twice, first as plain points with the texture coordinates left
      // as they are, then as sprites that generate them.
      for (BOOL sprite : {FALSE, TRUE}) {
        device_->SetRenderState(D3DRS_POINTSPRITEENABLE, sprite);
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 0, UINT(sprites.size())), D3D_OK);
      }
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// Plain point lists of one size, as glitter draws them: positions anywhere
// (on pixel boundaries, outside the viewport, beyond the guard band, not
// finite, divided by a w other than 1), lists shorter than the lanes the
// fast path places at once and longer ones ending part-way through them,
// lists longer than it places before drawing,
// vertices with and without a texture set after the colour, with the
// colour after a normal, and without a colour (white),
// colours from palettes small and large (more than the fast path keeps
// shaded at once), every alpha class, the blends and stage set-ups effects
// use, with and without blending; and points of a textured stage, which
// leave the list path. The fast path must give the reference's pixels.
TEST_F(EffectsTest, PointListsMatchTheReferencePixelForPixel) {
  std::mt19937 random(31);
  auto pick = [&](int limit) { return int(random() % unsigned(limit)); };
  const DWORD blends[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             {D3DBLEND_ONE, D3DBLEND_ZERO},
                             {D3DBLEND_ONE, D3DBLEND_ONE}};
  const DWORD colourArguments[] = {D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTA_TEXTURE};
  // The value 1 stands twice, so about half the scenes use one-pixel points; 3.5 gives squares
  // that cover three or four pixels depending on the position.
  const float sizes[] = {1.0f, 1.0f, 2.0f, 3.5f};
  for (int scene = 0; scene < 60; ++scene) {
    SCOPED_TRACE(scene);
    // Either 1 to 8 colours or 100 to 199.
    std::vector<D3DCOLOR> palette(pick(2) == 0 ? 1 + pick(8) : 100 + pick(100));
    for (D3DCOLOR& colour : palette) {
      const int alphaClass = pick(3);
      colour = D3DCOLOR(random());
      // One third of the colours each are made opaque, fully transparent or left with a random
      // alpha.
      colour = alphaClass == 0 ? colour | 0xFF000000 : alphaClass == 1 ? colour & 0x00FFFFFF : colour;
    }
    // A quarter of the scenes have 1 to 15 points. Of the others a third have 1800 to 2799 and the
    // rest 50 to 449.
    const int count = pick(4) == 0 ? 1 + pick(15) : pick(3) == 0 ? 1800 + pick(1000) : 50 + pick(400);
    std::vector<PointVertex> points(count);
    for (PointVertex& point : points) {
      // Whole positions start 10 pixels outside the frame on each side. The fraction is a quarter
      // step from 0 to 1 and is shared by both axes, so the value 0 puts a point exactly on a
      // pixel corner.
      const float whole = float(pick(kWidth + 20) - 10), fraction = float(pick(5)) / 4;
      const float beyond[] = {1e6f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
      // About one point in forty gets an x that is huge, infinite or not a number, since adding to
      // the last two leaves them as they are. The y stays ordinary, so only x can keep such a
      // point out of the frame.
      const float far = pick(40) == 0 ? beyond[pick(3)] : 0.0f;
      point = PointVertex{whole + fraction + far, float(pick(kHeight + 20) - 10) + fraction, 0,
                          palette[pick(int(palette.size()))]};
    }
    IDirect3DTexture9* texture = MakeTexture(4, 4, [&](int, int) { return D3DCOLOR(random()); });
    const auto& blend = blends[pick(3)];
    const BOOL blending = pick(4) != 0;
    const DWORD colourArgument = colourArguments[pick(3)];
    const DWORD alphaOp = pick(2) == 0 ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE;
    const float size = sizes[pick(4)];
    const D3DCOLOR factor = D3DCOLOR(random());
    const D3DCOLOR background = D3DCOLOR(random());
    // Three of the six values have a case of their own and the rest fall to the plain points,
    // which are drawn in about half the scenes.
    const int format = pick(6);
    std::vector<ColoredVertex> coloured;
    std::vector<FullVertex> normals;
    std::vector<TexturedVertex> white;
    for (const PointVertex& point : points) {
      coloured.push_back({point.x, point.y, point.z, point.diffuse, 0.3f, 0.6f});
      normals.push_back({point.x, point.y, point.z, 0, 0, -1, point.diffuse, 0.3f, 0.6f, 0, 0});
      white.push_back({point.x, point.y, point.z, 0.3f, 0.6f});
    }
    // A world that moves w off 1 (each point's by its x) makes positions
    // divide by it.
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    if (pick(3) == 0) {
      // A point's w becomes x × _14 + _44. With the largest slope 0.008 and _44 = 0.75, x = 50
      // gives 1.15, and the leftmost ordinary x of −10 gives 0.67, so w stays positive for the
      // ordinary points.
      world._14 = 0.002f * float(pick(5));
      world._44 = 0.75f + 0.25f * float(pick(3));
    }
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClipToRect(3, 2, 50, 40);
      device_->SetTransform(D3DTS_WORLD, &world);
      ClearTo(background);
      device_->SetTexture(0, texture);
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, blending);
      device_->SetRenderState(D3DRS_SRCBLEND, blend[0]);
      device_->SetRenderState(D3DRS_DESTBLEND, blend[1]);
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
      device_->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
      device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(size));
      // The colour comes straight from the chosen argument, the second one being ignored, while
      // alpha is the diffuse's, alone or times the factor's. Choosing the texture as argument is
      // what makes a stage textured here.
      SetStage(0, D3DTOP_SELECTARG1, colourArgument, D3DTA_CURRENT, alphaOp, D3DTA_DIFFUSE,
               D3DTA_TFACTOR);
      device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      switch (format) {
        case 0:
          DrawPoints(coloured, kColoredFvf);
          break;
        case 1:
          DrawPoints(normals, kFullFvf);
          break;
        case 2:
          DrawPoints(white, kTexturedFvf);
          break;
        default:
          DrawPoints(points, kPointFvf);
      }
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// Points whose square's edges fall on half subpixels, where rounding half
// away from zero decides the pixel, and a float step or two either side of
// them, near the screen's origin too (where a half added in float rounds
// up): the fast path's rounding must be the reference's, edge for edge.
TEST_F(EffectsTest, PointListsRoundHalfSubpixelsAsTheReferenceDoes) {
  std::mt19937 random(59);
  const auto nearHalfSubpixel = [&](int pixels) {
    // With 256 subpixels to a pixel this is a whole number of them plus a half: 300 gives 300.5 /
    // 256 = 1.173828125. The edges lie 128 or 256 subpixels to either side for sizes 1 and 2, so
    // they fall on halves as well.
    float coordinate = (float(random() % unsigned(pixels * 256)) + 0.5f) / 256;
    // The count runs from −2 to 2 and moves toward zero, each round going to the neighbouring
    // float below or above; zero leaves the exact half.
    for (int steps = int(random() % 5) - 2; steps != 0; steps += steps < 0 ? 1 : -1) {
      coordinate = std::nextafter(coordinate, steps < 0 ? -1.0f : 1e9f);
    }
    return coordinate;
  };
  std::vector<PointVertex> points(3000);
  for (PointVertex& point : points) {
    const bool nearOrigin = random() % 4 == 0;
    // A quarter of the points lie within the first two pixels, where neighbouring floats are much
    // closer together than farther out.
    point = PointVertex{nearHalfSubpixel(nearOrigin ? 2 : kWidth), nearHalfSubpixel(nearOrigin ? 2 : kHeight), 0,
                        D3DCOLOR(random()) | 0xFF000000};
  }
  for (float size : {1.0f, 2.0f}) {
    SCOPED_TRACE(size);
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClipToRect(0, 0, kWidth, kHeight);
      ClearTo(0xFF000000);
      device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(size));
      SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
               D3DTA_CURRENT);
      device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      DrawPoints(points, kPointFvf);
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// Eight points of the 12-byte position-only format, 16 bytes apart, in a
// buffer that ends with the last one's position: the fast path reads each
// vertex's bytes only (the sanitizer sees any read past the buffer) and
// draws the reference's white pixels.
TEST_F(EffectsTest, PointListsReadNothingPastTheirLastVertex) {
  constexpr int kPoints = 8;
  constexpr std::size_t kStride = 16;
  // Seven full strides and one position make 7 × 16 + 12 = 124 bytes, four fewer than eight full
  // strides. A read of 16 bytes at the last vertex would run past the end.
  std::vector<std::uint8_t> bytes((kPoints - 1) * kStride + 3 * sizeof(float));
  for (int index = 0; index < kPoints; ++index) {
    // The points go from (3, 2) to (38, 30) in even steps, so they don't overlap and a missing one
    // leaves a gap in the picture.
    const float position[3] = {float(3 + 5 * index), float(2 + 4 * index), 0};
    std::memcpy(bytes.data() + index * kStride, position, sizeof position);
  }
  IDirect3DVertexBuffer9* buffer = MakeBuffer(bytes, D3DFVF_XYZ);
  std::vector<std::uint32_t> results[2];
  for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
    platform::d3d::SetRasterPath(device_, path);
    ClipToRect(0, 0, kWidth, kHeight);
    ClearTo(0xFF000000);
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
             D3DTA_CURRENT);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // The format describes 12 bytes while the stride below says 16; the device must step by the
    // stride and take no notice of the four bytes between.
    device_->SetFVF(D3DFVF_XYZ);
    device_->SetStreamSource(0, buffer, 0, kStride);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 0, kPoints), D3D_OK);
    results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
  }
  ASSERT_EQ(results[0], results[1]);
}

// A target whose rows are padded past its width (37 pixels in rows of 40):
// one-pixel points stored by their offset in the frame must step by the
// rows' pitch. Opaque and half-transparent points over a clear target, of
// size 1 and of size 2 (cut to one pixel's width or height at the edges).
TEST_F(EffectsTest, PointListsOnAPaddedTargetMatchTheReference) {
  constexpr int kSide = 37;
  std::mt19937 random(53);
  std::vector<PointVertex> points(600);
  for (PointVertex& point : points) {
    const D3DCOLOR colour = D3DCOLOR(random());
    // Positions run from −1 to 37.75 in quarter pixels, which puts points on the boundaries,
    // across the edges and just outside all four sides.
    point = PointVertex{float(random() % ((kSide + 2) * 4)) / 4 - 1, float(random() % ((kSide + 2) * 4)) / 4 - 1,
                        0, random() % 2 == 0 ? colour | 0xFF000000 : colour};
  }
  IDirect3DTexture9* target = MakeRenderTargetTexture(kSide, kSide);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
  created_.push_back(surface);
  IDirect3DSurface9* copy = MakePlainSurface(kSide, kSide, D3DPOOL_SYSTEMMEM);
  for (float size : {1.0f, 2.0f}) {
    SCOPED_TRACE(size);
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      // Setting the target resets the viewport to its full size, so the clip rectangle has to be
      // set after it in each pass.
      ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
      ClipToRect(0, 0, kSide, kSide);
      ClearTo(0xFF304050);
      device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(size));
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
               D3DTA_CURRENT);
      device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      DrawPoints(points, kPointFvf);
      ASSERT_EQ(device_->GetRenderTargetData(surface, copy), D3D_OK);
      D3DLOCKED_RECT locked;
      ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      std::vector<std::uint32_t>& result = results[path == RasterPath::kFast ? 0 : 1];
      for (int y = 0; y < kSide; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(locked.pBits) +
                                                                 y * locked.Pitch);
        // Only the 37 visible pixels of a row are kept. The padding has no defined contents, and
        // comparing it could report a difference where none can be seen.
        result.insert(result.end(), row, row + kSide);
      }
      copy->UnlockRect();
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// Point-sprite lists, as snowfall draws them: many small overlapping
// squares of one texture, mostly mapped one texel per pixel at fractional
// positions (which the list path shades many at once), mixed with sizes
// that are not (which leave it, between queued ones), squares cut by the
// viewport or outside it, random colours, one or two stages (the second
// with its own texture or none bound), filtered or not, wrapped or
// clamped, every blend. The fast path must give the reference's pixels.
TEST_F(EffectsTest, PointSpriteListsMatchTheReferencePixelForPixel) {
  std::mt19937 random(47);
  auto pick = [&](int limit) { return int(random() % unsigned(limit)); };
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  auto unit = [&] { return uniform(random); };
  const DWORD blends[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             {D3DBLEND_ONE, D3DBLEND_ZERO},
                             {D3DBLEND_ONE, D3DBLEND_ONE}};
  const int sides[] = {1, 3, 4, 8, 16, 24, 64};
  for (int scene = 0; scene < 60; ++scene) {
    SCOPED_TRACE(scene);
    const int side = sides[pick(7)];
    const bool mixedSizes = pick(3) == 0;
    const int count = pick(4) == 0 ? 1 + pick(6) : 20 + pick(400);
    std::vector<SizedPointVertex> sprites(count);
    for (SizedPointVertex& sprite : sprites) {
      const bool onSixteenths = pick(2) == 0;
      // Half the positions are multiples of 1/16 from 10 pixels before the frame to nearly 10 past
      // it; the others are arbitrary floats over a similar range.
      const float x = onSixteenths ? float(pick(16 * (kWidth + 20)) - 160) / 16 : unit() * 80 - 8;
      const float y = onSixteenths ? float(pick(16 * (kHeight + 20)) - 160) / 16 : unit() * 64 - 8;
      // The usual size equals the texture's side, so a sprite shows one texel per pixel. In about
      // a third of the scenes a third of the sprites instead get a size from 1.5 to 11.5, which
      // stretches or shrinks the texture.
      const float size = mixedSizes && pick(3) == 0 ? 1.5f + unit() * 10 : float(side);
      sprite = SizedPointVertex{x, y, 0, size, D3DCOLOR(random())};
    }
    // The format without alpha must read as opaque even though the random texels put arbitrary
    // bits in its unused byte.
    const D3DFORMAT format = pick(3) == 0 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
    IDirect3DTexture9* textures[2] = {
        MakeTexture(side, side, [&](int, int) { return D3DCOLOR(random()); }, format),
        pick(3) == 0 ? nullptr : MakeTexture(side, side, [&](int, int) { return D3DCOLOR(random()); })};
    const bool twoStages = pick(2) == 0;
    const auto& blend = blends[pick(3)];
    const BOOL blending = pick(5) != 0;
    const DWORD filter = pick(2) == 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    const DWORD address = pick(2) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    const DWORD alphaOp = pick(2) == 0 ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
    const D3DCOLOR background = D3DCOLOR(random());
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClipToRect(2, 3, 58, 42);
      ClearTo(background);
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, blending);
      device_->SetRenderState(D3DRS_SRCBLEND, blend[0]);
      device_->SetRenderState(D3DRS_DESTBLEND, blend[1]);
      UseFilter(filter);
      for (DWORD stage = 0; stage < 2; ++stage) {
        device_->SetTexture(stage, textures[stage]);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSU, address);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSV, address);
      }
      SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, alphaOp, D3DTA_TEXTURE,
               D3DTA_DIFFUSE);
      if (twoStages) {
        // Multiplies the first stage's colour by the second texture and passes the alpha on
        // unchanged.
        SetStage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT,
                 D3DTA_CURRENT);
      }
      // A one-stage scene has to disable stage 1 explicitly, because an earlier two-stage scene
      // may have left it on.
      device_->SetTextureStageState(twoStages ? 2 : 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
      device_->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
      DrawPoints(sprites, kSizedPointFvf);
      device_->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

}  // namespace
}  // namespace d3d_test
