// The software Direct3D device on the scenes of the game's background
// effects: the underwater distortion (capture into a render-target texture,
// then a bump-mapped full-screen apply), a three-stage combiner quad,
// glitter points and snowfall sprites, and a busy frame of a water course.
// SDL's own software renderer draws the scenes it can draw alike, and the
// ratios (SDL's time / ours) are printed at the end. Headless: SDL runs on
// its dummy video driver.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "d3d_bench_scene.h"

namespace {

using namespace d3d_bench;

// Draws effect scenes on the device and repeats those in CommonScenes with SDL. The distortion is
// a pair of calls: Capture saves the render target, viewport and projection and redirects drawing
// into a texture, and Apply restores them and draws that texture through a bump map. Whatever is
// drawn between the two lands in the texture, so the calls must alternate. ResetStages brings the
// texture stages back to a plain state around the scenes. main registers the device-only scenes
// together with the common ones, runs them, and prints ratios or times.
constexpr int kCaptureWidth = 1024;
constexpr int kCaptureHeight = 512;
constexpr int kBumpSize = 256;
constexpr int kTile = 32;
constexpr int kFlakeSize = 8;
// This count also sizes the device's vertex buffer.
constexpr int kGlitterCount = 10000;
constexpr int kFlakeCount = 2000;
// Placements deals colours out in this cycle, and SdlScene::Glitter steps through the points by it
// to collect those of one colour.
constexpr int kGlitterColours = 8;

std::vector<std::uint32_t> RandomTexels(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
  for (std::uint32_t& texel : texels) {
    // All 32 bits are random, so alpha is spread evenly from clear to solid.
    texel = random();
  }
  return texels;
}

// Direct3D state setters take a DWORD even where the state is a float, and expect the float's bit
// pattern: 1.0f goes in as 0x3F800000, not as 1. Copying the bytes avoids reading a float through
// a pointer of another type.
DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Serves both glitter points and snowflakes. x and y are the centre in pixels, and colour has its
// alpha in the top byte.
struct Flake {
  float x, y;
  std::uint32_t colour;
};

// The same placements for both renderers: glitter colours come from a
// small palette, flakes fade in and out.
std::vector<Flake> Placements(int count, unsigned seed, bool palette) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<Flake> flakes(count);
  for (int index = 0; index < count; ++index) {
    // The palette step is 0x00FFFFFF / 8 = 0x1FFFFF, so index 3 gets 0xFF5FFFFD and index 11 the
    // same again. The largest multiple, 7, stays below the alpha byte. Flakes are white with a
    // random alpha, which takes one extra draw before the position.
    const std::uint32_t colour =
        palette ? 0xFF000000u | (0x00FFFFFFu / kGlitterColours) * std::uint32_t(index % kGlitterColours)
                : (std::uint32_t(random() & 0xFF) << 24) | 0x00FFFFFF;
    flakes[index] = Flake{unit(random) * kScreenWidth, unit(random) * kScreenHeight, colour};
  }
  return flakes;
}

// The field order must match kPointFvf: position first, then the diffuse colour.
struct PointVertex {
  float x, y, z;
  D3DCOLOR diffuse;
};
constexpr DWORD kPointFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// The 0x252 vertex of the effects' quads.
struct FullVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR diffuse;
  float u0, v0, u1, v1;
};
// The flags add up to 0x252: 0x002 position, 0x010 normal, 0x040 diffuse and 0x200 for two
// coordinate sets. The struct has to keep that order.
constexpr DWORD kFullFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// Our device on a 640 × 480 window, set up as the engine sets it up.
class DeviceScene {
 public:
  DeviceScene() : window_("D3DEFFECTS"), device_(window_.Device()) {
    ApplyEngineSettings();
    tiles_ = window_.MakeTexture(kTile * 4, kTile * 4, RandomTexels(kTile * 4, kTile * 4, 1));
    // Sizes and seeds of the three layers and the flake match those in SdlScene's constructor, so
    // both renderers get equal pictures.
    layers_[0] = window_.MakeTexture(256, 256, RandomTexels(256, 256, 2));
    layers_[1] = window_.MakeTexture(64, 64, RandomTexels(64, 64, 3));
    layers_[2] = window_.MakeTexture(128, 32, RandomTexels(128, 32, 4));
    flake_ = window_.MakeTexture(kFlakeSize, kFlakeSize, RandomTexels(kFlakeSize, kFlakeSize, 5));
    bump_ = MakeBumpMap();
    // A render-target texture has to live in the default pool. It has a single level, which
    // Capture draws into and Apply samples.
    device_->CreateTexture(kCaptureWidth, kCaptureHeight, 1, D3DUSAGE_RENDERTARGET,
                           D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &capture_, nullptr);
    window_.Own(capture_);
    // The longest list is the 10000 glitter points, so four full vertices per point leaves ample
    // room.
    buffer_ = window_.MakeVertexBuffer(4 * kGlitterCount * sizeof(FullVertex));
  }

  DeviceWindow& Window() { return window_; }
  void BeginFrame() { window_.BeginFrame(); }
  void EndFrame() { window_.EndFrame(); }

  // The distortion's capture: the screen stretched over the whole texture.
  void Capture() {
    // Everything Apply needs to go back is read before anything changes. A second Capture without
    // an Apply between would overwrite these saved values.
    device_->GetViewport(&savedViewport_);
    device_->GetTransform(D3DTS_PROJECTION, &savedProjection_);
    // GetSurfaceLevel and GetRenderTarget each add a reference, which Apply releases. A Capture
    // without its Apply would leak both.
    capture_->GetSurfaceLevel(0, &captureSurface_);
    device_->GetRenderTarget(0, &savedTarget_);
    // The scene is closed before the render target changes and a new one is opened on the new
    // target.
    device_->EndScene();
    device_->SetRenderTarget(0, captureSurface_);
    device_->BeginScene();
    const D3DXMATRIX projection = ScreenProjection(1000);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    // The viewport spans the whole texture, so a 640 × 480 picture is stretched 1.6 times across
    // and about 1.07 times down.
    const D3DVIEWPORT9 viewport{0, 0, kCaptureWidth, kCaptureHeight, 0.0f, 1.0f};
    device_->SetViewport(&viewport);
    // Only the colour target is cleared, so the depth and stencil values go unused. Where nothing
    // is drawn before Apply, this solid colour is what gets distorted.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
  }

  // The distortion's apply: the captured screen through the bump map.
  void Apply(float scroll) {
    device_->EndScene();
    device_->SetTransform(D3DTS_PROJECTION, &savedProjection_);
    device_->SetViewport(&savedViewport_);
    device_->SetRenderTarget(0, savedTarget_);
    // These drop the references taken in Capture. The pointers are stale from here until the next
    // Capture sets them again.
    captureSurface_->Release();
    savedTarget_->Release();
    device_->BeginScene();
    const float w = kScreenWidth, h = kScreenHeight;
    // Set 0 addresses the bump map and moves down with scroll; set 1 maps the captured picture
    // once over the screen. The zero diffuse colour has no effect, as neither stage reads it.
    WriteVertices(buffer_,
                  std::vector<FullVertex>{{0, h, 0, 0, 0, -1, 0, 0, scroll + 1, 0, 1},
                                          {0, 0, 0, 0, 0, -1, 0, 0, scroll, 0, 0},
                                          {w, h, 0, 0, 0, -1, 0, 1, scroll + 1, 1, 1},
                                          {w, 0, 0, 0, 0, -1, 0, 1, scroll, 1, 0}});
    device_->SetTexture(0, bump_);
    device_->SetTexture(1, capture_);
    // With a scroll of 0.25, v runs from 0.25 to 1.25, so the bump map has to repeat downwards.
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    // BUMPENVMAP outputs no colour of its own: it shifts the coordinates with which the next stage
    // samples. The bump map must therefore be in stage 0 and the captured picture in stage 1.
    SetStage(0, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR);
    device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    // The diagonal matrix sends U to the horizontal shift and V to the vertical one. A stored 64
    // reads as about 0.5, so the largest shift is about 0.005 of the picture, roughly 3 pixels
    // across 640.
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(0.01f));
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatBits(0.0f));
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatBits(0.0f));
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(0.01f));
    SetStage(1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device_->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device_->SetFVF(kFullFvf);
    device_->SetStreamSource(0, buffer_, 0, sizeof(FullVertex));
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // This also unbinds the captured texture, so it isn't still being sampled when the next
    // Capture makes it the render target.
    ResetStages();
  }

  // A full screen of tiles, as a course layer.
  void TileLayer(float cameraX, float cameraY) {
    ResetStages();
    device_->SetTexture(0, tiles_);
    std::vector<TexturedVertex> vertices;
    // The <= adds one tile each way, giving 21 × 16 tiles, or 672 × 512 pixels. That covers the
    // screen for camera offsets from 0 to 32.
    for (int row = 0; row <= kScreenHeight / kTile; ++row) {
      for (int column = 0; column <= kScreenWidth / kTile; ++column) {
        // Row 1, column 4 gives 19 % 16 = 3, so u is 0.75 and v is 0. Both steps are odd, so a run
        // of 16 tiles along a row or column uses each atlas cell once.
        const int atlas = (row * 7 + column * 3) % 16;
        const float u = float(atlas % 4) / 4, v = float(atlas / 4) / 4;
        const float x = column * kTile - cameraX, y = row * kTile - cameraY;
        const TexturedVertex tl{x, y, 0, u, v}, tr{x + kTile, y, 0, u + 0.25f, v},
            bl{x, y + kTile, 0, u, v + 0.25f}, br{x + kTile, y + kTile, 0, u + 0.25f, v + 0.25f};
        vertices.insert(vertices.end(), {tl, tr, bl, tr, br, bl});
      }
    }
    WriteVertices(buffer_, vertices);
    device_->SetFVF(kTexturedFvf);
    device_->SetStreamSource(0, buffer_, 0, sizeof(TexturedVertex));
    device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(vertices.size() / 3));
  }

  // The wind arrows' three-stage set-up over the whole screen.
  void ThreeStageQuad() {
    for (DWORD stage = 0; stage < 3; ++stage) {
      device_->SetTexture(stage, layers_[stage]);
      // The coordinates below go well past 1, so the layers must repeat rather than clamp.
      device_->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
      device_->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xC0000000);
    // Stage 0 supplies the first layer's colour and alpha. Stage 1 replaces the colour with the
    // second layer's and passes the alpha on. Stage 2 mixes in the third layer by that layer's own
    // alpha, then scales the carried alpha by the factor, 0xC0 or about three quarters.
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    SetStage(1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT);
    SetStage(2, D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE,
             D3DTA_CURRENT);
    // SetStage has no parameter for the second alpha argument, so MODULATE's other operand is
    // given separately.
    device_->SetTextureStageState(2, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device_->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_DISABLE);
    const float w = kScreenWidth, h = kScreenHeight;
    // Both sets come to one texel per pixel: 2.5 × 256 and 10 × 64 are each 640, while 1.875 × 256
    // and 7.5 × 64 are each 480.
    WriteVertices(buffer_,
                  std::vector<FullVertex>{{0, 0, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0, 0},
                                          {w, 0, 0, 0, 0, -1, 0xFFFFFFFF, 2.5f, 0, 10, 0},
                                          {0, h, 0, 0, 0, -1, 0xFFFFFFFF, 0, 1.875f, 0, 7.5f},
                                          {w, h, 0, 0, 0, -1, 0xFFFFFFFF, 2.5f, 1.875f, 10, 7.5f}});
    device_->SetFVF(kFullFvf);
    device_->SetStreamSource(0, buffer_, 0, sizeof(FullVertex));
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    ResetStages();
  }

  void Glitter(const std::vector<Flake>& points) {
    ResetStages();
    // The point's own colour is the whole result, so no texture has to be bound.
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    device_->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
    DrawPointList(points);
  }

  void Snowfall(const std::vector<Flake>& flakes) {
    ResetStages();
    device_->SetTexture(0, flake_);
    // Colour comes from the flake picture, and its alpha is multiplied by the alpha in the vertex
    // colour, which fades the flake.
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    // With distance scaling off, the point size is in screen pixels, so a flake covers 8 × 8.
    device_->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
    device_->SetRenderState(D3DRS_POINTSIZE, FloatBits(float(kFlakeSize)));
    DrawPointList(flakes);
    device_->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
  }

 private:
  // The effects draw both faces and always blend by source alpha.
  void ApplyEngineSettings() {
    window_.ApplyEngineSettings();
    // With culling off, the quads here may list their corners in either winding.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }

  // Sets everything but the second alpha argument. A caller choosing an alpha operation with two
  // operands must set that itself, as Snowfall and ThreeStageQuad do.
  void SetStage(DWORD stage, DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp,
                DWORD alphaArg1) {
    device_->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
    device_->SetTextureStageState(stage, D3DTSS_COLORARG1, colorArg1);
    device_->SetTextureStageState(stage, D3DTSS_COLORARG2, colorArg2);
    device_->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    device_->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
  }

  // The engine's plain texture stage, coordinates from set 0.
  void ResetStages() {
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    // Since this unbinds all three stages, a scene has to bind its textures after calling it.
    for (DWORD stage = 0; stage < 3; ++stage) {
      device_->SetTexture(stage, nullptr);
    }
  }

  // The list must fit the shared buffer, which the call overwrites from the start.
  void DrawPointList(const std::vector<Flake>& flakes) {
    std::vector<PointVertex> points;
    points.reserve(flakes.size());
    for (const Flake& flake : flakes) {
      points.push_back({flake.x, flake.y, 0, flake.colour});
    }
    WriteVertices(buffer_, points);
    device_->SetFVF(kPointFvf);
    device_->SetStreamSource(0, buffer_, 0, sizeof(PointVertex));
    device_->DrawPrimitive(D3DPT_POINTLIST, 0, UINT(points.size()));
  }

  // The distortion's diagonal wave: two periods across, offsets up to ±64.
  IDirect3DTexture9* MakeBumpMap() {
    IDirect3DTexture9* texture = nullptr;
    device_->CreateTexture(kBumpSize, kBumpSize, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &texture,
                           nullptr);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < kBumpSize; ++y) {
      // Pitch is in bytes and may exceed the 512 bytes of texels in a row, so rows are found
      // through it on a byte pointer.
      auto* row = static_cast<std::int8_t*>(locked.pBits) + y * locked.Pitch;
      for (int x = 0; x < kBumpSize; ++x) {
        // The sum of both fractions makes the wave diagonal. At x = y = 128 the phase is 0, so the
        // texel holds 64 and 0. Crossing the map along one axis adds 4π.
        const float phase = (float(x) / kBumpSize + float(y) / kBumpSize - 1.0f) * 4 * 3.1415927f;
        // V8U8 stores U in the first byte and V in the second, both signed. Values within ±64 fit
        // without overflow.
        row[2 * x] = std::int8_t(std::cos(phase) * 64);
        row[2 * x + 1] = std::int8_t(std::sin(phase) * 64);
      }
    }
    texture->UnlockRect(0);
    window_.Own(texture);
    return texture;
  }

  DeviceWindow window_;
  IDirect3DDevice9* const device_;
  IDirect3DTexture9* tiles_ = nullptr;
  IDirect3DTexture9* layers_[3] = {};
  IDirect3DTexture9* flake_ = nullptr;
  IDirect3DTexture9* bump_ = nullptr;
  IDirect3DTexture9* capture_ = nullptr;
  IDirect3DVertexBuffer9* buffer_ = nullptr;
  // This surface, the saved target, the viewport and the projection carry the state from Capture
  // to Apply and mean nothing outside that pair.
  IDirect3DSurface9* captureSurface_ = nullptr;
  IDirect3DSurface9* savedTarget_ = nullptr;
  D3DVIEWPORT9 savedViewport_{};
  D3DMATRIX savedProjection_{};
};

// SDL's software renderer on a 640 × 480 surface: points in palette
// batches, sprites as small copies with their alpha, three stages as three
// layered copies (it has one texture per copy and no bump mapping).
class SdlScene {
 public:
  SdlScene() : renderer_(canvas_.Renderer()) {
    layers_[0] = canvas_.MakeTexture(256, 256, RandomTexels(256, 256, 2));
    layers_[1] = canvas_.MakeTexture(64, 64, RandomTexels(64, 64, 3));
    layers_[2] = canvas_.MakeTexture(128, 32, RandomTexels(128, 32, 4));
    flake_ = canvas_.MakeTexture(kFlakeSize, kFlakeSize, RandomTexels(kFlakeSize, kFlakeSize, 5));
  }

  void BeginFrame() { canvas_.BeginFrame(); }
  void EndFrame() { canvas_.EndFrame(); }

  void ThreeStageQuad() {
    for (SDL_Texture* layer : layers_) {
      // Null rectangles stretch the whole layer over the whole screen, whatever its size.
      SDL_RenderCopy(renderer_, layer, nullptr, nullptr);
    }
  }

  void Glitter(const std::vector<Flake>& points) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    std::vector<SDL_FPoint> batch;
    for (int colour = 0; colour < kGlitterColours; ++colour) {
      batch.clear();
      // Colour 3 collects points 3, 11, 19 and so on, 1250 of the 10000 for each colour. This
      // holds only because Placements assigns colours by index, so a shuffled list would be drawn
      // in the wrong colours.
      for (std::size_t index = colour; index < points.size(); index += kGlitterColours) {
        batch.push_back(SDL_FPoint{points[index].x, points[index].y});
      }
      // The first point of the run gives the colour for its batch, so the list needs at least
      // kGlitterColours points.
      const std::uint32_t argb = points[colour].colour;
      SDL_SetRenderDrawColor(renderer_, argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF, 0xFF);
      SDL_RenderDrawPointsF(renderer_, batch.data(), int(batch.size()));
    }
  }

  void Snowfall(const std::vector<Flake>& flakes) {
    for (const Flake& flake : flakes) {
      SDL_SetTextureAlphaMod(flake_, flake.colour >> 24);
      // A point sprite is centred on its position while SDL places by the corner, so half the
      // flake, 4 pixels, comes off each way.
      const SDL_FRect target{flake.x - kFlakeSize / 2, flake.y - kFlakeSize / 2, kFlakeSize,
                             kFlakeSize};
      SDL_RenderCopyF(renderer_, flake_, nullptr, &target);
    }
  }

 private:
  SdlCanvas canvas_;
  SDL_Renderer* const renderer_;
  SDL_Texture* layers_[3] = {};
  SDL_Texture* flake_ = nullptr;
};

// Built on the first call and kept from then on, so both renderers draw the same list and the
// lambdas need no capture.
const std::vector<Flake>& Glitter() {
  static const std::vector<Flake> points = Placements(kGlitterCount, 11, true);
  return points;
}

const std::vector<Flake>& Snow() {
  static const std::vector<Flake> flakes = Placements(kFlakeCount, 12, false);
  return flakes;
}

template <class Scene>
std::vector<SceneSet<Scene>> CommonScenes() {
  // Each scene class must offer the three methods called here. The names are also the keys that
  // main passes to PrintRatio.
  return {{"2_ThreeStageQuad", [](Scene& s) { s.ThreeStageQuad(); }},
          {"3_Points10000", [](Scene& s) { s.Glitter(Glitter()); }},
          {"4_PointSprites2000", [](Scene& s) { s.Snowfall(Snow()); }}};
}

// Scenes only the device can draw.
std::vector<SceneSet<DeviceScene>> DeviceOnlyScenes() {
  return {{"1_BumpMappedApply",
           [](DeviceScene& s) {
             s.Capture();
             s.Apply(0.25f);
           }},
          // Three distortion pairs, each capturing two layers of tiles.
          {"5_WaterFrame", [](DeviceScene& s) {
             // The last pair draws its layers at offsets 14, 10 and 6.5, 4 and applies them with a
             // scroll of 0.2. The half pixel puts the second layer of each pair between pixels.
             for (int pair = 0; pair < 3; ++pair) {
               s.Capture();
               s.TileLayer(float(pair * 7), float(pair * 5));
               s.TileLayer(float(pair * 3) + 0.5f, float(pair * 2));
               s.Apply(0.1f * float(pair));
             }
           }}};
}

}  // namespace

int main(int argc, char** argv) {
  return RunHeadless(argc, argv, [](const std::vector<int>& threadCounts) {
    DeviceScene device;
    SdlScene sdl;
    // The device's list starts with its own scenes and the common ones follow, which is also the
    // order of the thread table at the end.
    std::vector<SceneSet<DeviceScene>> deviceScenes = DeviceOnlyScenes();
    for (const auto& scene : CommonScenes<DeviceScene>()) {
      deviceScenes.push_back(scene);
    }
    RegisterDeviceScenes(device, deviceScenes, threadCounts);
    RegisterScenes("Sdl", sdl, CommonScenes<SdlScene>());
    TimeCollector reporter(20);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nEach scene on one core beside SDL's software renderer where it draws it:\n");
    // Ratios need a time from both renderers, so they are asked for the common scenes; the two
    // device-only scenes are printed as plain times.
    reporter.PrintRatio("2_ThreeStageQuad");
    reporter.PrintRatio("3_Points10000", 1.0);
    reporter.PrintRatio("4_PointSprites2000", 2.0);
    reporter.PrintTime("1_BumpMappedApply", 0);
    reporter.PrintTime("5_WaterFrame", 8.0);
    std::printf("\nEach scene by threads (wall time, CPU time of all threads):\n");
    for (const SceneSet<DeviceScene>& scene : deviceScenes) {
      reporter.PrintThreads(scene.name);
    }
  });
}
