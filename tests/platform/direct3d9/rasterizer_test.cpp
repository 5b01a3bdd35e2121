// Conformance of the rasteriser through the device, on both drawing paths:
// texel-exact 2-D quads, the fill rule, winding and culling, clipping to the
// viewport, texture addressing and coordinate transforms.
#include <random>

#include "device_fixture.h"
#include "tests/support/case_names.h"

namespace d3d_test {
namespace {

using platform::d3d::RasterPath;

D3DCOLOR PatternTexel(int x, int y) {
  return 0xFF000000u | (std::uint32_t(x * 37 + y * 11) & 0xFF) << 16 |
         (std::uint32_t(x * 5 + y * 97) & 0xFF) << 8 | (std::uint32_t(x ^ y) * 29 & 0xFF);
}

class RasterizerTest : public DeviceTest, public ::testing::WithParamInterface<RasterPath> {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    platform::d3d::SetRasterPath(device_, GetParam());
    ClipToRect(0, 0, kWidth, kHeight);
    UseTextureStage();
    ClearTo(0xFF000000);
  }

  // The engine's unit quad (0..1, FVF 0x252) scaled and moved by the world.
  IDirect3DVertexBuffer9* UnitQuad() {
    const std::vector<FullVertex> quad = {{0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                                          {1, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1, 0, 1, 0},
                                          {0, 1, 0, 0, 0, 0, 0xFFFFFFFF, 0, 1, 0, 1},
                                          {1, 1, 0, 0, 0, 0, 0xFFFFFFFF, 1, 1, 1, 1}};
    return MakeBuffer(quad, kFullFvf);
  }

  void PlaceWorld(float x, float y, float width, float height) {
    D3DXMATRIX scaling, translation, world;
    D3DXMatrixScaling(&scaling, width, height, 1);
    D3DXMatrixTranslation(&translation, x, y, 0);
    D3DXMatrixMultiply(&world, &scaling, &translation);
    device_->SetTransform(D3DTS_WORLD, &world);
  }

  // The world scaled, then turned by `angle` (radians), then moved.
  void TurnWorld(float x, float y, float width, float height, float angle) {
    D3DXMATRIX scaling, rotation, translation, scaled, world;
    D3DXMatrixScaling(&scaling, width, height, 1);
    D3DXMatrixRotationZ(&rotation, angle);
    D3DXMatrixTranslation(&translation, x, y, 0);
    D3DXMatrixMultiply(&scaled, &scaling, &rotation);
    D3DXMatrixMultiply(&world, &scaled, &translation);
    device_->SetTransform(D3DTS_WORLD, &world);
  }
};

// The tests that draw on both paths themselves and compare them.
class RasterPathComparisonTest : public RasterizerTest {};

struct Placement {
  int x, y, width, height;
};

TEST_P(RasterizerTest, UnitQuadReproducesTheTextureExactlyUnderBilinearFiltering) {
  const Placement placements[] = {{0, 0, 64, 48}, {3, 5, 17, 9}, {10, 7, 1, 1}, {50, 40, 30, 20},
                                  {-4, -3, 12, 10}};
  IDirect3DVertexBuffer9* quad = UnitQuad();
  for (const Placement& place : placements) {
    SCOPED_TRACE(testing::Message() << place.x << "," << place.y << " " << place.width << "x"
                                    << place.height);
    ClearTo(0xFF000000);
    device_->SetTexture(0, MakeTexture(place.width, place.height, PatternTexel));
    PlaceWorld(float(place.x), float(place.y), float(place.width), float(place.height));
    DrawStrip(quad, sizeof(FullVertex), kFullFvf, 2);
    const auto pixels = BackBuffer();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = x >= place.x && x < place.x + place.width && y >= place.y &&
                            y < place.y + place.height;
        const D3DCOLOR expected = inside ? PatternTexel(x - place.x, y - place.y) : 0xFF000000;
        ASSERT_EQ(pixels.At(x, y), expected) << "at " << x << "," << y;
      }
    }
  }
}

TEST_P(RasterizerTest, FlippedSpriteMirrorsTheTextureThroughTheCoordinateTransform) {
  IDirect3DVertexBuffer9* quad = UnitQuad();
  device_->SetTexture(0, MakeTexture(13, 6, PatternTexel));
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  D3DXMATRIX flip;
  D3DXMatrixIdentity(&flip);
  flip._11 = -1;
  flip._31 = 1;
  device_->SetTransform(D3DTS_TEXTURE0, &flip);
  PlaceWorld(4, 2, 13, 6);
  DrawStrip(quad, sizeof(FullVertex), kFullFvf, 2);
  const auto pixels = BackBuffer();
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 13; ++x) {
      ASSERT_EQ(pixels.At(4 + x, 2 + y), PatternTexel(12 - x, y)) << x << "," << y;
    }
  }
}

TEST_P(RasterizerTest, SecondCoordinateSetIsChosenByTexCoordIndex) {
  // Set 0 maps the whole texture, set 1 only its texel (1, 0).
  const std::vector<FullVertex> quad = {{0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0.5f, 0.25f},
                                        {8, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1, 0, 0.5f, 0.25f},
                                        {0, 8, 0, 0, 0, 0, 0xFFFFFFFF, 0, 1, 0.5f, 0.25f},
                                        {8, 8, 0, 0, 0, 0, 0xFFFFFFFF, 1, 1, 0.5f, 0.25f}};
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->SetTexture(0, MakeTexture(2, 2, PatternTexel));
  device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
  DrawStrip(MakeBuffer(quad, kFullFvf), sizeof(FullVertex), kFullFvf, 2);
  const auto pixels = BackBuffer();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(pixels.At(x, y), PatternTexel(1, 0)) << x << "," << y;
    }
  }
}

// Quads and triangles whose edges run exactly through pixel centres, drawn
// additively: every pixel of the covered square is hit exactly once.
TEST_P(RasterizerTest, TopLeftRuleNeitherOverlapsNorLeavesGapsOnSharedEdges) {
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40404040);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  ClearTo(0x00000000);
  // With the view's half-pixel shift, x + 0.5 lies on pixel centre x.
  std::vector<TexturedVertex> triangles;
  auto add = [&](float ax, float ay, float bx, float by, float cx, float cy) {
    triangles.push_back({ax + 0.5f, ay + 0.5f, 0, 0, 0});
    triangles.push_back({bx + 0.5f, by + 0.5f, 0, 0, 0});
    triangles.push_back({cx + 0.5f, cy + 0.5f, 0, 0, 0});
  };
  // Four quads of a 2 × 2 grid over 4..20, each as two triangles.
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      const float l = 4 + 8.0f * column, t = 4 + 8.0f * row, r = l + 8, b = t + 8;
      add(l, t, r, t, l, b);
      add(r, t, r, b, l, b);
    }
  }
  // A fan of eight triangles around (30, 12) with diagonal edges.
  const float fan[9][2] = {{26, 8}, {30, 8}, {34, 8}, {34, 12}, {34, 16},
                           {30, 16}, {26, 16}, {26, 12}, {26, 8}};
  for (int index = 0; index < 8; ++index) {
    add(30, 12, fan[index][0], fan[index][1], fan[index + 1][0], fan[index + 1][1]);
  }
  device_->SetFVF(kTexturedFvf);
  device_->SetStreamSource(0, MakeBuffer(triangles, kTexturedFvf), 0, sizeof(TexturedVertex));
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(triangles.size() / 3)), D3D_OK);
  const auto pixels = BackBuffer();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inGrid = x >= 4 && x < 20 && y >= 4 && y < 20;
      const bool inFan = x >= 26 && x < 34 && y >= 8 && y < 16;
      // The windowed back buffer has no alpha of its own: only colour counts.
      ASSERT_EQ(pixels.At(x, y) & 0x00FFFFFF, inGrid || inFan ? 0x404040u : 0u)
          << "at " << x << "," << y;
    }
  }
}

struct CullCase {
  DWORD cullMode;
  bool clockwiseDrawn;
  bool counterClockwiseDrawn;
};

TEST_P(RasterizerTest, StripsAlternateWindingAndCullModesDropTheRightSide) {
  const CullCase cases[] = {{D3DCULL_CCW, true, false},
                            {D3DCULL_CW, false, true},
                            {D3DCULL_NONE, true, true}};
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  // The same quad as a strip in clockwise and in counter-clockwise order.
  IDirect3DVertexBuffer9* clockwise = MakeBuffer(QuadStrip(2, 2, 12, 12), kTexturedFvf);
  const auto mirrored = QuadStrip(22, 2, 32, 12);
  IDirect3DVertexBuffer9* counterClockwise =
      MakeBuffer(std::vector<TexturedVertex>{mirrored[1], mirrored[0], mirrored[3], mirrored[2]},
                 kTexturedFvf);
  for (const CullCase& test : cases) {
    SCOPED_TRACE(test.cullMode);
    ClearTo(0xFF000000);
    device_->SetRenderState(D3DRS_CULLMODE, test.cullMode);
    DrawStrip(clockwise, sizeof(TexturedVertex), kTexturedFvf, 2);
    DrawStrip(counterClockwise, sizeof(TexturedVertex), kTexturedFvf, 2);
    const auto pixels = BackBuffer();
    // Both triangles of each strip, i.e. two opposite corners of each quad.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{11, 11}}) {
      EXPECT_EQ(pixels.At(x, y) == 0xFFFFFFFF, test.clockwiseDrawn);
      EXPECT_EQ(pixels.At(x + 20, y) == 0xFFFFFFFF, test.counterClockwiseDrawn);
    }
  }
}

TEST_P(RasterizerTest, DrawingStaysInsideTheViewport) {
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  ClipToRect(10, 8, 20, 16);
  // Far larger than the viewport.
  const std::vector<TexturedVertex> quad = QuadStrip(-500, -500, 900, 900);
  DrawStrip(MakeBuffer(quad, kTexturedFvf), sizeof(TexturedVertex), kTexturedFvf, 2);
  const auto pixels = BackBuffer();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 8 && y < 24;
      ASSERT_EQ(pixels.At(x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    }
  }
}

TEST_P(RasterizerTest, DepthOutsideZeroToOneIsClippedAndZeroIsKept) {
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  auto drawAtDepth = [&](float z) {
    ClearTo(0xFF000000);
    std::vector<TexturedVertex> quad = QuadStrip(0, 0, 8, 8);
    for (auto& vertex : quad) {
      vertex.z = z;
    }
    DrawStrip(MakeBuffer(quad, kTexturedFvf), sizeof(TexturedVertex), kTexturedFvf, 2);
    return BackBuffer().At(4, 4) == 0xFFFFFFFF;
  };
  EXPECT_TRUE(drawAtDepth(0.0f));
  EXPECT_TRUE(drawAtDepth(100.0f));  // the far plane of the 2-D projection
  EXPECT_FALSE(drawAtDepth(-0.01f));
  EXPECT_FALSE(drawAtDepth(100.5f));
}

struct AddressCase {
  DWORD addressU;
  D3DCOLOR left;   // pixel 0 of the row, at u = -0.75
  D3DCOLOR right;  // pixel 7, at u = 1.75
};

TEST_P(RasterizerTest, ClampAndWrapAddressEachAxis) {
  // Two texels, red then green; the quad maps u = -1 .. 3 across 8 pixels.
  const AddressCase cases[] = {{D3DTADDRESS_CLAMP, 0xFFFF0000, 0xFF00FF00},
                               {D3DTADDRESS_WRAP, 0xFFFF0000, 0xFF00FF00}};
  IDirect3DTexture9* texture =
      MakeTexture(2, 1, [](int x, int) { return x == 0 ? 0xFFFF0000 : 0xFF00FF00; });
  device_->SetTexture(0, texture);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  IDirect3DVertexBuffer9* quad = MakeBuffer(QuadStrip(0, 0, 8, 1, -1, 0, 3, 1), kTexturedFvf);
  for (const AddressCase& test : cases) {
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, test.addressU);
    DrawStrip(quad, sizeof(TexturedVertex), kTexturedFvf, 2);
    const auto pixels = BackBuffer();
    // Pixel x samples u = -1 + (x + 0.5) / 2: texel index floor(2u).
    std::vector<D3DCOLOR> row;
    for (int x = 0; x < 8; ++x) {
      row.push_back(pixels.At(x, 0));
    }
    if (test.addressU == D3DTADDRESS_CLAMP) {
      EXPECT_EQ(row, (std::vector<D3DCOLOR>{0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00,
                                            0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}));
    } else {
      EXPECT_EQ(row, (std::vector<D3DCOLOR>{0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00,
                                            0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00}));
    }
  }
}

TEST_P(RasterizerTest, GouraudInterpolatesDiffuseColourAndAlpha) {
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // Corners at pixel centres 0 and 8: red rises along x, alpha along y.
  const std::vector<FullVertex> quad = {
      {0.5f, 0.5f, 0, 0, 0, 0, 0x00000000, 0, 0, 0, 0},
      {8.5f, 0.5f, 0, 0, 0, 0, 0x00FF0000, 0, 0, 0, 0},
      {0.5f, 8.5f, 0, 0, 0, 0, 0xFF000000, 0, 0, 0, 0},
      {8.5f, 8.5f, 0, 0, 0, 0, 0xFFFF0000, 0, 0, 0, 0}};
  DrawStrip(MakeBuffer(quad, kFullFvf), sizeof(FullVertex), kFullFvf, 2);
  const auto pixels = BackBuffer();
  EXPECT_EQ(pixels.At(0, 0), 0x00000000u);
  EXPECT_EQ(pixels.At(4, 4), 0x80800000u);
  EXPECT_EQ(pixels.At(7, 0), 0x00DF0000u);  // 255 × 7 / 8 = 223.1
  EXPECT_EQ(pixels.At(0, 7), 0xDF000000u);
}

// Random scenes drawn on both paths must agree pixel for pixel: quads at
// integer and fractional places, flipped or not, any blend and stage set-up.
TEST_P(RasterPathComparisonTest, FastPathsMatchTheReferencePixelForPixel) {
  std::mt19937 random(7);
  auto pick = [&](int limit) { return int(random() % unsigned(limit)); };
  const DWORD blends[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             {D3DBLEND_ONE, D3DBLEND_ZERO},
                             {D3DBLEND_ONE, D3DBLEND_ONE}};
  const DWORD arguments[] = {D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_DIFFUSE};
  const DWORD operations[] = {D3DTOP_SELECTARG1, D3DTOP_MODULATE};
  for (int scene = 0; scene < 60; ++scene) {
    SCOPED_TRACE(scene);
    std::vector<TexturedVertex> strips;
    const int width = 1 + pick(30), height = 1 + pick(30);
    for (int quad = 0; quad < 6; ++quad) {
      const float fraction = pick(3) == 0 ? float(pick(256)) / 256 : 0.0f;
      const float x = float(pick(60) - 10) + fraction, y = float(pick(50) - 10) + fraction;
      const bool flipped = pick(2) == 0;
      for (const TexturedVertex& vertex :
           QuadStrip(x, y, x + float(width), y + float(height), flipped ? 1.0f : 0.0f, 0,
                     flipped ? 0.0f : 1.0f, 1)) {
        strips.push_back(vertex);
      }
    }
    IDirect3DTexture9* texture = MakeTexture(width, height, [&](int, int) {
      return D3DCOLOR(random()) & (pick(4) == 0 ? 0x00FFFFFF : 0xFFFFFFFF);
    });
    IDirect3DVertexBuffer9* buffer = MakeBuffer(strips, kTexturedFvf);
    const auto& blend = blends[pick(3)];
    // Plain texels (tiles, sprites) are blended a whole rectangle at once.
    const bool plainTexels = pick(3) == 0;
    const DWORD colorOp = plainTexels ? D3DTOP_SELECTARG1 : operations[pick(2)];
    const DWORD alphaOp = plainTexels ? D3DTOP_SELECTARG1 : operations[pick(2)];
    const DWORD colorArg = plainTexels ? D3DTA_TEXTURE : arguments[pick(2)];
    const DWORD alphaArg = plainTexels ? D3DTA_TEXTURE : arguments[pick(3)];
    const D3DCOLOR factor = D3DCOLOR(random());
    const D3DCOLOR background = D3DCOLOR(random());
    const DWORD address = pick(2) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClipToRect(2, 3, 50, 40);
      ClearTo(background);
      device_->SetTexture(0, texture);
      device_->SetRenderState(D3DRS_SRCBLEND, blend[0]);
      device_->SetRenderState(D3DRS_DESTBLEND, blend[1]);
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
      device_->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
      device_->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
      device_->SetTextureStageState(0, D3DTSS_COLORARG1, colorArg);
      device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
      device_->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
      device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaArg);
      device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
      device_->SetFVF(kTexturedFvf);
      device_->SetStreamSource(0, buffer, 0, sizeof(TexturedVertex));
      for (UINT quad = 0; quad < 6; ++quad) {
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * quad, 2), D3D_OK);
      }
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// Texels in runs of one alpha class (clear, solid, translucent), so that
// whole groups of pixels are skipped or copied as well as blended.
class TexelRuns {
 public:
  explicit TexelRuns(std::mt19937& random) : random_(random) {}
  D3DCOLOR Next() {
    if (left_ == 0) {
      left_ = 1 + random_() % 20;
      alphaClass_ = random_() % 3;
    }
    --left_;
    const D3DCOLOR texel = D3DCOLOR(random_());
    return alphaClass_ == 0 ? texel & 0x00FFFFFF : alphaClass_ == 1 ? texel | 0xFF000000 : texel;
  }

 private:
  std::mt19937& random_;
  unsigned left_ = 0;
  unsigned alphaClass_ = 0;
};

// Rectangles mapped one texel per pixel at random subpixel offsets on each
// axis, mirrored or not on each, wider than a span chunk, through either
// addressing mode per axis, on opaque and translucent textures, with the
// stage set-ups the engine uses (plain texels, glyph colour, tints, a
// second modulating stage): the fast path must give the reference's pixels.
TEST_P(RasterPathComparisonTest, FractionalRectanglesMatchTheReferencePixelForPixel) {
  // A back buffer wider than a span chunk.
  ResizeBackBuffer(300, 40);
  std::mt19937 random(23);
  auto pick = [&](int limit) { return int(random() % unsigned(limit)); };
  TexelRuns runs(random);
  auto makeTexture = [&](int width, int height, D3DFORMAT format) {
    return MakeTexture(width, height, [&](int, int) { return runs.Next(); }, format);
  };
  enum SetUp { kPlain, kGlyph, kTint, kTwoStages, kSetUpCount };
  const DWORD blends[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             {D3DBLEND_ONE, D3DBLEND_ZERO},
                             {D3DBLEND_ONE, D3DBLEND_ONE}};
  const D3DCOLOR factorAlphas[] = {0x00000000, 0xFF000000, 0x80000000, 0x01000000};
  for (int scene = 0; scene < 80; ++scene) {
    SCOPED_TRACE(scene);
    const int width = 1 + pick(pick(3) == 0 ? 200 : 40), height = 1 + pick(30);
    const D3DFORMAT format = pick(4) == 0 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
    const int secondWidth = 1 + pick(40), secondHeight = 1 + pick(40);
    IDirect3DTexture9* textures[2] = {makeTexture(width, height, format),
                                      makeTexture(secondWidth, secondHeight, D3DFMT_A8R8G8B8)};
    std::vector<FullVertex> strips;
    for (int quad = 0; quad < 4; ++quad) {
      // Whole 1/256 steps, or anything a float gives.
      auto offset = [&] {
        return pick(2) == 0 ? float(pick(256)) / 256 : float(random() % 4096) / 4096;
      };
      const float x = float(pick(120) - 20) + offset(), y = float(pick(40) - 10) + offset();
      const bool mirrorU = pick(3) == 0, mirrorV = pick(4) == 0;
      const float u0 = mirrorU ? 1.0f : 0.0f, v0 = mirrorV ? 1.0f : 0.0f;
      // The second set maps the second texture one texel per pixel too,
      // from its own origin.
      const float s0 = float(pick(5)) / 4, t0 = float(pick(5)) / 4;
      const float s1 = s0 + float(width) / float(secondWidth);
      const float t1 = t0 + float(height) / float(secondHeight);
      const float right = x + float(width), bottom = y + float(height);
      strips.push_back({x, y, 0, 0, 0, 0, 0xFFFFFFFF, u0, v0, s0, t0});
      strips.push_back({right, y, 0, 0, 0, 0, 0xFFFFFFFF, 1 - u0, v0, s1, t0});
      strips.push_back({x, bottom, 0, 0, 0, 0, 0xFFFFFFFF, u0, 1 - v0, s0, t1});
      strips.push_back({right, bottom, 0, 0, 0, 0, 0xFFFFFFFF, 1 - u0, 1 - v0, s1, t1});
    }
    IDirect3DVertexBuffer9* buffer = MakeBuffer(strips, kFullFvf);
    const SetUp setUp = SetUp(pick(kSetUpCount));
    const auto& blend = blends[pick(4)];
    const D3DCOLOR factor = (D3DCOLOR(random()) & 0x00FFFFFF) | factorAlphas[pick(4)];
    const D3DCOLOR background = D3DCOLOR(random());
    const DWORD addressU = pick(2) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    const DWORD addressV = pick(2) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClipToRect(0, 0, 300, 40);
      UseTextureStage();
      ClearTo(background);
      device_->SetRenderState(D3DRS_SRCBLEND, blend[0]);
      device_->SetRenderState(D3DRS_DESTBLEND, blend[1]);
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
      for (DWORD stage = 0; stage < 2; ++stage) {
        device_->SetTexture(stage, textures[stage]);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSU, addressU);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSV, addressV);
        device_->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
      }
      if (setUp == kGlyph || setUp == kTint) {
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP,
                                      setUp == kGlyph ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1,
                                      setUp == kGlyph ? D3DTA_TEXTURE : D3DTA_TFACTOR);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
      }
      if (setUp == kTwoStages) {
        ModulateSecondStage();
      }
      device_->SetFVF(kFullFvf);
      device_->SetStreamSource(0, buffer, 0, sizeof(FullVertex));
      for (UINT quad = 0; quad < 4; ++quad) {
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * quad, 2), D3D_OK);
      }
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// Tile layers as the engine draws them, every tile two triangles of one
// list whose shared corners repeat: tiles taller than a band of rows and
// wider than a chunk, at integer and fractional camera offsets, some
// mirrored, cut by the viewport, one stretched far out past the guard band
// and one with a corner pulled off the rectangle among them, through the
// stage set-ups of tiles, glyphs and light maps.
TEST_P(RasterPathComparisonTest, TileLayersInOneListMatchTheReferencePixelForPixel) {
  ResizeBackBuffer(180, 100);
  std::mt19937 random(31);
  auto pick = [&](int limit) { return int(random() % unsigned(limit)); };
  TexelRuns runs(random);
  enum SetUp { kPlain, kGlyph, kLightMap, kSetUpCount };
  for (int scene = 0; scene < 40; ++scene) {
    SCOPED_TRACE(scene);
    const int tileWidth = 1 + pick(pick(3) == 0 ? 140 : 40);
    const int tileHeight = 1 + pick(70);
    const int atlasColumns = 1 + pick(3), atlasRows = 1 + pick(2);
    IDirect3DTexture9* atlas = MakeTexture(tileWidth * atlasColumns, tileHeight * atlasRows,
                                           [&](int, int) { return runs.Next(); });
    IDirect3DTexture9* lightMap = MakeTexture(1 + pick(50), 1 + pick(50),
                                              [&](int, int) { return runs.Next(); });
    auto offset = [&] {
      const int kind = pick(3);
      return kind == 0 ? 0.0f : kind == 1 ? float(pick(256)) / 256 : float(random() % 4096) / 4096;
    };
    const float cameraX = float(pick(tileWidth)) + offset();
    const float cameraY = float(pick(tileHeight)) + offset();
    const D3DCOLOR diffuse = pick(2) == 0 ? 0xFFFFFFFF : D3DCOLOR(random());
    std::vector<FullVertex> vertices;
    // The tile at this place in the list has its bottom right corner
    // pulled out, so the rectangles before and after it are not its halves.
    const int skewedTile = pick(12);
    int tiles = 0;
    auto addTile = [&](float left, float top, float right, float bottom, float u0, float v0,
                       float u1, float v1) {
      const float pull = tiles++ == skewedTile ? 0.37f : 0.0f;
      const FullVertex tl{left, top, 0, 0, 0, 0, diffuse, u0, v0, 0, 0};
      const FullVertex tr{right, top, 0, 0, 0, 0, diffuse, u1, v0, 1, 0};
      const FullVertex bl{left, bottom, 0, 0, 0, 0, diffuse, u0, v1, 0, 1};
      const FullVertex br{right + pull, bottom + pull, 0, 0, 0, 0, diffuse, u1, v1, 1, 1};
      vertices.insert(vertices.end(), {tl, tr, bl, tr, br, bl});
    };
    for (int row = 0; row * tileHeight - cameraY < 100; ++row) {
      for (int column = 0; column * tileWidth - cameraX < 180; ++column) {
        const int cell = pick(atlasColumns * atlasRows);
        float u0 = float(cell % atlasColumns) / float(atlasColumns);
        float u1 = u0 + 1.0f / float(atlasColumns);
        float v0 = float(cell / atlasColumns) / float(atlasRows);
        float v1 = v0 + 1.0f / float(atlasRows);
        if (pick(5) == 0) {
          std::swap(u0, u1);
        }
        if (pick(6) == 0) {
          std::swap(v0, v1);
        }
        const float left = float(column * tileWidth) - cameraX;
        const float top = float(row * tileHeight) - cameraY;
        addTile(left, top, left + float(tileWidth), top + float(tileHeight), u0, v0, u1, v1);
      }
      if (row == 1) {
        addTile(-9000.0f, float(tileHeight) - cameraY, 60.0f, 2.0f * float(tileHeight) - cameraY, 0,
                0, 1, 1);
      }
    }
    IDirect3DVertexBuffer9* buffer = MakeBuffer(vertices, kFullFvf);
    const SetUp setUp = SetUp(pick(kSetUpCount));
    const bool blended = pick(4) != 0;
    const D3DCOLOR factor = D3DCOLOR(random());
    const D3DCOLOR background = D3DCOLOR(random());
    const DWORD addressU = pick(2) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    const DWORD addressV = pick(2) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClipToRect(0, 0, 180, 100);
      UseTextureStage();
      ClearTo(background);
      device_->SetRenderState(D3DRS_SRCBLEND, blended ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
      device_->SetRenderState(D3DRS_DESTBLEND, blended ? D3DBLEND_INVSRCALPHA : D3DBLEND_ZERO);
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
      device_->SetTexture(0, atlas);
      device_->SetTexture(1, lightMap);
      for (DWORD stage = 0; stage < 2; ++stage) {
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSU, addressU);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSV, addressV);
        device_->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
      }
      if (setUp == kGlyph) {
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
      }
      if (setUp == kLightMap) {
        ModulateSecondStage();
      }
      device_->SetFVF(kFullFvf);
      device_->SetStreamSource(0, buffer, 0, sizeof(FullVertex));
      ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(vertices.size() / 3)), D3D_OK);
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// Sprites rotated and scaled by the world matrix, with Gouraud colour, any
// stage operation, a second stage on its own coordinate set, bilinear filtering and either
// addressing mode, on both paths: the span path must give the reference's
// pixels exactly.
TEST_P(RasterPathComparisonTest, TransformedQuadsMatchTheReferencePixelForPixel) {
  std::mt19937 random(11);
  auto pick = [&](int limit) { return int(random() % unsigned(limit)); };
  auto unit = [&] { return float(random() % 4096) / 4096; };
  const DWORD blends[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             {D3DBLEND_ONE, D3DBLEND_ZERO},
                             {D3DBLEND_ONE, D3DBLEND_ONE},
                             {D3DBLEND_ZERO, D3DBLEND_SRCALPHA}};
  const DWORD arguments[] = {D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTA_CURRENT,
                             D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE};
  const DWORD operations[] = {D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, D3DTOP_MODULATE, D3DTOP_ADD,
                              D3DTOP_BLENDTEXTUREALPHA};
  const DWORD filters[] = {D3DTEXF_LINEAR, D3DTEXF_POINT};
  for (int scene = 0; scene < 60; ++scene) {
    SCOPED_TRACE(scene);
    auto randomTexel = [&](int, int) {
      return D3DCOLOR(random()) & (pick(4) == 0 ? 0x00FFFFFF : 0xFFFFFFFF);
    };
    IDirect3DTexture9* textures[2] = {MakeTexture(1 + pick(20), 1 + pick(20), randomTexel),
                                      MakeTexture(1 + pick(9), 1 + pick(9), randomTexel)};
    std::vector<FullVertex> corners = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {1, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0},
                                       {0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 2},
                                       {1, 1, 0, 0, 0, 0, 0, 1, 1, 2, 2}};
    const bool gouraud = pick(2) == 0;
    for (FullVertex& corner : corners) {
      corner.diffuse = gouraud ? D3DCOLOR(random()) : 0xFFFFFFFF;
      corner.u0 = corner.u0 * (0.5f + 2 * unit()) - unit();
    }
    IDirect3DVertexBuffer9* quad = MakeBuffer(corners, kFullFvf);
    const auto& blend = blends[pick(4)];
    // Each axis on its own, so that spans also meet the vector filter's
    // clamping on both axes and its wrapping on both.
    const DWORD addressU = pick(2) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    const DWORD addressV = pick(2) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    const DWORD filter = filters[pick(2)];
    const bool twoStages = pick(2) == 0;
    const DWORD stageValues[2][6] = {
        {operations[pick(5)], arguments[pick(6)], arguments[pick(3)], operations[pick(5)],
         arguments[pick(6)], arguments[pick(3)]},
        {operations[pick(5)], arguments[pick(6)], arguments[pick(4)], operations[pick(5)],
         arguments[pick(6)], arguments[pick(4)]}};
    struct Placement {
      float x, y, width, height, angle;
    };
    std::vector<Placement> placements;
    for (int sprite = 0; sprite < 5; ++sprite) {
      const bool aligned = pick(3) == 0;  // a fractional 1:1 rectangle
      placements.push_back({unit() * 60 - 5, unit() * 50 - 5,
                            aligned ? 20.0f : 3 + unit() * 30, aligned ? 20.0f : 3 + unit() * 30,
                            aligned ? 0.0f : unit() * 6.2832f});
    }
    const D3DCOLOR factor = D3DCOLOR(random());
    const D3DCOLOR background = D3DCOLOR(random());
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClipToRect(2, 3, 58, 42);
      ClearTo(background);
      device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      device_->SetRenderState(D3DRS_SRCBLEND, blend[0]);
      device_->SetRenderState(D3DRS_DESTBLEND, blend[1]);
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
      for (DWORD stage = 0; stage < 2; ++stage) {
        device_->SetTexture(stage, textures[stage]);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSU, addressU);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSV, addressV);
        device_->SetSamplerState(stage, D3DSAMP_MAGFILTER, filter);
        device_->SetSamplerState(stage, D3DSAMP_MINFILTER, filter);
        device_->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        const DWORD states[6] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                 D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
        for (int state = 0; state < 6; ++state) {
          device_->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(states[state]),
                                        stageValues[stage][state]);
        }
      }
      if (!twoStages) {
        device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      }
      for (const Placement& place : placements) {
        TurnWorld(place.x, place.y, place.width, place.height, place.angle);
        DrawStrip(quad, sizeof(FullVertex), kFullFvf, 2);
      }
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// How a scaled, unrotated quad reads its texture: texels per pixel on each
// axis (negative: mirrored), where its coordinates start, and the texture.
struct ScaledCase {
  float texelsPerPixelX, texelsPerPixelY;
  float startU, startV;
  int textureWidth, textureHeight;
  DWORD addressU, addressV;
};

// Quads scaled without rotation read every pixel of a row from the same
// two texel rows; slow and fast spans along them, mirrored or not, crossing
// the texture's edges in either addressing mode, on power-of-two sizes and
// others, wide and narrow (spans shorter than a vector group), must give
// the reference's pixels.
TEST_P(RasterPathComparisonTest, ScaledQuadsMatchTheReferencePixelForPixel) {
  const ScaledCase cases[] = {
      {0.4f, 0.6f, 0.1f, 0.2f, 16, 16, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
      {-0.55f, 0.5f, 1.0f, -0.3f, 16, 8, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
      {0.7f, -0.9f, -0.6f, 1.2f, 13, 7, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP},
      {1.3f, 1.0f, -0.25f, 0.0f, 32, 16, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
      {-1.6f, 0.8f, 1.4f, 0.1f, 13, 7, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP},
      {1.65f, 1.1f, 0.3f, 0.6f, 9, 5, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
      {3.2f, 0.3f, -0.7f, 0.0f, 64, 4, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP},
      {-2.5f, 2.0f, 0.9f, 0.4f, 11, 6, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
      {-1.2f, 0.9f, 1.1f, 0.2f, 24, 8, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
      {1.45f, 1.0f, -0.8f, 0.0f, 16, 8, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP},
  };
  std::mt19937 random(13);
  auto unit = [&] { return float(random() % 4096) / 4096; };
  const std::vector<FullVertex> corners = {{0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                                           {1, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1, 0, 0, 0},
                                           {0, 1, 0, 0, 0, 0, 0xFFFFFFFF, 0, 1, 0, 0},
                                           {1, 1, 0, 0, 0, 0, 0xFFFFFFFF, 1, 1, 0, 0}};
  IDirect3DVertexBuffer9* quad = MakeBuffer(corners, kFullFvf);
  for (const ScaledCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.texelsPerPixelX << " x " << test.texelsPerPixelY
                                    << " texels per pixel on " << test.textureWidth << "x"
                                    << test.textureHeight);
    IDirect3DTexture9* texture = MakeTexture(test.textureWidth, test.textureHeight, [&](int, int) {
      return D3DCOLOR(random()) & (random() % 4 == 0 ? 0x00FFFFFF : 0xFFFFFFFF);
    });
    struct Placement {
      float x, y, width, height;
    };
    std::vector<Placement> placements;
    for (int sprite = 0; sprite < 6; ++sprite) {
      const bool narrow = sprite % 3 == 0;
      const float width = narrow ? 2 + unit() * 6 : 10 + unit() * 50;
      placements.push_back({unit() * 40 - 5, unit() * 30 - 5, width, 3 + unit() * 30});
    }
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClearTo(0xFF306090);
      device_->SetTexture(0, texture);
      device_->SetSamplerState(0, D3DSAMP_ADDRESSU, test.addressU);
      device_->SetSamplerState(0, D3DSAMP_ADDRESSV, test.addressV);
      device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
      for (const Placement& place : placements) {
        // The texture transform maps the quad's 0..1 to the case's texels.
        D3DXMATRIX coordinates;
        D3DXMatrixIdentity(&coordinates);
        coordinates._11 = test.texelsPerPixelX * place.width / float(test.textureWidth);
        coordinates._22 = test.texelsPerPixelY * place.height / float(test.textureHeight);
        coordinates._31 = test.startU;
        coordinates._32 = test.startV;
        device_->SetTransform(D3DTS_TEXTURE0, &coordinates);
        D3DXMATRIX scaling, translation, world;
        D3DXMatrixScaling(&scaling, place.width, place.height, 1);
        D3DXMatrixTranslation(&translation, place.x, place.y, 0);
        D3DXMatrixMultiply(&world, &scaling, &translation);
        device_->SetTransform(D3DTS_WORLD, &world);
        DrawStrip(quad, sizeof(FullVertex), kFullFvf, 2);
      }
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// A sprite as the engine fades it: its texel's colour, its alpha times the
// texture factor's, blended by source alpha. Turned by `angle` (radians),
// `size` pixels square from a texture `textureSize` texels square.
struct FadedSpriteCase {
  const char* name;
  float angle, size;
  int textureSize;
  DWORD address;
  D3DFORMAT format;
  std::uint8_t factorAlpha;
  bool factorFirst;  // D3DTA_TFACTOR as the first alpha argument
};

// Faded sprites upright (one texel per pixel at a fraction of a pixel),
// turned by quarter turns and odd angles, scaled up and down, clamped and
// wrapped, narrower than a group, at factor alphas 0, 128 and 255: the fast
// path must give the reference's pixels. A second sprite over each, its
// factor changed between the draws, must be drawn with its own factor, and
// a third, its alpha the texel's alone, unfaded.
TEST_P(RasterPathComparisonTest, FadedSpritesMatchTheReferencePixelForPixel) {
  constexpr DWORD kClamp = D3DTADDRESS_CLAMP, kWrap = D3DTADDRESS_WRAP;
  constexpr D3DFORMAT kAlpha = D3DFMT_A8R8G8B8, kOpaque = D3DFMT_X8R8G8B8;
  const FadedSpriteCase cases[] = {
      {"upright at half alpha", 0, 24, 24, kClamp, kAlpha, 128, false},
      {"upright, factor first", 0, 24, 24, kClamp, kAlpha, 200, true},
      {"quarter turn", 1.5707964f, 24, 24, kClamp, kAlpha, 128, false},
      {"half turn, wrapped", 3.1415927f, 24, 24, kWrap, kAlpha, 128, false},
      {"three quarter turn", 4.712389f, 24, 24, kClamp, kAlpha, 255, false},
      {"odd angle, clamped", 0.7f, 30, 16, kClamp, kAlpha, 128, false},
      {"odd angle, wrapped", 2.3f, 30, 12, kWrap, kAlpha, 77, true},
      {"scaled up, clamped", 0, 40, 16, kClamp, kAlpha, 128, false},
      {"scaled up, wrapped", 0, 37, 13, kWrap, kAlpha, 128, false},
      {"scaled down", 0, 13, 24, kClamp, kAlpha, 128, false},
      {"scaled down a little, clamped", 0, 20, 24, kClamp, kAlpha, 128, false},
      {"turned and scaled down", 5.1f, 11, 24, kWrap, kAlpha, 128, false},
      {"narrower than a group", 0.3f, 5, 8, kClamp, kAlpha, 128, false},
      {"clear factor", 0.9f, 24, 16, kClamp, kAlpha, 0, false},
      {"opaque factor", 0, 35, 16, kWrap, kAlpha, 255, false},
      {"opaque texels", 1.1f, 24, 16, kClamp, kOpaque, 128, false},
  };
  std::mt19937 random(43);
  TexelRuns runs(random);
  const std::vector<TexturedVertex> corners = {{-0.5f, -0.5f, 0, 0, 0},
                                               {0.5f, -0.5f, 0, 1, 0},
                                               {-0.5f, 0.5f, 0, 0, 1},
                                               {0.5f, 0.5f, 0, 1, 1}};
  IDirect3DVertexBuffer9* quad = MakeBuffer(corners, kTexturedFvf);
  for (const FadedSpriteCase& test : cases) {
    SCOPED_TRACE(test.name);
    IDirect3DTexture9* texture = MakeTexture(
        test.textureSize, test.textureSize, [&](int, int) { return runs.Next(); }, test.format);
    const float x = 30.37f, y = 23.61f;
    const DWORD factors[2] = {DWORD{test.factorAlpha} << 24 | 0x123456,
                              DWORD(255 - test.factorAlpha / 2) << 24 | 0xFEDCBA};
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClearTo(0xFF306090);
      UseTextureStage();
      device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, test.factorFirst ? D3DTA_TFACTOR : D3DTA_TEXTURE);
      device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, test.factorFirst ? D3DTA_TEXTURE : D3DTA_TFACTOR);
      device_->SetSamplerState(0, D3DSAMP_ADDRESSU, test.address);
      device_->SetSamplerState(0, D3DSAMP_ADDRESSV, test.address);
      device_->SetTexture(0, texture);
      for (int sprite = 0; sprite < 3; ++sprite) {
        if (sprite == 2) {
          device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
          device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        } else {
          device_->SetRenderState(D3DRS_TEXTUREFACTOR, factors[sprite]);
        }
        TurnWorld(x - 4.0f * float(sprite), y - 3.0f * float(sprite), test.size, test.size,
                  test.angle + 0.25f * float(sprite));
        DrawStrip(quad, sizeof(TexturedVertex), kTexturedFvf, 2);
      }
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// A picture quad (stage 0, one texel per pixel) modulated by a light map
// (stage 1, on the second coordinate set): where the quad lies, the light
// map's size, the texel under the quad's first pixel, texels per pixel
// (negative: mirrored), addressing, texel formats and the blend.
struct LightMapCase {
  const char* name;
  int x, y, width, height;
  int mapWidth, mapHeight;
  float startU, startV;
  float texelsPerPixelU, texelsPerPixelV;
  DWORD addressU, addressV;
  D3DFORMAT pictureFormat, mapFormat;
  bool blended;
  bool mapBound;
};

// Light maps read one texel per pixel past their edges, clamped (a run of
// one texel) or wrapped (seams inside groups of eight), on maps narrower
// than a group, on opaque formats, copied rather than blended, cut by the
// viewport and the screen, and maps that are not read one texel per pixel
// (mirrored, half a texel off, stretched) or not bound at all: the fast
// path must give the reference's pixels.
TEST_P(RasterPathComparisonTest, LightMappedQuadsMatchTheReferencePixelForPixel) {
  constexpr DWORD kClamp = D3DTADDRESS_CLAMP, kWrap = D3DTADDRESS_WRAP;
  constexpr D3DFORMAT kAlpha = D3DFMT_A8R8G8B8, kOpaque = D3DFMT_X8R8G8B8;
  // Quads wider than two spans of the vector cascade, so that whole spans
  // lie inside the map or past its edge; sizes and starts whose texel
  // coordinates floats hold exactly.
  const LightMapCase cases[] = {
      {"clamped past both edges", 0, 0, 300, 60, 128, 16, 0, 0, 1, 1, kClamp, kClamp, kAlpha, kAlpha, true, true},
      {"wrapped with seams inside groups", 0, 0, 300, 60, 16, 16, 3, 5, 1, 1, kWrap, kWrap, kAlpha, kAlpha, true, true},
      {"clamped before the left edge, wrapped down", 0, 0, 300, 60, 16, 16, -13, 2, 1, 1, kClamp, kWrap, kAlpha, kAlpha, true, true},
      {"clamped before the left edge for whole spans", 0, 0, 300, 60, 128, 16, -160, 0, 1, 1, kClamp, kClamp, kAlpha, kAlpha, true, true},
      {"mirrored down", 0, 0, 300, 60, 16, 16, 0, 20, 1, -1, kWrap, kClamp, kAlpha, kAlpha, true, true},
      {"wrapped, narrower than a group", 0, 0, 300, 60, 4, 2, 1, 1, 1, 1, kWrap, kWrap, kAlpha, kAlpha, true, true},
      {"clamped, narrower than a group", 0, 0, 300, 60, 4, 2, -3, -2, 1, 1, kClamp, kClamp, kAlpha, kAlpha, true, true},
      {"opaque picture and map", 0, 0, 300, 60, 128, 16, 1, 0, 1, 1, kClamp, kClamp, kOpaque, kOpaque, true, true},
      {"copied, not blended", 0, 0, 300, 60, 16, 16, 0, 0, 1, 1, kClamp, kClamp, kAlpha, kAlpha, false, true},
      {"cut by the viewport and the screen", -9, -7, 318, 73, 16, 16, 4, 3, 1, 1, kClamp, kWrap, kAlpha, kAlpha, true, true},
      {"mirrored across", 0, 0, 300, 60, 16, 16, 20, 0, -1, 1, kClamp, kClamp, kAlpha, kAlpha, true, true},
      {"map half a texel off", 0, 0, 300, 60, 16, 16, 0.5f, 0, 1, 1, kClamp, kClamp, kAlpha, kAlpha, true, true},
      {"map stretched twice", 0, 0, 300, 60, 16, 16, 0, 0, 0.5f, 0.5f, kWrap, kWrap, kAlpha, kAlpha, true, true},
      {"no map bound", 0, 0, 300, 60, 16, 16, 0, 0, 1, 1, kClamp, kClamp, kAlpha, kAlpha, true, false},
  };
  ResizeBackBuffer(300, 60);
  std::mt19937 random(41);
  TexelRuns runs(random);
  for (const LightMapCase& test : cases) {
    SCOPED_TRACE(test.name);
    IDirect3DTexture9* picture = MakeTexture(
        test.width, test.height, [&](int, int) { return runs.Next(); }, test.pictureFormat);
    IDirect3DTexture9* map = MakeTexture(
        test.mapWidth, test.mapHeight, [&](int, int) { return runs.Next(); }, test.mapFormat);
    const float left = float(test.x), top = float(test.y);
    const float right = left + float(test.width), bottom = top + float(test.height);
    const float s0 = test.startU / float(test.mapWidth), t0 = test.startV / float(test.mapHeight);
    const float s1 = s0 + test.texelsPerPixelU * float(test.width) / float(test.mapWidth);
    const float t1 = t0 + test.texelsPerPixelV * float(test.height) / float(test.mapHeight);
    IDirect3DVertexBuffer9* quad =
        MakeBuffer(std::vector<FullVertex>{{left, top, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, s0, t0},
                                           {right, top, 0, 0, 0, 0, 0xFFFFFFFF, 1, 0, s1, t0},
                                           {left, bottom, 0, 0, 0, 0, 0xFFFFFFFF, 0, 1, s0, t1},
                                           {right, bottom, 0, 0, 0, 0, 0xFFFFFFFF, 1, 1, s1, t1}},
                   kFullFvf);
    const bool cut = test.x < 0;
    std::vector<std::uint32_t> results[2];
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ClipToRect(0, 0, 300, 60);
      ClearTo(0x80306090);
      if (cut) {
        const D3DVIEWPORT9 viewport{7, 5, 261, 37, 0.0f, 1.0f};
        device_->SetViewport(&viewport);
      }
      UseTextureStage();
      ModulateSecondStage();
      device_->SetRenderState(D3DRS_SRCBLEND, test.blended ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
      device_->SetRenderState(D3DRS_DESTBLEND, test.blended ? D3DBLEND_INVSRCALPHA : D3DBLEND_ZERO);
      device_->SetTexture(0, picture);
      device_->SetTexture(1, test.mapBound ? map : nullptr);
      device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
      device_->SetSamplerState(1, D3DSAMP_ADDRESSU, test.addressU);
      device_->SetSamplerState(1, D3DSAMP_ADDRESSV, test.addressV);
      DrawStrip(quad, sizeof(FullVertex), kFullFvf, 2);
      results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, RasterizerTest,
                         ::testing::Values(RasterPath::kFast, RasterPath::kReference),
                         test_support::ByPrintedCase());

INSTANTIATE_TEST_SUITE_P(FastAgainstReference, RasterPathComparisonTest, ::testing::Values(RasterPath::kFast),
                         test_support::ByPrintedCase());

}  // namespace
}  // namespace d3d_test
