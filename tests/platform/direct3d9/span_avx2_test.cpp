// The AVX2 kernels against the per-pixel definitions they reproduce, over
// every filter fraction and every alpha: a rounding off by one shows up
// only on a few of those, which random scenes rarely meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/direct3d9/framebuffer_blend.h"
#include "platform/direct3d9/span_avx2.h"
#include "platform/direct3d9/stage_combiner.h"
#include "platform/direct3d9/texture_sampler.h"

namespace {

using platform::d3d::Rgba;

class Avx2KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::d3d::HasAvx2()) {
      GTEST_SKIP() << "the processor has no AVX2";
    }
  }
  std::mt19937 random_{5};
};

// Two texel rows of nine texels, extremes among them, filtered at every
// pair of fractions in two passes, against the sampler's bilinear filter.
TEST_F(Avx2KernelTest, RowAndColumnPassesEqualTheBilinearSampler) {
  platform::d3d::PixelBuffer texels(9, 2, D3DFMT_A8R8G8B8);
  const std::uint32_t extremes[] = {0x00000000, 0xFFFFFFFF, 0xFF00FF00, 0x00FF00FF};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 9; ++x) {
      texels.Row(y)[x] = (x + y) % 3 == 0 ? extremes[(x + 2 * y) % 4] : std::uint32_t(random_());
    }
  }
  platform::d3d::SamplerSetup sampler;
  sampler.texels = &texels;
  sampler.magFilter = sampler.minFilter = D3DTEXF_LINEAR;
  alignas(32) std::int16_t top[8 * platform::d3d::kFilterSumsPerPixel];
  alignas(32) std::int16_t bottom[8 * platform::d3d::kFilterSumsPerPixel];
  std::uint32_t out[8];
  for (int fractionX = 0; fractionX < 256; ++fractionX) {
    platform::d3d::FilterRowAvx2(texels.Row(0), texels.Row(0) + 1, fractionX, 8, top);
    platform::d3d::FilterRowAvx2(texels.Row(1), texels.Row(1) + 1, fractionX, 8, bottom);
    for (int fractionY = 0; fractionY < 256; ++fractionY) {
      platform::d3d::FilterColumnsAvx2(top, bottom, fractionY, 8, out);
      for (int pixel = 0; pixel < 8; ++pixel) {
        const Rgba expected =
            platform::d3d::SampleTexture(sampler, pixel * 256 + fractionX, fractionY, false);
        ASSERT_EQ(out[pixel], expected.ToArgb())
            << "pixel " << pixel << " at fractions " << fractionX << ", " << fractionY;
      }
    }
  }
}

// A partial group reads only the texels it is given.
TEST_F(Avx2KernelTest, RowPassOfAPartialGroupMatchesAWholeOne) {
  std::vector<std::uint32_t> texels(9);
  for (std::uint32_t& texel : texels) {
    texel = std::uint32_t(random_());
  }
  alignas(32) std::int16_t whole[8 * platform::d3d::kFilterSumsPerPixel];
  alignas(32) std::int16_t part[8 * platform::d3d::kFilterSumsPerPixel];
  const std::vector<std::uint32_t> shorter(texels.begin(), texels.begin() + 4);
  std::uint32_t wholeOut[8], partOut[8];
  platform::d3d::FilterRowAvx2(texels.data(), texels.data() + 1, 77, 8, whole);
  platform::d3d::FilterRowAvx2(shorter.data(), shorter.data() + 1, 77, 3, part);
  platform::d3d::FilterColumnsAvx2(whole, whole, 0, 8, wholeOut);
  platform::d3d::FilterColumnsAvx2(part, part, 0, 3, partOut);
  EXPECT_EQ(std::vector<std::uint32_t>(partOut, partOut + 3),
            std::vector<std::uint32_t>(wholeOut, wholeOut + 3));
}

// Every source alpha over every channel value of source and target.
TEST_F(Avx2KernelTest, SourceAlphaBlendEqualsTheBlendOfEachPixel) {
  const platform::d3d::BlendSetup over{true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  for (bool opaqueTarget : {false, true}) {
    for (int alpha = 0; alpha < 256; ++alpha) {
      for (int value = 0; value < 256; value += 8) {
        std::uint32_t source[8], target[8], expected[8];
        for (int pixel = 0; pixel < 8; ++pixel) {
          const int channel = value + pixel;
          source[pixel] = std::uint32_t(alpha) << 24 | std::uint32_t(channel) * 0x010101u;
          target[pixel] = std::uint32_t(random_()) & (pixel % 2 == 0 ? 0xFFFFFFFF : 0x00FFFFFF);
          Rgba old = Rgba::FromArgb(target[pixel]);
          if (opaqueTarget) {
            old.a = 255;
          }
          expected[pixel] = alpha == 0 ? target[pixel]
                                       : BlendPixel(over, Rgba::FromArgb(source[pixel]), old).ToArgb();
        }
        ASSERT_EQ(platform::d3d::BlendSourceAlphaAvx2(source, 8, target, opaqueTarget), 8);
        for (int pixel = 0; pixel < 8; ++pixel) {
          ASSERT_EQ(target[pixel], expected[pixel]) << "alpha " << alpha << " value " << value;
        }
      }
    }
  }
}

// Rows blended in one call, on either kind of target, at every source alpha:
// a row of one alpha (all clear at 0, all solid at 255) and a row of mixed
// alphas, each row's last pixels past its groups of eight left alone.
TEST_F(Avx2KernelTest, SourceAlphaRowsEqualTheBlendOfEachPixel) {
  const platform::d3d::BlendSetup over{true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  constexpr int kCount = 13, kRows = 2, kSourceStride = 16, kTargetStride = 20;
  for (bool opaqueTarget : {false, true}) {
    SCOPED_TRACE(opaqueTarget ? "opaque target" : "translucent target");
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
      std::vector<std::uint32_t> source(kRows * kSourceStride), target(kRows * kTargetStride);
      for (std::uint32_t& pixel : source) {
        pixel = std::uint32_t(random_()) & 0x00FFFFFF;
      }
      for (int pixel = 0; pixel < kCount; ++pixel) {
        source[pixel] |= alpha << 24;
        source[kSourceStride + pixel] |= (alpha + 97 * std::uint32_t(pixel)) << 24;
      }
      for (std::uint32_t& pixel : target) {
        pixel = std::uint32_t(random_());
      }
      std::vector<std::uint32_t> expected = target;
      for (int row = 0; row < kRows; ++row) {
        for (int pixel = 0; pixel < 8; ++pixel) {
          const Rgba s = Rgba::FromArgb(source[row * kSourceStride + pixel]);
          std::uint32_t& t = expected[row * kTargetStride + pixel];
          Rgba old = Rgba::FromArgb(t);
          if (opaqueTarget) {
            old.a = 255;
          }
          if (s.a != 0) {
            t = BlendPixel(over, s, old).ToArgb();
          }
        }
      }
      ASSERT_EQ(platform::d3d::BlendSourceAlphaRowsAvx2(source.data(), kSourceStride, kCount, kRows,
                                                        target.data(), kTargetStride, opaqueTarget),
                8);
      ASSERT_EQ(target, expected) << "alpha " << alpha;
    }
  }
}

// A group's rows filtered and blended in one pass, at every pair of
// fractions, from texels with extremes among them, translucent and opaque,
// against the sampler's filter and the blend of each pixel.
TEST_F(Avx2KernelTest, FilteredRowsEqualTheSamplerAndTheBlendOfEachPixel) {
  constexpr int kRows = 2;
  const std::uint32_t extremes[] = {0x00000000, 0xFFFFFFFF, 0xFF00FF00, 0x00FF00FF, 0x80808080};
  platform::d3d::PixelBuffer translucent(9, kRows + 1, D3DFMT_A8R8G8B8);
  platform::d3d::PixelBuffer opaque(9, kRows + 1, D3DFMT_X8R8G8B8);
  for (int y = 0; y <= kRows; ++y) {
    for (int x = 0; x < 9; ++x) {
      const std::uint32_t texel =
          (x + y) % 2 == 0 ? extremes[(x + 3 * y) % 5] : std::uint32_t(random_());
      translucent.Row(y)[x] = opaque.Row(y)[x] = texel;
    }
  }
  const platform::d3d::BlendSetup over{true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  std::uint32_t target[kRows * 8];
  for (std::uint32_t& pixel : target) {
    pixel = std::uint32_t(random_());
  }
  for (const platform::d3d::PixelBuffer* texels : {&translucent, &opaque}) {
    SCOPED_TRACE(texels->opaque() ? "opaque texels" : "translucent texels");
    platform::d3d::SamplerSetup sampler;
    sampler.texels = texels;
    sampler.magFilter = sampler.minFilter = D3DTEXF_LINEAR;
    const std::uint32_t* left[kRows + 1] = {texels->Row(0), texels->Row(1), texels->Row(2)};
    for (int fractionX = 0; fractionX < 256; ++fractionX) {
      for (int fractionY = 0; fractionY < 256; ++fractionY) {
        std::uint32_t blended[kRows * 8];
        std::copy(std::begin(target), std::end(target), blended);
        const platform::d3d::FilteredRows rows{left, 1, fractionX, fractionY, false,
                                               texels->opaque()};
        platform::d3d::BlendFilteredRowsAvx2(rows, 8, kRows, blended, 8, true);
        for (int pixel = 0; pixel < kRows * 8; ++pixel) {
          const Rgba source = platform::d3d::SampleTexture(
              sampler, pixel % 8 * 256 + fractionX, pixel / 8 * 256 + fractionY, false);
          Rgba old = Rgba::FromArgb(target[pixel]);
          old.a = 255;
          const std::uint32_t expected =
              source.a == 0 ? target[pixel] : BlendPixel(over, source, old).ToArgb();
          ASSERT_EQ(blended[pixel], expected)
              << "pixel " << pixel << " at fractions " << fractionX << ", " << fractionY;
        }
      }
    }
  }
}

// Filtered down only, a group's channels come from one byte multiply-add of
// the two rows' texels: every pair of upper and lower channel values at
// every fraction, rows read downwards and upwards, against the sampler.
// Solid texels filter to solid pixels, which the blend writes as they are.
TEST_F(Avx2KernelTest, RowsFilteredDownEqualTheSamplerForEveryPairOfChannelValues) {
  constexpr int kChunk = 128;
  constexpr int kPairsPerChunk = kChunk * 3;
  constexpr int kChunks = (256 * 256 + kPairsPerChunk - 1) / kPairsPerChunk;
  platform::d3d::PixelBuffer texels(kChunk * kChunks, 2, D3DFMT_A8R8G8B8);
  for (int x = 0; x < texels.width(); ++x) {
    std::uint32_t upper = 0xFF000000, lower = 0xFF000000;
    for (int channel = 0; channel < 3; ++channel) {
      const int pair = (x * 3 + channel) % (256 * 256);
      upper |= std::uint32_t(pair >> 8) << (channel * 8);
      lower |= std::uint32_t(pair & 0xFF) << (channel * 8);
    }
    texels.Row(0)[x] = upper;
    texels.Row(1)[x] = lower;
  }
  platform::d3d::SamplerSetup sampler;
  sampler.texels = &texels;
  sampler.magFilter = sampler.minFilter = D3DTEXF_LINEAR;
  for (bool upwards : {false, true}) {
    SCOPED_TRACE(upwards ? "upwards" : "downwards");
    for (int fractionY = 1; fractionY < 256; ++fractionY) {
      for (int chunk = 0; chunk < kChunks; ++chunk) {
        const std::uint32_t* upper = texels.Row(0) + chunk * kChunk;
        const std::uint32_t* lower = texels.Row(1) + chunk * kChunk;
        const std::uint32_t* left[2] = {upwards ? lower : upper, upwards ? upper : lower};
        const platform::d3d::FilteredRows rows{left, 1, 0, fractionY, upwards, false};
        std::uint32_t blended[kChunk] = {};
        platform::d3d::BlendFilteredRowsAvx2(rows, kChunk, 1, blended, kChunk, true);
        for (int pixel = 0; pixel < kChunk; ++pixel) {
          const int x = chunk * kChunk + pixel;
          ASSERT_EQ(blended[pixel],
                    platform::d3d::SampleTexture(sampler, x * 256, fractionY, false).ToArgb())
              << "texel " << x << " at fraction " << fractionY;
        }
      }
    }
  }
}

// One colour of every translucent alpha over every target channel value.
TEST_F(Avx2KernelTest, ColourRowsEqualTheBlendOfEachPixel) {
  const platform::d3d::BlendSetup over{true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  for (bool opaqueTarget : {false, true}) {
    for (std::uint32_t alpha = 1; alpha < 255; ++alpha) {
      const std::uint32_t colour = alpha << 24 | (std::uint32_t(random_()) & 0x00FFFFFF);
      std::vector<std::uint32_t> target(256), expected(256);
      for (int pixel = 0; pixel < 256; ++pixel) {
        target[pixel] = std::uint32_t(pixel) * 0x01010101u ^ (opaqueTarget ? 0 : 0x5A000000);
        Rgba old = Rgba::FromArgb(target[pixel]);
        if (opaqueTarget) {
          old.a = 255;
        }
        expected[pixel] = BlendPixel(over, Rgba::FromArgb(colour), old).ToArgb();
      }
      // Two rows of 128, one after the other.
      ASSERT_EQ(platform::d3d::BlendColourRowsAvx2(colour, 128, 2, target.data(), 128, opaqueTarget),
                128);
      ASSERT_EQ(target, expected) << "alpha " << alpha;
    }
  }
}

// Random cascades of one to three stages: every operation and argument the
// vector cascade knows, with modifiers, over texels with many clear and
// solid ones, diffuse per pixel or flat.
class RandomCascade {
 public:
  static constexpr int kLongest = 300;

  explicit RandomCascade(std::mt19937& random) : random_(random) {
    shading.stageCount = 1 + int(random_() % 3);
    shading.textureFactor = Rgba::FromArgb(random_());
    for (int stage = 0; stage < shading.stageCount; ++stage) {
      platform::d3d::StageSetup& setup = shading.stages[stage];
      setup.colorOp = Pick(kOperations);
      setup.colorArg1 = Argument();
      setup.colorArg2 = Argument();
      // Often the colour's own operation and arguments, as most draws set.
      const bool asColour = random_() % 3 == 0;
      setup.alphaOp = asColour ? setup.colorOp : random_() % 5 == 0 ? D3DTOP_DISABLE : Pick(kOperations);
      setup.alphaArg1 = asColour ? setup.colorArg1 : Argument();
      setup.alphaArg2 = asColour ? setup.colorArg2 : Argument();
    }
    perPixelDiffuse = random_() % 2 == 0;
    flatDiffuse = random_();
    diffuse.resize(kLongest);
    for (std::uint32_t& colour : diffuse) {
      colour = random_();
    }
    for (int stage = 0; stage < 3; ++stage) {
      texels[stage].resize(kLongest);
      for (std::uint32_t& texel : texels[stage]) {
        texel = random_() % 4 == 0 ? 0xFF000000u * (random_() % 2) : std::uint32_t(random_());
      }
      texelRows[stage] = texels[stage].data();
    }
  }

  const std::uint32_t* Diffuse() const { return perPixelDiffuse ? diffuse.data() : nullptr; }

  // The per-pixel cascade's colour of a pixel.
  Rgba Expected(int pixel) const {
    const Rgba read[3] = {Rgba::FromArgb(texels[0][pixel]), Rgba::FromArgb(texels[1][pixel]),
                          Rgba::FromArgb(texels[2][pixel])};
    return platform::d3d::CombineStages(
        shading, Rgba::FromArgb(perPixelDiffuse ? diffuse[pixel] : flatDiffuse), read);
  }

  platform::d3d::ShadingSetup shading;
  bool perPixelDiffuse;
  std::uint32_t flatDiffuse;
  std::vector<std::uint32_t> diffuse, texels[3];
  const std::uint32_t* texelRows[platform::d3d::kStageCount] = {};

 private:
  static constexpr DWORD kOperations[] = {D3DTOP_SELECTARG1, D3DTOP_SELECTARG2,
                                          D3DTOP_MODULATE,   D3DTOP_ADD,
                                          D3DTOP_BLENDTEXTUREALPHA, D3DTOP_BUMPENVMAP};
  static constexpr DWORD kSources[] = {D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR,
                                       D3DTA_SPECULAR};
  static constexpr DWORD kModifiers[] = {0, D3DTA_COMPLEMENT, D3DTA_ALPHAREPLICATE,
                                         D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE};

  template <class Choices>
  DWORD Pick(const Choices& choices) {
    return choices[random_() % std::size(choices)];
  }
  DWORD Argument() { return Pick(kSources) | (random_() % 3 == 0 ? Pick(kModifiers) : 0); }

  std::mt19937& random_;
};

// Spans shorter and longer than the vector code's own chunk.
constexpr int kSpanLengths[] = {8, 17, 128, 136, RandomCascade::kLongest};

TEST_F(Avx2KernelTest, StageCascadeEqualsTheCascadeOfEachPixel) {
  for (int cascade = 0; cascade < 400; ++cascade) {
    SCOPED_TRACE("cascade " + std::to_string(cascade));
    const RandomCascade inputs(random_);
    const int count = kSpanLengths[cascade % std::size(kSpanLengths)];
    std::vector<std::uint32_t> out(RandomCascade::kLongest);
    const int done = platform::d3d::CombineStagesAvx2(inputs.shading, inputs.texelRows,
                                                      inputs.Diffuse(), inputs.flatDiffuse, count,
                                                      out.data());
    ASSERT_EQ(done, count & ~7);
    for (int pixel = 0; pixel < done; ++pixel) {
      ASSERT_EQ(out[pixel], inputs.Expected(pixel).ToArgb()) << "pixel " << pixel << " of " << count;
    }
  }
}

// Shaded and blended by source alpha in one pass, every pixel of the span
// (its last few too) is the per-pixel cascade's colour blended as each
// pixel is, and the target past the span is left as it was.
TEST_F(Avx2KernelTest, ShadedSpanEqualsTheCascadeAndBlendOfEachPixel) {
  const platform::d3d::BlendSetup over{true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  for (int cascade = 0; cascade < 400; ++cascade) {
    SCOPED_TRACE("cascade " + std::to_string(cascade));
    const RandomCascade inputs(random_);
    const int count = kSpanLengths[cascade % std::size(kSpanLengths)] - cascade % 8;
    const bool opaqueTarget = cascade % 3 == 0;
    std::vector<std::uint32_t> target(RandomCascade::kLongest), expected(RandomCascade::kLongest);
    for (int pixel = 0; pixel < RandomCascade::kLongest; ++pixel) {
      target[pixel] = expected[pixel] = std::uint32_t(random_());
      if (pixel >= count) {
        continue;
      }
      const Rgba source = inputs.Expected(pixel);
      Rgba old = Rgba::FromArgb(target[pixel]);
      if (opaqueTarget) {
        old.a = 255;
      }
      if (!platform::d3d::BlendKeepsTarget(over, source)) {
        expected[pixel] = BlendPixel(over, source, old).ToArgb();
      }
    }
    platform::d3d::ShadeSpanAvx2(inputs.shading, inputs.texelRows, inputs.Diffuse(),
                                 inputs.flatDiffuse, count, target.data(), opaqueTarget);
    ASSERT_EQ(target, expected) << count << " pixels";
  }
}

// Shaded rows blended in one pass, several rows going through the vector
// cascade at once: rows of one group or less (glyphs), of a few groups, of
// as many as the cascade takes at once and wider, over as many rows as it
// takes at once, one fewer and one more. Every pixel is the per-pixel
// cascade's colour blended as each pixel is, texels past a row's end are
// not read (the rows lie in a buffer ending at the last texel) and the
// target past it is left as it was.
TEST_F(Avx2KernelTest, ShadedRowsEqualTheCascadeAndBlendOfEachPixel) {
  const platform::d3d::BlendSetup over{true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  const int counts[] = {1, 5, 7, 8, 9, 16, 21, 128, 131};
  const int rowCounts[] = {1, 3, 15, 16, 17, 40};
  for (int count : counts) {
    for (int rows : rowCounts) {
      for (int cascade = 0; cascade < 12; ++cascade) {
        SCOPED_TRACE(std::to_string(count) + " x " + std::to_string(rows) + ", cascade " +
                     std::to_string(cascade));
        const RandomCascade inputs(random_);
        const bool opaqueTarget = cascade % 2 == 0;
        const std::ptrdiff_t texelStride = count + 3, targetStride = count + 2;
        std::vector<std::uint32_t> texels[3];
        const std::uint32_t* rowsOf[platform::d3d::kStageCount] = {};
        std::ptrdiff_t strides[platform::d3d::kStageCount] = {};
        for (int stage = 0; stage < 3; ++stage) {
          if (random_() % 4 == 0) {
            continue;  // a stage that reads no texels
          }
          texels[stage].resize((rows - 1) * texelStride + count);
          for (std::uint32_t& texel : texels[stage]) {
            texel = random_() % 4 == 0 ? 0xFF000000u * (random_() % 2) : std::uint32_t(random_());
          }
          rowsOf[stage] = texels[stage].data();
          strides[stage] = texelStride;
        }
        std::vector<std::uint32_t> target(rows * targetStride);
        for (std::uint32_t& pixel : target) {
          pixel = std::uint32_t(random_());
        }
        std::vector<std::uint32_t> expected = target;
        for (int row = 0; row < rows; ++row) {
          for (int pixel = 0; pixel < count; ++pixel) {
            Rgba read[3] = {};
            for (int stage = 0; stage < 3; ++stage) {
              if (rowsOf[stage] != nullptr) {
                read[stage] = Rgba::FromArgb(rowsOf[stage][row * texelStride + pixel]);
              }
            }
            const Rgba source = platform::d3d::CombineStages(
                inputs.shading, Rgba::FromArgb(inputs.flatDiffuse), read);
            std::uint32_t& t = expected[row * targetStride + pixel];
            Rgba old = Rgba::FromArgb(t);
            if (opaqueTarget) {
              old.a = 255;
            }
            if (!platform::d3d::BlendKeepsTarget(over, source)) {
              t = BlendPixel(over, source, old).ToArgb();
            }
          }
        }
        platform::d3d::ShadeRowsAvx2(inputs.shading, rowsOf, strides, inputs.flatDiffuse, count,
                                     rows, target.data(), targetStride, opaqueTarget);
        ASSERT_EQ(target, expected);
      }
    }
  }
}

// A faded sprite's texels (colour as it is, alpha times the factor's) at
// every texel alpha and the factor alphas where rounding turns, on either
// kind of target, in a span whose last pixels are not a whole group: each
// pixel as the one-stage cascade and the blend give it, the pixels after
// the span left alone.
TEST_F(Avx2KernelTest, FadedTexelsEqualTheCascadeAndBlendOfEachPixel) {
  const platform::d3d::BlendSetup over{true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  platform::d3d::ShadingSetup shading;
  shading.stageCount = 1;
  shading.stages[0] = platform::d3d::StageSetup{D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0,
                                                D3DTOP_MODULATE,   D3DTA_TEXTURE, D3DTA_TFACTOR,
                                                true, {}, 0, false, {}, 0, false, {}};
  constexpr int kCount = 256 + 5;
  for (bool opaqueTarget : {false, true}) {
    for (std::uint32_t factorAlpha : {0u, 1u, 127u, 128u, 129u, 254u, 255u}) {
      SCOPED_TRACE(testing::Message() << "factor alpha " << factorAlpha
                                      << (opaqueTarget ? ", opaque target" : ""));
      shading.textureFactor = Rgba::FromArgb(factorAlpha << 24 | 0x5A3C1E);
      std::vector<std::uint32_t> texels(kCount), target(kCount + 3), expected(kCount + 3);
      for (int pixel = 0; pixel < kCount + 3; ++pixel) {
        target[pixel] = expected[pixel] = std::uint32_t(random_());
        if (pixel >= kCount) {
          continue;
        }
        texels[pixel] = std::uint32_t(pixel % 256) << 24 | (std::uint32_t(random_()) & 0xFFFFFF);
        const Rgba texel[1] = {Rgba::FromArgb(texels[pixel])};
        const Rgba source = platform::d3d::CombineStages(shading, Rgba::FromArgb(0xFFFFFFFF), texel);
        Rgba old = Rgba::FromArgb(target[pixel]);
        if (opaqueTarget) {
          old.a = 255;
        }
        if (!platform::d3d::BlendKeepsTarget(over, source)) {
          expected[pixel] = BlendPixel(over, source, old).ToArgb();
        }
      }
      platform::d3d::BlendFadedTexelsAvx2(texels.data(), shading.textureFactor.ToArgb(), kCount,
                                          target.data(), opaqueTarget);
      ASSERT_EQ(target, expected);
    }
  }
}

}  // namespace
