// Texture-stage operations and framebuffer blending as tables of input
// colours and the expected output.
#include <gtest/gtest.h>

#include "platform/direct3d9/framebuffer_blend.h"
#include "platform/direct3d9/stage_combiner.h"

namespace {

using platform::d3d::Rgba;

// One row of the stage table. The six operation and argument fields stand in the order StageSetup
// takes them, so a row reads like the setup it becomes. An argument that the operation ignores is
// written 0, which is also the value of D3DTA_DIFFUSE, not a marker for "none".
struct StageCase {
  const char* name;
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  D3DCOLOR expected;
};

// Diffuse 0x80FF4000, texel 0x40808080, factor 0xC0204060.
TEST(StageCombinerTest, EachOperationAndArgument) {
  // Worked rows: "modulate colour" multiplies texel 0x80 by diffuse FF, 40, 00, and 128 × 64 / 255
  // = 32.1 gives 0x20. "complement" takes each channel from 255, so factor alpha 0xC0 becomes
  // 0x3F. In stage 0 the current colour is still the diffuse, hence alpha 0x80 when the alpha
  // operation is disabled.
  const StageCase cases[] = {
      {"texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, 0x40808080},
      {"factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, 0xC0204060},
      {"diffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, 0x80FF4000},
      {"current is diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG2,
       D3DTA_TEXTURE, D3DTA_CURRENT, 0x80FF4000},
      // Sprite alpha: texture alpha × factor alpha; 0x40 × 0xC0 / 255 = 48.2.
      {"modulate", D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR,
       0x30808080},
      {"modulate colour", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
       D3DTA_DIFFUSE, 0, 0x80802000},
      {"complement", D3DTOP_SELECTARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT, 0, D3DTOP_SELECTARG1,
       D3DTA_TFACTOR | D3DTA_COMPLEMENT, 0, 0x3FDFBF9F},
      {"alpha replicate", D3DTOP_SELECTARG1, D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE, 0,
       D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, 0xC0C0C0C0},
      {"alpha op disabled keeps current alpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, D3DTOP_DISABLE,
       D3DTA_TEXTURE, 0, 0x80808080},
  };
  for (const StageCase& test : cases) {
    platform::d3d::ShadingSetup setup;
    setup.stageCount = 1;
    // Filled by position: a field added or moved in StageSetup shifts these values. Those after
    // the six from the table are the same for every row.
    setup.stages[0] = platform::d3d::StageSetup{test.colorOp, test.colorArg1, test.colorArg2,
                                                test.alphaOp, test.alphaArg1, test.alphaArg2,
                                                true, {}, 0, false, {}, 0, false, {}};
    setup.textureFactor = Rgba::FromArgb(0xC0204060);
    // One texel per active stage, so raising stageCount needs a longer array.
    const Rgba texels[1] = {Rgba::FromArgb(0x40808080)};
    EXPECT_EQ(platform::d3d::CombineStages(setup, Rgba::FromArgb(0x80FF4000), texels).ToArgb(),
              test.expected)
        << test.name;
  }
}

// The texel pointer is null, so with no active stage the cascade must return before reading a
// texel.
TEST(StageCombinerTest, NoActiveStageLeavesTheDiffuseColour) {
  platform::d3d::ShadingSetup setup;
  EXPECT_EQ(platform::d3d::CombineStages(setup, Rgba::FromArgb(0x12345678), nullptr).ToArgb(),
            0x12345678u);
}

struct BlendCase {
  const char* name;
  DWORD source, dest;
  D3DCOLOR sourceColor, targetColor, expected;
};

TEST(FramebufferBlendTest, AllFourChannelsWithSaturation) {
  // Alpha is blended with the same factors as colour. In "over", source alpha 128 gives red 128
  // and blue 255 × 127 / 255 = 127, while alpha is 128 × 128 / 255 + 127 = 191, or 0xBF.
  const BlendCase cases[] = {
      {"over", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x80FF0000, 0xFF0000FF, 0xBF80007F},
      {"transparent source", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x00FFFFFF, 0x40102030,
       0x40102030},
      {"opaque source", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF102030, 0x80FFFFFF, 0xFF102030},
      {"additive saturates", D3DBLEND_ONE, D3DBLEND_ONE, 0x80C0C0C0, 0xA0808080, 0xFFFFFFFF},
      {"copy", D3DBLEND_ONE, D3DBLEND_ZERO, 0x01020304, 0xFFFFFFFF, 0x01020304},
      {"target alpha", D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0xFFFFFFFF, 0x80000000, 0x80808080},
  };
  for (const BlendCase& test : cases) {
    const platform::d3d::BlendSetup blend{true, test.source, test.dest};
    EXPECT_EQ(platform::d3d::BlendPixel(blend, Rgba::FromArgb(test.sourceColor),
                                        Rgba::FromArgb(test.targetColor))
                  .ToArgb(),
              test.expected)
        << test.name;
  }
}

// The source has alpha 0, which the source-alpha factors would turn into an untouched target, so
// the result shows that the disabled flag overrides them.
TEST(FramebufferBlendTest, BlendingOffWritesTheSource) {
  const platform::d3d::BlendSetup off{false, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  EXPECT_EQ(platform::d3d::BlendPixel(off, Rgba::FromArgb(0x00123456), Rgba::FromArgb(0xFFFFFFFF))
                .ToArgb(),
            0x00123456u);
  // Callers skip the write when this is true, so with blending off even a clear source must give
  // false.
  EXPECT_FALSE(platform::d3d::BlendKeepsTarget(off, Rgba::FromArgb(0)));
}

}  // namespace
