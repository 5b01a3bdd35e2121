// Cost of showing a 640 x 480 frame through the DirectDraw-like layer: a
// window present at 1:1 and stretched to 1280 x 960, and a full-screen
// Flip, each with the identity gamma ramp and with a fade ramp; and a
// 640 x 480 colour fill beside memset of the same bytes. Under SDL's dummy
// video driver (the default here) this is the layer's own work (copy,
// stretch, look-up); with a real driver SDL's window blit is added. Goals on
// one core: the 1:1 window present with the identity ramp within 0.15 ms,
// the fade look-up adding at most 0.6 ms, the fill at least 0.7 x memset.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/directdraw7/ddraw.h"
#include "platform/win_user.h"

namespace {

// Times the ways a finished frame reaches the screen, and a plain colour fill beside memset. Each
// DirectDraw benchmark builds its own stage of window, DirectDraw object, primary surface and
// painted frame before its timed loop, so set-up stays out of the figures. The reporter stores one
// time per benchmark name, and the closing summary looks those names up to compare them with the
// goals. The names are therefore shared between registration and summary, and have to change in
// both places together.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// The factor 257 spreads 0-255 over the full 16-bit range: 255 * 257 = 65535. At scale 0.5 the
// last entry is 32767.5, cut to 32767. A scale above 1 would no longer fit a WORD.
DDGAMMARAMP RampOf(double scale) {
  DDGAMMARAMP ramp{};
  for (int i = 0; i < 256; ++i) {
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 257 * scale);
  }
  return ramp;
}

DDSURFACEDESC2 Description(DWORD flags, DWORD caps, DWORD width = 0, DWORD height = 0) {
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  description.dwFlags = flags;
  description.dwWidth = width;
  description.dwHeight = height;
  // Takes effect only when the flags include DDSD_BACKBUFFERCOUNT, as the full-screen chain's do;
  // likewise the sizes count only with their own flags.
  description.dwBackBufferCount = 1;
  description.ddsCaps.dwCaps = caps;
  return description;
}

// A window of the client size and a DirectDraw object on it at one level,
// with a 640 x 480 frame of varied pixels to show.
class Stage {
 public:
  Stage(int clientWidth, int clientHeight, bool fullScreen) {
    const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0,
                                  GetModuleHandleA(nullptr), nullptr, nullptr, nullptr, nullptr,
                                  "DDRAWBENCH", nullptr};
    RegisterClassExA(&windowClass);
    window_ = CreateWindowExA(0, "DDRAWBENCH", "bench", WS_POPUP | WS_VISIBLE, 0, 0, clientWidth,
                              clientHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&object_), IID_IDirectDraw7, nullptr);
    if (fullScreen) {
      // The exclusive level comes first because the mode change and the flipping chain below
      // depend on it.
      object_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT);
      object_->SetDisplayMode(kFrameWidth, kFrameHeight, 32, 0, 0);
      DDSURFACEDESC2 chain = Description(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                                         DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
      object_->CreateSurface(&chain, &primary_, nullptr);
      DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
      // The back buffer belongs to the primary's chain, but this call adds a reference, which the
      // destructor's Release gives back.
      primary_->GetAttachedSurface(&caps, &frame_);
    } else {
      object_->SetCooperativeLevel(window_, DDSCL_NORMAL);
      DDSURFACEDESC2 primary = Description(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
      object_->CreateSurface(&primary, &primary_, nullptr);
      // No pixel format is given, so the frame takes the display's; the painting below writes
      // 32-bit pixels and relies on that.
      DDSURFACEDESC2 frame = Description(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT,
                                         DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY,
                                         kFrameWidth, kFrameHeight);
      object_->CreateSurface(&frame, &frame_, nullptr);
    }
    PaintFrame();
  }

  // Interfaces go before the object that made them, and the window last, since the surfaces
  // present to it.
  ~Stage() {
    if (gamma_ != nullptr) {
      gamma_->Release();
    }
    frame_->Release();
    primary_->Release();
    object_->Release();
    DestroyWindow(window_);
  }

  bool ready() const { return frame_ != nullptr; }

  // The gamma interface is fetched from the primary on first use and kept, so later ramps reuse
  // the one reference that the destructor releases.
  void SetRamp(const DDGAMMARAMP& ramp) {
    if (gamma_ == nullptr) {
      primary_->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma_));
    }
    gamma_->SetGammaRamp(0, &ramp);
  }

  void PresentInWindow() {
    RECT client{};
    GetClientRect(window_, &client);
    // The popup window sits at 0,0 without a border, so its client rectangle is also its place on
    // the screen and needs no conversion. The null source rectangle means the whole frame: a 640 x
    // 480 client is a 1:1 copy, a 1280 x 960 one a stretch by two.
    primary_->Blt(&client, frame_, nullptr, DDBLT_WAIT, nullptr);
  }

  void Flip() { primary_->Flip(nullptr, DDFLIP_WAIT); }

  // The pointer is borrowed: the stage still holds the reference, so callers must not release it.
  IDirectDrawSurface7* frame() const { return frame_; }

 private:
  void PaintFrame() {
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof locked;
    frame_->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    for (int y = 0; y < kFrameHeight; ++y) {
      // Rows are stepped in bytes by the surface's pitch, which may exceed the 2560 bytes of 640
      // pixels.
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(locked.lpSurface) +
                                                   y * locked.lPitch);
      for (int x = 0; x < kFrameWidth; ++x) {
        // At x = 100, y = 50 the red is 700 & 255 = 0xBC, the green 150 = 0x96 and the blue 100 ^
        // 50 = 0x56, giving 0xFFBC9656.
        row[x] = 0xFF000000u | std::uint32_t(x * 7 & 0xFF) << 16 |
                 std::uint32_t(y * 3 & 0xFF) << 8 | std::uint32_t((x ^ y) & 0xFF);
      }
    }
    frame_->Unlock(nullptr);
  }

  HWND window_ = nullptr;
  IDirectDraw7* object_ = nullptr;
  IDirectDrawSurface7* primary_ = nullptr;
  IDirectDrawSurface7* frame_ = nullptr;
  IDirectDrawGammaControl* gamma_ = nullptr;
};

void Present(benchmark::State& state, int clientWidth, int clientHeight, bool fullScreen,
             bool fade) {
  Stage stage(clientWidth, clientHeight, fullScreen);
  if (!stage.ready()) {
    state.SkipWithError("the layer refused the set-up");
    return;
  }
  // The identity case sets a ramp too, so both cases take the same path and differ only in the
  // ramp's values.
  stage.SetRamp(RampOf(fade ? 0.5 : 1.0));
  for (auto _ : state) {
    if (fullScreen) {
      stage.Flip();
    } else {
      stage.PresentInWindow();
    }
  }
}

void ColorFill(benchmark::State& state) {
  Stage stage(kFrameWidth, kFrameHeight, false);
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0xFF336699;
  for (auto _ : state) {
    stage.frame()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  }
}

void Memset(benchmark::State& state) {
  // Same 1,228,800 bytes as a 32-bit frame; the vector zeroes them here, so first-touch page costs
  // fall outside the loop.
  std::vector<std::uint8_t> bytes(std::size_t{kFrameWidth} * kFrameHeight * 4);
  int value = 0;
  for (auto _ : state) {
    std::memset(bytes.data(), ++value & 0xFF, bytes.size());
    // These two calls make the compiler treat the buffer as read, so it can't drop the memset as a
    // dead store.
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
}

void RegisterAll() {
  for (bool fade : {false, true}) {
    const std::string ramp = fade ? "Fade" : "Identity";
    benchmark::RegisterBenchmark(("Window1to1/" + ramp).c_str(), Present, kFrameWidth,
                                 kFrameHeight, false, fade)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Window1280x960/" + ramp).c_str(), Present, 1280, 960, false,
                                 fade)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FullScreenFlip/" + ramp).c_str(), Present, kFrameWidth,
                                 kFrameHeight, true, fade)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("ColorFill640x480", ColorFill)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Memset640x480", Memset)->Unit(benchmark::kMillisecond);
}

// Keeps each benchmark's time per iteration in milliseconds, the median
// when repeated, for the summary.
class TimeCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions, single runs and the median share one run name; the aggregates are
      // reported after the runs, so the median overwrites them.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      // The adjusted time is in the benchmark's own unit, so it is milliseconds only because each
      // registration asks for that unit. Failed runs leave no entry.
      if (!run.error_occurred) milliseconds_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool Has(const std::string& name) const { return milliseconds_.contains(name); }
  // Throws when the name has no time, so callers ask Has first.
  double At(const std::string& name) const { return milliseconds_.at(name); }

 private:
  std::map<std::string, double> milliseconds_;
};

void PrintGoal(const char* what, double value, const char* unit, double goal, bool atMost) {
  const bool met = atMost ? value <= goal : value >= goal;
  std::printf("  %-44s %7.3f %s   (goal %s %.2f: %s)\n", what, value, unit, atMost ? "<=" : ">=",
              goal, met ? "met" : "MISSED");
}

// A benchmark that was filtered out or failed has no time, and its line is left out.
void PrintSummary(const TimeCollector& times) {
  std::printf("\nVideo driver: %s\n", SDL_GetCurrentVideoDriver());
  for (const char* name : {"Window1280x960/Identity", "Window1280x960/Fade",
                           "FullScreenFlip/Identity", "FullScreenFlip/Fade"}) {
    if (times.Has(name)) std::printf("  %-44s %7.3f ms\n", name, times.At(name));
  }
  if (times.Has("Window1to1/Identity")) {
    PrintGoal("window present 1:1, identity ramp", times.At("Window1to1/Identity"), "ms", 0.15,
              true);
  }
  if (times.Has("Window1to1/Fade") && times.Has("Window1to1/Identity")) {
    PrintGoal("fade look-up added at 640 x 480",
              times.At("Window1to1/Fade") - times.At("Window1to1/Identity"), "ms", 0.6, true);
  }
  if (times.Has("ColorFill640x480") && times.Has("Memset640x480")) {
    // Speed is the inverse of time, so memset's time goes on top: 0.08 ms over 0.10 ms means the
    // fill runs at 0.8 x memset.
    PrintGoal("colour fill beside memset", times.At("Memset640x480") / times.At("ColorFill640x480"),
              "x", 0.7, false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a driver already set in the environment. This has to precede the first
  // stage, as SDL reads the variable when its video starts.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  TimeCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
