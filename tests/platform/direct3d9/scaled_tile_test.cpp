// Tile layers stretched into a target of another size (a capture larger or
// smaller than the screen it copies) must give the reference rasteriser's
// pixels at every scale: those whose columns are found once per tile and
// those beyond, at fractional camera offsets, mirrored, wider than many
// groups of eight pixels, cut by the viewport, through either addressing
// mode, on opaque and translucent textures and under the blends tiles use.
#include <ostream>
#include <random>
#include <string>

#include "device_fixture.h"
#include "tests/support/case_names.h"

namespace d3d_test {
namespace {

using platform::d3d::RasterPath;

struct StretchCase {
  std::string name;
  float texelsPerPixelX, texelsPerPixelY;
  // Texture coordinates a million textures along u, where the sampler's
  // positions reach their range limit.
  bool farAlongU = false;
};

void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class StretchedTileTest : public DeviceTest, public ::testing::WithParamInterface<StretchCase> {
 protected:
  static constexpr int kTargetWidth = 220;
  static constexpr int kTargetHeight = 90;
  static constexpr int kAtlasTiles = 4;

  void SetUp() override {
    DeviceTest::SetUp();
    ResizeBackBuffer(kTargetWidth, kTargetHeight);
  }

  // A layer of `tile`-texel tiles of an atlas of 4 × 4, each tile mirrored
  // or not, its screen moved by the camera and stretched by the case.
  std::vector<TexturedVertex> TileLayer(std::mt19937& random, int tile, float cameraX,
                                        float cameraY) const {
    const StretchCase& stretch = GetParam();
    const float width = float(tile) / stretch.texelsPerPixelX;
    const float height = float(tile) / stretch.texelsPerPixelY;
    const float atlasTile = 1.0f / kAtlasTiles;
    std::vector<TexturedVertex> vertices;
    for (float y = -cameraY; y < kTargetHeight; y += height) {
      for (float x = -cameraX; x < kTargetWidth; x += width) {
        const unsigned atlas = random() % (kAtlasTiles * kAtlasTiles);
        const bool mirror = random() % 5 == 0;
        float u0 = float(atlas % kAtlasTiles) * atlasTile + (stretch.farAlongU ? 1048576.0f : 0.0f),
              u1 = u0 + atlasTile;
        const float v0 = float(atlas / kAtlasTiles) * atlasTile, v1 = v0 + atlasTile;
        if (mirror) {
          std::swap(u0, u1);
        }
        const TexturedVertex topLeft{x, y, 0, u0, v0}, topRight{x + width, y, 0, u1, v0},
            bottomLeft{x, y + height, 0, u0, v1}, bottomRight{x + width, y + height, 0, u1, v1};
        vertices.insert(vertices.end(),
                        {topLeft, topRight, bottomLeft, topRight, bottomRight, bottomLeft});
      }
    }
    return vertices;
  }

  // A render-target texture of the back buffer's size, as the distortion
  // captures into, whose texels keep their alpha.
  IDirect3DSurface9* MakeCapture() {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(kTargetWidth, kTargetHeight, 1, D3DUSAGE_RENDERTARGET,
                                     D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    created_.push_back(texture);
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    created_.push_back(surface);
    return surface;
  }

  std::vector<std::uint32_t> ReadCapture(IDirect3DSurface9* capture) {
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(kTargetWidth, kTargetHeight, D3DFMT_A8R8G8B8,
                                                   D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    created_.push_back(copy);
    EXPECT_EQ(device_->GetRenderTargetData(capture, copy), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<std::uint32_t> texels;
    for (int y = 0; y < kTargetHeight; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const char*>(locked.pBits) + y * locked.Pitch);
      texels.insert(texels.end(), row, row + kTargetWidth);
    }
    copy->UnlockRect();
    return texels;
  }
};

TEST_P(StretchedTileTest, LayersMatchTheReferencePixelForPixel) {
  std::mt19937 random(41);
  auto pick = [&](int limit) { return int(random() % unsigned(limit)); };
  const DWORD blends[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             {D3DBLEND_ONE, D3DBLEND_ZERO},
                             {D3DBLEND_ONE, D3DBLEND_ONE}};
  for (int scene = 0; scene < 12; ++scene) {
    // Small tiles, the game's, and tiles stretched wider than the target.
    const int tile = scene % 3 == 0 ? 1 + pick(4) : scene % 3 == 1 ? 32 : 60 + pick(40);
    const float cameraX = float(pick(4096)) / 256, cameraY = float(pick(4096)) / 256;
    const D3DFORMAT format = pick(4) == 0 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
    const DWORD addressU = pick(2) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    const DWORD addressV = pick(2) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    const auto& blend = blends[pick(3)];
    const bool clipped = pick(2) == 0;
    IDirect3DSurface9* capture = pick(2) == 0 ? MakeCapture() : nullptr;
    SCOPED_TRACE(testing::Message()
                 << "scene " << scene << ": tiles of " << tile << " texels, camera " << cameraX
                 << ", " << cameraY << (clipped ? ", clipped" : "")
                 << (capture != nullptr ? ", into a capture" : ""));
    const int atlasSize = tile * kAtlasTiles;
    IDirect3DTexture9* atlas = MakeTexture(
        atlasSize, atlasSize,
        [&](int, int) {
          const D3DCOLOR texel = D3DCOLOR(random());
          return pick(4) == 0 ? texel & 0x00FFFFFF : texel;
        },
        format);
    IDirect3DVertexBuffer9* buffer =
        MakeBuffer(TileLayer(random, tile, cameraX, cameraY), kTexturedFvf);
    const D3DCOLOR background = D3DCOLOR(random());
    std::vector<std::uint32_t> results[2];
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &backBuffer), D3D_OK);
    created_.push_back(backBuffer);
    for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
      platform::d3d::SetRasterPath(device_, path);
      ASSERT_EQ(device_->SetRenderTarget(0, capture != nullptr ? capture : backBuffer), D3D_OK);
      ClipToRect(0, 0, kTargetWidth, kTargetHeight);
      UseTextureStage();
      device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      ClearTo(background);
      if (clipped) {
        const D3DVIEWPORT9 viewport{7, 5, kTargetWidth - 20, kTargetHeight - 13, 0.0f, 1.0f};
        ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
      }
      device_->SetTexture(0, atlas);
      device_->SetSamplerState(0, D3DSAMP_ADDRESSU, addressU);
      device_->SetSamplerState(0, D3DSAMP_ADDRESSV, addressV);
      device_->SetRenderState(D3DRS_SRCBLEND, blend[0]);
      device_->SetRenderState(D3DRS_DESTBLEND, blend[1]);
      D3DVERTEXBUFFER_DESC description;
      buffer->GetDesc(&description);
      device_->SetFVF(kTexturedFvf);
      device_->SetStreamSource(0, buffer, 0, sizeof(TexturedVertex));
      ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0,
                                       description.Size / sizeof(TexturedVertex) / 3),
                D3D_OK);
      results[path == RasterPath::kFast ? 0 : 1] =
          capture != nullptr ? ReadCapture(capture) : BackBuffer().argb;
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// Texels per pixel along x and y: magnified as a larger capture stretches
// the screen, up to and past the most that four pixels' texels fit four
// consecutive ones (past it, some tiles of a layer do and some do not),
// shrunk up to and past the most that eight pixels' texels fit a window of
// eight or of sixteen consecutive ones, one texel per pixel along one axis
// only, and tiles whose coordinates miss one texel per pixel by a float's
// rounding.
INSTANTIATE_TEST_SUITE_P(
    Scales, StretchedTileTest,
    ::testing::Values(StretchCase{"capture of 1024 x 512 from 640 x 480", 0.625f, 0.9375f},
                      StretchCase{"doubled", 0.5f, 0.5f},
                      StretchCase{"magnified five times across", 0.2f, 0.8f},
                      StretchCase{"magnified one and a half times across", 2.0f / 3.0f, 0.9375f},
                      StretchCase{"magnified a little less than one and a half times across", 0.68f,
                                  0.9f},
                      StretchCase{"stretched across only", 0.7f, 1.0f},
                      StretchCase{"stretched down only, a texel per pixel across", 1.0f, 0.6f},
                      StretchCase{"a texel per pixel across, a hair short of it down", 1.0f,
                                  0.9999999f},
                      StretchCase{"shrunk to the narrow window's limit", 5.0f / 7.0f, 1.3f},
                      StretchCase{"shrunk past the narrow window's limit", 0.75f, 1.1f},
                      StretchCase{"shrunk to the wide window's limit", 12.0f / 7.0f, 0.9f},
                      StretchCase{"shrunk past the wide window's limit", 1.75f, 1.2f},
                      StretchCase{"shrunk to half", 2.0f, 2.0f},
                      StretchCase{"capture of 1024 x 512, far along u", 0.625f, 0.9375f, true}),
    test_support::ByPrintedCase());

}  // namespace
}  // namespace d3d_test
