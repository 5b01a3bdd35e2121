// A frame held back and drawn band by band gives the pixels of the same calls
// drawn one at a time, on one thread or several: random frames of many mixed
// draws, with the calls that must see every draw before them (locks, target
// reads, target switches, presents, releases) between the draws.
#include <memory>
#include <ostream>
#include <random>

#include "device_fixture.h"
#include "tests/support/case_names.h"

namespace d3d_test {
namespace {

// Plays a frame generated from a seeded random stream twice, once with every call drawn at once on
// one thread and once with the threads and band height under test, and compares what was read.
// Play makes the resources, runs 24 operations picked by PlayOne and collects pixels in reads_;
// PlayCrowd does the same with one long run of sprites and a single final read. The operations
// share one vertex buffer, one atlas and the device's state, so each puts back the state that the
// others count on. The comparison holds only while both playings take the same numbers from the
// generator, so no operation may let the settings or the pixels read decide how many it takes.
constexpr int kTile = 8;
constexpr int kAtlasSide = 2 * kTile;  // four tiles
constexpr int kTargetSide = 16;        // the render-target texture's

// Takes one number for the colour, one for the kind of alpha and, for the last kind alone, a third
// for the alpha itself. The count varies from texel to texel but follows from the seed.
D3DCOLOR RandomTexel(std::mt19937& random) {
  const std::uint32_t colour = random() & 0x00FFFFFF;
  switch (random() % 3) {
    case 0:
      return colour;  // clear
    case 1:
      return 0xFF000000 | colour;
    default:
      return (random() & 0xFF000000) | colour;
  }
}

// Everything one playing of a frame read: the pixels seen by each read in
// the middle of the frame, then the back buffer at its end.
using Reads = std::vector<platform::d3d::Pixels>;

// The parameter gives the threads and band rows of the playing under test. Helpers that use
// ASSERT_EQ return void because that macro leaves the function with a bare return; Play and
// PlayCrowd return values and so use EXPECT_EQ.
class HeldFrameTest : public DeviceTest, public ::testing::WithParamInterface<HeldDrawing> {
 protected:
  // With 24 operations each, 16 frames make 384 operations, about 32 for each of PlayOne's twelve
  // outcomes.
  static constexpr int kFrames = 16;
  static constexpr int kOperationsPerFrame = 24;

  // Many small overlapping sprites, more than a frame holds at once.
  std::vector<std::uint32_t> PlayCrowd(int threads, int bandRows) {
    // The order of the sprites matters because they overlap: two of them swapped can leave
    // different texels on top. The fixed seed 7 gives both playings the same texels and positions.
    platform::d3d::SetBandThreads(device_, threads, kPixelsPerTestBand);
    platform::d3d::SetHeldBandRows(device_, bandRows);
    std::mt19937 random(7);
    MakeResources(random);
    ClipToRect(0, 0, kWidth, kHeight);
    UseTextureStage();
    ClearTo(0xFF000000);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    for (int sprite = 0; sprite < 5000; ++sprite) {
      const float x = float(random() % kWidth), y = float(random() % kHeight);
      device_->SetTexture(0, atlas_);
      // Texture coordinates from 0 to 0.5 cover 8 of the atlas's 16 texels each way, so the sprite
      // shows one tile at one texel per pixel. Each pass overwrites the vertices of the sprite
      // before it, which may still be waiting to be drawn.
      Write(QuadStrip(x, y, x + kTile, y + kTile, 0, 0, 0.5f, 0.5f), kTexturedFvf);
      EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    }
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    const platform::d3d::Pixels pixels = BackBuffer();
    ReleaseResources();
    return pixels.argb;
  }

  // Plays the frame of `seed` with the device drawing on `threads` threads
  // and holding bands of `bandRows` rows.
  Reads Play(unsigned seed, int threads, int bandRows) {
    platform::d3d::SetBandThreads(device_, threads, kPixelsPerTestBand);
    platform::d3d::SetHeldBandRows(device_, bandRows);
    // Texels and operations come from this one generator, so a seed fixes the whole frame,
    // whatever the threads and bands.
    std::mt19937 random(seed);
    // The same test object plays many frames, so the reads of the one before must go first.
    reads_.clear();
    MakeResources(random);
    ClipToRect(0, 0, kWidth, kHeight);
    UseTextureStage();
    ClearTo(0xFF102030);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    for (int operation = 0; operation < kOperationsPerFrame; ++operation) {
      PlayOne(random);
    }
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    // The final read comes before ReleaseResources, while everything the frame used still exists,
    // and gives each playing at least one entry to compare.
    reads_.push_back(BackBuffer());
    ReleaseResources();
    return reads_;
  }

 private:
  void MakeResources(std::mt19937& random) {
    atlas_ = MakeTexture(kAtlasSide, kAtlasSide, [&](int, int) { return RandomTexel(random); });
    // The high bit is forced on, so the light map's alpha is at least 128 and even its clear
    // texels still let the atlas show.
    light_ = MakeTexture(4, 4, [&](int, int) { return RandomTexel(random) | 0x80000000; });
    // Write copies without checking the length, so every vertex list must fit in these 16384
    // bytes.
    ASSERT_EQ(device_->CreateVertexBuffer(16384, 0, 0, D3DPOOL_MANAGED, &vertices_, nullptr),
              D3D_OK);
    ASSERT_EQ(device_->CreateTexture(kTargetSide, kTargetSide, 1, D3DUSAGE_RENDERTARGET,
                                     D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &drawnTexture_, nullptr),
              D3D_OK);
    // GetRenderTarget adds a reference, which ReleaseResources gives back. The surface is kept so
    // that DrawIntoTextureAndShowIt can return to it.
    ASSERT_EQ(device_->GetRenderTarget(0, &backBuffer_), D3D_OK);
    D3DSURFACE_DESC description;
    backBuffer_->GetDesc(&description);
    // GetRenderTargetData needs a system-memory surface of the target's own size and format, hence
    // the format taken from the description.
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, description.Format,
                                                   D3DPOOL_SYSTEMMEM, &copy_, nullptr),
              D3D_OK);
  }

  void ReleaseResources() {
    // The device holds references to what is bound, so the bindings are cleared before the test's
    // own references are released.
    device_->SetTexture(0, nullptr);
    device_->SetTexture(1, nullptr);
    device_->SetStreamSource(0, nullptr, 0, 0);
    for (IUnknown* object :
         std::initializer_list<IUnknown*>{vertices_, drawnTexture_, backBuffer_, copy_}) {
      object->Release();
    }
  }

  void PlayOne(std::mt19937& random) {
    // The cases set the weights: tile layers come 3 times in 12, atlas sprites twice and each
    // other operation once.
    switch (random() % 12) {
      case 0:
      case 1:
      case 2:
        return TileLayer(random);
      case 3:
      case 4:
        return Sprite(random, atlas_);
      case 5:
        return Points(random);
      case 6:
        return TwoStageQuad(random);
      case 7:
        return ClearSome(random);
      case 8:
        return ChangeTexels(random);
      case 9:
        return DrawIntoTextureAndShowIt(random);
      case 10:
        return SpriteOfATextureReleasedAtOnce(random);
      default:
        return ReadTarget(random);
    }
  }

  template <class Vertex>
  void Write(const std::vector<Vertex>& vertices, DWORD fvf) {
    void* data = nullptr;
    // Every list starts at byte 0 of the same buffer, so this lock overwrites the vertices of the
    // previous draw. A held draw must still come out with the vertices it was called with.
    ASSERT_EQ(vertices_->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
    vertices_->Unlock();
    // The format and the stride must both describe Vertex; a caller that passes another type's
    // format would have its vertices misread.
    device_->SetFVF(fvf);
    device_->SetStreamSource(0, vertices_, 0, sizeof(Vertex));
  }

  void UseFilter(std::mt19937& random) {
    const DWORD filter = random() % 2 == 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  }

  // A layer of 8-pixel tiles over the whole screen at a whole-pixel or a
  // fractional camera, in one list of quads.
  void TileLayer(std::mt19937& random) {
    device_->SetTexture(0, atlas_);
    UseFilter(random);
    const bool fractional = random() % 2 == 0;
    // Fractions are whole 256ths, which a float holds exactly: 5 and 64/256 give 5.25.
    const float cameraX = float(random() % kTile) + (fractional ? float(random() % 256) / 256 : 0);
    const float cameraY = float(random() % kTile) + (fractional ? float(random() % 256) / 256 : 0);
    std::vector<TexturedVertex> quads;
    // The extra row and column fill the gap left by moving the grid up and left by less than one
    // tile. At a camera of 5.25 the first column covers -5.25 to 2.75.
    for (int row = 0; row <= kHeight / kTile; ++row) {
      for (int column = 0; column <= kWidth / kTile; ++column) {
        const float x = float(column * kTile) - cameraX, y = float(row * kTile) - cameraY;
        // Each of u and v is 0 or 0.5, which picks one of the atlas's four tiles.
        const float u = float(random() % 2) / 2, v = float(random() % 2) / 2;
        const TexturedVertex tl{x, y, 0, u, v}, tr{x + kTile, y, 0, u + 0.5f, v},
            bl{x, y + kTile, 0, u, v + 0.5f}, br{x + kTile, y + kTile, 0, u + 0.5f, v + 0.5f};
        quads.insert(quads.end(), {tl, tr, bl, tr, br, bl});
      }
    }
    Write(quads, kTexturedFvf);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(quads.size() / 3)), D3D_OK);
  }

  // The unit quad turned, scaled and moved by the world matrix, at an alpha
  // from the texture factor, sometimes in a narrowed viewport.
  void Sprite(std::mt19937& random, IDirect3DBaseTexture9* texture) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    if (random() % 4 == 0) {
      ClipToRect(int(random() % 16), int(random() % 16), 32 + int(random() % 16),
                 24 + int(random() % 8));
    }
    device_->SetTexture(0, texture);
    UseFilter(random);
    // The texture's alpha is multiplied by the random alpha of the factor, whose colour is left
    // white.
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, (random() & 0xFF000000) | 0x00FFFFFF);
    Write(QuadStrip(-0.5f, -0.5f, 0.5f, 0.5f), kTexturedFvf);
    // Widths run from 6 to 36 pixels, and the height is half to one and a half times the width. A
    // third of the sprites are not turned, so upright quads are drawn as well as slanted ones.
    const float size = 6 + unit(random) * 30;
    const float angle = random() % 3 == 0 ? 0 : unit(random) * 6.2831853f;
    D3DXMATRIX scaling, rotation, translation, turned, world;
    D3DXMatrixScaling(&scaling, size, size * (0.5f + unit(random)), 1);
    D3DXMatrixRotationZ(&rotation, angle);
    D3DXMatrixTranslation(&translation, unit(random) * kWidth, unit(random) * kHeight, 0);
    // D3DX matrices apply from left to right: the quad is scaled, then turned about its own
    // centre, then moved. Moving it first would swing it around the target's corner.
    D3DXMatrixMultiply(&turned, &scaling, &rotation);
    D3DXMatrixMultiply(&world, &turned, &translation);
    device_->SetTransform(D3DTS_WORLD, &world);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // The other operations give positions in pixels and expect an untouched world matrix, plain
    // texture alpha and the full viewport, so all three are put back. The draw above may still be
    // held and must keep the state it was called with.
    D3DXMatrixIdentity(&world);
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    ClipToRect(0, 0, kWidth, kHeight);
  }

  // Plain points or textured point sprites, which are drawn at once.
  void Points(std::mt19937& random) {
    std::vector<FullVertex> points(1 + random() % 20);
    for (FullVertex& point : points) {
      point = FullVertex{float(random() % kWidth),
                         float(random() % kHeight),
                         0,
                         0,
                         0,
                         0,
                         RandomTexel(random),
                         0,
                         0,
                         0,
                         0};
    }
    const bool sprites = random() % 2 == 0;
    device_->SetTexture(0, sprites ? atlas_ : nullptr);
    // Without a texture the colour and alpha come from the vertex, so the stage's arguments follow
    // the choice made above and are set back to the texture after the draw.
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, sprites ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, sprites ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    device_->SetRenderState(D3DRS_POINTSPRITEENABLE, sprites);
    // Render states are DWORDs, so the size is passed as the bits of a float; a size of 1 goes in
    // as 0x3F800000.
    device_->SetRenderState(D3DRS_POINTSIZE, platform::d3d::BitsOfFloat(float(1 + random() % 6)));
    Write(points, kFullFvf);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 0, UINT(points.size())), D3D_OK);
    device_->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  }

  // The full-screen effect: the atlas modulated by a light map on its own
  // coordinate set, blended over everything.
  void TwoStageQuad(std::mt19937& random) {
    device_->SetTexture(0, atlas_);
    device_->SetTexture(1, light_);
    UseFilter(random);
    ModulateSecondStage();
    device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    // The first coordinate set spans the atlas once, while the second runs from 0 to 1, 2, 3 or 4
    // for the light map.
    const float w = kWidth, h = kHeight, repeats = float(1 + random() % 4);
    Write(std::vector<FullVertex>{{0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                                  {w, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1, 0, repeats, 0},
                                  {0, h, 0, 0, 0, 0, 0xFFFFFFFF, 0, 1, 0, repeats},
                                  {w, h, 0, 0, 0, 0, 0xFFFFFFFF, 1, 1, repeats, repeats}},
          kFullFvf);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // Later draws use one stage, so the second is unbound and turned off again.
    device_->SetTexture(1, nullptr);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  }

  void ClearSome(std::mt19937& random) {
    const LONG x = LONG(random() % kWidth), y = LONG(random() % kHeight);
    // The first rectangle is 1 to 30 pixels wide and 1 to 20 high and may reach past the target's
    // edge. The second, a strip three rows high across the whole width, is used only when the
    // count passed to Clear is 2.
    const D3DRECT rects[] = {{x, y, x + 1 + LONG(random() % 30), y + 1 + LONG(random() % 20)},
                             {0, y, kWidth, y + 3}};
    ASSERT_EQ(device_->Clear(1 + random() % 2, rects, D3DCLEAR_TARGET, RandomTexel(random), 1, 0),
              D3D_OK);
  }

  // Draws already called read the texels as they were.
  void ChangeTexels(std::mt19937& random) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(atlas_->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // At most 40 of the 256 texels change, fewer when a place comes up twice, so most of the atlas
    // stays as earlier draws saw it.
    for (int texel = 0; texel < 40; ++texel) {
      auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<char*>(locked.pBits) +
                                              int(random() % kAtlasSide) * locked.Pitch);
      row[random() % kAtlasSide] = RandomTexel(random);
    }
    atlas_->UnlockRect(0);
  }

  void DrawIntoTextureAndShowIt(std::mt19937& random) {
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(drawnTexture_->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
    // The device keeps its own reference to a bound target, so this one can go at once.
    surface->Release();
    // Setting a render target resets the viewport, so the clip follows each switch.
    ClipToRect(0, 0, kTargetSide, kTargetSide);
    ClearTo(RandomTexel(random));
    // An earlier call may have left drawnTexture_ bound for reading; TileLayer binds the atlas
    // before it draws, so the texture is not read while it is the target.
    TileLayer(random);
    ASSERT_EQ(device_->SetRenderTarget(0, backBuffer_), D3D_OK);
    ClipToRect(0, 0, kWidth, kHeight);
    Sprite(random, drawnTexture_);
  }

  // A draw keeps what it reads alive until it is drawn.
  void SpriteOfATextureReleasedAtOnce(std::mt19937& random) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 8; ++y) {
      auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<char*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < 8; ++x) {
        row[x] = RandomTexel(random);
      }
    }
    texture->UnlockRect(0);
    Sprite(random, texture);
    // With the binding cleared and the reference released, neither the test nor the device's stage
    // holds the texture, though the sprite may not have been drawn yet.
    device_->SetTexture(0, nullptr);
    texture->Release();
  }

  // The target read in the middle of the frame, in each of the ways there
  // are, sees every draw called before.
  void ReadTarget(std::mt19937& random) {
    switch (random() % 3) {
      case 0:
        // Each case adds exactly one entry to reads_, so two playings of a seed have equally many.
        ASSERT_EQ(device_->GetRenderTargetData(backBuffer_, copy_), D3D_OK);
        reads_.push_back(Read(copy_));
        return;
      case 1:
        reads_.push_back(Read(backBuffer_));
        return;
      default:
        ASSERT_EQ(device_->EndScene(), D3D_OK);
        // Cleared between scenes, as a frame starts.
        ClearSome(random);
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        reads_.push_back(platform::d3d::ReadFrontBuffer(device_));
        // The scene is opened again because later operations draw in it and Play ends it.
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
    }
  }

  // The surface must be kWidth by kHeight with 32-bit pixels. Rows are copied one by one because
  // the pitch may be wider than the pixels in a row.
  static platform::d3d::Pixels Read(IDirect3DSurface9* surface) {
    platform::d3d::Pixels pixels{kWidth, kHeight, {}};
    D3DLOCKED_RECT locked;
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < kHeight; ++y) {
      const auto* row = reinterpret_cast<const D3DCOLOR*>(static_cast<const char*>(locked.pBits) +
                                                          y * locked.Pitch);
      pixels.argb.insert(pixels.argb.end(), row, row + kWidth);
    }
    surface->UnlockRect();
    return pixels;
  }

  // These are set afresh by MakeResources for each playing and are valid only until
  // ReleaseResources, which does not clear them.
  IDirect3DTexture9* atlas_ = nullptr;
  IDirect3DTexture9* light_ = nullptr;
  IDirect3DVertexBuffer9* vertices_ = nullptr;
  IDirect3DTexture9* drawnTexture_ = nullptr;
  IDirect3DSurface9* backBuffer_ = nullptr;
  IDirect3DSurface9* copy_ = nullptr;
  Reads reads_;
};

TEST_P(HeldFrameTest, FramesDrawnBandByBandEqualTheirCallsDrawnAtOnce) {
  const HeldDrawing& test = GetParam();
  for (unsigned seed = 1; seed <= kFrames; ++seed) {
    const Reads atOnce = Play(seed, 1, 0);
    const Reads held = Play(seed, test.threads, test.bandRows);
    // Equal counts are checked first, since the loop indexes both lists by the length of one. The
    // seed and the read in the messages are enough to find the frame that differs.
    ASSERT_EQ(held.size(), atOnce.size()) << "frame " << seed;
    for (std::size_t read = 0; read < held.size(); ++read) {
      ASSERT_EQ(held[read].argb, atOnce[read].argb) << "frame " << seed << ", read " << read;
    }
  }
}

TEST_P(HeldFrameTest, AFrameOfMoreDrawsThanAreHeldIsDrawnInCallOrder) {
  const HeldDrawing& test = GetParam();
  EXPECT_EQ(PlayCrowd(test.threads, test.bandRows), PlayCrowd(1, 0));
}

// Bands of 3, 5 and 7 rows are shorter than an 8-pixel tile, so whole tiles are always split
// between bands. The case with four threads and 0 rows tries threads without holding, which tells
// a threading difference from a banding one.
INSTANTIATE_TEST_SUITE_P(HeldFrames, HeldFrameTest,
                         ::testing::Values(HeldDrawing{"one thread, bands of 5 rows", 1, 5},
                                           HeldDrawing{"one thread, bands of one row", 1, 1},
                                           HeldDrawing{"one thread, one band", 1, 64},
                                           HeldDrawing{"four threads, bands of 5 rows", 4, 5},
                                           HeldDrawing{"three threads, bands of 7 rows", 3, 7},
                                           HeldDrawing{"four threads drawing at once", 4, 0},
                                           HeldDrawing{"eight threads, bands of 3 rows", 8, 3}),
                         test_support::ByPrintedCase());

}  // namespace
}  // namespace d3d_test
