// Gathering a draw's shading setup from the device state.
#include "platform/direct3d9/shading_setup.h"

namespace platform::d3d {
namespace {

bool ArgumentIsTexture(DWORD argument) { return (argument & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

bool StageReadsTexture(const StageSetup& stage) {
  const bool alphaActive = stage.alphaOp != D3DTOP_DISABLE;
  return ArgumentIsTexture(stage.colorArg1) || ArgumentIsTexture(stage.colorArg2) ||
         (alphaActive && (ArgumentIsTexture(stage.alphaArg1) || ArgumentIsTexture(stage.alphaArg2)));
}

StageSetup MakeStage(const DeviceState& state, int index, const PixelBuffer* texture) {
  const auto& values = state.stages[index];
  const auto& sampler = state.samplers[index];
  StageSetup stage{};
  stage.colorOp = values[D3DTSS_COLOROP];
  stage.colorArg1 = values[D3DTSS_COLORARG1];
  stage.colorArg2 = values[D3DTSS_COLORARG2];
  stage.alphaOp = values[D3DTSS_ALPHAOP];
  stage.alphaArg1 = values[D3DTSS_ALPHAARG1];
  stage.alphaArg2 = values[D3DTSS_ALPHAARG2];
  stage.readsTexture = StageReadsTexture(stage);
  stage.sampler = SamplerSetup{texture, sampler[D3DSAMP_ADDRESSU], sampler[D3DSAMP_ADDRESSV],
                               sampler[D3DSAMP_MAGFILTER], sampler[D3DSAMP_MINFILTER]};
  // The low word picks the set; the high word's generation modes are not drawn.
  stage.texCoordSet = static_cast<int>(values[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
  const DWORD flags = values[D3DTSS_TEXTURETRANSFORMFLAGS] & ~DWORD{D3DTTFF_PROJECTED};
  stage.transformed = flags != D3DTTFF_DISABLE;
  stage.transform = state.transforms[D3DTS_TEXTURE0 + index];
  return stage;
}

}  // namespace

ShadingSetup MakeShadingSetup(const DeviceState& state,
                              const PixelBuffer* const (&textures)[kStageCount]) {
  ShadingSetup setup;
  while (setup.stageCount < kStageCount &&
         state.stages[setup.stageCount][D3DTSS_COLOROP] != D3DTOP_DISABLE) {
    setup.stages[setup.stageCount] = MakeStage(state, setup.stageCount, textures[setup.stageCount]);
    ++setup.stageCount;
  }
  setup.textureFactor = Rgba::FromArgb(state.render[D3DRS_TEXTUREFACTOR]);
  setup.blend = BlendSetup{state.render[D3DRS_ALPHABLENDENABLE] != FALSE,
                           state.render[D3DRS_SRCBLEND], state.render[D3DRS_DESTBLEND]};
  setup.flatShading = state.render[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  return setup;
}

}  // namespace platform::d3d
