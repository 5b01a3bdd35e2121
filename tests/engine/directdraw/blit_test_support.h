// Helpers shared by the blitter tests: pixel notation and the two
// implementations as test parameters.
#pragma once

#include <cstdint>
#include <ostream>

#include "engine/directdraw/BlitImplementations.h"

namespace blitter_test {

constexpr uint32_t Argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  return alpha << 24 | red << 16 | green << 8 | blue;
}

struct Implementation {
  const char* name;
  void (*blit)(const blitter::BlitRequest&);
};

inline void PrintTo(const Implementation& implementation, std::ostream* out) {
  *out << implementation.name;
}

inline const Implementation kReference{"Reference", &blitter::BlitPixels32Reference};
inline const Implementation kPacked{"Packed", &blitter::BlitPixels32Packed};

}  // namespace blitter_test
