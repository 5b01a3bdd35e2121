// Lists of quads (two triangles each, as the engine draws a layer of tiles)
// on the fast path, repeated rectangles' set-up kept, give the reference's
// pixels, on one thread and held back in bands on four threads: lists whose
// quads repeat tiles of an atlas at integer and fractional places, whose
// shape changes midway, and quads whose two triangles make no rectangle or
// need clipping.
#include <functional>
#include <ostream>
#include <random>

#include "device_fixture.h"
#include "tests/support/case_names.h"

namespace d3d_test {
namespace {

using platform::d3d::RasterPath;

// The screen holds 15 by 10 tiles of kTile pixels, so a layer at a camera offset has tiles cut by
// the edges.
constexpr int kScreenWidth = 120;
constexpr int kScreenHeight = 80;
// Both the side of a tile in pixels and the side of an atlas cell in texels, so a tile drawn at
// this size reads one texel per pixel.
constexpr int kTile = 8;
// Bands of rows cutting the tiles.
constexpr int kBandRows = 5;
// SetUp makes the atlas kTile * kAtlasCells = 32 texels along each side.
constexpr int kAtlasCells = 4;  // along each side

// Every field a case's vertices may have; written as its format lays out.
struct QuadVertex {
  // Encode copies x..z, u0..v0 and u1..v1 as runs of bytes starting at the first field of each, so
  // these must stay adjacent and in this order.
  float x, y, z;
  D3DCOLOR diffuse;
  float u0, v0, u1, v1;
};

struct Quad {
  QuadVertex tl, tr, bl, br;
};

// Both orders cut the quad along the diagonal from tr to bl and wind both halves clockwise. They
// differ in the second half's first corner: tr for kEngine, bl for kIndexed.
enum class Order { kEngine, kIndexed };

// The six vertices of a quad, clockwise halves repeating two corners.
void AddQuad(std::vector<QuadVertex>& list, const Quad& q, Order order = Order::kEngine) {
  if (order == Order::kEngine) {
    list.insert(list.end(), {q.tl, q.tr, q.bl, q.tr, q.br, q.bl});
  } else {
    list.insert(list.end(), {q.tl, q.tr, q.bl, q.bl, q.tr, q.br});
  }
}

// A tile of the atlas at (left, top), its second set of coordinates across
// the whole light map; mirrored along u where asked.
Quad Tile(float left, float top, float width, float height, int cell, bool mirrored = false,
          D3DCOLOR diffuse = 0xFFFFFFFF) {
  // The cell's column comes from the remainder and its row from the quotient: cell 9 is column 1,
  // row 2, so u runs 0.25 to 0.5 and v 0.5 to 0.75. Quarters are exact in floats.
  float u0 = float(cell % kAtlasCells) / kAtlasCells;
  float u1 = u0 + 1.0f / kAtlasCells;
  const float v0 = float(cell / kAtlasCells % kAtlasCells) / kAtlasCells;
  const float v1 = v0 + 1.0f / kAtlasCells;
  if (mirrored) {
    std::swap(u0, u1);
  }
  const float right = left + width, bottom = top + height;
  return Quad{{left, top, 0, diffuse, u0, v0, 0, 0},
              {right, top, 0, diffuse, u1, v0, 1, 0},
              {left, bottom, 0, diffuse, u0, v1, 0, 1},
              {right, bottom, 0, diffuse, u1, v1, 1, 1}};
}

// A layer of tiles over the screen offset by the camera, cells repeating.
void AddLayer(std::vector<QuadVertex>& list, float cameraX, float cameraY, float width,
              float height, bool mirrorSome = false) {
  // The first tile starts at minus the camera offset, so the layer covers the screen only for
  // offsets of zero or more. Tiles are added while their near edge is still on the screen: offset
  // (3, 2) with tiles of 8 gives 16 columns and 11 rows.
  for (int row = 0; float(row) * height - cameraY < kScreenHeight; ++row) {
    for (int column = 0; float(column) * width - cameraX < kScreenWidth; ++column) {
      // Steps of 3 and 7 share no factor with the 16 cells, so a run of 16 tiles along a row or
      // column shows each cell once and neighbours always differ.
      const int cell = (row * 7 + column * 3) % (kAtlasCells * kAtlasCells);
      // The cell number equals 3 * (row + column) modulo 4, so the mirrored tiles are exactly
      // those of cells 0, 4, 8 and 12, the atlas's first column.
      AddQuad(list, Tile(float(column) * width - cameraX, float(row) * height - cameraY, width,
                         height, cell, mirrorSome && (row + column) % 4 == 0));
    }
  }
}

struct ListCase {
  const char* name;
  // Selects which fields of QuadVertex Encode writes, and with them the stride.
  DWORD fvf;
  int stages;  // the second modulates by the light map
  bool flat;
  D3DPRIMITIVETYPE type;
  // Called afresh by each Draw, once for the reference and once for the fast path, so it must
  // return the same list every time.
  std::function<std::vector<QuadVertex>()> vertices;
};

constexpr DWORD kOneSet = D3DFVF_XYZ | D3DFVF_TEX1;
constexpr DWORD kColouredSet = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kTwoSets = D3DFVF_XYZ | D3DFVF_TEX2;
// 44 bytes a vertex: position 12, normal 12, colour 4 and two coordinate sets of 8. The case using
// it has one stage, so its second set is carried but not drawn with.
constexpr DWORD kEngineFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

std::vector<ListCase> ListCases() {
  return {
      {"tiles at a whole pixel", kOneSet, 1, false, D3DPT_TRIANGLELIST,
       [] {
         std::vector<QuadVertex> list;
         AddLayer(list, 3, 2, kTile, kTile, true);
         return list;
       }},
      {"tiles at a fraction of a pixel", kOneSet, 1, false, D3DPT_TRIANGLELIST,
       [] {
         std::vector<QuadVertex> list;
         // Tiles are a whole 8 pixels apart, so all columns share one fraction (-3.375, 4.625,
         // 12.625) and all rows another.
         AddLayer(list, 3.375f, 2.6875f, kTile, kTile, true);
         return list;
       }},
      {"tiles of the engine's format", kEngineFormat, 1, false, D3DPT_TRIANGLELIST,
       [] {
         std::vector<QuadVertex> list;
         AddLayer(list, 5.25f, 1.5f, kTile, kTile, true);
         return list;
       }},
      {"shape changing midway", kOneSet, 1, false, D3DPT_TRIANGLELIST,
       [] {
         // The same cells again at other fractions along each axis, then
         // stretched along each.
         std::vector<QuadVertex> list;
         AddLayer(list, 0.25f, 0.5f, kTile, kTile);
         AddLayer(list, 0.75f, 0.5f, kTile, kTile);
         AddLayer(list, 0.75f, 0.125f, kTile, kTile);
         AddLayer(list, 0, 0, kTile, kTile);
         // Nine pixels across eight texels, so u no longer moves one texel per pixel while v still
         // does.
         AddLayer(list, 0, 0, kTile + 1, kTile);
         // Tiles 7.5 pixels high start alternately on whole and half pixels: 0, 7.5, 15.
         AddLayer(list, 0, 0, kTile, kTile - 0.5f);
         return list;
       }},
      {"stretched tiles, then tiles a texel per pixel", kOneSet, 1, false, D3DPT_TRIANGLELIST,
       [] {
         // A layer under a zoomed camera first, as the courses draw theirs.
         std::vector<QuadVertex> list;
         AddLayer(list, 4.5f, 2.25f, kTile * 1.5f, kTile * 1.5f);
         AddLayer(list, 3, 2, kTile, kTile, true);
         return list;
       }},
      {"light-mapped tiles", kTwoSets, 2, false, D3DPT_TRIANGLELIST,
       [] {
         std::vector<QuadVertex> list;
         AddLayer(list, 1.5f, 3, kTile, kTile, true);
         return list;
       }},
      {"a corner off by a subpixel", kOneSet, 1, false, D3DPT_TRIANGLELIST,
       [] {
         std::vector<QuadVertex> list;
         // Six quads to a row, 20 pixels apart and 16 wide, leave gaps of 4 pixels, so neighbours
         // never touch.
         for (int quad = 0; quad < 12; ++quad) {
           Quad tile = Tile(float(quad % 6) * 20, float(quad / 6) * 20, 16, 16, quad % 2);
           if (quad % 3 == 1) {
             // Only the second half uses br, so the first half keeps its exact shape. The step of
             // 1/256 is held exactly by a float at these coordinates.
             tile.br.x += 1.0f / 256;
           } else if (quad % 3 == 2) {
             tile.br.y -= 1.0f / 256;
           }
           AddQuad(list, tile);
         }
         return list;
       }},
      {"a corner of another colour", kColouredSet, 1, false, D3DPT_TRIANGLELIST,
       [] {
         // Alternately the far corner, and the repeated corner of the
         // second half only, differ in colour from the rest.
         std::vector<QuadVertex> list;
         for (int quad = 0; quad < 12; ++quad) {
           Quad tile = Tile(float(quad % 6) * 20, float(quad / 6) * 20, 16, 16, 5, false,
                            0xC0FFFFFF);
           if (quad % 2 == 1) {
             tile.br.diffuse = 0x40FF2010;
             AddQuad(list, tile);
             continue;
           }
           AddQuad(list, tile);
           // The last six vertices are tl, tr, bl, tr, br, bl, so the third from the end is the
           // second half's tr. The first half's copy, fifth from the end, keeps its colour.
           list[list.size() - 3].diffuse = 0xFF102040;
         }
         return list;
       }},
      {"flat shading by each half's first vertex", kColouredSet, 1, true, D3DPT_TRIANGLELIST,
       [] {
         std::vector<QuadVertex> list;
         for (int quad = 0; quad < 12; ++quad) {
           Quad tile = Tile(float(quad % 6) * 20, float(quad / 6) * 20, 16, 16, 6);
           // The second half starts at tr and the first at tl, which stays white. Even quads
           // therefore get one white and one blue half, odd ones two halves of the same colour.
           tile.tr.diffuse = quad % 2 == 0 ? 0xFF0000FF : 0xFFFFFFFF;
           AddQuad(list, tile);
         }
         return list;
       }},
      {"halves in an indexed order", kOneSet, 1, false, D3DPT_TRIANGLELIST,
       [] {
         std::vector<QuadVertex> list;
         for (int quad = 0; quad < 12; ++quad) {
           AddQuad(list, Tile(float(quad % 6) * 20 + 0.5f, float(quad / 6) * 20, 16, 16, quad),
                   quad % 2 == 0 ? Order::kIndexed : Order::kEngine);
         }
         return list;
       }},
      {"quads wound backwards among others", kOneSet, 1, false, D3DPT_TRIANGLELIST,
       [] {
         // Culled halves; a quad whose halves are wound apart keeps one.
         std::vector<QuadVertex> list;
         for (int quad = 0; quad < 12; ++quad) {
           const Quad tile = Tile(float(quad % 6) * 20, float(quad / 6) * 20, 16, 16, quad);
           if (quad % 3 == 0) {
             list.insert(list.end(), {tile.tl, tile.bl, tile.tr, tile.tr, tile.bl, tile.br});
           } else if (quad % 3 == 1) {
             // The first half runs clockwise and the second anticlockwise, so culling keeps only
             // the first.
             list.insert(list.end(), {tile.tl, tile.tr, tile.bl, tile.tr, tile.bl, tile.br});
           } else {
             AddQuad(list, tile);
           }
         }
         return list;
       }},
      {"quads partly outside the clip volume", kOneSet, 1, false, D3DPT_TRIANGLELIST,
       [] {
         std::vector<QuadVertex> list;
         AddLayer(list, 2.5f, 0, 16, 16);
         Quad deep = Tile(10, 40, 30, 20, 3);
         // Only the second half has this corner. Its other two lie at depth 0, so it falls away
         // behind the plane from the diagonal on, while the first half stays whole.
         deep.br.z = -50;  // behind the near plane
         AddQuad(list, deep);
         // The right edge lies at -9000 + 9050 = 50, so a strip 50 pixels wide is still visible.
         AddQuad(list, Tile(-9000, 10, 9050, 12, 4));  // past the guard band
         // An ordinary quad comes last, so that drawing straight after the clipped ones is
         // compared too.
         AddQuad(list, Tile(60.5f, 30, 16, 16, 7));
         return list;
       }},
      {"a list ending in one triangle", kOneSet, 1, false, D3DPT_TRIANGLELIST,
       [] {
         std::vector<QuadVertex> list;
         AddLayer(list, 0.5f, 0.5f, 16, 16);
         // Drops the second half of the last quad: 48 quads make 288 vertices, leaving 285, or 95
         // triangles.
         list.resize(list.size() - 3);
         return list;
       }},
      {"a strip", kOneSet, 1, false, D3DPT_TRIANGLESTRIP,
       [] {
         const Quad tile = Tile(10.5f, 7, 40, 32, 9);
         return std::vector<QuadVertex>{tile.tl, tile.tr, tile.bl, tile.br};
       }},
  };
}

// The bytes of the vertices as the format lays them out.
std::vector<std::uint8_t> Encode(const std::vector<QuadVertex>& list, DWORD fvf) {
  std::vector<std::uint8_t> bytes;
  auto put = [&](const void* value, std::size_t size) {
    const auto* first = static_cast<const std::uint8_t*>(value);
    bytes.insert(bytes.end(), first, first + size);
  };
  const float normal[3] = {0, 0, 1};
  for (const QuadVertex& vertex : list) {
    put(&vertex.x, 12);
    if ((fvf & D3DFVF_NORMAL) != 0) put(normal, 12);
    if ((fvf & D3DFVF_DIFFUSE) != 0) put(&vertex.diffuse, 4);
    put(&vertex.u0, 8);
    // The number of coordinate sets is a count within the mask, not a flag of its own, so it is
    // compared as a whole.
    if ((fvf & D3DFVF_TEXCOUNT_MASK) == D3DFVF_TEX2) put(&vertex.u1, 8);
  }
  return bytes;
}

class QuadListTest : public DeviceTest, public ::testing::WithParamInterface<HeldDrawing> {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ResizeBackBuffer(kScreenWidth, kScreenHeight);
    // The fixed seed gives the same texels in every run, so a mismatch can be repeated.
    std::mt19937 random(11);
    auto texel = [&](int, int) {
      const D3DCOLOR colour = D3DCOLOR(random());
      // About a third of the texels are fully clear, a third opaque, and the rest keep a random
      // alpha.
      switch (random() % 3) {
        case 0:
          return colour & 0x00FFFFFF;
        case 1:
          return colour | 0xFF000000;
        default:
          return colour;
      }
    };
    atlas_ = MakeTexture(kTile * kAtlasCells, kTile * kAtlasCells, texel);
    lightMap_ = MakeTexture(5, 7, texel);
  }

  std::vector<std::uint32_t> Draw(const ListCase& test, RasterPath path, int threads,
                                  int bandRows) {
    platform::d3d::SetRasterPath(device_, path);
    platform::d3d::SetBandThreads(device_, threads, kPixelsPerTestBand);
    platform::d3d::SetHeldBandRows(device_, bandRows);
    const std::vector<QuadVertex> list = test.vertices();
    const std::vector<std::uint8_t> bytes = Encode(list, test.fvf);
    // Derived from the encoded size, so it follows the format by itself; the list must not be
    // empty, or this divides by zero.
    const UINT stride = UINT(bytes.size() / list.size());
    IDirect3DVertexBuffer9* buffer = MakeBuffer(bytes, test.fvf);
    ClipToRect(0, 0, kScreenWidth, kScreenHeight);
    UseTextureStage();
    ClearTo(0xFF204060);
    // These states follow UseTextureStage so that the case's own shading and modulation by the
    // diffuse colour are what the draw uses.
    device_->SetRenderState(D3DRS_SHADEMODE, test.flat ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetTexture(0, atlas_);
    if (test.stages == 2) {
      device_->SetTexture(1, lightMap_);
      device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
      ModulateSecondStage();
    }
    device_->SetFVF(test.fvf);
    device_->SetStreamSource(0, buffer, 0, stride);
    // A list takes three vertices per triangle; a strip adds one with each vertex after the
    // second, so four vertices make two.
    const UINT triangles =
        test.type == D3DPT_TRIANGLELIST ? UINT(list.size() / 3) : UINT(list.size() - 2);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitive(test.type, 0, triangles), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return BackBuffer().argb;
  }

  IDirect3DTexture9* atlas_ = nullptr;
  IDirect3DTexture9* lightMap_ = nullptr;
};

TEST_P(QuadListTest, ListsOfQuadsMatchTheReferencePixelForPixel) {
  for (const ListCase& test : ListCases()) {
    SCOPED_TRACE(test.name);
    // The reference is always drawn on one thread with no held rows, so the test's parameters
    // affect the fast path alone.
    const std::vector<std::uint32_t> reference = Draw(test, RasterPath::kReference, 1, 0);
    const std::vector<std::uint32_t> fast =
        Draw(test, RasterPath::kFast, GetParam().threads, GetParam().bandRows);
    // Two empty pictures would also be equal, so the reference must differ from the background.
    // The colour here has to match the one Draw clears to.
    EXPECT_NE(reference, std::vector<std::uint32_t>(reference.size(), 0xFF204060u))
        << "the list drew nothing";
    EXPECT_EQ(fast, reference);
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, QuadListTest,
                         ::testing::Values(HeldDrawing{"one thread at once", 1, 0},
                                           HeldDrawing{"held in bands on four threads", 4, kBandRows}),
                         test_support::ByPrintedCase());

}  // namespace
}  // namespace d3d_test
