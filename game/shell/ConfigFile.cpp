/*
 * Converts the settings to and from a packed byte layout that does not depend on the machine's
 * byte order or struct padding. EncodeConfig and DecodeConfig share one set of offsets, so a moved
 * field moves for both. Decoding is all or nothing: a single unacceptable field rejects the whole
 * input, and no partly filled result comes back.
 */
#include "game/shell/ConfigFile.h"

namespace {

// Byte offsets of the fields.
constexpr std::size_t kVersionAt = 0;
// Flags take one byte and words four, without gaps, so some words are unaligned and are moved byte
// by byte. The fields fill bytes 0 to 27.
constexpr std::size_t kAccessibleMenusAt = 4;
constexpr std::size_t kAcceleration3DAt = 5;
constexpr std::size_t kRefreshRateAt = 6;
constexpr std::size_t kMusicVolumeAt = 10;
constexpr std::size_t kSoundVolumeAt = 14;
constexpr std::size_t kEffectsLevelAt = 18;
constexpr std::size_t kSmoothScrollingAt = 22;
constexpr std::size_t kFramerateCapAt = 23;
constexpr std::size_t kFullScreenAt = 27;

void PutWord(ConfigBytes& bytes, std::size_t at, std::uint32_t value) {
  // The lowest byte goes first: 300 (0x12C) is stored as 2C 01 00 00.
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetWord(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast comes before the shift so that a high top byte is not shifted into the sign bit of an
  // int.
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

std::optional<bool> GetFlag(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Bytes other than 0 and 1 are refused rather than taken as true.
  if (bytes[at] > 1) return std::nullopt;
  return bytes[at] == 1;
}

std::optional<int> GetInRange(std::span<const std::uint8_t> bytes, std::size_t at, int lowest, int highest) {
  // A stored 0xFFFFFFFF turns into -1 here and so fails a lower bound of 0.
  const int value = static_cast<int>(GetWord(bytes, at));
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

std::optional<int> GetFramerateCap(std::span<const std::uint8_t> bytes) {
  const int value = static_cast<int>(GetWord(bytes, kFramerateCapAt));
  if (value != 0 && value != 25 && value != 50 && value != 100) return std::nullopt;
  return value;
}

}  // namespace

ConfigBytes EncodeConfig(const ConfigValues& values) {
  ConfigBytes bytes{};
  PutWord(bytes, kVersionAt, kConfigVersion);
  bytes[kAccessibleMenusAt] = values.AccessibleMenus ? 1 : 0;
  bytes[kAcceleration3DAt] = values.Acceleration3DOption ? 1 : 0;
  PutWord(bytes, kRefreshRateAt, values.RefreshRate);
  PutWord(bytes, kMusicVolumeAt, static_cast<std::uint32_t>(values.MusicVolume));
  PutWord(bytes, kSoundVolumeAt, static_cast<std::uint32_t>(values.SoundVolume));
  PutWord(bytes, kEffectsLevelAt, static_cast<std::uint32_t>(values.EffectsLevel));
  bytes[kSmoothScrollingAt] = values.SmoothScrolling ? 1 : 0;
  PutWord(bytes, kFramerateCapAt, static_cast<std::uint32_t>(values.FramerateCap));
  bytes[kFullScreenAt] = values.FullScreen ? 1 : 0;
  return bytes;
}

std::optional<ConfigValues> DecodeConfig(std::span<const std::uint8_t> bytes,
                                         const std::function<bool(std::uint32_t)>& rateOffered) {
  // The size test must come first, since GetWord and GetFlag do not check bounds. Longer input
  // passes, and its extra bytes are ignored.
  if (bytes.size() < kConfigFileSize || GetWord(bytes, kVersionAt) != kConfigVersion) return std::nullopt;
  const auto accessibleMenus = GetFlag(bytes, kAccessibleMenusAt);
  const auto acceleration3D = GetFlag(bytes, kAcceleration3DAt);
  const std::uint32_t refreshRate = GetWord(bytes, kRefreshRateAt);
  const auto musicVolume = GetInRange(bytes, kMusicVolumeAt, 0, 100);
  const auto soundVolume = GetInRange(bytes, kSoundVolumeAt, 0, 100);
  const auto effectsLevel = GetInRange(bytes, kEffectsLevelAt, 0, 3);
  const auto smoothScrolling = GetFlag(bytes, kSmoothScrollingAt);
  const auto framerateCap = GetFramerateCap(bytes);
  const auto fullScreen = GetFlag(bytes, kFullScreenAt);
  // A refresh rate of 0 is accepted without asking rateOffered. Any other rate needs its consent,
  // which is sought only after all other fields have passed.
  if (!accessibleMenus || !acceleration3D || !musicVolume || !soundVolume || !effectsLevel || !smoothScrolling ||
      !framerateCap || !fullScreen || (refreshRate != 0 && !rateOffered(refreshRate))) {
    return std::nullopt;
  }
  // The values are matched by position, so their order must follow the members of ConfigValues;
  // two swapped int fields would still compile.
  return ConfigValues{*accessibleMenus, *acceleration3D, refreshRate,     *musicVolume, *soundVolume,
                      *effectsLevel,    *smoothScrolling, *framerateCap, *fullScreen};
}
