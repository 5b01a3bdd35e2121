// The SDL device output and the clock-driven null output.
#include "platform/directmusic/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/clock.h"

namespace platform::directmusic {
namespace {

// Renders a mixer's stereo float frames either to an SDL device or into a discarded buffer.
// OpenAudioOutput tries the device first and falls back to the null output. After Start, the
// device's callback pulls frames on SDL's audio thread, while the null output advances only when
// CatchUp is called. Both report the same rate, so the mixer need not know which one it feeds.
constexpr int kOutputRate = 44100;
constexpr int kDeviceBufferFrames = 1024;
constexpr int kCatchUpBlockFrames = 4096;
constexpr std::uint64_t kNanosecondsPerSecond = 1000000000;

class NullOutput final : public AudioOutput {
 public:
  int Rate() const override { return kOutputRate; }

  void Start(std::shared_ptr<Mixer> mixer) override {
    mixer_ = std::move(mixer);
    startNanoseconds_ = CurrentClock().MonotonicNanoseconds();
  }

  void CatchUp() override {
    if (!mixer_) return;
    const std::uint64_t elapsed = CurrentClock().MonotonicNanoseconds() - startNanoseconds_;
    // The total is worked out from the start time, so rounding does not build up between calls.
    // Half a second makes 22050 frames due, mixed from zero as five blocks of 4096 and one of
    // 1570.
    const auto due = std::int64_t(elapsed * kOutputRate / kNanosecondsPerSecond);
    scratch_.resize(2 * kCatchUpBlockFrames);
    while (framesMixed_ < due) {
      const int block = int(std::min<std::int64_t>(due - framesMixed_, kCatchUpBlockFrames));
      mixer_->Render(scratch_.data(), block);
      framesMixed_ += block;
    }
  }

  bool IsNull() const override { return true; }

 private:
  std::shared_ptr<Mixer> mixer_;
  std::uint64_t startNanoseconds_ = 0;
  std::int64_t framesMixed_ = 0;
  std::vector<float> scratch_;
};

class SdlOutput final : public AudioOutput {
 public:
  ~SdlOutput() override {
    // Closing the device first ends the callback before mixer_ is destroyed.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Expects the audio subsystem started; the destructor stops it again.
  bool Open() {
    SDL_AudioSpec wanted{};
    wanted.freq = kOutputRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kDeviceBufferFrames;
    wanted.callback = &SdlOutput::Pull;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // With no allowed changes, SDL converts to the hardware's format itself, so Pull can rely on
    // stereo floats at kOutputRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    return device_ != 0;
  }

  int Rate() const override { return kOutputRate; }

  void Start(std::shared_ptr<Mixer> mixer) override {
    // The lock keeps Pull from running while the pointer is replaced; the device opens paused and
    // is started last.
    SDL_LockAudioDevice(device_);
    mixer_ = std::move(mixer);
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
  }

  void CatchUp() override {}
  bool IsNull() const override { return false; }

 private:
  static void Pull(void* self, Uint8* stream, int bytes) {
    auto& output = *static_cast<SdlOutput*>(self);
    auto* samples = reinterpret_cast<float*>(stream);
    // A frame is two floats, 8 bytes, so 8192 bytes hold 1024 frames.
    const int frames = bytes / int(2 * sizeof(float));
    if (!output.mixer_) {
      std::memset(stream, 0, std::size_t(bytes));
      return;
    }
    output.mixer_->Render(samples, frames);
    for (int i = 0; i < 2 * frames; ++i) samples[i] = std::clamp(samples[i], -1.0f, 1.0f);
  }

  SDL_AudioDeviceID device_ = 0;
  std::shared_ptr<Mixer> mixer_;
};

bool IsSilentDriver(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0;
}

std::unique_ptr<AudioOutput> OpenSdlOutput() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  if (IsSilentDriver(SDL_GetCurrentAudioDriver())) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  auto output = std::make_unique<SdlOutput>();
  // On failure the destructor of output stops the audio subsystem, so no explicit quit is needed
  // here.
  if (!output->Open()) return nullptr;
  return output;
}

}  // namespace

AudioOutput::~AudioOutput() = default;

std::unique_ptr<AudioOutput> MakeNullOutput() { return std::make_unique<NullOutput>(); }

std::unique_ptr<AudioOutput> OpenAudioOutput() {
  if (auto device = OpenSdlOutput()) return device;
  return MakeNullOutput();
}

}  // namespace platform::directmusic
