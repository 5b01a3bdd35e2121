// Texture-stage operations.
#include "platform/direct3d9/stage_combiner.h"

namespace platform::d3d {
namespace {

struct StageInputs {
  Rgba diffuse;
  Rgba current;
  Rgba texture;
  Rgba factor;
};

Rgba SelectArgument(DWORD argument, const StageInputs& inputs) {
  switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
      return inputs.diffuse;
    case D3DTA_CURRENT:
      return inputs.current;
    case D3DTA_TEXTURE:
      return inputs.texture;
    case D3DTA_TFACTOR:
      return inputs.factor;
    default:
      return Rgba{0, 0, 0, 0};
  }
}

Rgba Argument(DWORD argument, const StageInputs& inputs) {
  Rgba value = SelectArgument(argument, inputs);
  if ((argument & D3DTA_ALPHAREPLICATE) != 0) {
    value = Rgba{value.a, value.a, value.a, value.a};
  }
  if ((argument & D3DTA_COMPLEMENT) != 0) {
    value = Rgba::FromArgb(~value.ToArgb());
  }
  return value;
}

// Applies an operation to one channel of its two arguments.
template <class Channel>
std::uint8_t Operate(DWORD operation, Channel first, Channel second, Channel current) {
  switch (operation) {
    case D3DTOP_SELECTARG1:
      return first;
    case D3DTOP_SELECTARG2:
      return second;
    case D3DTOP_MODULATE:
      return Scale8(first, second);
    default:
      return current;
  }
}

Rgba RunStage(const StageSetup& stage, const StageInputs& inputs) {
  const Rgba color1 = Argument(stage.colorArg1, inputs);
  const Rgba color2 = Argument(stage.colorArg2, inputs);
  Rgba result{Operate(stage.colorOp, color1.b, color2.b, inputs.current.b),
              Operate(stage.colorOp, color1.g, color2.g, inputs.current.g),
              Operate(stage.colorOp, color1.r, color2.r, inputs.current.r), inputs.current.a};
  if (stage.alphaOp != D3DTOP_DISABLE) {
    result.a = Operate(stage.alphaOp, Argument(stage.alphaArg1, inputs).a,
                       Argument(stage.alphaArg2, inputs).a, inputs.current.a);
  }
  return result;
}

}  // namespace

Rgba CombineStages(const ShadingSetup& setup, Rgba diffuse, const Rgba* texels) {
  StageInputs inputs{diffuse, diffuse, kWhite, setup.textureFactor};
  for (int stage = 0; stage < setup.stageCount; ++stage) {
    inputs.texture = texels[stage];
    inputs.current = RunStage(setup.stages[stage], inputs);
  }
  return inputs.current;
}

}  // namespace platform::d3d
