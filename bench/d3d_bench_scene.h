// What the software Direct3D device benchmarks share: our device on a
// headless window, SDL's software renderer on a surface of the same size, and
// the harness that times each scene on both and prints how they compare.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/direct3d9/band_workers.h"
#include "platform/direct3d9/d3dx_math.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/direct3d9/direct3d9.h"

namespace d3d_bench {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct TexturedVertex {
  float x, y, z;
  float u, v;
};
constexpr DWORD kTexturedFvf = D3DFVF_XYZ | D3DFVF_TEX1;

// The engine's projection: one unit a pixel, y growing downwards.
D3DXMATRIX ScreenProjection(float farZ);

template <class VertexType>
void WriteVertices(IDirect3DVertexBuffer9* buffer, const std::vector<VertexType>& vertices) {
  void* data = nullptr;
  buffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
  std::memcpy(data, vertices.data(), vertices.size() * sizeof(VertexType));
  buffer->Unlock();
}

// Our device on a 640 × 480 window; every resource handed to it is released
// before the device goes.
class DeviceWindow {
 public:
  explicit DeviceWindow(const char* windowClass);
  ~DeviceWindow();
  DeviceWindow(const DeviceWindow&) = delete;
  DeviceWindow& operator=(const DeviceWindow&) = delete;

  IDirect3DDevice9* Device() const { return device_; }
  void UseThreads(int threads) { platform::d3d::SetBandThreads(device_, threads); }
  // Every pixel through the reference rasteriser, or the fast paths again.
  void UseReferencePath(bool reference);
  platform::d3d::Pixels Picture() const { return platform::d3d::ReadBackBuffer(device_); }
  void BeginFrame();
  void EndFrame();

  // The settings every engine view starts from: its ClipToRect on the whole
  // screen, alpha blending on and linear filtering on every sampler.
  void ApplyEngineSettings();

  IDirect3DTexture9* MakeTexture(int width, int height, const std::vector<std::uint32_t>& texels);
  IDirect3DVertexBuffer9* MakeVertexBuffer(UINT size);
  void Own(IUnknown* resource);

 private:
  HWND window_ = nullptr;
  IDirect3D9* direct3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  std::vector<IUnknown*> resources_;
};

// SDL's software renderer on a 640 × 480 surface; it destroys the textures
// it makes.
class SdlCanvas {
 public:
  SdlCanvas();
  ~SdlCanvas();
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  SDL_Renderer* Renderer() const { return renderer_; }
  void BeginFrame();
  // SDL queues its drawing; flushing makes it draw.
  void EndFrame();

  // A blended ARGB texture.
  SDL_Texture* MakeTexture(int width, int height, const std::vector<std::uint32_t>& texels);

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  std::vector<SDL_Texture*> textures_;
};

// One scene, drawn the same way on either renderer.
template <class Scene>
using SceneDrawing = std::function<void(Scene&)>;

template <class Scene>
struct SceneSet {
  const char* name;
  SceneDrawing<Scene> draw;
};

std::string Name(const char* renderer, const char* scene);
// "Threads<n>", the renderer name of a run on n threads.
std::string ThreadsRun(int threads);

template <class Scene>
void DrawFrame(Scene& scene, const SceneDrawing<Scene>& draw) {
  scene.BeginFrame();
  draw(scene);
  scene.EndFrame();
}

template <class Scene>
void Measure(benchmark::State& state, Scene& scene, const SceneDrawing<Scene>& draw) {
  for (auto _ : state) {
    DrawFrame(scene, draw);
    benchmark::ClobberMemory();
  }
}

// Each scene as the benchmark "renderer/scene name", timed in milliseconds.
template <class Scene>
void RegisterScenes(const char* renderer, Scene& scene,
                    const std::vector<SceneSet<Scene>>& scenes) {
  for (const SceneSet<Scene>& set : scenes) {
    benchmark::RegisterBenchmark(Name(renderer, set.name).c_str(),
                                 [&scene, draw = set.draw](benchmark::State& state) {
                                   Measure(state, scene, draw);
                                 })->Unit(benchmark::kMillisecond);
  }
}

// Whether the device's last picture of a scene is the one the reference
// rasteriser draws, so that a fast path that skips work cannot win a
// ratio. The reference picture of each scene is drawn once, on one thread.
class PictureCheck {
 public:
  template <class Scene>
  bool Matches(const char* sceneName, Scene& scene, const SceneDrawing<Scene>& draw) {
    DeviceWindow& window = scene.Window();
    const platform::d3d::Pixels picture = window.Picture();
    auto reference = references_.find(sceneName);
    if (reference == references_.end()) {
      window.UseReferencePath(true);
      window.UseThreads(1);
      DrawFrame(scene, draw);
      reference = references_.emplace(sceneName, window.Picture()).first;
      window.UseReferencePath(false);
    }
    return picture.width == reference->second.width && picture.argb == reference->second.argb;
  }

 private:
  std::map<std::string, platform::d3d::Pixels> references_;
};

// The thread counts the device's scenes are timed on besides one: as many
// as the usable processors allow, and those of --threads=2,4,8 (taken out
// of the arguments).
std::vector<int> TakeThreadCounts(int& argc, char** argv);

// Our device's scenes as "OneCore/…" on the calling thread alone and as
// "Threads<n>/…" on each further count. Wall time decides the iterations
// and CPU time counts every thread of the process. Each run checks its
// picture once. The scene's Window() is its DeviceWindow.
template <class Scene>
void RegisterDeviceScenes(Scene& scene, const std::vector<SceneSet<Scene>>& scenes,
                          const std::vector<int>& threadCounts) {
  static PictureCheck check;
  std::vector<std::pair<std::string, int>> runs = {{"OneCore", 1}};
  for (int threads : threadCounts) {
    runs.emplace_back(ThreadsRun(threads), threads);
  }
  for (const auto& [renderer, threads] : runs) {
    for (const SceneSet<Scene>& set : scenes) {
      const std::string name = Name(renderer.c_str(), set.name);
      benchmark::RegisterBenchmark(
          name.c_str(),
          [&scene, set, name, threads = threads](benchmark::State& state) {
            static std::set<std::string> checked;
            scene.Window().UseThreads(threads);
            Measure(state, scene, set.draw);
            if (checked.insert(name).second && !check.Matches(set.name, scene, set.draw)) {
              state.SkipWithError("the picture differs from the reference rasteriser's");
            }
          })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
    }
  }
}

// Keeps each benchmark's wall and CPU time per frame, the medians when
// repeated, and prints our device's times beside SDL's. Every verdict is
// that of the one-thread run; the threaded run is shown beside it with the
// CPU time of all its threads.
class TimeCollector : public benchmark::ConsoleReporter {
 public:
  explicit TimeCollector(int sceneColumnWidth) : sceneColumnWidth_(sceneColumnWidth) {}

  void ReportRuns(const std::vector<Run>& runs) override;

  // With a goal of 0 there is no goal.
  void PrintRatio(const char* scene, double goal = 0) const;
  // With a limit of 0 there is no goal.
  void PrintTime(const char* scene, double limitMs) const;
  // The scene's times on every thread count it ran on, each with whether
  // it is no slower than one thread and costs at most kMostThreadCost
  // times its CPU time (what a default of that many threads must meet).
  void PrintThreads(const char* scene) const;

  static constexpr double kMostThreadCost = 1.3;

 private:
  struct Times {
    double wallMs;
    double cpuMs;
  };
  const Times* Find(const char* renderer, const char* scene) const;
  // Whether the one-thread run drew a wrong picture, which leaves its
  // scene without a verdict (and says so).
  bool PrintedWrongPicture(const char* scene) const;
  // Flags a threaded run's wrong picture.
  const char* PictureVerdict(const char* scene) const;
  void PrintThreadedBeside(const char* scene) const;

  int sceneColumnWidth_;
  std::map<std::string, Times> times_;
  std::set<std::string> wrongPictures_;
};

// Runs the session between setting up the benchmark library and SDL on its
// dummy drivers and shutting both down, handing it the further thread
// counts asked for; what the session creates is gone before SDL quits.
int RunHeadless(int argc, char** argv, const std::function<void(const std::vector<int>&)>& session);

}  // namespace d3d_bench
