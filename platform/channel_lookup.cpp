/*
 * Folds three byte tables into two pre-shifted ones, so that a pixel costs two look-ups and some
 * ORs. Prepare must run before MapRow, since greenBlue_ is empty until then.
 */
#include "platform/channel_lookup.h"

namespace platform {

void PixelMapper::Prepare(const ChannelLookup& lookup) {
  if (!preparedFor_.empty() && preparedFor_.front() == lookup) {
    return;
  }
  preparedFor_.assign(1, lookup);
  for (int i = 0; i < 256; ++i) {
    red_[i] = std::uint32_t{lookup.red[i]} << 16;
  }
  greenBlue_.resize(65536);
  for (int green = 0; green < 256; ++green) {
    for (int blue = 0; blue < 256; ++blue) {
      greenBlue_[green << 8 | blue] =
          static_cast<std::uint16_t>(lookup.green[green] << 8 | lookup.blue[blue]);
    }
  }
}

void PixelMapper::MapRow(const std::uint32_t* __restrict in, std::uint32_t* __restrict out,
                         int count) const {
  const std::uint32_t* red = red_.data();
  const std::uint16_t* greenBlue = greenBlue_.data();
  for (int x = 0; x < count; ++x) {
    const std::uint32_t pixel = in[x];
    // Pixel 0x80123456 keeps 0x80 and combines red[0x12] with greenBlue[0x3456].
    out[x] = (pixel & 0xFF000000u) | red[(pixel >> 16) & 0xFF] | greenBlue[pixel & 0xFFFF];
  }
}

}  // namespace platform
