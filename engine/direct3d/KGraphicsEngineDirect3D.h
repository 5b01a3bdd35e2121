// The hardware back end of the engine: the engine slots on a Direct3D 9
// device, the image surfaces textures are cut from, the frame drawing around
// the core's draw lists, screen capture and lost-device recovery.
#pragma once

#include <cstdint>

#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGBoundObjectBaseDirect3D.h"
#include "engine/direct3d/KGDirect3DInit.h"
#include "engine/direct3d/KGDirect3DObjects.h"
#include "engine/direct3d/KGDynamicVertexBuffer.h"
#include "engine/templates/KFunc.h"
#include "platform/direct3d9/d3dx_math.h"

// Declares the engine class that other Direct3D classes reach for the device owner, the device
// limits and the drawing options. Options are taken from KGDirect3DInit at construction and read
// through getters, while device work goes through the KGDirect3DObjects that the engine owns. A
// registered handler takes part in lost-device recovery and is told by a step value which side of
// the reset it is on.
enum KGDirect3DHandleLostDeviceStep : std::int32_t {
  // Direct3D 9 fails a Reset while default pool resources still exist, so a handler must let go of
  // its own at this step.
  KGLostDeviceBeforeReset = 0,
  // Default pool resources do not survive the reset, so they have to be made anew from here on.
  KGLostDeviceAfterReset = 1,
};

class KGraphicsEngineDirect3D;
using KGHandleLostDeviceFunc =
    KFunc<KGError, KArgList<KGraphicsEngineDirect3D*, KArgList<KGDirect3DHandleLostDeviceStep, KNullArg>>>;

// The engine's own scratch user surface while it makes textures from a file.
inline constexpr int kScratchSurfaceId = 0x7FFFFFFF;

// Shared by every Direct3D class: the identity of sprite drawing and the
// world identity of ClipToRect.
extern D3DXMATRIX g_spriteIdentity;
extern D3DXMATRIX g_worldIdentity;

class KGraphicsEngineDirect3D : public KGraphicsEngine, public KGBoundObjectBaseDirect3D {
 public:
  // Check IsCreated after this; a device owner that could not be created is not reported in any
  // other way here.
  explicit KGraphicsEngineDirect3D(KGDirect3DInit init);
  ~KGraphicsEngineDirect3D() override;

  KGError Initialize(KGraphicsEngineInit* init) override;
  KGError Kill() override;
  KGError ChangeRefreshRate(int rate) override;
  KGError ChangeFullScreenMode(bool fullScreen) override;
  KGError LoadGammaRamp(const char* path) override;
  KGError CreateGammaRamp(const double* gamma, const int* brightness, const int* contrast) override;
  KGError CreateGammaFade(float amount, KTVector<KGGammaExclude>* exclusions) override;
  KGError CreateUserSurface(int surfaceId, int width, int height) override;
  KGError RemoveUserSurface(int surfaceId) override;
  KGError LoadBitmapToSurface(const char* path, int surfaceId, int x, int y, std::uint32_t colorKey) override;
  KGError LoadSpriteSurface(const char* path, int surfaceId) override;
  bool NewSprite(int spriteId, int surfaceId, int x, int y, int width, int height, int originX,
                 int originY) override;
  void SetClientArea(RECT area) override;
  RECT GetClientArea() override;
  KGError DrawFrame() override;
  KGError ScreenCapture(const char* path) override;

  // The engine keeps ownership and deletes the object in its destructor. Tile sets hold a copy of
  // this pointer, so they must not use it after that.
  KGDirect3DObjects* GetD3DObjects() const { return d3d; }
  // Points at the engine's own member, so it is never null and lasts as long as the engine.
  D3DCAPS9* GetD3DCaps() { return &caps; }
  // Only asks; RecoverD3DDevice is the call that tries to bring a lost device back.
  bool IsD3DDeviceReady() const { return d3d != nullptr && d3d->IsDeviceReady(); }
  bool RecoverD3DDevice();
  // Holds a single handler, so a second registration replaces the first.
  void RegisterHandleLostD3DDeviceFunc(KGHandleLostDeviceFunc handler) { lostDeviceHandler = handler; }
  static const char* GetD3DErrorString(long result);
  void FreeAllSurfaces();
  // Zero or less means no border: tile sets then build no pages and draw counts are kept per tile
  // instead of per chunk.
  int GetTileBorderSize() const { return tileBorderSize; }
  bool GetForceSmoothScrolling() const { return forceSmoothScrolling; }
  bool GetDynamicLevels() const { return dynamicLevels; }
  bool GetAntiAliasLevelsOnly() const { return antiAliasLevelsOnly; }
  bool IsCreated() const { return created; }

  KGError CreateTexture(KGDirect3DTexture** out, int surfaceId, int x, int y, int width, int height,
                        unsigned long usage, unsigned long reserved, std::uint32_t color, KGDirect3DBlitMode mode,
                        bool border);
  KGError CreateTexture(KGDirect3DTexture** out, const char* path, std::uint32_t colorKey, unsigned long usage,
                        unsigned long reserved, std::uint32_t color, KGDirect3DBlitMode mode, bool border);
  KGError CreateTextures(KTVector<KGD3DNewTextureInfo>* requests, const char* path, std::uint32_t colorKey);
  KGError CreateSphere(KGDirect3DVertexBuffer** buffer, float radius, int subdivisions);

  int GetLastStateType() const { return lastStateType; }
  void SetLastStateType(int type) { lastStateType = type; }

 protected:
  bool ResolutionSupported(int width, int height) override;
  bool ColorDepthSupported(int depth) override;
  KGFont* NewFont() override;
  KGOverlay* NewOverlay(int instanceId) override;
  KGViewPort* NewViewPort(int id) override;

  KGError LoadSurface(const char* path, int surfaceId, int x, int y, std::uint32_t colorKey, bool user);
  KGError CreateDynamicVertexBuffer(KGDynamicVertexBuffer** out, unsigned long vertexFormat,
                                    unsigned long vertexSize);

 private:
  friend class KGDirect3DObjects;
  friend class KGDynamicVertexBuffer;
  friend class KGLayerDirect3D;
  // Shared ending of LoadGammaRamp and CreateGammaRamp; an error from the base is returned before
  // the device is touched.
  KGError CheckGammaRamp(KGError baseResult);

  KGDirect3DObjects* d3d = nullptr;
  // Zeroed until filled in. With limits of zero PlanTilePages finds that no framed tile fits and
  // plans no pages.
  D3DCAPS9 caps{};
  KGHandleLostDeviceFunc lostDeviceHandler;
  bool dynamicLevels;
  int tileBorderSize;
  bool forceSmoothScrolling;
  bool verticalSync;
  bool antiAliasing;
  bool antiAliasLevelsOnly;
  bool depthBuffer;
  bool stencil;
  // Owns its records. Kill empties it but keeps the vector, so the engine can be initialised
  // again; the destructor deletes it.
  KTVectorP<KGDynamicVertexBuffer*>* dynamicVertexBuffers = nullptr;

 public:
  // The layers' scratch cells, grown by the layer drawing.
  void* layerScratch = nullptr;
  // Belongs to layerScratch and must change together with it whenever the layer drawing replaces
  // that memory.
  int layerScratchCapacity = 0;

 private:
  int lastStateType = -1;
};
