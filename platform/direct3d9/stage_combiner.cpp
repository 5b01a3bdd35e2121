// Texture-stage operations.
#include "platform/direct3d9/stage_combiner.h"

#include <algorithm>

namespace platform::d3d {
namespace {

// Runs the texture-stage cascade for one pixel. CombineStages starts the current colour as the
// diffuse colour and passes it through RunStage once per stage; RunStage resolves the arguments
// and applies Operate channel by channel. Span shading uses it for spans of a single colour and
// otherwise does the same arithmetic in lanes, so a change here must be matched there.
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
      // An unsupported selector reads as zero, alpha included, before any modifier.
      return Rgba{0, 0, 0, 0};
  }
}

Rgba Argument(DWORD argument, const StageInputs& inputs) {
  Rgba value = SelectArgument(argument, inputs);
  if ((argument & D3DTA_ALPHAREPLICATE) != 0) {
    value = Rgba{value.a, value.a, value.a, value.a};
  }
  if ((argument & D3DTA_COMPLEMENT) != 0) {
    // Inverts all four channels: 200 becomes 55.
    value = Rgba::FromArgb(~value.ToArgb());
  }
  return value;
}

// Applies an operation to one channel of its two arguments; `textureAlpha`
// is the stage's own texel's alpha.
std::uint8_t Operate(DWORD operation, int first, int second, int current, int textureAlpha) {
  switch (operation) {
    case D3DTOP_SELECTARG1:
      return static_cast<std::uint8_t>(first);
    case D3DTOP_SELECTARG2:
      return static_cast<std::uint8_t>(second);
    case D3DTOP_MODULATE:
      return Scale8(first, second);
    case D3DTOP_ADD:
      // Added as int, so 200 + 100 reaches 300 and is clamped to 255 instead of wrapping.
      return static_cast<std::uint8_t>(std::min(255, first + second));
    case D3DTOP_BLENDTEXTUREALPHA:
      return static_cast<std::uint8_t>(Div255(first * textureAlpha + second * (255 - textureAlpha)));
    default:
      return static_cast<std::uint8_t>(current);
  }
}

Rgba RunStage(const StageSetup& stage, const StageInputs& inputs) {
  const Rgba color1 = Argument(stage.colorArg1, inputs);
  const Rgba color2 = Argument(stage.colorArg2, inputs);
  const int textureAlpha = inputs.texture.a;
  // The initialiser's order is blue, green, red, alpha. The incoming alpha is kept unless an alpha
  // operation replaces it.
  Rgba result{Operate(stage.colorOp, color1.b, color2.b, inputs.current.b, textureAlpha),
              Operate(stage.colorOp, color1.g, color2.g, inputs.current.g, textureAlpha),
              Operate(stage.colorOp, color1.r, color2.r, inputs.current.r, textureAlpha),
              inputs.current.a};
  if (stage.alphaOp != D3DTOP_DISABLE) {
    // Reads the colour the stage received, not the colours just computed in `result`.
    result.a = Operate(stage.alphaOp, Argument(stage.alphaArg1, inputs).a,
                       Argument(stage.alphaArg2, inputs).a, inputs.current.a, textureAlpha);
  }
  return result;
}

}  // namespace

Rgba CombineStages(const ShadingSetup& setup, Rgba diffuse, const Rgba* texels) {
  // The white texture is only a start value; each stage gets its own texel first.
  StageInputs inputs{diffuse, diffuse, kWhite, setup.textureFactor};
  for (int stage = 0; stage < setup.stageCount; ++stage) {
    inputs.texture = texels[stage];
    inputs.current = RunStage(setup.stages[stage], inputs);
  }
  return inputs.current;
}

}  // namespace platform::d3d
