// The back end's resources: buffer and texture wrappers, pixel conversion,
// picture loading into surfaces, texture cutting, the sphere and the levels'
// shared buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "tests/engine/direct3d/engine_fixture.h"
#include "tests/support/png_files.h"

namespace d3d_engine_test {
namespace {

using Pixels = std::vector<std::uint32_t>;

// Checks the engine's resources from single texels up to whole meshes and shared buffers. The
// first four tests hand small arrays or a bare texture to the conversion routines and compare
// exact results. The rest use a fixture that starts an engine and makes a temporary folder:
// pictures are written there, loaded by the engine into memory surfaces and read back or cut into
// textures. Many tests go on to a failing call and check both its message and what it leaves
// behind.
TEST(BlitOther, ConvertsEachModeAndClearsTheMargin) {
  struct Case {
    KGDirect3DBlitMode mode;
    std::uint32_t color;
    Pixels expected;  // 3 x 2 destination of the 2 x 1 rectangle at (1, 0)
  };
  // The rectangle at (1, 0), two texels wide, picks 0xFF00FF00 and 0x12306090; the outer texels
  // must not show up in a result.
  const Pixels source = {0xFF000000, 0xFF00FF00, 0x12306090, 0x99999999};  // 4 x 1
  // The key 0x0000FF00 removes 0xFF00FF00, so the colour key ignores alpha. Brightness alpha is
  // the mean of the three colours: (0 + 255 + 0) / 3 = 0x55 and (0x30 + 0x60 + 0x90) / 3 = 0x60,
  // with the colour bits kept.
  const Case cases[] = {
      {KGBlitModeCopy, 0, {0xFF00FF00, 0x12306090, 0, 0, 0, 0}},
      {KGBlitModeColorKey, 0x0000FF00, {0, 0x12306090, 0, 0, 0, 0}},
      {KGBlitModeMask, 0xFF00FF00, {0, 0xFFFFFFFF, 0, 0, 0, 0}},
      {KGBlitModeBrightnessAlpha, 0, {0x5500FF00, 0x60306090, 0, 0, 0, 0}},
  };
  TestEngine engine{KGDirect3DInit{}};
  for (const Case& c : cases) {
    // Filled with a visible pattern, so a margin texel that the blit fails to clear shows up in
    // the comparison.
    Pixels destination(6, 0xDEADBEEF);
    // Pitches are in bytes: 12 for the three destination texels of a row, 16 for the four source
    // texels.
    ASSERT_TRUE(engine.GetD3DObjects()->BlitOther(destination.data(), 12, source.data(), 16, 1, 0, 2, 1, false, 3, 2,
                                                  c.color, c.mode));
    EXPECT_EQ(destination, c.expected) << "mode " << c.mode;
  }
}

TEST(BlitHack, PadsTransparentTexelsWithTheirNeighboursColour) {
  const Pixels source = {0xFFFF0000, 0x00000000};
  Pixels destination(6, 0xDEADBEEF);
  KGDirect3DObjects::BlitHack(reinterpret_cast<const unsigned char*>(source.data()), 8,
                              reinterpret_cast<unsigned char*>(destination.data()), 12, 2, 1, 3, 2);
  // Padding reaches one texel from the opaque one, downwards and diagonally too, so row 1 gets red
  // although the source has one row. The alpha stays 0. The third column is two texels away and is
  // only cleared.
  EXPECT_EQ(destination, (Pixels{0xFFFF0000, 0x00FF0000, 0, 0x00FF0000, 0x00FF0000, 0}));
}

TEST(BlitTile, AppliesTheMaskAndTheTransparentValue) {
  TestEngine engine{KGDirect3DInit{}};
  KGDirect3DObjects& objects = *engine.GetD3DObjects();
  // Two entries of three bytes, red first: entry 1 is 40, 50, 60, which is 0x28323C in the result.
  const unsigned char palette[] = {10, 20, 30, 40, 50, 60};
  const unsigned char indexes[] = {0, 1, 1, 7};
  // The mask is inverted into alpha: 0 gives 255, 255 gives 0 and 55 gives 200, which is 0xC8. A
  // fully masked texel keeps its colour bits, hence 0x0028323C.
  const unsigned char mask[] = {0, 255, 55, 0};
  Pixels destination(4, 0xDEADBEEF);
  ASSERT_TRUE(objects.BlitTile(destination.data(), 8, indexes, 2, mask, 2, 2, 8, palette, 0, 2));
  // Index 0 is the transparent value; 7 lies past the two-entry palette.
  EXPECT_EQ(destination, (Pixels{0, 0x0028323C, 0xC828323C, 0}));
  EXPECT_TRUE(objects.IsTransparent());

  // With 24 bits per pixel the colours are direct, so no palette is passed, the pitch is 2 x 3 = 6
  // bytes and the transparent value is a packed colour instead of an index.
  const unsigned char rgb[] = {1, 2, 3, 9, 9, 9};
  const unsigned char opaque[] = {0, 0};
  Pixels row(2);
  ASSERT_TRUE(objects.BlitTile(row.data(), 8, rgb, 6, opaque, 2, 1, 24, nullptr, 0x090909));
  EXPECT_EQ(row, (Pixels{0xFF010203, 0}));
}

TEST(ConvertPixelRectToUV, GivesFractionsInsideTheTextureAndMinusOneOutside) {
  // The first argument is null and the sizes are set by hand, as the conversion is tested on width
  // and height alone.
  KGDirect3DTexture texture(nullptr, true, 0, D3DPOOL_MANAGED);
  texture.width = 64;
  texture.height = 32;
  const KRect whole = texture.ConvertPixelRectToUV(0, 0, 64, 32);
  EXPECT_EQ(whole.right, 1.0);
  EXPECT_EQ(whole.bottom, 1.0);
  // The arguments are position and size, not two corners: right is (16 + 16) / 64 = 0.5 and bottom
  // is (8 + 8) / 32 = 0.5.
  const KRect part = texture.ConvertPixelRectToUV(16, 8, 16, 8);
  EXPECT_EQ(part.left, 0.25);
  EXPECT_EQ(part.top, 0.25);
  EXPECT_EQ(part.right, 0.5);
  EXPECT_EQ(part.bottom, 0.5);
  // One reaches column 65 of 64, the other starts at -1. Either way the result is the -1 marker
  // instead of a clipped rectangle.
  for (const KRect r : {texture.ConvertPixelRectToUV(1, 0, 64, 32), texture.ConvertPixelRectToUV(-1, 0, 4, 4)}) {
    EXPECT_EQ(r.left, -1.0);
    EXPECT_EQ(r.bottom, -1.0);
  }
}

// Gives each test a started engine and a folder of its own, and holds the writers for picture
// files.
class ResourceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_FALSE(Start().IsError());
    // A writable array, because mkdtemp replaces the X characters in place with the name it made.
    char pattern[] = "/tmp/d3d_resources_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // TearDown runs even after a fatal failure in SetUp; the folder is then still an empty path,
    // which names nothing to remove.
    std::filesystem::remove_all(folder);
    EngineTest::TearDown();
  }

  // RGB or RGBA rows, written by libpng.
  std::string WritePng(const std::string& name, int width, int height, bool alpha,
                       const std::vector<std::uint8_t>& bytes) {
    const std::string path = (folder / name).string();
    // EXPECT instead of ASSERT, since the fatal form returns without a value and does not compile
    // in a function that returns a string.
    EXPECT_TRUE(test_support::WritePngBytes(path, width, height, alpha, bytes));
    return path;
  }

  // An 8-bit PCX, every byte as a run of one.
  std::string WritePcx(const std::string& name, int width, int height, const std::vector<std::uint8_t>& indexes,
                       const std::vector<std::uint8_t>& palette) {
    // The header is 128 bytes, and the fields not set below stay 0, including the left and top
    // edges.
    std::vector<std::uint8_t> file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    // The right and bottom edges are inclusive, hence the minus one. Only the low bytes of the
    // sizes are written, so pictures must stay below 256 pixels a side.
    file[8] = static_cast<std::uint8_t>(width - 1);
    file[10] = static_cast<std::uint8_t>(height - 1);
    file[65] = 1;
    file[66] = static_cast<std::uint8_t>(width);
    file[68] = 1;
    for (std::uint8_t index : indexes) {
      // The top two bits mark a run and the low six give its length, here 1. Written bare, an
      // index of 0xC0 or more would be taken for a run itself.
      file.push_back(0xC1);
      file.push_back(index);
    }
    file.push_back(0x0C);
    std::vector<std::uint8_t> full = palette;
    // A reader finds the palette by counting back from the end of the file, so it must be the full
    // 256 x 3 bytes behind its marker, however few colours the test gives.
    full.resize(768, 0);
    file.insert(file.end(), full.begin(), full.end());
    const std::string path = (folder / name).string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    return path;
  }

  Pixels SurfacePixels(int id, bool user) {
    // User and sprite surfaces have separate ids: the same number can name one of each, and the
    // flag chooses between them.
    KGDirect3DMemorySurface* surface = Objects().GetMemorySurface(id, user);
    // A missing surface gives an empty list, so the comparison in the test fails cleanly instead
    // of reading through null.
    if (surface == nullptr) return {};
    return Pixels(surface->pixels, surface->pixels + surface->width * surface->height);
  }

  std::filesystem::path folder;
};

TEST_F(ResourceTest, PicturesAreConvertedWithTheirColourKeys) {
  const std::string rgb = WritePng("rgb.png", 2, 2, false, {255, 0, 255, 1, 2, 3, 255, 0, 255, 0, 0, 0});
  // The odd spelling of the extension is part of the test: the file type must be recognised in any
  // case.
  const std::string rgba = WritePng("rgba.PnG", 2, 2, true, {9, 8, 7, 100, 9, 8, 7, 255, 1, 1, 1, 0, 4, 5, 6, 7});
  const std::string pcx = WritePcx("pal.pcx", 2, 2, {0, 1, 2, 1}, {0, 0, 0, 10, 20, 30, 40, 50, 60});
  struct Case {
    std::string path;
    std::uint32_t key;
    Pixels expected;
  };
  // 0xFFFFFFFE takes the first pixel as the key, so both magenta pixels of the RGB picture go.
  // With 0xFFFFFFFF the black one goes instead. For the PCX a small key is a palette index: 1
  // clears the second and fourth pixels. A texel that already has alpha 0 keeps its colour, as
  // 0x00010101 shows.
  const Case cases[] = {
      {rgb, 0xFFFFFFFE, {0, 0xFF010203, 0, 0xFF000000}},
      {rgb, 0xFFFFFFFF, {0xFFFF00FF, 0xFF010203, 0xFFFF00FF, 0}},
      {rgb, 0x010203, {0xFFFF00FF, 0, 0xFFFF00FF, 0xFF000000}},
      // The first pixel's alpha counts as 255, so the opaque copy goes.
      {rgba, 0xFFFFFFFE, {0x64090807, 0, 0x00010101, 0x07040506}},
      {rgba, 0x07040506, {0x64090807, 0xFF090807, 0x00010101, 0}},
      {pcx, 0xFFFFFFFF, {0, 0xFF0A141E, 0xFF28323C, 0xFF0A141E}},
      {pcx, 0xFFFFFFFE, {0, 0xFF0A141E, 0xFF28323C, 0xFF0A141E}},
      {pcx, 1, {0xFF000000, 0, 0xFF28323C, 0}},
  };
  for (const Case& c : cases) {
    // Surface 5 is loaded again in every round; all pictures are 2 x 2 at (0, 0), so each one
    // covers the whole of the one before.
    ASSERT_FALSE(engine->LoadBitmapToSurface(c.path.c_str(), 5, 0, 0, c.key).IsError()) << c.path;
    EXPECT_EQ(SurfacePixels(5, true), c.expected) << c.path << " key " << std::hex << c.key;
  }
  // The id is already used by a user surface, which does not count here. No key is passed, and the
  // result is that of the first-pixel key.
  ASSERT_FALSE(engine->LoadSpriteSurface(rgb.c_str(), 5).IsError());
  EXPECT_EQ(SurfacePixels(5, false), cases[0].expected);
  // Unlike a user surface, a sprite surface is not loaded over.
  EXPECT_EQ(Message(engine->LoadSpriteSurface(rgb.c_str(), 5)), "Surface ID Already In Use\nFile: " + rgb);
}

// The game names its pictures the Windows way ("data\source\loading.png"
// in any case); the file on disk is spelt in lower case.
TEST_F(ResourceTest, PicturesAreFoundByWindowsStyleNames) {
  std::filesystem::create_directory(folder / "source");
  const std::string exact = WritePng("source/loading.png", 2, 1, false, {1, 2, 3, 4, 5, 6});
  // Mixes both kinds of slash and differs in case from the folder and the file on disk.
  const std::string windowsName = folder.string() + "/Source\\LOADING.Png";
  ASSERT_FALSE(engine->LoadBitmapToSurface(windowsName.c_str(), 5, 0, 0, 0xFFFFFFFF).IsError());
  EXPECT_EQ(SurfacePixels(5, true), (Pixels{0xFF010203, 0xFF040506}));
  // The message quotes the name as the caller gave it, not a converted one.
  EXPECT_EQ(Message(engine->LoadBitmapToSurface((folder.string() + "/Source\\Missing.png").c_str(), 5, 0, 0, 0)),
            "Can't Open Image File\nFile: " + folder.string() + "/Source\\Missing.png");
}

TEST_F(ResourceTest, LoadFailuresNameTheFile) {
  const std::string good = WritePng("good.png", 2, 2, false, std::vector<std::uint8_t>(12, 7));
  // Never created, so the message about the extension shows that the name is checked before the
  // file is opened.
  const std::string noDot = (folder / "picture").string();
  const std::string other = (folder / "picture.bmp").string();
  // An empty file is enough: it opens, so the unsupported type is what fails.
  std::FILE* file = std::fopen(other.c_str(), "wb");
  std::fclose(file);
  struct Case {
    std::string path;
    int x;
    std::string message;
  };
  const Case cases[] = {
      {good, -1, "Invalid Coordinates\nFile: " + good},
      {noDot, 0, "Image File Has No Filename Extension\nFile: " + noDot},
      {(folder / "missing.png").string(), 0, "Can't Open Image File\nFile: " + (folder / "missing.png").string()},
      {other, 0, "Unsupported Image File Type\nFile: " + other},
  };
  for (const Case& c : cases) EXPECT_EQ(Message(engine->LoadBitmapToSurface(c.path.c_str(), 1, c.x, 0, 0)), c.message);
}

TEST_F(ResourceTest, APictureThatDoesNotFitRemovesTheSurface) {
  const std::string big = WritePng("big.png", 4, 4, false, std::vector<std::uint8_t>(48, 7));
  ASSERT_FALSE(engine->CreateUserSurface(3, 6, 6).IsError());
  EXPECT_EQ(Message(engine->CreateUserSurface(3, 6, 6)), "User Surface Creation Failure");
  // A 4 x 4 picture at (2, 2) ends exactly at 6, the edge of the surface, and still fits.
  ASSERT_FALSE(engine->LoadBitmapToSurface(big.c_str(), 3, 2, 2, 0).IsError());
  // Now it would end at column 7 of 6. The failed load takes the whole surface with it, including
  // the picture loaded just before, so removing it afterwards fails as well.
  EXPECT_EQ(Message(engine->LoadBitmapToSurface(big.c_str(), 3, 3, 2, 0)), "Invalid Coordinates\nFile: " + big);
  EXPECT_EQ(Objects().GetMemorySurface(3, true), nullptr);
  EXPECT_EQ(Message(engine->RemoveUserSurface(3)), "Could Not Find User Surface");
}

TEST_F(ResourceTest, TexturesAreEvenedOutsideTheSystemPools) {
  // A pool of -1 leaves the choice to CreateTexture: managed here, default for the dynamic texture
  // below. Odd sizes are rounded up to even, 13 x 7 to 14 x 8, but not in system memory.
  KGDirect3DTexture* managed = Objects().CreateTexture(13, 7, false, 0, 2000, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
  KGDirect3DTexture* system = Objects().CreateTexture(13, 7, false, 0, 2000, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
  KGDirect3DTexture* dynamic =
      Objects().CreateTexture(3, 3, false, D3DUSAGE_DYNAMIC, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
  ASSERT_TRUE(managed && system && dynamic);
  EXPECT_EQ(managed->width, 14);
  EXPECT_EQ(managed->height, 8);
  EXPECT_EQ(managed->pool, static_cast<std::uint32_t>(D3DPOOL_MANAGED));
  EXPECT_TRUE(managed->kept);
  EXPECT_EQ(system->width, 13);
  EXPECT_EQ(system->height, 7);
  EXPECT_EQ(dynamic->pool, static_cast<std::uint32_t>(D3DPOOL_DEFAULT));
  EXPECT_FALSE(dynamic->kept);
  delete managed;
  delete system;
  delete dynamic;
  // Deleting a texture also takes it off the owner's list.
  EXPECT_EQ(Objects().GetTextures()->GetFirst(), nullptr);
}

TEST_F(ResourceTest, BuffersNeedAReadyDeviceAndDynamicOnesLeaveSystemMemory) {
  Objects().ready = false;
  long result = 0;
  EXPECT_EQ(Objects().CreateVertexBuffer(4, 0x102, 20, false, 0, &result), nullptr);
  EXPECT_EQ(result, -1);
  Objects().ready = true;
  // The dynamic usage wins over the true passed for system memory, and D3DUSAGE_WRITEONLY is added
  // to it.
  KGDirect3DVertexBuffer* buffer = Objects().CreateVertexBuffer(4, 0x42, 16, true, D3DUSAGE_DYNAMIC, &result);
  ASSERT_NE(buffer, nullptr);
  EXPECT_FALSE(buffer->systemMemory);
  EXPECT_EQ(buffer->usage, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  // A new buffer counts as lost until its contents have been written; a lock and unlock clears the
  // mark.
  EXPECT_TRUE(buffer->lost);
  ASSERT_NE(Objects().LockVertexBuffer(buffer, 0), nullptr);
  Objects().UnlockVertexBuffer(buffer);
  EXPECT_FALSE(buffer->lost);
  delete buffer;
}

TEST_F(ResourceTest, TexturesAreCutFromInsideUserSurfacesOnly) {
  const std::string picture = WritePng("tex.png", 3, 2, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  KTVector<KGD3DNewTextureInfo> requests(4, VectorSortNone);
  requests.Add(KGD3DNewTextureInfo(0, 0, 3, 2, 0, 2000, 0, KGBlitModeCopy, false));
  requests.Add(KGD3DNewTextureInfo(1, 1, 2, 1, 0, 2000, 0, KGBlitModeCopy, false));
  ASSERT_FALSE(engine->CreateTextures(&requests, picture.c_str(), 0xFFFFFFFF).IsError());
  KGDirect3DTexture* first = requests.Get(0).texture;
  ASSERT_NE(first, nullptr);
  // Three texels were asked for and the width was evened to 4; the extra column must be clear,
  // which texels[3] checks.
  EXPECT_EQ(first->width, 4);
  D3DLOCKED_RECT* locked = Objects().LockTexture(first);
  ASSERT_NE(locked, nullptr);
  const auto* texels = static_cast<const std::uint32_t*>(locked->pBits);
  EXPECT_EQ(texels[0], 0xFF010203u);
  EXPECT_EQ(texels[3], 0u);
  Objects().UnlockTexture(first);
  // The picture passes through a scratch surface that must be gone after success and, further
  // down, after failure too.
  EXPECT_EQ(Objects().GetMemorySurface(kScratchSurfaceId, true), nullptr);
  delete requests.Get(0).texture;
  delete requests.Get(1).texture;

  // Columns 2 and 3 of a picture three wide. The two good requests are still in the list, so they
  // are handled before this one fails.
  requests.Add(KGD3DNewTextureInfo(2, 0, 2, 2, 0, 2000, 0, KGBlitModeCopy, false));
  const std::string message = Message(engine->CreateTextures(&requests, picture.c_str(), 0xFFFFFFFF));
  // Searching backwards from position 0 makes this a test of the prefix; the number in the message
  // counts from 0.
  EXPECT_EQ(message.rfind("Error Occured While Creating Texture #2 From File '" + picture + "'\n", 0), 0u) << message;
  EXPECT_NE(message.find("Texture Rectangle Outside Surface"), std::string::npos);
  // All or nothing: one bad rectangle also undoes the textures made for the requests before it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(requests.Get(i).texture, nullptr);
  EXPECT_EQ(Objects().GetMemorySurface(kScratchSurfaceId, true), nullptr);
  EXPECT_EQ(Objects().GetTextures()->GetFirst(), nullptr);
}

// Parts of a user surface that no picture was loaded into are cut as clear texels.
TEST_F(ResourceTest, AFreshUserSurfaceIsFullyTransparent) {
  ASSERT_FALSE(engine->CreateUserSurface(5, 64, 32).IsError());
  const KGDirect3DMemorySurface* surface = Objects().GetMemorySurface(5, true);
  ASSERT_NE(surface, nullptr);
  const std::vector<std::uint32_t> clear(64 * 32, 0u);
  EXPECT_TRUE(std::equal(clear.begin(), clear.end(), surface->pixels));
}

TEST_F(ResourceTest, SphereMeshesFollowTheIcosahedron) {
  KGDirect3DVertexBuffer* sphere = nullptr;
  ASSERT_FALSE(engine->CreateSphere(&sphere, 2.0f, 1).IsError());
  ASSERT_NE(sphere, nullptr);
  // Twenty faces with three vertices each, none shared. Each further level splits a face into
  // four, so level 5 has 60 x 256 = 15360.
  EXPECT_EQ(sphere->vertexCount, 60);
  EXPECT_FALSE(sphere->lost);
  float* v = nullptr;
  ASSERT_EQ(sphere->buffer->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_READONLY), D3D_OK);
  // Since a squared plus b squared is 1, the corners lie on the unit sphere, and the same numbers
  // serve as normal and, times the radius, as position.
  const float a = 0.5257311121191336f, b = 0.8506508083520400f;
  const float first[3][3] = {{a, 0, b}, {0, b, a}, {-a, 0, b}};
  for (int i = 0; i < 3; ++i) {
    // A vertex is 11 floats: position at 0, normal at 3 and texture coordinates at 7; the others
    // are not checked.
    const float* vertex = v + i * 11;
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(vertex[k], 2.0f * first[i][k]);
      EXPECT_FLOAT_EQ(vertex[3 + k], first[i][k]);
    }
    // Longitude and latitude mapped to 0..1. For the second corner, atan2(a, 0) is a quarter turn,
    // so u is 0.25 + 0.5 = 0.75.
    const double u = std::atan2(first[i][2], first[i][0]) / (2 * M_PI) + 0.5;
    const double vv = 1.0 - (std::asin(first[i][1]) / M_PI + 0.5);
    EXPECT_NEAR(vertex[7], u, 1e-6);
    EXPECT_NEAR(vertex[8], vv, 1e-6);
  }
  sphere->buffer->Unlock();
  // Level 2 needs 240 vertices and the existing buffer holds 60; it is refused, not enlarged. The
  // next call fits and reuses it with another radius.
  EXPECT_EQ(Message(engine->CreateSphere(&sphere, 2.0f, 2)), "Sphere Creation Error\nCause: Existing Vertex Buffer Is Too Small");
  EXPECT_FALSE(engine->CreateSphere(&sphere, 1.0f, 1).IsError());
  // A wrapper whose buffer a reset could not make again is replaced.
  sphere->buffer->Release();
  sphere->buffer = nullptr;
  ASSERT_FALSE(engine->CreateSphere(&sphere, 1.0f, 5).IsError());
  EXPECT_EQ(sphere->vertexCount, 15360);
  delete sphere;
  EXPECT_EQ(Message(engine->CreateSphere(&sphere, 0.0f, 1)), "Sphere Creation Error\nCause: Invalid Sphere Radius");
  EXPECT_EQ(Message(engine->CreateSphere(nullptr, 1.0f, 1)), "Sphere Creation Error\nCause: Null Vertex Buffer Pointer");
  EXPECT_EQ(Message(engine->CreateSphere(&sphere, 1.0f, 0)), "Sphere Creation Error\nCause: Invalid Number of Sub Divisions");
}

TEST_F(ResourceTest, LevelBuffersAreSharedPerFormatAndSurviveTheEngine) {
  KGDynamicVertexBuffer* first = nullptr;
  KGDynamicVertexBuffer* second = nullptr;
  KGDynamicVertexBuffer* other = nullptr;
  ASSERT_FALSE(engine->CreateDynamicVertexBuffer(&first, 0x102, 20).IsError());
  ASSERT_FALSE(engine->CreateDynamicVertexBuffer(&second, 0x102, 24).IsError());
  ASSERT_FALSE(engine->CreateDynamicVertexBuffer(&other, 0x142, 24).IsError());
  // Sharing goes by the vertex format alone: the last arguments 20 and 24 differ, yet both callers
  // get the same record with two references.
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
  EXPECT_EQ(first->references, 2);
  EXPECT_EQ(first->buffer->vertexCount, 3000);
  EXPECT_TRUE(first->buffer->systemMemory);
  first->Release();
  EXPECT_EQ(second->references, 1);
  // Destroying the engine with records left frees each wrapper once.
  engine.reset();
}

}  // namespace
}  // namespace d3d_engine_test
