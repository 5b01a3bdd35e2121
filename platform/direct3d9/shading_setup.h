// What one draw needs to colour a pixel, gathered from the device state when
// the draw is issued: the active texture stages with their samplers and bump
// matrices, the texture factor and the framebuffer blend.
#pragma once

#include "platform/direct3d9/color.h"
#include "platform/direct3d9/device_state.h"
#include "platform/direct3d9/pixel_buffer.h"

namespace platform::d3d {

struct SamplerSetup {
  const PixelBuffer* texels = nullptr;  // null: no texture bound, which reads as white
  DWORD addressU = D3DTADDRESS_WRAP;
  DWORD addressV = D3DTADDRESS_WRAP;
  DWORD magFilter = D3DTEXF_POINT;
  DWORD minFilter = D3DTEXF_POINT;
};

struct StageSetup {
  DWORD colorOp, colorArg1, colorArg2;
  DWORD alphaOp, alphaArg1, alphaArg2;
  bool readsTexture;
  SamplerSetup sampler;
  // The stage's coordinates: which vertex set, and the transform applied to
  // it when texture-transform flags are set.
  int texCoordSet;
  bool transformed;
  D3DMATRIX transform;
  // D3DWRAP_U and D3DWRAP_V of the coordinate set: interpolated the short
  // way round a cylinder.
  DWORD wrap;
  // A BUMPENVMAP stage with V8U8 texels offsets the next stage's texel
  // positions by its matrix (bumpMatrix[row][column] times du, dv in
  // 1/256 steps, giving 1/65536 of the next stage's 1/256 texels). Its own
  // texels are no colour: as an argument they read as white.
  bool bump;
  std::int64_t bumpMatrix[2][2];
};

struct BlendSetup {
  bool enabled = false;
  DWORD source = D3DBLEND_ONE;
  DWORD dest = D3DBLEND_ZERO;
};

// How a draw's spans are shaded, chosen from the rest of its setup
// (`ChooseSpans`, span_shader.h) once per draw rather than once per
// rectangle. The defaults choose the general loops, right for any setup.
struct SpanChoices {
  enum class Blend { kCopy, kSourceAlpha, kAdd, kOther };
  Blend blend = Blend::kOther;
  bool sourceIsTexture = false;  // the first stage's texel as it is
  int sourceStage = -1;          // the stage whose texel is the source as it is, or −1
  bool readsNoTexture = false;   // with a flat colour, one source for every pixel
  bool avx2 = false;
  bool combinesWithAvx2 = false;
  bool fadesTexel = false;  // blended by source alpha, the texel's alpha times the factor's
};

struct ShadingSetup {
  int stageCount = 0;  // the stages before the first whose colour op is DISABLE
  StageSetup stages[kStageCount];
  Rgba textureFactor = kWhite;
  BlendSetup blend;
  bool flatShading = false;
  bool bumps = false;  // some stage offsets the next one's coordinates
  SpanChoices spans;
};

// `textures` are the pixels bound to stages 0..7 (null where none is).
ShadingSetup MakeShadingSetup(const DeviceState& state,
                              const PixelBuffer* const (&textures)[kStageCount]);

}  // namespace platform::d3d
