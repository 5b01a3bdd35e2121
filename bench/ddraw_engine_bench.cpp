// Frames of the DirectDraw back end through DrawFrame, headless, against the
// Direct3D back end on the same scene: the busiest generated course level
// (the course and camera height with the most tiles in view) and a stand-in
// of twelve layers of 32 x 32 tiles (opaque and keyed tiles, opaque front
// cells so that culling works), each with the camera moving a few pixels a
// frame, with tile culling on and off; and the load of a 700-tile set.
//   goal: a busy frame of the DirectDraw back end in at most 4 ms on one core.
// Each benchmark's last frame is checked: it is not the clear colour alone.
// The DirectDraw back end draws on the calling thread only; the Direct3D
// device is timed on one core and on its default band threads. Sprites, text
// and overlays are not in the scenes yet.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/course_set.h"
#include "bench/d3d_bench_scene.h"
#include "content/course_rules.h"
#include "engine/core/KGLevel.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/directdraw7/driver_controls.h"
#include "platform/win_user.h"
#include "tests/engine/core/SceneFiles.h"

namespace {

namespace cr = content::course;
constexpr double kGoalMs = 4.0;
constexpr int kView = 0;
constexpr int kStandInLevel = 100;
constexpr int kStandInTiles = 100;
constexpr int kStandInInternal = 90;
constexpr std::uint32_t kClearColour = 0x00203040;

std::string Message(const KGError& error) { return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : ""; }

void Require(const KGError& error, const std::string& what) {
  if (!error.IsError()) return;
  std::fprintf(stderr, "%s: %s\n", what.c_str(), Message(error).c_str());
  std::exit(1);
}

HWND MakeWindow(const char* name) {
  const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr), nullptr,
                                nullptr, nullptr, nullptr, name, nullptr};
  RegisterClassExA(&windowClass);
  return CreateWindowExA(0, name, name, WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

KGraphicsEngineInit Settings() {
  KGraphicsEngineInit settings;
  settings.width = 640;
  settings.height = 480;
  settings.colorDepth = 32;
  settings.backSurfaceAtEngineResolution = true;
  settings.clearBackBuffer = true;
  settings.backBufferColor = kClearColour;
  return settings;
}

// The stand-in's tile set: tile n keyed in a corner when n is odd, tiles
// 0-49 opaque otherwise.
void WriteStandInTiles(const std::string& path) {
  std::vector<std::vector<unsigned char>> tiles;
  for (int n = 0; n < kStandInTiles; ++n) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool keyed = n % 2 == 1 && x < 8 && y < 8;
        pixels.push_back(keyed ? 0xFF : static_cast<unsigned char>(n * 2));
        pixels.push_back(keyed ? 0x00 : static_cast<unsigned char>(x * 8));
        pixels.push_back(keyed ? 0xFF : static_cast<unsigned char>(y * 8));
      }
    tiles.push_back(std::move(pixels));
  }
  if (!scene_files::WriteTileSetPixels(path, kStandInInternal, 32, 32, 0xFF00FF, tiles)) std::exit(1);
}

// Twelve layers of 40 x 30 cells; the front layers are sparse, the back
// ones full, and layer 2 has a block of opaque cells that hides what is
// behind it.
void WriteStandInLevel(const std::string& path) {
  std::vector<scene_files::LayerFile> layers;
  for (int layer = 0; layer < 12; ++layer) {
    scene_files::LayerFile file{40, 30, kStandInInternal, {}, 0x80000000u};
    for (int r = 0; r < 30; ++r)
      for (int k = 0; k < 40; ++k) {
        const bool filled = layer >= 6 || (r * 7 + k * 3 + layer) % (layer + 2) == 0 || (layer == 2 && k < 12);
        const unsigned int tile = layer == 2 && k < 12 ? 2 * (k % 25) : static_cast<unsigned int>((r + k + layer) % kStandInTiles);
        file.cells.push_back(filled ? scene_files::Cell(tile, (r + k) % 3 == 0 ? 2 : 0) : scene_files::kEmptyCell);
      }
    layers.push_back(std::move(file));
  }
  if (!scene_files::WriteLevel(path, 91, layers, kStandInTiles)) std::exit(1);
}

// One back end with every course's tile set and Normal level, and the
// stand-in, over one full-screen viewport.
class Scenes {
 public:
  Scenes(KGraphicsEngine* engine, const std::string& folder) : engine_(engine) {
    const KGraphicsEngineInit settings = Settings();
    KGraphicsEngineInit copy = settings;
    Require(engine_->Initialize(&copy), "engine start");
    std::string failed;
    Require(bench_courses::LoadNormalCourses(engine_, WINDHOUND_DATA_DIR, &failed), failed);
    Require(engine_->LoadTileSet((folder + "/standin.kgt").c_str(), 50), "stand-in tiles");
    Require(engine_->LoadLevel((folder + "/standin.kgl").c_str(), kStandInLevel), "stand-in level");
    Require(engine_->CreateViewPort(kView, RECT{0, 0, 639, 479}, 640, 480, false), "viewport");
  }

  // The camera `share` of the way up a course (0 bottom, 1 summit).
  double CourseCameraY(int course, double share) {
    KGLevel* level = engine_->GetLevel(course);
    const double bottom = static_cast<double>(level->GetLayerPrimary()->GetPixelHeight()) - 480.0;
    return bottom * (1.0 - share);
  }

  void Show(int level, double x, double y) {
    Require(engine_->SetViewPortLevel(kView, level), "viewport level");
    level_ = level;
    x_ = x;
    y_ = y;
    step_ = 0;
    engine_->SetCameraPos(kView, x_, y_);
  }

  // Three pixels further each frame, back and forth over 60 pixels.
  void DrawMovingFrame() {
    const int offset = 3 * (step_ % 40 < 20 ? step_ % 20 : 20 - step_ % 20);
    ++step_;
    engine_->SetCameraPos(kView, x_ + offset, y_ - offset);
    Require(engine_->DrawFrame(), "frame");
  }

  int TilesDrawn() { return engine_->GetLevel(level_)->GetTilesDrawn(); }
  int TilesCulled() { return engine_->GetLevel(level_)->GetTilesCulled(); }
  KGraphicsEngine* Engine() { return engine_; }

 private:
  KGraphicsEngine* engine_;
  int level_ = 0;
  double x_ = 0.0;
  double y_ = 0.0;
  int step_ = 0;
};

struct Camera {
  const char* name;
  double share;
};
constexpr Camera kCameras[] = {{"Bottom", 0.0}, {"Middle", 0.5}, {"Summit", 1.0}};

struct Busiest {
  int course = 0;
  Camera camera = kCameras[0];
  int tiles = 0;
};

// The course and camera height whose frame walks the most tiles.
Busiest FindBusiestCourse(Scenes& scenes) {
  Busiest busiest;
  for (int k = 0; k < cr::kCourseCount; ++k)
    for (const Camera& camera : kCameras) {
      scenes.Show(k, 0.0, scenes.CourseCameraY(k, camera.share));
      scenes.DrawMovingFrame();
      if (scenes.TilesDrawn() > busiest.tiles) busiest = Busiest{k, camera, scenes.TilesDrawn()};
    }
  return busiest;
}

// What each benchmark left in its last frame.
struct FrameCheck {
  bool drawn = false;
  int tiles = 0;
  int culled = 0;
};
std::map<std::string, FrameCheck> g_checks;

bool DirectDrawFrameShowsTiles(HWND window) {
  const platform::ddraw::Pixels shown = platform::ddraw::ShownPicture(window);
  return std::any_of(shown.argb.begin(), shown.argb.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != kClearColour; });
}

// `prepare` runs before the timing (the device's thread count).
void RegisterFrame(const std::string& name, Scenes& scenes, int level, double y, bool culling,
                   const std::function<void()>& prepare, const std::function<bool()>& showsTiles) {
  benchmark::RegisterBenchmark(name.c_str(), [&scenes, name, level, y, culling, prepare, showsTiles](benchmark::State& state) {
    prepare();
    scenes.Engine()->AllowTileCullingOptimization(culling);
    const double x = 32.0;
    scenes.Show(level, x, y);
    for (auto _ : state) scenes.DrawMovingFrame();
    g_checks[name] = FrameCheck{showsTiles(), scenes.TilesDrawn(), scenes.TilesCulled()};
    if (!g_checks[name].drawn) state.SkipWithError("the frame shows no tile");
  })->Unit(benchmark::kMillisecond);
}

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type != Run::RT_Aggregate) milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> milliseconds;
};

}  // namespace

int main(int argc, char** argv) {
  return d3d_bench::RunHeadless(argc, argv, [](const std::vector<int>&) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ddraw_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::exit(1);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(pattern);
    WriteStandInTiles("standin.kgt");
    WriteStandInLevel("standin.kgl");

    HWND ddWindow = MakeWindow("DDBENCH");
    HWND d3dWindow = MakeWindow("D3DBENCH");
    KGDirectDrawInit ddInit;
    ddInit.window = ddWindow;
    KGraphicsEngineDirectDraw directDraw(ddInit);
    Scenes ddScenes(&directDraw, pattern);
    KGDirect3DInit d3dInit;
    d3dInit.window = d3dWindow;
    KGraphicsEngineDirect3D direct3d(d3dInit);
    Scenes d3dScenes(&direct3d, pattern);
    IDirect3DDevice9* device = direct3d.GetD3DObjects()->GetDevice();

    const Busiest busiest = FindBusiestCourse(ddScenes);
    const std::string course = std::string(cr::courseAt(busiest.course).levelName) + "/" + busiest.camera.name;
    const double courseY = ddScenes.CourseCameraY(busiest.course, busiest.camera.share);
    const auto ddShows = [ddWindow] { return DirectDrawFrameShowsTiles(ddWindow); };
    const auto d3dShows = [device] {
      const platform::d3d::Pixels frame = platform::d3d::ReadBackBuffer(device);
      return std::any_of(frame.argb.begin(), frame.argb.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != kClearColour; });
    };
    const int d3dThreads = platform::d3d::DefaultBandThreads();
    struct Scene {
      std::string name;
      int level;
      double y;
    };
    const std::vector<Scene> scenes = {{"Course/" + course, busiest.course, courseY}, {"TwelveLayers", kStandInLevel, 64.0}};
    for (const Scene& scene : scenes)
      for (bool culling : {true, false}) {
        const std::string suffix = scene.name + (culling ? "/Culling" : "/NoCulling");
        RegisterFrame("DirectDraw/" + suffix, ddScenes, scene.level, scene.y, culling, [] {}, ddShows);
        RegisterFrame("Direct3D/OneCore/" + suffix, d3dScenes, scene.level, scene.y, culling,
                      [device] { platform::d3d::SetBandThreads(device, 1); }, d3dShows);
        RegisterFrame("Direct3D/Threads/" + suffix, d3dScenes, scene.level, scene.y, culling,
                      [device, d3dThreads] { platform::d3d::SetBandThreads(device, d3dThreads); }, d3dShows);
      }
    benchmark::RegisterBenchmark("DirectDraw/Load700TileSet", [&directDraw](benchmark::State& state) {
      for (auto _ : state) {
        Require(directDraw.LoadTileSet("big.kgt", 60), "700-tile set");
        state.PauseTiming();
        Require(directDraw.FreeTileSet(60), "free the 700-tile set");
        state.ResumeTiming();
      }
    })->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) {
      if (!std::filesystem::exists("big.kgt") && !scene_files::WriteTileSet("big.kgt", 95, 32, 32, 700)) std::exit(1);
    });
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\nBusiest course: %s (%d tiles walked)\n", course.c_str(), busiest.tiles);
    bool met = true;
    for (const Scene& scene : scenes)
      for (const char* culling : {"/Culling", "/NoCulling"}) {
        const std::string suffix = scene.name + culling;
        const double dd = collector.milliseconds["DirectDraw/" + suffix];
        const double d3dOne = collector.milliseconds["Direct3D/OneCore/" + suffix];
        const double d3dThreaded = collector.milliseconds["Direct3D/Threads/" + suffix];
        const bool sceneMet = dd <= kGoalMs && g_checks["DirectDraw/" + suffix].drawn;
        met = met && sceneMet;
        std::printf("  %-34s DirectDraw %6.3f ms (%d tiles, %d culled) | Direct3D one core %6.3f ms (x%.2f), "
                    "%d threads %6.3f ms (x%.2f)   %s\n",
                    suffix.c_str(), dd, g_checks["DirectDraw/" + suffix].tiles, g_checks["DirectDraw/" + suffix].culled,
                    d3dOne, d3dOne / dd, d3dThreads, d3dThreaded, d3dThreaded / dd, sceneMet ? "met" : "MISSED");
      }
    std::printf("goal: a busy DirectDraw frame in at most %.1f ms on one core: %s\n", kGoalMs, met ? "met" : "MISSED");
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(pattern);
  });
}
