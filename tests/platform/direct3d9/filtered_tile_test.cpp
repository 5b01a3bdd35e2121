// Tile layers at a fractional camera offset, each tile one cell of an
// atlas, must give the reference rasteriser's pixels, above all the tiles of
// the atlas's right column, whose last pixel reads the texel the texture's
// edge addresses: whole groups of eight ending there, on either addressing,
// with fractions on one axis or both, mirrored down, opaque and translucent;
// and tiles half a texel or more to the left, which read the left edge's.
#include <ostream>
#include <random>
#include <string>

#include "device_fixture.h"
#include "tests/support/case_names.h"

namespace d3d_test {
namespace {

using platform::d3d::RasterPath;

struct TileCase {
  std::string name;
  int tileWidth, tileHeight;
  float cameraX, cameraY;
  DWORD addressU;
  D3DFORMAT format;
  bool mirroredDown;
};

void PrintTo(const TileCase& c, std::ostream* os) { *os << c.name; }

class FilteredTileTest : public DeviceTest, public ::testing::WithParamInterface<TileCase> {
 protected:
  static constexpr int kTargetWidth = 150;
  static constexpr int kTargetHeight = 60;
  static constexpr int kAtlasColumns = 4;
  static constexpr int kAtlasRows = 2;

  void SetUp() override {
    DeviceTest::SetUp();
    ResizeBackBuffer(kTargetWidth, kTargetHeight);
  }

  // Whole screens of tiles, the atlas's cells in turn so that every row of
  // tiles has some of its right column.
  std::vector<TexturedVertex> TileLayer() const {
    const TileCase& tile = GetParam();
    std::vector<TexturedVertex> vertices;
    int cell = 0;
    for (float y = -tile.cameraY; y < kTargetHeight; y += float(tile.tileHeight)) {
      for (float x = -tile.cameraX; x < kTargetWidth; x += float(tile.tileWidth), ++cell) {
        const float u0 = float(cell % kAtlasColumns) / kAtlasColumns;
        const float u1 = u0 + 1.0f / kAtlasColumns;
        float v0 = float(cell / kAtlasColumns % kAtlasRows) / kAtlasRows;
        float v1 = v0 + 1.0f / kAtlasRows;
        if (tile.mirroredDown) {
          std::swap(v0, v1);
        }
        const float right = x + float(tile.tileWidth), bottom = y + float(tile.tileHeight);
        const TexturedVertex topLeft{x, y, 0, u0, v0}, topRight{right, y, 0, u1, v0},
            bottomLeft{x, bottom, 0, u0, v1}, bottomRight{right, bottom, 0, u1, v1};
        vertices.insert(vertices.end(),
                        {topLeft, topRight, bottomLeft, topRight, bottomRight, bottomLeft});
      }
    }
    return vertices;
  }
};

TEST_P(FilteredTileTest, LayersMatchTheReferencePixelForPixel) {
  const TileCase& tile = GetParam();
  std::mt19937 random(41);
  // Runs of clear, solid and translucent texels.
  unsigned runLeft = 0, alphaClass = 0;
  IDirect3DTexture9* atlas = MakeTexture(
      tile.tileWidth * kAtlasColumns, tile.tileHeight * kAtlasRows,
      [&](int, int) {
        if (runLeft-- == 0) {
          runLeft = random() % 12;
          alphaClass = random() % 3;
        }
        const D3DCOLOR texel = D3DCOLOR(random());
        return alphaClass == 0 ? texel & 0x00FFFFFF : alphaClass == 1 ? texel | 0xFF000000 : texel;
      },
      tile.format);
  const std::vector<TexturedVertex> vertices = TileLayer();
  IDirect3DVertexBuffer9* buffer = MakeBuffer(vertices, kTexturedFvf);
  std::vector<std::uint32_t> results[2];
  for (RasterPath path : {RasterPath::kFast, RasterPath::kReference}) {
    platform::d3d::SetRasterPath(device_, path);
    ClipToRect(0, 0, kTargetWidth, kTargetHeight);
    UseTextureStage();
    ClearTo(0xFF405060);
    device_->SetTexture(0, atlas);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, tile.addressU);
    device_->SetFVF(kTexturedFvf);
    device_->SetStreamSource(0, buffer, 0, sizeof(TexturedVertex));
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(vertices.size() / 3)), D3D_OK);
    results[path == RasterPath::kFast ? 0 : 1] = BackBuffer().argb;
  }
  EXPECT_EQ(results[0], results[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, FilteredTileTest,
    ::testing::Values(
        TileCase{"32-texel tiles clamped", 32, 32, 13.25f, 7.625f, D3DTADDRESS_CLAMP,
                 D3DFMT_A8R8G8B8, false},
        TileCase{"32-texel tiles wrapped across", 32, 32, 13.25f, 7.625f, D3DTADDRESS_WRAP,
                 D3DFMT_A8R8G8B8, false},
        TileCase{"8-texel tiles, one group each, wrapped", 8, 8, 2.375f, 5.5f, D3DTADDRESS_WRAP,
                 D3DFMT_A8R8G8B8, false},
        TileCase{"24-texel tiles of an opaque texture", 24, 16, 5.25f, 3.125f, D3DTADDRESS_CLAMP,
                 D3DFMT_X8R8G8B8, false},
        TileCase{"16-texel tiles with a fraction across only", 16, 16, 3.25f, 2.0f,
                 D3DTADDRESS_WRAP, D3DFMT_A8R8G8B8, false},
        TileCase{"16-texel tiles with a fraction down only", 16, 16, 3.0f, 2.75f,
                 D3DTADDRESS_WRAP, D3DFMT_A8R8G8B8, false},
        TileCase{"40-texel tiles mirrored down", 40, 24, 9.375f, 4.25f, D3DTADDRESS_WRAP,
                 D3DFMT_A8R8G8B8, true},
        TileCase{"20-texel tiles ending part-way through a group", 20, 12, 1.25f, 0.5f,
                 D3DTADDRESS_WRAP, D3DFMT_A8R8G8B8, false},
        TileCase{"16-texel tiles reading left of the atlas", 16, 16, 3.5f, 1.5f,
                 D3DTADDRESS_WRAP, D3DFMT_A8R8G8B8, false}),
    test_support::ByPrintedCase());

}  // namespace
}  // namespace d3d_test
