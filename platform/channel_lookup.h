// Per-channel look-up tables, and the mapping of whole 0xAARRGGBB pixels
// through them. Green and blue are mapped by one table of all their pairs,
// which halves the work per pixel; it is rebuilt only when the tables
// change.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

// One table per channel, indexed by the channel's byte.
struct ChannelLookup {
  std::array<std::uint8_t, 256> red;
  std::array<std::uint8_t, 256> green;
  std::array<std::uint8_t, 256> blue;

  bool operator==(const ChannelLookup&) const = default;
};

class PixelMapper {
 public:
  void Prepare(const ChannelLookup& lookup);
  // Alpha passes unchanged.
  void MapRow(const std::uint32_t* in, std::uint32_t* out, int count) const;

 private:
  std::vector<ChannelLookup> preparedFor_;  // empty until the first Prepare
  std::array<std::uint32_t, 256> red_{};
  std::vector<std::uint16_t> greenBlue_;
};

}  // namespace platform
