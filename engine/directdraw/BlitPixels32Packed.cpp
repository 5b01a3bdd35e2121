// The blitter as callers get it: four pixels per step in SSE2 registers,
// with one row loop compiled for every combination of mirroring and
// combining mode, chosen once per call, so that no pixel tests a mode.
#if defined(__SSE2__)

#include <array>
#include <cstring>
#include <utility>

#include "engine/directdraw/BlitImplementations.h"
#include "engine/directdraw/BlitPackedBlend.h"

namespace blitter {

namespace {

// Prepared once per call from the translucency and the fill colour, read by
// the row loops of that call.
struct CallConstants {
  __m128i opacity;  // 255 - translucency in every 16-bit lane
  __m128i fill;     // the fill colour in every pixel, alpha bytes 0
};

CallConstants callConstants;

void PrepareCallConstants(const BlitRequest& request) {
  callConstants.opacity = _mm_set1_epi16(static_cast<short>(255 - request.translucency));
  callConstants.fill = _mm_set1_epi32(static_cast<int>(request.fillColour & 0x00FFFFFF));
}

__m128i LoadOnePixel(const std::byte* address) {
  int pixel;
  std::memcpy(&pixel, address, sizeof pixel);
  return _mm_cvtsi32_si128(pixel);
}

void StoreOnePixel(std::byte* address, __m128i pixels) {
  const int pixel = _mm_cvtsi128_si32(pixels);
  std::memcpy(address, &pixel, sizeof pixel);
}

__m128i LoadFourPixels(const std::byte* address) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(address));
}

void StoreFourPixels(std::byte* address, __m128i pixels) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(address), pixels);
}

// The result of one combining mode for up to four pixels at once.
template <bool PerPixelAlpha, bool ColourKey, bool Translucent, bool Filled>
class Combiner {
 public:
  static constexpr bool kReadsDestination = PerPixelAlpha || ColourKey || Translucent;
  static constexpr bool kCopiesExactly = !kReadsDestination && !Filled;

  explicit Combiner(const CallConstants& constants)
      : opacity_(constants.opacity), fill_(constants.fill) {}

  __m128i operator()(__m128i source, __m128i destination) const {
    if constexpr (PerPixelAlpha) {
      return WeighByAlpha(source, destination);
    } else if constexpr (ColourKey) {
      return KeepKeyedDestination(source, destination, WeighConstantly(source, destination));
    } else {
      return WeighConstantly(source, destination);
    }
  }

 private:
  __m128i WeighByAlpha(__m128i source, __m128i destination) const {
    if constexpr (Filled) {
      source = _mm_or_si128(_mm_and_si128(source, _mm_set1_epi32(0xFF000000)), fill_);
    }
    PackedWeights weights = AlphaWeights(source);
    if constexpr (Translucent) weights = ScaleWeights(weights, opacity_);
    return BlendFourPixels(source, destination, weights);
  }

  __m128i WeighConstantly(__m128i source, __m128i destination) const {
    const __m128i drawn = Filled ? fill_ : source;
    if constexpr (Translucent) {
      return BlendFourPixels(drawn, destination, {opacity_, opacity_});
    } else {
      return drawn;
    }
  }

  static __m128i KeepKeyedDestination(__m128i source, __m128i destination,
                                      __m128i drawn) {
    const __m128i keyed = _mm_cmpeq_epi32(source, _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(keyed, destination), _mm_andnot_si128(keyed, drawn));
  }

  __m128i opacity_;
  __m128i fill_;
};

// Where the clipped rectangle starts in both buffers and how to step.
struct RowWalk {
  std::byte* destination;      // drawn pixel (0, 0)
  const std::byte* source;     // the source pixel it shows
  std::ptrdiff_t destinationStep;
  std::ptrdiff_t sourceStep;   // negative when vertically mirrored
  int32_t width;
  int32_t height;
};

// A mirrored row walks the source leftwards from `source`; its groups of four
// are loaded from their lowest address and reversed.
template <bool Mirrored>
const std::byte* SourceOfGroup(const std::byte* source, int32_t column, int32_t count) {
  return Mirrored ? source - 4 * static_cast<std::ptrdiff_t>(column + count - 1)
                  : source + 4 * static_cast<std::ptrdiff_t>(column);
}

template <bool Mirrored, class Combine>
void DrawRow(const Combine& combine, std::byte* destination, const std::byte* source,
             int32_t width) {
  // The library's copy moves wider words than a four-pixel step.
  if constexpr (Combine::kCopiesExactly && !Mirrored) {
    std::memcpy(destination, source, 4 * static_cast<std::size_t>(width));
    return;
  }
  int32_t column = 0;
  for (; column + 4 <= width; column += 4) {
    __m128i pixels = LoadFourPixels(SourceOfGroup<Mirrored>(source, column, 4));
    if constexpr (Mirrored) pixels = _mm_shuffle_epi32(pixels, _MM_SHUFFLE(0, 1, 2, 3));
    std::byte* to = destination + 4 * static_cast<std::ptrdiff_t>(column);
    const __m128i under =
        Combine::kReadsDestination ? LoadFourPixels(to) : _mm_setzero_si128();
    StoreFourPixels(to, combine(pixels, under));
  }
  for (; column < width; ++column) {
    const __m128i pixel = LoadOnePixel(SourceOfGroup<Mirrored>(source, column, 1));
    std::byte* to = destination + 4 * static_cast<std::ptrdiff_t>(column);
    const __m128i under = Combine::kReadsDestination ? LoadOnePixel(to) : _mm_setzero_si128();
    StoreOnePixel(to, combine(pixel, under));
  }
}

template <bool Mirrored, bool PerPixelAlpha, bool ColourKey, bool Translucent, bool Filled>
void DrawRows(const RowWalk& walk) {
  const Combiner<PerPixelAlpha, ColourKey, Translucent, Filled> combine(callConstants);
  std::byte* destination = walk.destination;
  const std::byte* source = walk.source;
  for (int32_t row = 0; row < walk.height; ++row) {
    DrawRow<Mirrored>(combine, destination, source, walk.width);
    destination += walk.destinationStep;
    source += walk.sourceStep;
  }
}

using RowsDrawer = void (*)(const RowWalk&);

// The colour key plays no part under per-pixel alpha, so those modes share
// their loops with the unkeyed ones.
template <std::size_t Index>
constexpr RowsDrawer DrawerFor() {
  constexpr bool kPerPixelAlpha = (Index & 8) != 0;
  return &DrawRows<(Index & 16) != 0, kPerPixelAlpha, (Index & 4) != 0 && !kPerPixelAlpha,
                   (Index & 2) != 0, (Index & 1) != 0>;
}

template <std::size_t... Indexes>
constexpr std::array<RowsDrawer, sizeof...(Indexes)> MakeDrawers(
    std::index_sequence<Indexes...>) {
  return {DrawerFor<Indexes>()...};
}

constexpr std::array<RowsDrawer, 32> kDrawers = MakeDrawers(std::make_index_sequence<32>());

RowsDrawer ChooseDrawer(const BlitRequest& request) {
  const std::size_t index = (request.horizontalMirror ? 16u : 0u) |
                            (request.perPixelAlpha ? 8u : 0u) |
                            (request.colourKey ? 4u : 0u) |
                            (request.translucency != 0 ? 2u : 0u) |
                            (request.fillColour != 0 ? 1u : 0u);
  return kDrawers[index];
}

int32_t FirstSourceIndex(int32_t start, int32_t size, int32_t cut, bool mirrored) {
  return mirrored ? start + size - 1 - cut : start + cut;
}

RowWalk WalkOf(const BlitRequest& request, const ClippedArea& area) {
  const int32_t sourceColumn = FirstSourceIndex(request.sourceX, request.width,
                                                area.cutLeft, request.horizontalMirror);
  const int32_t sourceRow = FirstSourceIndex(request.sourceY, request.height,
                                             area.cutTop, request.verticalMirror);
  return {PixelAddress(request.destination, request.destinationPitch, area.destinationX,
                       area.destinationY),
          PixelAddress(request.source, request.sourcePitch, sourceColumn, sourceRow),
          request.destinationPitch,
          request.verticalMirror ? -static_cast<std::ptrdiff_t>(request.sourcePitch)
                                 : request.sourcePitch,
          area.width,
          area.height};
}

}  // namespace

void BlitPixels32Packed(const BlitRequest& request) {
  const std::optional<ClippedArea> area = ClipBlitArea(request);
  if (!area) return;
  PrepareCallConstants(request);
  ChooseDrawer(request)(WalkOf(request, *area));
}

}  // namespace blitter

#endif
