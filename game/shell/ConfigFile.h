// The layout of "config.dat": 28 bytes, little-endian, no padding, and the
// values the options screen can produce, which are the only ones accepted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

struct ConfigValues {
  bool AccessibleMenus = false;
  bool Acceleration3DOption = true;
  std::uint32_t RefreshRate = 0;
  int MusicVolume = 100;
  int SoundVolume = 100;
  int EffectsLevel = 3;
  bool SmoothScrolling = true;
  int FramerateCap = 0;
  bool FullScreen = true;
};

inline constexpr std::size_t kConfigFileSize = 28;
inline constexpr std::uint32_t kConfigVersion = 0x00010000;

using ConfigBytes = std::array<std::uint8_t, kConfigFileSize>;

ConfigBytes EncodeConfig(const ConfigValues& values);

// The values of the first 28 bytes, or nothing when the file is shorter, has
// another version or holds a value the options screen cannot produce. A
// refresh rate other than 0 must be one `rateOffered` accepts.
std::optional<ConfigValues> DecodeConfig(std::span<const std::uint8_t> bytes,
                                         const std::function<bool(std::uint32_t)>& rateOffered);
