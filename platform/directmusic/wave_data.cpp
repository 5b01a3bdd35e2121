// RIFF WAVE parsing: the chunk walk and the format check.
#include "platform/directmusic/wave_data.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::directmusic {
namespace {

// Turns a RIFF WAVE byte stream into samples in one forward pass, without seeking. ReadRiffWave
// checks the 12-byte header and walks the chunks: ReadFormat fills in channels and rate,
// ReadSamples then uses the channel count to find whole frames, and Skip passes over the rest. The
// walk ends at the first data chunk, so later chunks stay unread.
constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint32_t kReadPiece = 1u << 16;

// Shifting makes the result independent of the host's byte order: 44 AC 00 00 gives 0xAC44, or
// 44100. The top byte is widened first because a value of 0x80 or more would not fit a signed int.
std::uint32_t Little32(const std::uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
}

std::uint16_t Little16(const std::uint8_t* bytes) { return std::uint16_t(bytes[0] | (bytes[1] << 8)); }

bool ReadExactly(IStream& stream, void* destination, std::uint32_t count) {
  ULONG read = 0;
  // A stream can report success and still deliver fewer bytes, so the count is checked too.
  return SUCCEEDED(stream.Read(destination, count, &read)) && read == count;
}

// Up to count bytes, read in pieces and kept as they arrive: the declared
// size is the file's claim, so memory follows what the stream delivers.
std::vector<std::uint8_t> ReadAvailable(IStream& stream, std::uint32_t count) {
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < count) {
    const std::uint32_t piece = std::min<std::uint32_t>(kReadPiece, count - std::uint32_t(bytes.size()));
    const std::size_t at = bytes.size();
    bytes.resize(at + piece);
    ULONG read = 0;
    const HRESULT result = stream.Read(bytes.data() + at, piece, &read);
    // Trims to what arrived before the result is tested, so bytes from a short or failing last
    // read are kept.
    bytes.resize(at + std::min<std::uint32_t>(read, piece));
    if (FAILED(result) || read < piece) break;
  }
  return bytes;
}

bool Skip(IStream& stream, std::uint32_t count) {
  std::array<std::uint8_t, 4096> scrap;
  while (count > 0) {
    const std::uint32_t piece = std::min<std::uint32_t>(count, scrap.size());
    if (!ReadExactly(stream, scrap.data(), piece)) return false;
    count -= piece;
  }
  return true;
}

bool ReadFormat(IStream& stream, std::uint32_t size, WaveData& wave) {
  std::array<std::uint8_t, 16> format;
  if (size < format.size() || !ReadExactly(stream, format.data(), format.size())) return false;
  const std::uint16_t tag = Little16(&format[0]);
  wave.channels = Little16(&format[2]);
  // A rate above 0x7FFFFFFF turns negative here and is refused by the check below.
  wave.rate = static_cast<int>(Little32(&format[4]));
  const std::uint16_t bits = Little16(&format[14]);
  if (tag != kPcmFormat || bits != 16 || wave.channels == 0 || wave.rate <= 0) return false;
  // Format chunks may be longer than 16 bytes; with size 18 the last 2 are skipped so the walk
  // stays on a chunk boundary.
  return Skip(stream, size - std::uint32_t(format.size()));
}

void ReadSamples(IStream& stream, std::uint32_t size, WaveData& wave) {
  const std::vector<std::uint8_t> bytes = ReadAvailable(stream, size);
  const auto delivered = std::uint32_t(bytes.size());
  const std::uint32_t frameBytes = 2u * std::uint32_t(wave.channels);
  // Drops an incomplete last frame: in stereo a frame is 4 bytes, so 10 delivered bytes keep 8,
  // which is 4 samples.
  const std::uint32_t kept = delivered - delivered % frameBytes;
  wave.samples.resize(kept / 2);
  for (std::uint32_t i = 0; i < kept / 2; ++i) {
    wave.samples[i] = static_cast<std::int16_t>(Little16(&bytes[2 * i]));
  }
}

}  // namespace

HRESULT ReadRiffWave(IStream& stream, WaveData& wave) {
  wave = WaveData();
  std::array<std::uint8_t, 12> riff;
  if (!ReadExactly(stream, riff.data(), riff.size()) || std::memcmp(&riff[0], "RIFF", 4) != 0 ||
      std::memcmp(&riff[8], "WAVE", 4) != 0) {
    return E_FAIL;
  }
  std::uint32_t remaining = Little32(&riff[4]) - 4;
  bool haveFormat = false;
  while (remaining >= 8) {
    std::array<std::uint8_t, 8> header;
    if (!ReadExactly(stream, header.data(), header.size())) return E_FAIL;
    remaining -= 8;
    // A chunk cannot claim more than the image has left; without this limit the subtraction after
    // the branches would wrap around.
    const std::uint32_t size = std::min(Little32(&header[4]), remaining);
    if (std::memcmp(&header[0], "fmt ", 4) == 0) {
      if (!ReadFormat(stream, size, wave)) return E_FAIL;
      haveFormat = true;
    } else if (std::memcmp(&header[0], "data", 4) == 0) {
      // Without the format the frame size is unknown, and a channel count of 0 would mean dividing
      // by zero in ReadSamples.
      if (!haveFormat) return E_FAIL;
      ReadSamples(stream, size, wave);
      return S_OK;
    } else if (!Skip(stream, size)) {
      return E_FAIL;
    }
    remaining -= size;
    // Chunks start at even offsets: a 5-byte chunk is followed by one pad byte that its size
    // leaves out. The pad may be missing at the end of the image.
    if (size % 2 == 1 && remaining > 0) {
      if (!Skip(stream, 1)) return E_FAIL;
      --remaining;
    }
  }
  return E_FAIL;
}

}  // namespace platform::directmusic
