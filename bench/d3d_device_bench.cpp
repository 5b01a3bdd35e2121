// The software Direct3D device on the scenes a game frame is made of, each
// also drawn by SDL's own software renderer on a surface of the same size,
// with the ratio (SDL's time / ours) printed at the end. Headless: SDL runs
// on its dummy video driver. On a busy machine run it with
// --benchmark_repetitions=5: the ratios then use medians.
#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "d3d_bench_scene.h"

namespace {

using namespace d3d_bench;

// Draws one list of scenes through two classes with matching method names: DeviceScene issues
// Direct3D 9 calls, SdlScene issues SDL renderer calls. The Scenes template pairs scene names with
// lambdas that call those methods, so both renderers get the same sequence. Pictures and
// placements come from fixed seeds and are therefore equal on both sides. DeviceScene's draws
// rewrite one shared vertex buffer from its start, and its scene methods first reset the texture
// stage and then change what they need. main registers both sets, runs the benchmarks into a
// collector, and prints from it by scene name.
constexpr int kTile = 32;
constexpr int kSpriteSize = 48;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 12;

// Texels with a spread of alpha: a quarter clear, a quarter solid, the rest
// translucent, as in the game's tiles and sprites.
std::vector<std::uint32_t> RandomTexels(int width, int height, unsigned seed) {
  // The same seed gives the same sequence, so equal arguments give equal texels. Both scene
  // classes rely on this when they build their shared pictures separately.
  std::mt19937 random(seed);
  // Widening width first makes the multiplication happen in std::size_t rather than in int.
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
  for (std::uint32_t& texel : texels) {
    const std::uint32_t colour = random() & 0x00FFFFFF;
    // A second draw picks the kind of texel, and the default case takes a third draw for its
    // alpha. Adding or removing a draw changes all the texels after it.
    switch (random() % 4) {
      case 0:
        texel = colour;
        break;
      case 1:
        texel = 0xFF000000 | colour;
        break;
      default:
        texel = (random() & 0xFF000000) | colour;
    }
  }
  return texels;
}

// The same texels with every alpha solid.
std::vector<std::uint32_t> Opaque(std::vector<std::uint32_t> texels) {
  for (std::uint32_t& texel : texels) {
    texel |= 0xFF000000;
  }
  return texels;
}

// x and y are the centre in pixels, scale multiplies kSpriteSize, and angle is in radians.
struct Sprite {
  float x, y, scale, angle;
  std::uint8_t alpha;
};

constexpr std::uint8_t kSpriteAlpha = 0xE0;

// The same sprite placements for both renderers, each turned and scaled.
std::vector<Sprite> SpritePlacements(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<Sprite> sprites(count);
  for (Sprite& sprite : sprites) {
    // Braced initialisers are evaluated left to right, so the draws fall to x, y, scale and angle
    // in that order. On a 640-pixel width the centre lies between 32 and 608. Scale runs from 0.75
    // to 2.25, so a sprite is 36 to 108 pixels wide and a big one can cross the screen's edge.
    sprite = Sprite{unit(random) * (kScreenWidth - 64) + 32, unit(random) * (kScreenHeight - 64) + 32,
                    0.75f + unit(random) * 1.5f, unit(random) * 6.2831853f, kSpriteAlpha};
  }
  return sprites;
}

// A busy course's sprites: of each fifty, ten turned, ten scaled, ten at
// half alpha and the rest drawn as they are.
std::vector<Sprite> CourseSpritePlacements(int count, unsigned seed) {
  std::vector<Sprite> sprites = SpritePlacements(count, seed);
  for (int index = 0; index < count; ++index) {
    Sprite& sprite = sprites[index];
    // The division follows the remainder: index 73 gives 23, then kind 2. Kind 0 keeps its random
    // angle, kind 1 its random scale, kind 2 gets the half alpha, and kinds 3 and 4 stay plain.
    const int kind = index % 50 / 10;
    sprite.alpha = kind == 2 ? 0x80 : 0xFF;
    if (kind != 0) sprite.angle = 0;
    if (kind != 1) sprite.scale = 1;
  }
  return sprites;
}

// x and y are the top left corner in pixels. column picks one of the 16 cells of the font strip.
// The top byte of colour carries no alpha.
struct Glyph {
  int x, y, column;
  std::uint32_t colour;
};

std::vector<Glyph> GlyphPlacements(int count) {
  std::vector<Glyph> glyphs(count);
  for (int index = 0; index < count; ++index) {
    // Fifty glyphs go to a line: index 51 lands at x 28, y 80 with column 3. From index 254 the
    // product spills into the top byte, which changes nothing on screen: the device scene forces
    // that byte to 0xFF and the SDL scene masks it off.
    glyphs[index] = Glyph{16 + (index % 50) * 12, 40 + (index / 50) * 40, index % 16,
                          0x00FFE080u ^ std::uint32_t(index * 0x010305)};
  }
  return glyphs;
}

// The fields must stay in the order kTwoSetFvf implies: position, then two pairs of texture
// coordinates.
struct TwoSetVertex {
  float x, y, z;
  float u0, v0, u1, v1;
};
constexpr DWORD kTwoSetFvf = D3DFVF_XYZ | D3DFVF_TEX2;

// Our device on a 640 × 480 window, set up as the engine sets it up, with
// helpers that draw the scenes the way the engine draws them.
class DeviceScene {
 public:
  // The settings go in before any scene draws. Seeds 1, 2, 4 and 5 match those in SdlScene's
  // constructor, so the shared pictures are equal; changing a seed or size here means changing it
  // there.
  DeviceScene() : window_("D3DBENCH"), device_(window_.Device()) {
    ApplyEngineSettings();
    tiles_ = window_.MakeTexture(kTile * 4, kTile * 4, RandomTexels(kTile * 4, kTile * 4, 1));
    screen_ = window_.MakeTexture(kScreenWidth, kScreenHeight,
                                  RandomTexels(kScreenWidth, kScreenHeight, 2));
    screenOpaque_ = window_.MakeTexture(kScreenWidth, kScreenHeight,
                                        Opaque(RandomTexels(kScreenWidth, kScreenHeight, 3)));
    sprite_ = window_.MakeTexture(kSpriteSize, kSpriteSize,
                                  RandomTexels(kSpriteSize, kSpriteSize, 4));
    font_ = window_.MakeTexture(kGlyphWidth * 16, kGlyphHeight,
                                RandomTexels(kGlyphWidth * 16, kGlyphHeight, 5));
    // The longest list drawn through this buffer is a course layer: 21 × 16 tiles of 6 vertices,
    // or 2016. Check this size before drawing larger layers.
    buffer_ = window_.MakeVertexBuffer(4096 * sizeof(TwoSetVertex));
  }

  DeviceWindow& Window() { return window_; }
  void BeginFrame() { window_.BeginFrame(); }
  void EndFrame() { window_.EndFrame(); }

  void FullScreenQuad(bool blended) {
    UseTextureStage(blended);
    // The unblended case pairs a picture of solid alpha with the ONE and ZERO blend factors, so
    // the quad simply replaces what is under it.
    device_->SetTexture(0, blended ? screen_ : screenOpaque_);
    DrawRectangles({{0, 0, kScreenWidth, kScreenHeight, 0, 0, 1, 1}});
  }

  // Tiles from a 4 × 4 atlas, offset by the camera.
  void TileLayer(float cameraX, float cameraY, int columns, int rows) {
    UseTextureStage(true);
    device_->SetTexture(0, tiles_);
    std::vector<Rectangle> tiles;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        // Row 1, column 2 gives 13, the atlas cell in column 1 of row 3, so u is 0.25 and v is
        // 0.75. SdlScene::TileLayer repeats the formula and must stay in step with it.
        const int atlas = (row * 7 + column * 3) % 16;
        const float u = float(atlas % 4) / 4, v = float(atlas / 4) / 4;
        tiles.push_back({column * kTile - cameraX, row * kTile - cameraY, kTile, kTile, u, v,
                         u + 0.25f, v + 0.25f});
      }
    }
    DrawRectangles(tiles);
  }

  // Sprites as the engine draws them: the unit quad through a world matrix.
  void Sprites(const std::vector<Sprite>& sprites) {
    UseTextureStage(true);
    // These two calls override what UseTextureStage has just set, so they have to follow it. The
    // texel's alpha is then multiplied by the sprite's alpha from the texture factor.
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device_->SetTexture(0, sprite_);
    // The quad is centred on the origin so that it turns and scales about its middle. It is
    // written once, and the loop changes the matrix and the factor alone.
    WriteVertices(buffer_, std::vector<TexturedVertex>{{-0.5f, -0.5f, 0, 0, 0},
                                                       {0.5f, -0.5f, 0, 1, 0},
                                                       {-0.5f, 0.5f, 0, 0, 1},
                                                       {0.5f, 0.5f, 0, 1, 1}});
    device_->SetFVF(kTexturedFvf);
    device_->SetStreamSource(0, buffer_, 0, sizeof(TexturedVertex));
    for (const Sprite& sprite : sprites) {
      // The alpha moves to the factor's top byte: 0x80 becomes 0x80000000. The zero colour bits
      // don't matter because the colour operation selects the texture.
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD{sprite.alpha} << 24);
      D3DXMATRIX scaling, rotation, translation, scaled, world;
      D3DXMatrixScaling(&scaling, kSpriteSize * sprite.scale, kSpriteSize * sprite.scale, 1);
      D3DXMatrixRotationZ(&rotation, sprite.angle);
      D3DXMatrixTranslation(&translation, sprite.x, sprite.y, 0);
      // Direct3D multiplies row vectors from the left, so the product applies scaling, then
      // rotation, then translation. Translating before rotating would swing the sprite around the
      // screen's origin.
      D3DXMatrixMultiply(&scaled, &scaling, &rotation);
      D3DXMatrixMultiply(&world, &scaled, &translation);
      device_->SetTransform(D3DTS_WORLD, &world);
      device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    // The other scenes put pixel positions straight into their vertices, so a leftover sprite
    // matrix would move and stretch them.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device_->SetTransform(D3DTS_WORLD, &identity);
  }

  // Glyphs as the font code draws them: colour from the texture factor,
  // alpha the glyph's × the factor's.
  void Glyphs(const std::vector<Glyph>& glyphs) {
    UseTextureStage(true);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device_->SetTexture(0, font_);
    for (const Glyph& glyph : glyphs) {
      // The colour is device state rather than vertex data, so a glyph needs its own state change
      // and its own draw call.
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000 | glyph.colour);
      const float u = float(glyph.column) / 16;
      DrawRectangles({{float(glyph.x), float(glyph.y), kGlyphWidth, kGlyphHeight, u, 0,
                       u + 1.0f / 16, 1}});
    }
  }

  // The fade quad: the texture factor alone, blended over everything.
  void Tint(std::uint32_t argb) {
    UseTextureStage(true);
    // With both arguments on the factor, whatever texture is still bound has no effect on the
    // result. An argb of 0x40000000 darkens the picture by about a quarter.
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, argb);
    DrawRectangles({{0, 0, kScreenWidth, kScreenHeight, 0, 0, 1, 1}});
  }

  // Stage 0 the picture, stage 1 modulated by a second texture (a light
  // map) on its own coordinate set.
  void TwoStageQuad() {
    UseTextureStage(true);
    device_->SetTexture(0, screen_);
    device_->SetTexture(1, tiles_);
    // Stage 1 takes the stage 0 result as CURRENT and multiplies it by the tile texture, in colour
    // and in alpha.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    // The second set advances one texel of the 128-texel tile picture per pixel: 5 × 128 = 640
    // across and 3.75 × 128 = 480 down.
    WriteVertices(buffer_,
                  std::vector<TwoSetVertex>{{0, 0, 0, 0, 0, 0, 0},
                                            {kScreenWidth, 0, 0, 1, 0, 5, 0},
                                            {0, kScreenHeight, 0, 0, 1, 0, 3.75f},
                                            {kScreenWidth, kScreenHeight, 0, 1, 1, 5, 3.75f}});
    device_->SetFVF(kTwoSetFvf);
    device_->SetStreamSource(0, buffer_, 0, sizeof(TwoSetVertex));
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // Stage 1 is unbound and switched off again so that later single-stage scenes get stage 0's
    // result alone.
    device_->SetTexture(1, nullptr);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  }

 private:
  // Position and size are in pixels from the top left corner; the u and v pairs are the normalised
  // coordinates of opposite corners.
  struct Rectangle {
    float x, y, width, height, u0, v0, u1, v1;
  };

  // The engine's device settings for these views: no lighting, clockwise
  // quads and clamped coordinates.
  void ApplyEngineSettings() {
    window_.ApplyEngineSettings();
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Counter-clockwise faces are dropped, so the triangles built in this class must run clockwise
    // on screen or they vanish.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    for (DWORD sampler = 0; sampler < 8; ++sampler) {
      device_->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
      device_->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
  }

  // Puts stage 0 back to the plain texture, undoing the factor arguments that Sprites, Glyphs and
  // Tint leave behind. Scene methods call it first and then apply their own changes. The second
  // alpha argument is left alone, since SELECTARG1 doesn't read it.
  void UseTextureStage(bool blended) {
    device_->SetRenderState(D3DRS_SRCBLEND, blended ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, blended ? D3DBLEND_INVSRCALPHA : D3DBLEND_ZERO);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  }

  // One list of clockwise quads, two triangles each.
  void DrawRectangles(const std::vector<Rectangle>& rectangles) {
    std::vector<TexturedVertex> vertices;
    for (const Rectangle& r : rectangles) {
      const TexturedVertex tl{r.x, r.y, 0, r.u0, r.v0}, tr{r.x + r.width, r.y, 0, r.u1, r.v0},
          bl{r.x, r.y + r.height, 0, r.u0, r.v1}, br{r.x + r.width, r.y + r.height, 0, r.u1, r.v1};
      // Both triangles run clockwise with y pointing down: top left, top right, bottom left, then
      // top right, bottom right, bottom left.
      vertices.insert(vertices.end(), {tl, tr, bl, tr, br, bl});
    }
    WriteVertices(buffer_, vertices);
    device_->SetFVF(kTexturedFvf);
    device_->SetStreamSource(0, buffer_, 0, sizeof(TexturedVertex));
    device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(rectangles.size() * 2));
  }

  // window_ must stay declared before device_, because members are initialised in declaration
  // order and device_ is read from the window.
  DeviceWindow window_;
  IDirect3DDevice9* const device_;
  IDirect3DTexture9* tiles_ = nullptr;
  IDirect3DTexture9* screen_ = nullptr;
  IDirect3DTexture9* screenOpaque_ = nullptr;
  IDirect3DTexture9* sprite_ = nullptr;
  IDirect3DTexture9* font_ = nullptr;
  IDirect3DVertexBuffer9* buffer_ = nullptr;
};

// SDL's software renderer on a 640 × 480 surface with the same pictures.
class SdlScene {
 public:
  // canvas_ is declared before renderer_, so it exists by the time its renderer is fetched.
  SdlScene() : renderer_(canvas_.Renderer()) {
    tiles_ = canvas_.MakeTexture(kTile * 4, kTile * 4, RandomTexels(kTile * 4, kTile * 4, 1));
    screen_ = canvas_.MakeTexture(kScreenWidth, kScreenHeight,
                                  RandomTexels(kScreenWidth, kScreenHeight, 2));
    sprite_ = canvas_.MakeTexture(kSpriteSize, kSpriteSize,
                                  RandomTexels(kSpriteSize, kSpriteSize, 4));
    font_ = canvas_.MakeTexture(kGlyphWidth * 16, kGlyphHeight,
                                RandomTexels(kGlyphWidth * 16, kGlyphHeight, 5));
    // The sprite picture is the one drawn turned and at varying scale, so it is the one given
    // linear filtering.
    SDL_SetTextureScaleMode(sprite_, SDL_ScaleModeLinear);
  }

  void BeginFrame() { canvas_.BeginFrame(); }
  void EndFrame() { canvas_.EndFrame(); }

  void FullScreenQuad(bool blended) {
    SDL_SetTextureBlendMode(screen_, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    // TwoStageQuad leaves its colour and alpha modulation on this same texture. Setting all of
    // them to 255 makes the copy unmodulated whatever scene ran before.
    SDL_SetTextureColorMod(screen_, 255, 255, 255);
    SDL_SetTextureAlphaMod(screen_, 255);
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
  }

  void TileLayer(float cameraX, float cameraY, int columns, int rows) {
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const int atlas = (row * 7 + column * 3) % 16;
        // The source is in texels, not normalised: cell 13 starts at x 32, y 96.
        const SDL_Rect source{atlas % 4 * kTile, atlas / 4 * kTile, kTile, kTile};
        const SDL_FRect target{column * kTile - cameraX, row * kTile - cameraY, kTile, kTile};
        SDL_RenderCopyF(renderer_, tiles_, &source, &target);
      }
    }
  }

  void Sprites(const std::vector<Sprite>& sprites) {
    for (const Sprite& sprite : sprites) {
      SDL_SetTextureAlphaMod(sprite_, sprite.alpha);
      const float size = kSpriteSize * sprite.scale;
      // SDL places by the top left corner, so half the size comes off the centre: at scale 1.5 the
      // sprite is 72 pixels wide and starts 36 to the left.
      const SDL_FRect target{sprite.x - size / 2, sprite.y - size / 2, size, size};
      // SDL wants degrees, hence the factor 180/π. The null centre makes it turn about the middle
      // of the target, as the device's centred quad does.
      SDL_RenderCopyExF(renderer_, sprite_, nullptr, &target, sprite.angle * 57.29578, nullptr,
                        SDL_FLIP_NONE);
    }
  }

  void Glyphs(const std::vector<Glyph>& glyphs) {
    for (const Glyph& glyph : glyphs) {
      // Shifts bind tighter than the mask, so 0x00FFE080 splits into 255, 224 and 128.
      SDL_SetTextureColorMod(font_, glyph.colour >> 16 & 0xFF, glyph.colour >> 8 & 0xFF,
                             glyph.colour & 0xFF);
      const SDL_Rect source{glyph.column * kGlyphWidth, 0, kGlyphWidth, kGlyphHeight};
      const SDL_Rect target{glyph.x, glyph.y, kGlyphWidth, kGlyphHeight};
      SDL_RenderCopy(renderer_, font_, &source, &target);
    }
  }

  void Tint(std::uint32_t argb) {
    // Fills use the renderer's own blend mode, not that of a texture, so it has to be set here for
    // the alpha to count.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF, argb >> 24);
    SDL_RenderFillRect(renderer_, nullptr);
  }

  // SDL has one texture per copy: the closest it has to a second stage is
  // a colour- and alpha-modulated copy.
  void TwoStageQuad() {
    SDL_SetTextureBlendMode(screen_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(screen_, 0xC0, 0xA0, 0x80);
    SDL_SetTextureAlphaMod(screen_, 0xC0);
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
  }

 private:
  SdlCanvas canvas_;
  SDL_Renderer* const renderer_;
  SDL_Texture* tiles_ = nullptr;
  SDL_Texture* screen_ = nullptr;
  SDL_Texture* sprite_ = nullptr;
  SDL_Texture* font_ = nullptr;
};

// With 32-pixel tiles a 640 × 480 screen holds exactly 20 columns and 15 rows.
constexpr int kScreenColumns = kScreenWidth / kTile;
constexpr int kScreenRows = kScreenHeight / kTile;

// A layer of a busy course covering the whole screen: one tile more each
// way for the camera's offset, every other layer at a fraction of a pixel
// as smooth scrolling leaves it.
template <class Scene>
void CourseLayer(Scene& scene, int layer) {
  // Even layers get 0.375 plus a sixteenth per layer: layer 2 has 0.5, so its camera is at 10.5,
  // 6.25. Layer 10 reaches a whole 1.0 across, but the halved value still leaves it between pixels
  // down the screen.
  const float fraction = layer % 2 == 0 ? 0.375f + 0.0625f * float(layer) : 0;
  scene.TileLayer(float(layer * 5) + fraction, float(layer * 3) + fraction / 2, kScreenColumns + 1,
                  kScreenRows + 1);
}

template <class Scene>
std::vector<SceneSet<Scene>> Scenes() {
  // Being static, these lists can be used by the lambdas without a capture. Each instantiation of
  // the template holds its own copies, and the fixed seeds make them equal.
  static const std::vector<Sprite> sprites = SpritePlacements(200, 6);
  static const std::vector<Sprite> busySprites = SpritePlacements(50, 7);
  // The count and seed match busySprites, so both lists share the same positions.
  static const std::vector<Sprite> courseSprites = CourseSpritePlacements(50, 7);
  static const std::vector<Glyph> glyphs = GlyphPlacements(400);
  // The names double as the keys that main hands to the reporter, so a rename has to be made in
  // both places.
  return {
      {"1a_FullScreenOpaque", [](Scene& s) { s.FullScreenQuad(false); }},
      {"1b_FullScreenBlended", [](Scene& s) { s.FullScreenQuad(true); }},
      {"2a_TilesInteger", [](Scene& s) { s.TileLayer(0, 0, kScreenColumns, kScreenRows); }},
      {"2b_TilesFractional",
       [](Scene& s) { s.TileLayer(13.25f, 7.625f, kScreenColumns, kScreenRows); }},
      {"3_RotatedSprites", [](Scene& s) { s.Sprites(sprites); }},
      {"4_TwoStageQuad", [](Scene& s) { s.TwoStageQuad(); }},
      // The light frame, kept as it was so that its history stays comparable.
      {"5_BusyFrame",
       [](Scene& s) {
         // Everything here blends over what is already drawn, so the order is part of the picture:
         // tiles, sprites, text, and the tint last.
         for (int layer = 0; layer < 12; ++layer) {
           s.TileLayer(float(layer * 5), float(layer * 3), kScreenColumns, kScreenRows);
         }
         s.Sprites(busySprites);
         s.Glyphs(glyphs);
         s.Tint(0x40000000);
       }},
      {"6_BusyFrameHeavy",
       [](Scene& s) {
         for (int layer = 0; layer < 12; ++layer) {
           CourseLayer(s, layer);
         }
         s.Sprites(courseSprites);
         s.Glyphs(glyphs);
         s.TwoStageQuad();
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  return RunHeadless(argc, argv, [](const std::vector<int>& threadCounts) {
    // The scenes are drawn later, inside RunSpecifiedBenchmarks, so both objects live in the scope
    // that encloses that call.
    DeviceScene device;
    SdlScene sdl;
    RegisterDeviceScenes(device, Scenes<DeviceScene>(), threadCounts);
    RegisterScenes("Sdl", sdl, Scenes<SdlScene>());
    TimeCollector reporter(22);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nEach scene on one core beside SDL's software renderer:\n");
    // The names must match those in Scenes() exactly. The numbers are ratios: 2.0 stands for SDL
    // taking twice as long.
    const std::pair<const char*, double> goals[] = {
        {"1a_FullScreenOpaque", 0}, {"1b_FullScreenBlended", 0}, {"2a_TilesInteger", 2.0},
        {"2b_TilesFractional", 2.5}, {"3_RotatedSprites", 3.0},  {"4_TwoStageQuad", 0},
        {"5_BusyFrame", 0},         {"6_BusyFrameHeavy", 0}};
    for (const auto& [scene, goal] : goals) {
      reporter.PrintRatio(scene, goal);
    }
    reporter.PrintTime("5_BusyFrame", 0);
    reporter.PrintTime("6_BusyFrameHeavy", 4.0);
    std::printf("\nEach scene by threads (wall time, CPU time of all threads):\n");
    for (const auto& [scene, goal] : goals) {
      reporter.PrintThreads(scene);
    }
  });
}
