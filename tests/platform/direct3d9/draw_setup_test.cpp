// The per-draw set-up against the per-vertex and per-triangle definitions
// it stands for: vertices read straight into clip space against decoding
// and transforming them, and a draw's plane maker, which keeps the last
// shapes' weights and colour, against a fresh one for every triangle.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/geometry.h"
#include "platform/direct3d9/rectangle_fast_path.h"
#include "platform/direct3d9/triangle_setup.h"
#include "tests/support/case_names.h"

namespace d3d_test {
namespace {

using namespace platform::d3d;

struct ReaderCase {
  std::string name;
  DWORD fvf;
  int stageCount;
  int texCoordSets[kStageCount];  // of each stage
  bool transformed;  // the second stage's coordinates go through its transform
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class VertexReaderTest : public ::testing::TestWithParam<ReaderCase> {};

D3DMATRIX RandomMatrix(std::mt19937& random) {
  std::uniform_real_distribution<float> entry(-3.0f, 3.0f);
  D3DMATRIX matrix;
  for (auto& row : matrix.m) {
    for (float& value : row) {
      value = entry(random);
    }
  }
  return matrix;
}

TEST_P(VertexReaderTest, GivesTheDecodedTransformedVertexBitForBit) {
  const ReaderCase& c = GetParam();
  std::mt19937 random(7);
  const VertexLayout layout = LayoutOfFvf(c.fvf);
  ASSERT_TRUE(layout.valid);
  ShadingSetup shading;
  shading.stageCount = c.stageCount;
  for (int stage = 0; stage < c.stageCount; ++stage) {
    shading.stages[stage] = StageSetup{};
    shading.stages[stage].texCoordSet = c.texCoordSets[stage];
    shading.stages[stage].transformed = c.transformed && stage == 1;
    shading.stages[stage].transform = RandomMatrix(random);
  }
  const VertexTransform transform{RandomMatrix(random), D3DVIEWPORT9{0, 0, 64, 48, 0, 1}, 256, 256};
  const VertexReader reader(layout, transform, shading);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  for (int vertex = 0; vertex < 50; ++vertex) {
    std::vector<std::uint8_t> bytes(layout.size);
    for (std::size_t offset = 0; offset + 4 <= bytes.size(); offset += 4) {
      const float number = value(random);
      std::memcpy(&bytes[offset], &number, 4);
    }
    if (layout.diffuseOffset >= 0) {
      const std::uint32_t argb = random();
      std::memcpy(&bytes[layout.diffuseOffset], &argb, 4);
    }
    ClipVertex expected;
    TransformVertex(DecodeVertex(bytes.data(), layout), transform, shading, expected);
    ClipVertex read;
    std::memset(&read, 0xA5, sizeof read);
    reader.Read(bytes.data(), read.position, read.attributes);
    SCOPED_TRACE(vertex);
    EXPECT_EQ(std::memcmp(expected.position, read.position, sizeof read.position), 0);
    EXPECT_EQ(std::memcmp(&expected.attributes, &read.attributes, sizeof read.attributes), 0);
  }
}

// The size bits of a format's coordinate sets (bits 16 + 2n: 1 three
// floats, 3 one).
constexpr DWORD kOneFloatSecondSet = DWORD{3} << 18;
constexpr DWORD kThreeFloatFirstSet = DWORD{1} << 16;

INSTANTIATE_TEST_SUITE_P(
    Formats, VertexReaderTest,
    ::testing::Values(
        ReaderCase{"position and one set", D3DFVF_XYZ | D3DFVF_TEX1, 1, {0}, false},
        ReaderCase{"engine vertex, two stages on two sets",
                   D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2, 2, {0, 1}, false},
        ReaderCase{"second stage transformed", D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2, 2, {1, 0},
                   true},
        ReaderCase{"position only, a stage reading a missing set", D3DFVF_XYZ, 1, {0}, false},
        ReaderCase{"set beyond the format and an index beyond eight",
                   D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 3, {0, 2, 9}, false},
        ReaderCase{"one-float and three-float sets",
                   D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_TEX2 | kOneFloatSecondSet | kThreeFloatFirstSet, 2,
                   {1, 0}, true}),
    test_support::ByPrintedCase());

// Triangles of a draw as its set-up sees them: window vertices that outlive
// the snapped triangles pointing at them.
class PlaneMakerTest : public ::testing::Test {
 protected:
  PlaneMakerTest() : small_(32, 32, D3DFMT_A8R8G8B8), wide_(128, 16, D3DFMT_A8R8G8B8) {}

  // Stage 0 reads the small texture, stage 1 none, stage 2 the wide one.
  ShadingSetup ThreeStages(bool flatShading) const {
    ShadingSetup shading;
    shading.stageCount = 3;
    for (int stage = 0; stage < 3; ++stage) {
      shading.stages[stage] = StageSetup{};
      shading.stages[stage].readsTexture = stage != 1;
    }
    shading.stages[0].sampler.texels = &small_;
    shading.stages[2].sampler.texels = &wide_;
    shading.flatShading = flatShading;
    return shading;
  }

  const ScreenVertex& AddVertex(float x, float y, const float (&diffuse)[4], float u, float v) {
    ScreenVertex& vertex = vertices_.emplace_back();
    vertex = ScreenVertex{x, y, 0, {}};
    std::copy(std::begin(diffuse), std::end(diffuse), vertex.attributes.diffuse);
    for (int stage = 0; stage < kStageCount; ++stage) {
      vertex.attributes.uv[stage][0] = u * float(stage + 1);
      vertex.attributes.uv[stage][1] = v - float(stage);
    }
    return vertex;
  }

  struct Tile {
    float x, y, width, height, u, v;
    float diffuse[4];
    float rightAlpha;  // the alpha of the tile's right corners
  };

  // The two halves of a clockwise quad as a list draws them: top left, top
  // right, bottom left, then top right, bottom right, bottom left.
  void AddTile(const Tile& tile) {
    float right[4];
    std::copy(std::begin(tile.diffuse), std::end(tile.diffuse), right);
    right[3] = tile.rightAlpha;
    const float du = tile.width / 32, dv = tile.height / 32;
    const ScreenVertex& topLeft = AddVertex(tile.x, tile.y, tile.diffuse, tile.u, tile.v);
    const ScreenVertex& topRight = AddVertex(tile.x + tile.width, tile.y, right, tile.u + du, tile.v);
    const ScreenVertex& bottomLeft =
        AddVertex(tile.x, tile.y + tile.height, tile.diffuse, tile.u, tile.v + dv);
    const ScreenVertex& bottomRight =
        AddVertex(tile.x + tile.width, tile.y + tile.height, right, tile.u + du, tile.v + dv);
    SetUp(topLeft, topRight, bottomLeft);
    SetUp(topRight, bottomRight, bottomLeft);
  }

  void SetUp(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    SnappedTriangle triangle;
    ASSERT_TRUE(SetUpTriangle(a, b, c, D3DCULL_NONE, triangle));
    triangles_.push_back(triangle);
  }

  // Every triangle's planes from one maker for the whole draw against a
  // fresh maker's, and each pair's sharing against comparing both halves'
  // planes made apart.
  void ExpectOneMakerGivesFreshPlanes(const ShadingSetup& shading) {
    const PlaneMaker draw(shading);
    for (std::size_t index = 0; index < triangles_.size(); ++index) {
      SCOPED_TRACE(testing::Message() << "triangle " << index);
      TrianglePlanes planes;
      draw.Make(triangles_[index], planes);
      const TrianglePlanes fresh = MakeTrianglePlanes(triangles_[index], shading);
      EXPECT_EQ(planes.originX, fresh.originX);
      EXPECT_EQ(planes.originY, fresh.originY);
      for (int channel = 0; channel < 4; ++channel) {
        EXPECT_TRUE(SamePlane(planes.diffuse[channel], fresh.diffuse[channel]))
            << "channel " << channel;
      }
      for (int stage = 0; stage < shading.stageCount; ++stage) {
        EXPECT_TRUE(SamePlane(planes.texel[stage][0], fresh.texel[stage][0])) << "u of " << stage;
        EXPECT_TRUE(SamePlane(planes.texel[stage][1], fresh.texel[stage][1])) << "v of " << stage;
        EXPECT_EQ(planes.minifying[stage], fresh.minifying[stage]) << "stage " << stage;
      }
      if (index % 2 == 1) {
        const TrianglePlanes first = MakeTrianglePlanes(triangles_[index - 1], shading);
        EXPECT_EQ(draw.Shares(triangles_[index], first), SharePlanes(shading, first, fresh));
        shared_ += draw.Shares(triangles_[index], first) ? 1 : 0;
      }
    }
  }

  PixelBuffer small_, wide_;
  std::vector<ScreenVertex> vertices_ = [] {
    std::vector<ScreenVertex> vertices;
    vertices.reserve(1024);  // the triangles point into it
    return vertices;
  }();
  std::vector<SnappedTriangle> triangles_;
  int shared_ = 0;
};

constexpr float kWhite[4] = {255, 255, 255, 255};

TEST_F(PlaneMakerTest, TileLayersWhoseShapeAndColourChangeMidwayGiveFreshPlanes) {
  const Tile tiles[] = {
      // A row of tiles at a fraction of a pixel: one shape, one colour.
      {10.375f, 4.1875f, 32, 32, 0.25f, 0.5f, {255, 255, 255, 255}, 255},
      {42.375f, 4.1875f, 32, 32, 0.5f, 0.5f, {255, 255, 255, 255}, 255},
      {74.375f, 4.1875f, 32, 32, 0.0f, 0.75f, {255, 255, 255, 255}, 255},
      // Taller, then shifted by a subpixel down only, then mirrored.
      {10.375f, 40.1875f, 32, 48, 0.25f, 0.5f, {255, 255, 255, 255}, 255},
      {42.375f, 40.19140625f, 32, 48, 0.25f, 0.5f, {255, 255, 255, 255}, 255},
      {74.375f, 40.19140625f, -32, 48, 0.25f, 0.5f, {255, 255, 255, 255}, 255},
      // The colour changes, then its alpha alone, then it fades across.
      {10, 100, 16, 16, 0.125f, 0.25f, {0, 192, 255, 255}, 255},
      {26, 100, 16, 16, 0.125f, 0.25f, {0, 192, 255, 128}, 128},
      {42, 100, 16, 16, 0.125f, 0.25f, {0, 192, 255, 255}, 64},
      {58, 100, 16, 16, 0.125f, 0.25f, {255, 255, 255, 255}, 255},
  };
  for (const Tile& tile : tiles) {
    AddTile(tile);
  }
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat shading" : "Gouraud shading");
    shared_ = 0;
    ExpectOneMakerGivesFreshPlanes(ThreeStages(flat));
    // Both outcomes of sharing are checked: the faded tile shares none.
    EXPECT_EQ(shared_, static_cast<int>(std::size(tiles)) - 1);
  }
}

TEST_F(PlaneMakerTest, RandomTrianglesOfRepeatedShapesGiveFreshPlanes) {
  std::mt19937 random(29);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Colours differing in alpha alone.
  const float colours[3][4] = {{255, 255, 255, 255}, {10, 20, 30, 40}, {10, 20, 30, 41}};
  for (int triangle = 0; triangle < 200; ++triangle) {
    // Few shapes and colours, so that the maker's memories are both hit and
    // replaced.
    const int shape = pick(random);
    const float x = float(pick(random) * 40) + 0.25f * float(shape % 2);
    const float y = float(pick(random) * 30) + 0.125f * float(shape / 2);
    const float(&diffuse)[4] = colours[pick(random) % 3];
    SetUp(AddVertex(x, y, diffuse, unit(random), unit(random)),
          AddVertex(x + 8.0f + float(shape), y, diffuse, unit(random), unit(random)),
          AddVertex(x, y + 6.0f + float(shape), pick(random) == 0 ? kWhite : diffuse, unit(random),
                 unit(random)));
  }
  ExpectOneMakerGivesFreshPlanes(ThreeStages(false));
  ExpectOneMakerGivesFreshPlanes(ThreeStages(true));
}

}  // namespace
}  // namespace d3d_test
