// Reducing the colours of a set of pictures to a palette of at most 256
// entries, and matching colours against a palette.
#pragma once

#include <cstdint>

#include "engine/templates/KTVector.h"

// One picture for the palette builder. Records of this kind never compare
// equal or ordered (the item base answers false).
struct RawImageStruct final : public KTItemBaseClass {
  // Rows from the top without padding. For 24 and 32 bits per pixel the
  // first three bytes of a pixel are red, green and blue; an 8-bit pixel is
  // an index into the palette.
  unsigned char* pixels = nullptr;
  // 8-bit pictures: paletteEntries red, green, blue triples; null otherwise.
  unsigned char* palette = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t paletteEntries = 0;
  // Belongs to the caller; the builder never reads it.
  std::uint32_t userValue = 0;
};

// The builder's input: the pictures, the 0xRRGGBB colours the palette must
// hold first (never merged) and the colours to leave out wherever they occur.
class RawImageSet {
 public:
  RawImageSet();
  RawImageSet(const RawImageStruct& image, std::uint32_t fixedColor);
  // A copy shares the lists and never deletes them: the original stays
  // their owner.
  RawImageSet(const RawImageSet& other);
  RawImageSet& operator=(const RawImageSet&) = delete;
  ~RawImageSet() { DeleteOwnedLists(); }

  // A fresh empty image list with that grow step (the number of images to come).
  void ResetImageList(int growBy);
  // Deletes the lists unless not owned, and forgets them either way.
  void DeleteOwnedLists();

  KTVector<RawImageStruct>* images;
  KTVector<std::uint32_t>* fixedColors;
  KTVector<std::uint32_t>* excludedColors;
  bool notOwned;
};

// Stages 0 to 6 of a build; the two counts are valid from stage 4 on.
struct PaletteProgress {
  std::int32_t stage;
  std::int32_t distinctColors;
  std::int32_t paletteColors;
};

using PaletteProgressCallback = void (*)(PaletteProgress* progress);

struct PaletteOptions {
  PaletteProgressCallback progress = nullptr;
  // 0 to 3: neighbour merges each round, plus an all-pairs merge always
  // (3), below 501 colours (1) or below 1001 colours (2); 4: all pairs only.
  std::int32_t mode = 0;
  // The first merge distance (sum of the red, green and blue differences)
  // and its growth per round, at least 1.
  std::int32_t threshold = 5;
  std::int32_t step = 5;
};

// A new[] array of *count red, green, blue triples (at most 256): the fixed
// colours, then the picture colours in ascending red-green-blue order after
// merging. Null (count 0) when there is no colour, no memory, a picture it
// cannot read, a step below 1, or more fixed colours than the palette can
// take. Deletes the set's lists unless they are not owned.
unsigned char* BuildOptimalPalette(RawImageSet set, PaletteOptions options, int* count);

// The first entry with the smallest sum of absolute channel differences; 0
// for an empty palette.
unsigned char FindNearestPaletteColor(const unsigned char* rgb, const unsigned char* palette, int count);
unsigned char FindNearestPaletteColorRGB(std::uint32_t color, const unsigned char* palette, int count);

// out[0] = red (bits 16 to 23), out[1] = green, out[2] = blue (bits 0 to 7).
void SplitRGB(std::uint32_t color, unsigned char* out);
