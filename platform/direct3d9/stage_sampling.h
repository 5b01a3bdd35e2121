// What the stages of a pixel read from their textures, bump mapping
// included: a BUMPENVMAP stage reads du and dv from its V8U8 texels (signed,
// filtered like colours) and moves the next stage's texel position by its
// matrix times (du, dv) / 127. The per-pixel form is the definition; the
// span form gives the same texels for a row of pixels.
#pragma once

#include <cstdint>

#include "platform/direct3d9/color.h"
#include "platform/direct3d9/shading_setup.h"
#include "platform/direct3d9/texture_span.h"

namespace platform::d3d {

// A bump texel's du and dv in 1/256 of the stored values.
struct BumpValue {
  int du, dv;
};

// Samples V8U8 texels at texel position (x, y) in 1/256 texels, as
// `SampleTexture` samples colours.
BumpValue SampleBump(const SamplerSetup& sampler, int x, int y, bool minifying);

// How far a bump value moves the next stage's texel position, in its 1/256
// texels.
struct TexelOffset {
  int x, y;
};

TexelOffset BumpOffset(const StageSetup& stage, BumpValue value);

// The texels of every stage at one pixel, from each stage's texel position
// before any bump offset (`positions[s]`, 1/256 texels) and its filter
// choice. Stages that read no texture are left as they are.
void SampleStages(const ShadingSetup& shading, const int (*positions)[2], const bool* minifying,
                  Rgba* texels);

struct SpanOffsets {
  int x[kSpanChunk];
  int y[kSpanChunk];
};

// One stage's texels for `count` pixels of a span, pixel by pixel: moved by
// `offsets` when the stage before bumps (null otherwise), and, for a bump
// stage, white texels and the offsets for the next stage in `next` (which
// may be `offsets` itself).
void SampleBumpedSpan(const StageSetup& stage, bool minifying, const TexelRun& run, int count,
                      const SpanOffsets* offsets, std::uint32_t* texels, SpanOffsets* next);

}  // namespace platform::d3d
