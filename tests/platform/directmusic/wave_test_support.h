// Sounds for the mixer tests: sine tones, RIFF WAVE images of them, and a
// read-only IStream over bytes in memory.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "platform/directmusic/com_stream.h"

namespace directmusic_test {

// Builds test sounds and measures rendered ones. Tone makes interleaved 16-bit sine samples,
// RiffImage wraps such samples in a WAVE image byte by byte, and MemoryStream serves the image to
// a loader through IStream. After mixing, RisingCrossings and Peak read frequency and loudness
// back from one channel of an interleaved stereo float buffer.
inline std::vector<std::int16_t> Tone(double frequency, int rate, int frames, int channels,
                                      double amplitude = 0.5) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < frames; ++i) {
    const double value = amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate);
    // Every channel gets the same value. Amplitude must not exceed 1, which reaches 32767, the
    // largest 16-bit sample; the default 0.5 peaks near 16384.
    for (int c = 0; c < channels; ++c) samples.push_back(std::int16_t(std::lround(value * 32767)));
  }
  return samples;
}

// Lowest byte first, as RIFF requires whatever the host's byte order: 0x01020304 becomes 04 03 02
// 01.
inline void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(value >> (8 * i)));
}

inline void Put16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  bytes.push_back(std::uint8_t(value));
  bytes.push_back(std::uint8_t(value >> 8));
}

// Copies exactly four characters without the terminator, so the tag may not be shorter.
inline void PutTag(std::vector<std::uint8_t>& bytes, const char* tag) {
  bytes.insert(bytes.end(), tag, tag + 4);
}

struct RiffOptions {
  // Changes just the header field; the samples are written as 16-bit regardless, which lets a test
  // claim a format the data does not have.
  std::uint16_t bitsPerSample = 16;
  std::string extraChunkBeforeData;  // its bytes; an odd length gets a pad byte
};

inline std::vector<std::uint8_t> RiffImage(const std::vector<std::int16_t>& samples, int channels,
                                           int rate, const RiffOptions& options = {}) {
  // The body is built first because the RIFF size in front of it counts everything after that
  // field. For 100 mono frames it is 4 + 24 + 8 + 200 = 236 bytes, and the image 244.
  std::vector<std::uint8_t> body;
  PutTag(body, "WAVE");
  PutTag(body, "fmt ");
  Put32(body, 16);
  Put16(body, 1);
  Put16(body, std::uint16_t(channels));
  Put32(body, std::uint32_t(rate));
  Put32(body, std::uint32_t(rate * channels * 2));
  Put16(body, std::uint16_t(channels * 2));
  Put16(body, options.bitsPerSample);
  if (!options.extraChunkBeforeData.empty()) {
    PutTag(body, "LIST");
    // The chunk size leaves out the pad byte: 7 bytes are declared as 7 but take up 8.
    Put32(body, std::uint32_t(options.extraChunkBeforeData.size()));
    body.insert(body.end(), options.extraChunkBeforeData.begin(),
                options.extraChunkBeforeData.end());
    if (options.extraChunkBeforeData.size() % 2 == 1) body.push_back(0);
  }
  PutTag(body, "data");
  Put32(body, std::uint32_t(samples.size() * 2));
  for (const std::int16_t sample : samples) Put16(body, std::uint16_t(sample));
  std::vector<std::uint8_t> image;
  PutTag(image, "RIFF");
  Put32(image, std::uint32_t(body.size()));
  image.insert(image.end(), body.begin(), body.end());
  return image;
}

// Behaves as the game's loader stream does at its edges: a read past the end
// delivers what is left and fails.
class MemoryStream final : public IStream {
 public:
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  HRESULT QueryInterface(REFIID interfaceId, void** object) override {
    *object = nullptr;
    if (!(interfaceId == IID_IUnknown || interfaceId == IID_IStream)) return E_NOINTERFACE;
    *object = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count is kept in a local because the members are gone after delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Read(void* destination, ULONG count, ULONG* read) override {
    // The position never passes the end, so the subtraction cannot wrap. With 10 bytes left, a
    // request for 16 copies 10, reports 10 and returns E_FAIL; a request for 0 succeeds even at
    // the end.
    const std::size_t n = std::min<std::size_t>(count, bytes_.size() - position_);
    if (n > 0) std::memcpy(destination, bytes_.data() + position_, n);
    position_ += n;
    if (read != nullptr) *read = ULONG(n);
    return n == count ? S_OK : E_FAIL;
  }
  HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

 private:
  // Private, so the stream can live only on the heap and ends through Release.
  ~MemoryStream() = default;

  // The creator owns the first reference and must release it.
  std::atomic<ULONG> references_{1};
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// Zero crossings from negative to positive: the cycles in the buffer.
inline int RisingCrossings(const std::vector<float>& stereo, int channel) {
  int crossings = 0;
  for (std::size_t i = 2 + std::size_t(channel); i < stereo.size(); i += 2) {
    // Zero counts as positive, so a pass through exactly 0 is counted once, on arrival.
    if (stereo[i - 2] < 0.0f && stereo[i] >= 0.0f) ++crossings;
  }
  return crossings;
}

// Returns 0 for an empty buffer.
inline float Peak(const std::vector<float>& stereo, int channel) {
  float peak = 0.0f;
  for (std::size_t i = std::size_t(channel); i < stereo.size(); i += 2) {
    peak = std::max(peak, std::abs(stereo[i]));
  }
  return peak;
}

}  // namespace directmusic_test
