// Recomputes the checksum of every whole Ogg page in a buffer, so inputs a
// fuzzer has mutated get past the page check into the decoder behind it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ogg_fuzz {

// CRC-32 with polynomial 0x04C11DB7, most significant bit first, starting at
// zero with no final inversion, as Ogg pages carry it.
inline std::uint32_t PageChecksum(const std::uint8_t* bytes, std::size_t count) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t value = i << 24;
      for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : value << 1;
      entries[i] = value;
    }
    return entries;
  }();
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < count; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFFu];
  return crc;
}

// A page: "OggS", 22 header bytes with the checksum at 22, the segment count
// at 26, the segment table, then the body its entries add up to.
inline void FixPageChecksums(std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kHeader = 27;
  std::size_t at = 0;
  while (at + kHeader <= bytes.size()) {
    if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
      ++at;
      continue;
    }
    const std::size_t segments = bytes[at + 26];
    if (at + kHeader + segments > bytes.size()) return;
    std::size_t body = 0;
    for (std::size_t s = 0; s < segments; ++s) body += bytes[at + kHeader + s];
    const std::size_t length = kHeader + segments + body;
    if (at + length > bytes.size()) return;
    std::memset(&bytes[at + 22], 0, 4);
    const std::uint32_t crc = PageChecksum(&bytes[at], length);
    for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    at += length;
  }
}

}  // namespace ogg_fuzz
