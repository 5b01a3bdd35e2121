// Gamma ramps (loaded, computed, or faded towards black) and colour blending.
#include "engine/core/KGGamma.h"

#include <cmath>
#include <cstdio>

#include "engine/core/KGraphicsEngine.h"
#include "platform/file_system.h"

namespace {

// Fills the engine's three gamma ramps, red, green and blue, with 256 entries of 16 bits each:
// from a file, from gamma, brightness and contrast, or as a fade of the straight ramp. The three
// builders require an initialised engine and free the old ramps only once their own opening checks
// have passed. ColorBlend stands apart and mixes two packed colours byte by byte.
constexpr int kRampSize = 256;
// Three channels of 256 two-byte entries make 1536 bytes.
constexpr long kRampFileSize = 3 * kRampSize * 2;
constexpr const char* kChannelReadFailures[3] = {
    "Failure To Read Red Channel From Gamma Table File",
    "Failure To Read Green Channel From Gamma Table File",
    "Failure To Read Blue Channel From Gamma Table File",
};

// The factor 257 spreads 0 to 255 over the full 16 bits: 255 becomes 65535.
std::uint16_t IdentityEntry(int i) { return static_cast<std::uint16_t>(i * 257); }

// Clamped while still floating point: infinities saturate, NaN gives 0.
std::uint16_t ClampToEntry(double value) {
  if (std::isnan(value) || value <= 0.0) return 0;
  if (value >= 65535.0) return 65535;
  return static_cast<std::uint16_t>(value);
}

bool ReadRamp(std::FILE* file, std::uint16_t* ramp) {
  std::uint8_t bytes[kRampSize * 2];
  if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
  // Entries are stored low byte first: 0x34, 0x12 reads as 0x1234, whatever the machine's byte
  // order.
  for (int i = 0; i < kRampSize; ++i) ramp[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return true;
}

long FileLength(std::FILE* file) {
  std::fseek(file, 0, SEEK_END);
  const long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  return length;
}

}  // namespace

void KGraphicsEngine::FreeGammaRamp() {
  for (std::uint16_t*& ramp : gammaRamps) {
    delete[] ramp;
    ramp = nullptr;
  }
}

KGError KGraphicsEngine::LoadGammaRamp(const char* path) {
  if (!initialized) return KGError("Engine Not Initialized");
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return KGError("Could Not Open Gamme Table File");
  // Checked before the old ramps are freed, so a file of the wrong size leaves them in place.
  if (FileLength(file) != kRampFileSize) {
    std::fclose(file);
    return KGError("Gamma Table File Size Is Incorrect");
  }
  FreeGammaRamp();
  for (std::uint16_t*& ramp : gammaRamps) ramp = new std::uint16_t[kRampSize];
  for (int channel = 0; channel < 3; ++channel) {
    if (!ReadRamp(file, gammaRamps[channel])) {
      // A short read in one channel drops all three, so no half-loaded set remains.
      FreeGammaRamp();
      std::fclose(file);
      return KGError("%s", kChannelReadFailures[channel]);
    }
  }
  std::fclose(file);
  return KGError();
}

KGError KGraphicsEngine::CreateGammaRamp(const double* gamma, const int* brightness, const int* contrast) {
  if (!initialized) return KGError("Engine Not Initialized");
  FreeGammaRamp();
  for (int channel = 0; channel < 3; ++channel) {
    gammaRamps[channel] = new std::uint16_t[kRampSize];
    // Contrast 100 gives the full scale of 255 and 0 gives 127.5; with gamma 1 and brightness 0
    // the last entry is then 127.5 * 257, cut to 32767.
    const double scale = 255.0 * ((contrast[channel] + 100) / 200.0);
    for (int i = 0; i < kRampSize; ++i) {
      const double v = std::pow(i / 255.0, 1.0 / gamma[channel]) * scale + brightness[channel] * 0.5;
      gammaRamps[channel][i] = ClampToEntry(v * 257.0);
    }
  }
  return KGError();
}

// A NaN amount is refused like any other amount outside [0, 1].
KGError KGraphicsEngine::CreateGammaFade(float amount, KTVector<KGGammaExclude>* exclusions) {
  if (!initialized) return KGError("Engine Not Initialized");
  if (!(amount >= 0.0f && amount <= 1.0f)) return KGError("Fade Amount Is Out Of Bounds");
  FreeGammaRamp();
  for (std::uint16_t*& ramp : gammaRamps) ramp = new std::uint16_t[kRampSize];
  const float remaining = 1.0f - amount;
  for (int i = 0; i < kRampSize; ++i) {
    const std::uint16_t full = IdentityEntry(i);
    // An amount of 0.25 leaves 0.75, taking the last entry from 65535 to 49151.
    const auto faded = static_cast<std::uint16_t>(static_cast<double>(full) * static_cast<double>(remaining));
    const KGGammaExclude* spared = nullptr;
    for (int e = 0; exclusions != nullptr && e < exclusions->NumItems(); ++e) {
      // There is no early exit: with several exclusions for one index the last one decides.
      if (exclusions->Get(e).rampIndex == i) spared = &exclusions->Get(e);
    }
    gammaRamps[0][i] = spared != nullptr && spared->keepRed ? full : faded;
    gammaRamps[1][i] = spared != nullptr && spared->keepGreen ? full : faded;
    gammaRamps[2][i] = spared != nullptr && spared->keepBlue ? full : faded;
  }
  return KGError();
}

std::uint32_t ColorBlend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  if (weight > 255) return b;
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Mixing 100 and 200 at weight 128 gives 38300 >> 8, which is 149.
    const std::uint32_t mixed = (((a >> shift) & 0xFF) * (255 - weight) + ((b >> shift) & 0xFF) * weight) >> 8;
    result |= mixed << shift;
  }
  return result;
}
