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

template <class Scene>
void Measure(benchmark::State& state, Scene& scene, const SceneDrawing<Scene>& draw) {
  for (auto _ : state) {
    scene.BeginFrame();
    draw(scene);
    scene.EndFrame();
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

// Our device's scenes twice: as "Device/…" on as many threads as it draws
// with by default, and as "OneCore/…" on the calling thread alone. The
// scene forwards UseThreads to its window.
template <class Scene>
void RegisterDeviceScenes(Scene& scene, const std::vector<SceneSet<Scene>>& scenes) {
  const std::pair<const char*, int> runs[] = {{"Device", platform::d3d::DefaultBandThreads()},
                                              {"OneCore", 1}};
  for (const auto& [renderer, threads] : runs) {
    for (const SceneSet<Scene>& set : scenes) {
      benchmark::RegisterBenchmark(Name(renderer, set.name).c_str(),
                                   [&scene, draw = set.draw, threads = threads](benchmark::State& state) {
                                     scene.UseThreads(threads);
                                     Measure(state, scene, draw);
                                   })->Unit(benchmark::kMillisecond);
    }
  }
}

// Keeps each benchmark's time per frame, the median when repeated, and
// prints our device's time beside SDL's.
class TimeCollector : public benchmark::ConsoleReporter {
 public:
  explicit TimeCollector(int sceneColumnWidth) : sceneColumnWidth_(sceneColumnWidth) {}

  void ReportRuns(const std::vector<Run>& runs) override;

  // With a goal of 0 there is no goal.
  void PrintRatio(const char* scene, double goal = 0) const;
  // Our device's time on its threads and on one core; with a limit of 0
  // there is no goal.
  void PrintTime(const char* scene, double limitMs) const;

 private:
  int sceneColumnWidth_;
  std::map<std::string, double> milliseconds_;
};

// Runs the session between setting up the benchmark library and SDL on its
// dummy drivers and shutting both down; what the session creates is gone
// before SDL quits.
int RunHeadless(int argc, char** argv, const std::function<void()>& session);

}  // namespace d3d_bench
