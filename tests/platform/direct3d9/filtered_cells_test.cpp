// A draw that repeats the cells of an atlas at fractional offsets reuses
// each cell's filtered texels, and must still give the reference
// rasteriser's pixels wherever a cell's texels differ: cells at other
// fraction pairs or cut to other sizes in the same draw, cells read past the
// atlas's edge, quads cut by every edge of the viewport, mirrored and scaled
// quads of the same cells, more cells than a draw keeps, the texture's
// texels changed between two draws, and a second stage. Each draw is
// compared held in bands on four threads and on one, and drawn at once.
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "device_fixture.h"
#include "tests/support/case_names.h"

namespace d3d_test {
namespace {

using platform::d3d::RasterPath;

constexpr int kAtlasSide = 64;

// A screenful of tiles, each one cell of the atlas in turn from `firstCell`
// on, the grid moved by the camera. Cells are square unless `cellRows`
// gives their height.
struct Layer {
  float cameraX, cameraY;
  int cellTexels;
  float pixelsPerTexel = 1;
  bool mirroredAcross = false;
  bool mirroredDown = false;
  int firstCell = 0;
  int cellRows = 0;
};

struct CellCase {
  std::string name;
  std::vector<Layer> layers;  // one draw
  DWORD address = D3DTADDRESS_CLAMP;
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  bool texelsChangedAndDrawnAgain = false;
  bool secondStage = false;
  bool insetViewport = false;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class FilteredCellsTest : public DeviceTest, public ::testing::WithParamInterface<CellCase> {
 protected:
  static constexpr int kTargetWidth = 120;
  static constexpr int kTargetHeight = 72;

  void SetUp() override {
    DeviceTest::SetUp();
    ResizeBackBuffer(kTargetWidth, kTargetHeight);
  }

  static void AddLayer(const Layer& layer, std::vector<TexturedVertex>& vertices) {
    const int cellRows = layer.cellRows > 0 ? layer.cellRows : layer.cellTexels;
    const int cellsAcross = kAtlasSide / layer.cellTexels;
    const int cellsDown = kAtlasSide / cellRows;
    const float tileWidth = float(layer.cellTexels) * layer.pixelsPerTexel;
    const float tileHeight = float(cellRows) * layer.pixelsPerTexel;
    const float cellU = 1.0f / float(cellsAcross), cellV = 1.0f / float(cellsDown);
    int cell = layer.firstCell;
    for (float y = -layer.cameraY; y < kTargetHeight; y += tileHeight) {
      for (float x = -layer.cameraX; x < kTargetWidth; x += tileWidth, cell += 5) {
        float u0 = float(cell % cellsAcross) * cellU, u1 = u0 + cellU;
        float v0 = float(cell / cellsAcross % cellsDown) * cellV, v1 = v0 + cellV;
        if (layer.mirroredAcross) {
          std::swap(u0, u1);
        }
        if (layer.mirroredDown) {
          std::swap(v0, v1);
        }
        const float right = x + tileWidth, bottom = y + tileHeight;
        const TexturedVertex topLeft{x, y, 0, u0, v0}, topRight{right, y, 0, u1, v0},
            bottomLeft{x, bottom, 0, u0, v1}, bottomRight{right, bottom, 0, u1, v1};
        vertices.insert(vertices.end(),
                        {topLeft, topRight, bottomLeft, topRight, bottomRight, bottomLeft});
      }
    }
  }

  // Runs of clear, solid and translucent texels from `seed`.
  void FillAtlas(IDirect3DTexture9* atlas, unsigned seed) {
    std::mt19937 random(seed);
    unsigned runLeft = 0, alphaClass = 0;
    D3DLOCKED_RECT locked;
    ASSERT_EQ(atlas->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < kAtlasSide; ++y) {
      auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<char*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < kAtlasSide; ++x) {
        if (runLeft-- == 0) {
          runLeft = random() % 12;
          alphaClass = random() % 3;
        }
        const D3DCOLOR texel = D3DCOLOR(random());
        row[x] = alphaClass == 0   ? texel & 0x00FFFFFF
                 : alphaClass == 1 ? texel | 0xFF000000
                                   : texel;
      }
    }
    atlas->UnlockRect(0);
  }

  void SetUpStages(IDirect3DTexture9* atlas, IDirect3DTexture9* light) {
    const CellCase& test = GetParam();
    if (test.insetViewport) {
      ClipToRect(7, 5, kTargetWidth - 20, kTargetHeight - 16);
    } else {
      ClipToRect(0, 0, kTargetWidth, kTargetHeight);
    }
    UseTextureStage();
    device_->SetTexture(0, atlas);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, test.address);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, test.address);
    if (test.secondStage) {
      ModulateSecondStage();
      device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
      device_->SetTexture(1, light);
    }
  }

  void Draw(IDirect3DVertexBuffer9* buffer, UINT triangles) {
    device_->SetFVF(kTexturedFvf);
    device_->SetStreamSource(0, buffer, 0, sizeof(TexturedVertex));
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles), D3D_OK);
  }

  // The back buffer after the case's draws on `path`; the atlas is filled
  // afresh first, and again between the draws where the case changes it.
  std::vector<std::uint32_t> Picture(RasterPath path, IDirect3DTexture9* atlas,
                                     IDirect3DTexture9* light, IDirect3DVertexBuffer9* buffer,
                                     UINT triangles) {
    const CellCase& test = GetParam();
    FillAtlas(atlas, 41);
    platform::d3d::SetRasterPath(device_, path);
    ClearTo(0xFF405060);
    SetUpStages(atlas, light);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    Draw(buffer, triangles);
    if (test.texelsChangedAndDrawnAgain) {
      FillAtlas(atlas, 42);
      Draw(buffer, triangles);
    }
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return BackBuffer().argb;
  }
};

TEST_P(FilteredCellsTest, RepeatedCellsMatchTheReferencePixelForPixel) {
  const CellCase& test = GetParam();
  std::vector<TexturedVertex> vertices;
  for (const Layer& layer : test.layers) {
    AddLayer(layer, vertices);
  }
  IDirect3DVertexBuffer9* buffer = MakeBuffer(vertices, kTexturedFvf);
  const UINT triangles = UINT(vertices.size() / 3);
  IDirect3DTexture9* atlas = MakeTexture(
      kAtlasSide, kAtlasSide, [](int, int) { return 0; }, test.format);
  std::mt19937 random(5);
  IDirect3DTexture9* light = MakeTexture(kAtlasSide, kAtlasSide,
                                         [&](int, int) { return D3DCOLOR(random()) | 0x80000000; });

  const std::vector<std::uint32_t> reference =
      Picture(RasterPath::kReference, atlas, light, buffer, triangles);
  struct Drawing {
    const char* name;
    int threads;
    int bandRows;  // 0: every call at once
  };
  for (const Drawing& drawing : {Drawing{"held in bands on four threads", 4, kRowsPerTestBand},
                                 Drawing{"held in bands on one thread", 1, kRowsPerTestBand},
                                 Drawing{"drawn at once on one thread", 1, 0}}) {
    platform::d3d::SetBandThreads(device_, drawing.threads, kPixelsPerTestBand);
    platform::d3d::SetHeldBandRows(device_, drawing.bandRows);
    EXPECT_EQ(Picture(RasterPath::kFast, atlas, light, buffer, triangles), reference)
        << drawing.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, FilteredCellsTest,
    ::testing::Values(
        CellCase{"fractions both ways", {{5.25f, 3.625f, 16}}},
        CellCase{"fraction across only", {{5.25f, 3.0f, 16}}},
        CellCase{"fraction down only", {{5.0f, 3.625f, 16}}},
        CellCase{
            "one cell at fraction pairs differing across, down and both",
            {{5.5f, 3.375f, 16}, {5.75f, 3.375f, 16}, {5.5f, 3.125f, 16}, {5.75f, 3.125f, 16}}},
        CellCase{"cells cut differently by the viewport's edges in one draw",
                 {{5.25f, 3.625f, 16}, {1.25f, 11.625f, 16}}},
        CellCase{"cells from one texel of other widths and heights in one draw",
                 {{5.25f, 3.625f, 16, 1, false, false, 0, 8},
                  {5.25f, 3.625f, 8, 1, false, false, 0, 16},
                  {5.25f, 3.625f, 16}}},
        CellCase{"cells past the atlas's edges wrapped", {{9.375f, 6.5f, 16}}, D3DTADDRESS_WRAP},
        CellCase{"cells half a texel left of and above the atlas clamped", {{8.5f, 8.5f, 16}}},
        CellCase{"cells cut by an inset viewport on every side",
                 {{5.25f, 3.625f, 16}},
                 D3DTADDRESS_CLAMP,
                 D3DFMT_A8R8G8B8,
                 false,
                 false,
                 true},
        CellCase{
            "cells of an opaque texture", {{5.25f, 3.625f, 16}}, D3DTADDRESS_WRAP, D3DFMT_X8R8G8B8},
        CellCase{"mirrored and scaled quads of the same cells in one list",
                 {{5.25f, 3.625f, 16},
                  {5.25f, 3.625f, 16, 1, true, false},
                  {5.25f, 3.625f, 16, 1, false, true},
                  {5.25f, 3.625f, 16, 1, true, true},
                  {5.25f, 3.625f, 16, 2},
                  {5.25f, 3.625f, 16, 0.5f}}},
        CellCase{"more cells than a draw keeps",
                 {{1.25f, 2.625f, 8},
                  {1.5f, 2.625f, 8, 1, false, false, 1},
                  {1.25f, 2.375f, 8, 1, false, false, 2},
                  {1.25f, 2.625f, 8},
                  {1.5f, 2.625f, 8, 1, false, false, 1},
                  {1.25f, 2.375f, 8, 1, false, false, 2}}},
        CellCase{"texels changed between two draws of the same cells",
                 {{5.25f, 3.625f, 16}},
                 D3DTADDRESS_CLAMP,
                 D3DFMT_A8R8G8B8,
                 true},
        CellCase{"cells modulated by a second stage",
                 {{5.25f, 3.625f, 16}},
                 D3DTADDRESS_WRAP,
                 D3DFMT_A8R8G8B8,
                 false,
                 true}),
    test_support::ByPrintedCase());

}  // namespace
}  // namespace d3d_test
