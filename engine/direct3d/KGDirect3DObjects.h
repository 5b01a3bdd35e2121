// The device owner: everything Direct3D of one engine. It creates the device,
// begins, clips and presents each frame, resets a lost device (also to change
// the screen mode or refresh rate), caches the stream and texture state, and
// keeps every buffer and texture wrapper and image surface made through it.
// The game reads the Direct3D object and device pointers in place, so the
// field order and widths must not change.
#pragma once

#include <cstdint>

#include "engine/core/KGError.h"
#include "engine/direct3d/KGDirect3DInit.h"
#include "engine/direct3d/KGDirect3DResources.h"
#include "engine/templates/KTLinkedP.h"
#include "engine/templates/KTVectorP.h"
#include "platform/direct3d9/direct3d9.h"

class KGraphicsEngineDirect3D;

class KGDirect3DObjects {
 public:
  static constexpr int kStreams = 16;
  static constexpr int kStages = 8;
  static constexpr std::uint32_t kUnitFormat = 0x252;
  static constexpr int kUnitVertexSize = 44;

  KGDirect3DObjects(KGraphicsEngineDirect3D* engine, KGDirect3DInit init);
  ~KGDirect3DObjects();
  KGDirect3DObjects(const KGDirect3DObjects&) = delete;
  KGDirect3DObjects& operator=(const KGDirect3DObjects&) = delete;

  bool CreatedSuccessfully() const { return created; }
  bool IsInitialized() const { return initialized; }
  bool IsDeviceReady() const { return ready; }
  KGError Initialize();
  void Kill();

  RECT GetClientArea();
  RECT GetClientScreenArea();
  KGError ChangeScreenMode();
  KGError ChangeRefreshRate(int rate);

  void BeginFrame();
  void EndFrame();
  void ClearScreen();
  void ClipToRect(int x, int y, int width, int height);
  void ClipToScreen();
  void ClipToViewport(int viewPortId);
  void ClearLastTextures();
  // A null buffer is the unit quad.
  void SetVBuffer(int stream, KGDirect3DVertexBuffer* buffer);
  void SetTexture(int stage, KGDirect3DTexture* texture);

  KGError ChangeGammaRamp(unsigned short** ramps);
  void ChangeGammaFade(float amount);
  std::uint8_t GetFadeLevel() const { return fadeLevel; }
  KGError ApplyGammaFade();
  // `fileWritten` tells whether this capture created the file, so that the
  // caller deletes only a file it wrote.
  KGError ScreenCapture(const char* path, bool* fileWritten = nullptr);

  // Resources.
  KGDirect3DVertexBuffer* CreateVertexBuffer(unsigned long vertexCount, unsigned long vertexFormat,
                                             unsigned long vertexSize, bool systemMemory, unsigned long usage,
                                             long* result);
  KGDirect3DVertexBuffer* CreateAndLockVertexBuffer(unsigned long vertexCount, void** data,
                                                    unsigned long vertexFormat, unsigned long vertexSize,
                                                    bool systemMemory, unsigned long usage);
  void* LockVertexBuffer(KGDirect3DVertexBuffer* buffer, unsigned long flags);
  void UnlockVertexBuffer(KGDirect3DVertexBuffer* buffer);
  // Pool -1 lets the usage choose.
  KGDirect3DTexture* CreateTexture(int width, int height, bool unusedFlag, unsigned long usage,
                                   unsigned long unusedValue, D3DFORMAT format, D3DPOOL pool);
  KGDirect3DTexture* CreateAndLockTexture(int width, int height, D3DLOCKED_RECT* locked, unsigned long usage,
                                          unsigned long unusedValue, D3DFORMAT format, D3DPOOL pool);
  // The record is shared by every lock: read it before locking another.
  D3DLOCKED_RECT* LockTexture(KGDirect3DTexture* texture);
  void UnlockTexture(KGDirect3DTexture* texture);

  KGDirect3DMemorySurface* CreateMemorySurface(int id, int width, int height, bool user);
  KGDirect3DMemorySurface* GetMemorySurface(int id, bool user);
  bool RemoveMemorySurface(int id, bool user);
  void RemoveAllMemorySurfaces();

  // False when the work buffer cannot be had. Indexes at or above the
  // palette's entry count count as transparent.
  bool BlitTile(void* destination, int destinationPitch, const void* source, int sourcePitch, const void* alphaMask,
                int width, int height, int bits, const unsigned char* palette, unsigned int transparent,
                int paletteEntries = 256);
  bool BlitOther(void* destination, int destinationPitch, const void* source, int sourcePitch, int sourceX,
                 int sourceY, int width, int height, bool border, int destinationWidth, int destinationHeight,
                 std::uint32_t color, KGDirect3DBlitMode mode);
  bool IsTransparent() const { return transparencySeen; }
  IDirect3DVertexBuffer9* GetUnitVBuffer() const { return unitQuad != nullptr ? unitQuad->buffer : nullptr; }
  KGDirect3DVertexBuffer* GetUnitQuad() const { return unitQuad; }
  bool CreateUnitVBuffer();

  IDirect3D9* GetDirect3D() const { return direct3d; }
  IDirect3DDevice9* GetDevice() const { return device; }
  const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return presentParameters; }
  KTLinkedP<KGDirect3DVertexBuffer*>* GetVertexBuffers() const { return vertexBuffers; }
  KTLinkedP<KGDirect3DTexture*>* GetTextures() const { return textures; }

  // Full screen: the rate asked for, else the best one listed at the
  // engine's size (stored as the engine's initial rate); 0 in a window.
  unsigned int GetOptimalRefreshRate();
  D3DMULTISAMPLE_TYPE GetBestAntialiasing(bool windowed, unsigned long* quality);

  static void BlitHack(const unsigned char* source, int sourcePitch, unsigned char* destination,
                       int destinationPitch, int width, int height, int destinationWidth, int destinationHeight);

 protected:
  friend class KGraphicsEngineDirect3D;
  KGError HandleLostDevice();

 private:
  KGError PrepareWindow(HWND target);
  KGError CreateDirect3DObjects(bool windowed);
  KGError CheckMinimumRequirements(const D3DCAPS9& caps) const;
  void FillPresentParameters(bool windowed);
  void ApplyDeviceSettings();
  void HideCursorOnce();
  void ReleaseDefaultPoolResources();
  void RecreateDefaultPoolResources();
  void RestorePresentation(const D3DPRESENT_PARAMETERS& previous);
  void HoldBackBuffer();
  void ReleaseBackBuffer();

 public:
  bool created = false;
  bool initialized = false;
  bool ready = false;
  KGraphicsEngineDirect3D* engine = nullptr;
  HWND window = nullptr;
  int screenMode = 0;
  D3DPRESENT_PARAMETERS presentParameters{};
  std::uint8_t fadeLevel = 0;
  KGDirect3DVertexBuffer* unitQuad = nullptr;
  IDirect3DVertexBuffer9* streamBuffers[kStreams] = {};
  std::uint32_t streamFormats[kStreams] = {};
  IDirect3DTexture9* stageTextures[kStages] = {};
  KTVectorP<KGDirect3DMemorySurface*>* memorySurfaces = nullptr;
  int userSurfaceCount = 0;
  bool transparencySeen = false;
  IDirect3D9* direct3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  KTLinkedP<KGDirect3DVertexBuffer*>* vertexBuffers = nullptr;
  KTLinkedP<KGDirect3DTexture*>* textures = nullptr;

 private:
  // Set while this owner holds one count of the display counter down, so
  // that a reset, which initialises again, does not hide the cursor twice.
  bool cursorHidden_ = false;
  // Render target 0 as the device made it, so that every frame starts on
  // it even when an effect left a texture as the target.
  IDirect3DSurface9* backBuffer_ = nullptr;
};
