// The device's settable state, and the defaults it starts from and returns to
// on Reset (those of the published interface).
#pragma once

#include <array>

#include "platform/direct3d9/com_object.h"
#include "platform/direct3d9/direct3d9.h"

namespace platform::d3d {

inline constexpr int kStageCount = 8;
inline constexpr int kSamplerCount = 16;
inline constexpr int kRenderStateCount = 256;
inline constexpr int kStageStateCount = 33;
inline constexpr int kSamplerStateCount = 14;
inline constexpr int kTransformCount = 512;
inline constexpr int kStreamCount = 16;

struct StreamSource {
  ComRef<IDirect3DVertexBuffer9> buffer;
  UINT offset = 0;
  UINT stride = 0;
};

class PixelBuffer;

struct DeviceState {
  std::array<DWORD, kRenderStateCount> render{};
  std::array<std::array<DWORD, kStageStateCount>, kStageCount> stages{};
  std::array<std::array<DWORD, kSamplerStateCount>, kSamplerCount> samplers{};
  std::array<D3DMATRIX, kTransformCount> transforms{};
  std::array<ComRef<IDirect3DBaseTexture9>, kStageCount> textures;
  // The texels of each stage's texture (null where none is bound), found
  // when it is set rather than at every draw.
  const PixelBuffer* texturePixels[kStageCount] = {};
  D3DVIEWPORT9 viewport{};
  DWORD fvf = 0;
  std::array<StreamSource, kStreamCount> streams;
};

// The state of a fresh device whose render target has this size.
DeviceState DefaultDeviceState(UINT targetWidth, UINT targetHeight, bool autoDepthStencil);

D3DMATRIX IdentityMatrix();

// Which transform slots exist: view, projection, texture 0..7 and the world
// matrices.
bool IsTransformSlot(DWORD state);

float FloatOfBits(DWORD bits);
DWORD BitsOfFloat(float value);

}  // namespace platform::d3d
