// Gathering a draw's shading setup from the device state.
#include "platform/direct3d9/shading_setup.h"

#include "platform/direct3d9/span_shader.h"

namespace platform::d3d {
namespace {

bool ArgumentIsTexture(DWORD argument) { return (argument & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

// Blending by texture alpha and bump mapping read the texture whatever the
// arguments.
bool StageReadsTexture(const StageSetup& stage) {
  const bool alphaActive = stage.alphaOp != D3DTOP_DISABLE;
  return ArgumentIsTexture(stage.colorArg1) || ArgumentIsTexture(stage.colorArg2) ||
         stage.colorOp == D3DTOP_BLENDTEXTUREALPHA || stage.colorOp == D3DTOP_BUMPENVMAP ||
         (alphaActive && (ArgumentIsTexture(stage.alphaArg1) || ArgumentIsTexture(stage.alphaArg2) ||
                          stage.alphaOp == D3DTOP_BLENDTEXTUREALPHA));
}

// Bump values are du, dv / 127; the offset is in the next texture's texels.
std::int64_t BumpCoefficient(DWORD bits, int nextSize) {
  const double coefficient = double(FloatOfBits(bits)) * nextSize * 65536.0 / 127.0;
  constexpr double kLimit = 1.0e12;
  const double clamped = coefficient < -kLimit ? -kLimit : coefficient > kLimit ? kLimit : coefficient;
  return static_cast<std::int64_t>(clamped < 0 ? clamped - 0.5 : clamped + 0.5);
}

void SetUpBump(const DeviceState& state, int index, StageSetup& stage, const PixelBuffer* next) {
  const auto& values = state.stages[index];
  const int width = next != nullptr ? next->width() : 0;
  const int height = next != nullptr ? next->height() : 0;
  // u' = u + M00 du + M10 dv, v' = v + M01 du + M11 dv.
  stage.bumpMatrix[0][0] = BumpCoefficient(values[D3DTSS_BUMPENVMAT00], width);
  stage.bumpMatrix[0][1] = BumpCoefficient(values[D3DTSS_BUMPENVMAT10], width);
  stage.bumpMatrix[1][0] = BumpCoefficient(values[D3DTSS_BUMPENVMAT01], height);
  stage.bumpMatrix[1][1] = BumpCoefficient(values[D3DTSS_BUMPENVMAT11], height);
}

// Written in place, every member: clearing and copying a stage would cost
// more than filling it.
void MakeStage(const DeviceState& state, int index, const PixelBuffer* texture, StageSetup& stage) {
  const auto& values = state.stages[index];
  const auto& sampler = state.samplers[index];
  stage.colorOp = values[D3DTSS_COLOROP];
  stage.colorArg1 = values[D3DTSS_COLORARG1];
  stage.colorArg2 = values[D3DTSS_COLORARG2];
  stage.alphaOp = values[D3DTSS_ALPHAOP];
  stage.alphaArg1 = values[D3DTSS_ALPHAARG1];
  stage.alphaArg2 = values[D3DTSS_ALPHAARG2];
  stage.readsTexture = StageReadsTexture(stage);
  const bool bumpTexels = texture != nullptr && texture->bumpTexels();
  stage.bump = bumpTexels && stage.colorOp == D3DTOP_BUMPENVMAP;
  // Bump texels are read only as bump offsets; anywhere else they read as
  // no texture.
  stage.sampler = SamplerSetup{bumpTexels && !stage.bump ? nullptr : texture,
                               sampler[D3DSAMP_ADDRESSU], sampler[D3DSAMP_ADDRESSV],
                               sampler[D3DSAMP_MAGFILTER], sampler[D3DSAMP_MINFILTER]};
  // The low word picks the set; the high word's generation modes are not drawn.
  stage.texCoordSet = static_cast<int>(values[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
  const DWORD flags = values[D3DTSS_TEXTURETRANSFORMFLAGS] & ~DWORD{D3DTTFF_PROJECTED};
  stage.transformed = flags != D3DTTFF_DISABLE;
  stage.transform = state.transforms[D3DTS_TEXTURE0 + index];
  stage.wrap = stage.texCoordSet < 8 ? state.render[D3DRS_WRAP0 + stage.texCoordSet] &
                                           (D3DWRAP_U | D3DWRAP_V)
                                     : 0;
  stage.bumpMatrix[0][0] = stage.bumpMatrix[0][1] = stage.bumpMatrix[1][0] =
      stage.bumpMatrix[1][1] = 0;
}

}  // namespace

ShadingSetup MakeShadingSetup(const DeviceState& state,
                              const PixelBuffer* const (&textures)[kStageCount]) {
  ShadingSetup setup;
  while (setup.stageCount < kStageCount &&
         state.stages[setup.stageCount][D3DTSS_COLOROP] != D3DTOP_DISABLE) {
    MakeStage(state, setup.stageCount, textures[setup.stageCount], setup.stages[setup.stageCount]);
    ++setup.stageCount;
  }
  for (int stage = 0; stage < setup.stageCount; ++stage) {
    StageSetup& current = setup.stages[stage];
    if (current.bump) {
      const bool last = stage + 1 == setup.stageCount;
      SetUpBump(state, stage, current, last ? nullptr : setup.stages[stage + 1].sampler.texels);
      setup.bumps = true;
    }
  }
  setup.textureFactor = Rgba::FromArgb(state.render[D3DRS_TEXTUREFACTOR]);
  setup.blend = BlendSetup{state.render[D3DRS_ALPHABLENDENABLE] != FALSE,
                           state.render[D3DRS_SRCBLEND], state.render[D3DRS_DESTBLEND]};
  setup.flatShading = state.render[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  setup.spans = ChooseSpans(setup);
  return setup;
}

}  // namespace platform::d3d
