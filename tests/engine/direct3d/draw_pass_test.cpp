// The state caches and stage resets of a draw pass, and custom objects that
// own Direct3D buffers while the engine goes away.
#include <gtest/gtest.h>

#include "engine/core/KGCustomObject.h"
#include "tests/engine/direct3d/engine_fixture.h"

namespace d3d_engine_test {
namespace {

// An effect that owns a buffer, tampers with a texture stage when drawn, and
// counts how often it found the stage reset.
class EffectObject : public KGCustomObject {
 public:
  EffectObject(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {
    objects_ = static_cast<KGraphicsEngineDirect3D*>(engine)->GetD3DObjects();
    buffer_ = objects_->CreateVertexBuffer(4, 0x102, 20, false, D3DUSAGE_DYNAMIC, nullptr);
  }
  ~EffectObject() override { delete buffer_; }
  bool Draw() override {
    IDirect3DDevice9* device = objects_->GetDevice();
    DWORD index = 0;
    device->GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, &index);
    if (index == 0) ++resetsSeen;
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
    return true;
  }
  static int resetsSeen;

 private:
  KGDirect3DObjects* objects_;
  KGDirect3DVertexBuffer* buffer_;
};
int EffectObject::resetsSeen = 0;

struct EffectType : KGCustomObjectType {
  explicit EffectType(int type) : KGCustomObjectType(type, 0) {}
  KGCustomObjectType* Clone() override { return new EffectType(*this); }
  KGCustomObject* Create(KGraphicsEngine* engine) override {
    return new EffectObject(engine, typeId, instanceCounter++);
  }
};

class DrawPassTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EffectObject::resetsSeen = 0;
    ASSERT_FALSE(Start().IsError());
    for (int type : {1, 2}) {
      EffectType effect(type);
      ASSERT_TRUE(engine->RegisterCustomObjectType(&effect));
    }
  }

  void AddEffect(int type, int z) {
    KGCustomObject* object = nullptr;
    KGCustomObjectInitData data(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, z, true, true);
    ASSERT_FALSE(engine->CreateCustomObject(&object, type, &data).IsError());
  }
};

TEST_F(DrawPassTest, StagesAreResetOnlyWhenTheKindOfObjectChanges) {
  AddEffect(1, 3);
  AddEffect(1, 2);
  ASSERT_FALSE(engine->DrawFrame().IsError());
  EXPECT_EQ(EffectObject::resetsSeen, 1);

  EffectObject::resetsSeen = 0;
  AddEffect(2, 1);
  AddEffect(1, 0);
  ASSERT_FALSE(engine->DrawFrame().IsError());
  EXPECT_EQ(EffectObject::resetsSeen, 3);
  // The pass ends with clean stages for whatever draws next.
  DWORD index = 1;
  Device()->GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, &index);
  EXPECT_EQ(index, 0u);
}

TEST_F(DrawPassTest, TheTextureCacheSkipsRepeatsUntilItIsEmptied) {
  KGDirect3DTexture* mine = Objects().CreateTexture(4, 4, false, 0, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
  KGDirect3DTexture* theirs = Objects().CreateTexture(4, 4, false, 0, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
  auto bound = [&] {
    IDirect3DBaseTexture9* texture = nullptr;
    Device()->GetTexture(0, &texture);
    if (texture != nullptr) texture->Release();
    return texture;
  };
  Objects().SetTexture(0, mine);
  EXPECT_EQ(bound(), mine->texture);
  Device()->SetTexture(0, theirs->texture);
  Objects().SetTexture(0, mine);
  EXPECT_EQ(bound(), theirs->texture);
  Objects().ClearLastTextures();
  Objects().SetTexture(0, mine);
  EXPECT_EQ(bound(), mine->texture);
  Objects().SetTexture(0, nullptr);
  EXPECT_EQ(bound(), mine->texture);
  delete mine;
  delete theirs;
}

TEST_F(DrawPassTest, EffectsFreeTheirBuffersBeforeTheDeviceOwnerDoes) {
  AddEffect(1, 0);
  AddEffect(2, 0);
  KGDynamicVertexBuffer* shared = nullptr;
  ASSERT_FALSE(engine->CreateDynamicVertexBuffer(&shared, 0x102, 20).IsError());
  // Run under AddressSanitizer: each wrapper is freed exactly once.
  engine.reset();
}

}  // namespace
}  // namespace d3d_engine_test

namespace d3d_engine_test {
namespace {

// An effect that captures into a texture and never applies leaves that
// texture as the target; the next frame still clears and shows the screen.
TEST_F(EngineTest, EveryFrameStartsOnTheBackBufferWhateverTargetWasLeft) {
  settings.backBufferColor = 0xFF336699;
  ASSERT_FALSE(Start().IsError());
  IDirect3DDevice9* device = Device();
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                  nullptr),
            D3D_OK);
  IDirect3DSurface9* capture = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &capture), D3D_OK);
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, capture), D3D_OK);

  ASSERT_FALSE(engine->DrawFrame().IsError());
  EXPECT_EQ(platform::d3d::ReadFrontBuffer(device).At(320, 240), 0xFF336699u);
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
  EXPECT_EQ(target, backBuffer);
  target->Release();
  backBuffer->Release();
  capture->Release();
  texture->Release();
}

}  // namespace
}  // namespace d3d_engine_test
