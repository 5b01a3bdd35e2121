// The background effects headless on the software device with the
// generated pictures: the heaviest course's frame (the water course's
// scrolling textures, three distortion pairs and 250 light beams over a
// stand-in of 12 layers of 32 × 32 tiles) on one core and with the default
// threads, split into the time inside device calls and the rest, with the
// effects' own share; and single effects' own code per frame on one core.
//   goals (effects' own code, one core): the heaviest frame's effects at most
//   0.3 ms; 10 000 glitter sparks under 1 ms; 4 600 snowflakes under 0.3 ms
//   on either path; 3 500 stars under 0.2 ms on either path; 360 radial
//   beams under 0.1 ms; the star-field background's creation under 100 ms;
//   the whole heaviest frame 8 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/KGViewPort.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/effects/EffectInitData.h"
#include "game/effects/Glitter.h"
#include "game/effects/LightBeams.h"
#include "game/effects/Snowfall.h"
#include "game/effects/StarField.h"
#include "game/effects/StarFieldBackground.h"
#include "game/effects/TextureScroller.h"
#include "game/effects/UnderwaterDistortion.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/SourceGraphics.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/win_user.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/engine/direct3d/recording_device.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds, the unit the totals, goals and report columns share; it reads the clock
// again, so two calls with the same start give different values.
double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Passes every call on, adding up the milliseconds spent inside them.
class TimingDevice : public d3d_engine_test::RecordingDevice {
 public:
  using RecordingDevice::RecordingDevice;

  // Runs the forwarded call between two clock reads and returns its HRESULT untouched, so callers
  // see the same success or failure as without the timing. A device method that has no override
  // below adds nothing here by itself, and its time stays with the code that called it.
  template <class Call>
  HRESULT Timed(Call call) {
    const Clock::time_point start = Clock::now();
    const HRESULT result = call();
    milliseconds += Since(start);
    calls += 1;
    return result;
  }

  // Like the overrides after it, this goes straight to Real() and so skips whatever
  // RecordingDevice does in its own version of the method.
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE s, const D3DMATRIX* m) override {
    return Timed([&] { return Real()->SetTransform(s, m); });
  }
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
    return Timed([&] { return Real()->SetRenderState(s, v); });
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD s, IDirect3DBaseTexture9* t) override {
    return Timed([&] { return Real()->SetTexture(s, t); });
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD s, D3DTEXTURESTAGESTATETYPE t, DWORD v) override {
    return Timed([&] { return Real()->SetTextureStageState(s, t, v); });
  }
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD s, D3DSAMPLERSTATETYPE t, DWORD v) override {
    return Timed([&] { return Real()->SetSamplerState(s, t, v); });
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE t, UINT s, UINT c) override {
    return Timed([&] { return Real()->DrawPrimitive(t, s, c); });
  }
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD f) override {
    return Timed([&] { return Real()->SetFVF(f); });
  }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT s, IDirect3DVertexBuffer9* b, UINT o, UINT st) override {
    return Timed([&] { return Real()->SetStreamSource(s, b, o, st); });
  }
  HRESULT STDMETHODCALLTYPE Clear(DWORD n, const D3DRECT* r, DWORD f, D3DCOLOR c, float z, DWORD s) override {
    return Timed([&] { return Real()->Clear(n, r, f, c, z, s); });
  }
  HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD i, IDirect3DSurface9* s) override {
    return Timed([&] { return Real()->SetRenderTarget(i, s); });
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    return Timed([&] { return Real()->BeginScene(); });
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    return Timed([&] { return Real()->EndScene(); });
  }
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* v) override {
    return Timed([&] { return Real()->SetViewport(v); });
  }
  HRESULT STDMETHODCALLTYPE Present(const RECT* a, const RECT* b, HWND w, const RGNDATA* d) override {
    return Timed([&] { return Real()->Present(a, b, w, d); });
  }

  // Measure sets this back to zero before a frame, and Timed<Effect>::Draw reads it before and
  // after a draw to find that draw's part.
  double milliseconds = 0.0;
  // Runs on for the life of the device; only differences between two readings are used, so it
  // needs no reset.
  long calls = 0;
};

// What timing one call costs by itself, inside the timed window (counted as
// device time) and outside it (counted as the effect's): an effect that makes
// thousands of small draws would otherwise be charged for the stopwatch.
struct TimingCost {
  double inside = 0.0;
  double outside = 0.0;
};

// Times an empty call the way Timed does and splits the loop's length in two. If the whole loop
// took 12 ms and the windows summed to 4 ms, one call costs 4 / 200 000 ms = 20 ns inside and 8 /
// 200 000 ms = 40 ns outside.
TimingCost MeasureTimingCost() {
  constexpr int kCalls = 200000;
  double inside = 0.0;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kCalls; ++i) {
    const Clock::time_point callStart = Clock::now();
    // Stands where the device call would be: a barrier for the compiler that does no work at run
    // time.
    benchmark::ClobberMemory();
    inside += Since(callStart);
  }
  const double whole = Since(start);
  return TimingCost{inside / kCalls, (whole - inside) / kCalls};
}

// Measured once, on the first use, and then the same for the rest of the run, so all figures rest
// on one pair of numbers.
const TimingCost& TimingCostPerCall() {
  static const TimingCost cost = MeasureTimingCost();
  return cost;
}

// Set by StartScene and null again after StopScene. Timed<Effect>::Draw uses it without a check,
// so effects may be drawn only between those two calls.
TimingDevice* timing = nullptr;
// This and effectsDevice add up over all the timed effects drawn in a frame; Measure clears both
// before the frame and takes their difference after it as the effects' own time.
double effectsTotal = 0.0;
double effectsDevice = 0.0;

// An effect whose draws are timed, with the device's share taken apart.
template <class Effect>
class Timed : public Effect {
 public:
  Timed(KGraphicsEngine* engine, int typeId, int instanceId) : Effect(engine, typeId, instanceId) {}
  bool Draw() override {
    // The device's totals already hold the calls made earlier in the frame by the engine and other
    // effects, so this draw's part is found as a difference. With 2.0 ms before and 2.6 ms after,
    // the draw spent 0.6 ms in device calls.
    const double deviceBefore = timing->milliseconds;
    const long callsBefore = timing->calls;
    const Clock::time_point start = Clock::now();
    const bool drawn = Effect::Draw();
    const double calls = static_cast<double>(timing->calls - callsBefore);
    effectsTotal += Since(start) - calls * TimingCostPerCall().outside;
    effectsDevice += timing->milliseconds - deviceBefore - calls * TimingCostPerCall().inside;
    return drawn;
  }
};

// Registers the timing twin under the effect's usual id, so that creating an object by that id
// gives one whose Draw is measured. It goes through Game.Engine, which must be set before the
// call.
template <class Effect>
void RegisterTimed(KEffectType id) {
  KEffectCreatorType<Timed<Effect>> type(id);
  Game.Engine->RegisterCustomObjectType(&type);
}

struct Scene {
  KGraphicsEngineDirect3D* engine = nullptr;
  // The real device, kept here while the engine holds the timing one in its place; StopScene needs
  // it to undo the exchange.
  IDirect3DDevice9* device = nullptr;
  // Scene time in milliseconds. It runs on from any warm-up frames into the measured ones, so the
  // effects see no jump.
  std::uint32_t time = 0;
};

// The class is registered and the window created on the first call only; later scenes get the same
// window, which StopScene leaves open.
HWND Window() {
  static HWND window = [] {
    const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr), nullptr,
                                  nullptr, nullptr, nullptr, "EFFECTSBENCH", nullptr};
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, "EFFECTSBENCH", "effects", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  }();
  return window;
}

// The engine as the start-up makes it, with the effect textures and every
// effect type registered through its timing twin.
bool StartScene(Scene* scene, bool pointSprites) {
  // Clears a point-sprite setting left by an earlier scene. The choice for this scene is made
  // right after it, before the engine is created and initialized, so the engine starts on the
  // adapter as changed.
  platform::d3d::RestoreDefaultAdapter();
  if (!pointSprites) platform::d3d::WithoutPointSprites(platform::d3d::Adapter());
  KGDirect3DInit init;
  init.window = Window();
  KGraphicsEngineInit settings;
  settings.width = 640;
  settings.height = 480;
  settings.colorDepth = 32;
  settings.backSurfaceAtEngineResolution = true;
  scene->engine = new KGraphicsEngineDirect3D(init);
  Game.Engine = scene->engine;
  Game.MainWindow = Window();
  Game.Acceleration3D = true;
  if (scene->engine->Initialize(&settings).IsError()) return false;
  if (scene->engine->CreateViewPort(0, RECT{0, 0, 639, 479}, 640, 480, false).IsError()) return false;
  RegisterTimed<KStarFieldDirect3D>(KEffectStarField);
  RegisterTimed<KStarFieldBackground>(KEffectStarFieldBackground);
  RegisterTimed<KGlitterDirect3D>(KEffectGlitter);
  RegisterTimed<KSnowfall>(KEffectSnowfall);
  RegisterTimed<KUnderwaterDistortion>(KEffectUnderwaterDistortion);
  RegisterTimed<KTextureScroller>(KEffectTextureScroller);
  RegisterTimed<KLightBeams>(KEffectLightBeams);
  RegisterTimed<KLayerLightBeams>(KEffectLayerLightBeams);
  if (!LoadSourceGraphics() || CreateEffectTextures().IsError()) return false;
  // The exchange comes last, so loading the graphics and creating the textures still use the real
  // device. Whatever reads the device from the engine's D3D objects from here on goes through the
  // stopwatch.
  scene->device = scene->engine->GetD3DObjects()->device;
  timing = new TimingDevice(scene->device);
  scene->engine->GetD3DObjects()->device = timing;
  return true;
}

// The order matters: the real device goes back before the timing one is deleted, or the engine's
// teardown would be left with a dangling pointer. ForgetEngineObjects runs while the engine still
// exists, and the adapter is restored for the next scene.
void StopScene(Scene* scene) {
  scene->engine->GetD3DObjects()->device = scene->device;
  delete timing;
  timing = nullptr;
  ForgetEngineObjects();
  delete scene->engine;
  Game.Engine = nullptr;
  platform::d3d::RestoreDefaultAdapter();
}

// Writes a tile set and a level of `layers` equal layers, loads them and shows the level as number
// 3, the level the effect records name. The files go to the current directory, which main makes a
// temporary folder, and the next scene writes over them.
bool ShowLayers(Scene* scene, int layers, bool filled) {
  if (!scene_files::WriteTileSet("bench_tiles.kgt", 31, 32, 32, 4)) return false;
  if (scene->engine->LoadTileSet("bench_tiles.kgt", 1).IsError()) return false;
  std::vector<scene_files::LayerFile> files(layers, scene_files::LayerFile{40, 60, 31, {}});
  if (filled) {
    // The number of cells must match the 40 × 60 given to the layer; all 2 400 get the same value.
    // Without `filled` the list stays empty.
    for (auto& file : files) file.cells.assign(40 * 60, 1u << 16);
  }
  if (!scene_files::WriteLevel("bench_level.kgl", 77, files)) return false;
  if (scene->engine->LoadLevel("bench_level.kgl", 3).IsError()) return false;
  return !scene->engine->SetViewPortLevel(0, 3).IsError();
}

// Advances the scene to `time` and returns the milliseconds of DrawFrame alone: the update and
// interpolation finish before the clock starts.
double DrawAt(Scene* scene, std::uint32_t time) {
  scene->engine->SetTime(time);
  scene->engine->UpdateFrame();
  scene->engine->Interpolate(1.0f);
  const Clock::time_point start = Clock::now();
  scene->engine->DrawFrame();
  return Since(start);
}

struct Figure {
  // Report looks at the text: a name that starts with "heaviest" and ends with "one core" gets the
  // extra line for the whole frame's goal.
  std::string name;
  double frame = 0.0;
  double device = 0.0;
  // The value that is held against the goal.
  double own = 0.0;
  double goal = 0.0;  // of the effects' own code; 0 for none
  double count = 0.0;
};
// Filled in the order the benchmarks run and printed by Report after the last one.
std::vector<Figure> figures;

// Runs `frames` frames 20 ms apart and keeps the per-frame means.
void Measure(benchmark::State& state, Scene* scene, Figure figure) {
  double frame = 0.0;
  double device = 0.0;
  double own = 0.0;
  int frames = 0;
  for (auto _ : state) {
    // Cleared before the frame, so draws made while warming up or in the frame before don't count.
    timing->milliseconds = 0.0;
    effectsTotal = effectsDevice = 0.0;
    scene->time += 20;
    frame += DrawAt(scene, scene->time);
    device += timing->milliseconds;
    own += effectsTotal - effectsDevice;
    ++frames;
  }
  figure.frame = frame / frames;
  figure.device = device / frames;
  figure.own = own / frames;
  // These are already means per frame, so the counters carry no averaging flag.
  state.counters["own_ms"] = figure.own;
  state.counters["device_ms"] = figure.device;
  figures.push_back(figure);
}

// Gives nullptr when the engine can't create the object. The cast is unchecked, so `type` must be
// the id under which RegisterTimed registered this same Effect.
template <class Effect, class Record>
Effect* Add(Scene* scene, int type, Record* record) {
  KGCustomObject* object = nullptr;
  if (scene->engine->CreateCustomObject(&object, type, record).IsError()) return nullptr;
  return static_cast<Effect*>(object);
}

void Glitter(benchmark::State& state) {
  Scene scene;
  if (!StartScene(&scene, true) || !ShowLayers(&scene, 2, false)) return state.SkipWithError("no engine");
  // Takes scene.device, the software device itself, as the engine now holds the timing wrapper.
  // One thread makes the device times those of a single core.
  platform::d3d::SetBandThreads(scene.device, 1);
  KGlitterInitData record(0, 3, 1, 0x7FFFFF9B, false, true);
  record.emissionDuration = 100000000;
  record.particleLimit = 10000;
  record.emissionInterval = 0.05f;
  auto* glitter = Add<KGlitterDirect3D>(&scene, KEffectGlitter, &record);
  // Draws untimed frames until all the sparks exist, so the measured frames carry the full load.
  // The loop has no other way out: the record's particleLimit must let the count reach 10 000.
  for (scene.time = 0; glitter->particleCount < 10000; scene.time += 20) DrawAt(&scene, scene.time);
  Measure(state, &scene, Figure{"10 000 glitter sparks", 0, 0, 0, 1.0, 10000});
  StopScene(&scene);
}

void Snowfall(benchmark::State& state, bool pointSprites) {
  Scene scene;
  if (!StartScene(&scene, pointSprites) || !ShowLayers(&scene, 5, false)) return state.SkipWithError("no engine");
  platform::d3d::SetBandThreads(scene.device, 1);
  KSnowfallInitData record(0, 3, 4, 0x7FFFFFFF, true, true);
  record.initialTime = 10000.0;
  record.flakeInterval = pointSprites ? 2.0f : 1.0f;
  auto* snowfall = Add<KSnowfall>(&scene, KEffectSnowfall, &record);
  // 20 000 ms in steps of 20 ms are 1 000 untimed frames, which bring the snowfall to the flake
  // count read below.
  for (scene.time = 0; scene.time < 20000; scene.time += 20) DrawAt(&scene, scene.time);
  const double count = snowfall->flakeCount;
  Figure figure{pointSprites ? "snowflakes, point sprites" : "snowflakes, quads", 0, 0, 0, 0.3, count};
  Measure(state, &scene, figure);
  // The number of flakes is whatever the warm-up produced, so the own time is scaled to the goal's
  // 4 600, taking the cost as proportional: 0.25 ms with 5 000 flakes becomes 0.25 × 0.92 = 0.23
  // ms. It must follow Measure, which adds the figure; the frame and device columns and the
  // benchmark's counters keep the unscaled times.
  figures.back().own *= 4600.0 / count;
  figures.back().name += " (own code scaled to 4 600)";
  StopScene(&scene);
}

void Stars(benchmark::State& state, bool pointSprites) {
  Scene scene;
  if (!StartScene(&scene, pointSprites) || !ShowLayers(&scene, 2, false)) return state.SkipWithError("no engine");
  platform::d3d::SetBandThreads(scene.device, 1);
  // The density is the wanted 3 500 stars over 307 200 pixels. The added 1e-7 is worth about 0.03
  // of a star over that area, so cutting density times area down to a whole number gives 3 500
  // even where the float quotient falls a little short.
  KStarFieldInitData record(3, 1, 0, 0, 640, 480, 3500.0f / (640 * 480) + 1e-7f, false, 0.5f, false, 0.5f, 0.5f,
                            true, 0, true, 0.5f, nullptr, nullptr, 1.0f);
  auto* field = Add<KStarFieldDirect3D>(&scene, KEffectStarField, &record);
  Measure(state, &scene,
          Figure{pointSprites ? "3 500 stars, point sprites" : "3 500 stars, quads", 0, 0, 0, 0.2,
                 static_cast<double>(field->starCount)});
  StopScene(&scene);
}

void RadialBeams(benchmark::State& state) {
  Scene scene;
  if (!StartScene(&scene, true) || !ShowLayers(&scene, 8, false)) return state.SkipWithError("no engine");
  platform::d3d::SetBandThreads(scene.device, 1);
  // Three objects of 120 beams make the 360, with centres at x = 100, 300 and 500. Their draws add
  // up in the same totals, so the goal holds for the three together.
  for (int k = 0; k < 3; ++k) {
    KLayerLightBeamsInitData record(0, 3, 6, 0x7FFFFFFF, true, true);
    record.beamCount = 120;
    record.centreX = 100 + 200 * k;
    record.centreY = 200;
    record.cameraLayerId = 6;
    Add<KLayerLightBeams>(&scene, KEffectLayerLightBeams, &record);
  }
  Measure(state, &scene, Figure{"360 radial beams", 0, 0, 0, 0.1, 360});
  StopScene(&scene);
}

// Draws no frame and loads no level: what is timed is the background's creation alone, with the
// star field and the record made before the clock starts. Measure isn't used, so the figure is
// added here.
void BackgroundCreation(benchmark::State& state) {
  Scene scene;
  if (!StartScene(&scene, true)) return state.SkipWithError("no engine");
  platform::d3d::SetBandThreads(scene.device, 1);
  double total = 0.0;
  int runs = 0;
  for (auto _ : state) {
    KStarFieldInitData fieldRecord(0xFFFFFFFE, 0, 10, 0, 640, 480, 0.01f, false, 0.5f, false, 1.0f, 1.0f, true, 0,
                                   false, 0.5f, nullptr, nullptr, 1.0f);
    auto* field = Add<KStarFieldDirect3D>(&scene, KEffectStarField, &fieldRecord);
    KStarFieldBackgroundInitData record(0xFFFFFFFE, 0, 0, 0x030060FF, true);
    record.starFields->Add(field);
    const Clock::time_point start = Clock::now();
    KGCustomObject* background = Add<KStarFieldBackground>(&scene, KEffectStarFieldBackground, &record);
    total += Since(start);
    ++runs;
    // The background goes before the star field it was built from. Deleting both keeps objects
    // from piling up over the rounds.
    scene.engine->DeleteCustomObject(background);
    scene.engine->DeleteCustomObject(field);
  }
  // The whole creation stands in both the frame and the own column, with no device share split
  // off, so the 100 ms goal is tested against the full time.
  figures.push_back(Figure{"star-field background creation (whole)", total / runs, 0, total / runs, 100.0, 1});
  StopScene(&scene);
}

// The objects the water course makes at effects level 3 with bump mapping.
void HeaviestFrame(benchmark::State& state, int threads) {
  Scene scene;
  if (!StartScene(&scene, true) || !ShowLayers(&scene, 12, true)) return state.SkipWithError("no engine");
  if (threads > 0) platform::d3d::SetBandThreads(scene.device, threads);
  KTextureScrollerInitData front(3, 2, 4.0, 1.0, 0x30);
  KTextureScrollerInitData back(3, 8, 2.0, 0.5, 0x20);
  // Counts the effects that were created: 2 scrollers, 3 pairs of distortions and 1 object of
  // light beams make the 9 checked below. Change that number together with the list.
  int made = Add<KTextureScroller>(&scene, KEffectTextureScroller, &front) != nullptr;
  made += Add<KTextureScroller>(&scene, KEffectTextureScroller, &back) != nullptr;
  KUnderwaterDistortionInitData water(3, 11, nullptr, 0);
  // The first layer of a pair gets the object with `capture` on, the second the one with it off.
  // The pairs form a chain, 11 to 8 to 4 to 3, so layers 8 and 4 carry one of either kind.
  const std::uint32_t pairs[3][2] = {{11, 8}, {8, 4}, {4, 3}};
  for (const auto& pair : pairs) {
    water.capture = true;
    water.layerId = pair[0];
    water.scrollSpeed = 0.4;
    made += Add<KUnderwaterDistortion>(&scene, KEffectUnderwaterDistortion, &water) != nullptr;
    water.capture = false;
    water.layerId = pair[1];
    made += Add<KUnderwaterDistortion>(&scene, KEffectUnderwaterDistortion, &water) != nullptr;
  }
  KLightBeamsInitData beams(0, 3, 2, 0x7FFFFFFF, true, true);
  beams.beamCount = 250;
  made += Add<KLightBeams>(&scene, KEffectLightBeams, &beams) != nullptr;
  // With an effect missing the frame would be lighter and could meet the goal wrongly, so the run
  // ends with an error instead.
  if (made != 9) return state.SkipWithError("the water course's effects could not all be made");
  Measure(state, &scene,
          Figure{threads == 1 ? "heaviest course frame, one core" : "heaviest course frame, default threads", 0, 0, 0,
                 0.3, 0});
  StopScene(&scene);
}

void Report() {
  // Milliseconds times 1e6 are nanoseconds: 0.00002 ms prints as 20.0.
  std::printf("\nThe stopwatch's own cost is taken out of each device call: %.1f ns inside, %.1f ns outside.",
              TimingCostPerCall().inside * 1e6, TimingCostPerCall().outside * 1e6);
  std::printf("\n%-58s %9s %9s %9s %9s  %s\n", "figure (ms per frame)", "whole", "device", "rest", "effects", "goal");
  for (const Figure& f : figures) {
    // A goal of 0 means none and counts as met; a time equal to the goal meets it too.
    const bool met = f.goal <= 0.0 || f.own <= f.goal;
    // The rest is the frame's mean less the device's, so it holds the engine's own drawing code as
    // well as the effects'.
    std::printf("%-58s %9.3f %9.3f %9.3f %9.3f  %s %.1f ms: %s\n", f.name.c_str(), f.frame, f.device,
                f.frame - f.device, f.own, "effects' own code at most", f.goal, met ? "met" : "NOT met");
    // Only the single-threaded heaviest frame matches. This line tests the whole frame, device
    // calls included, while the row above tests the effects' own code.
    if (f.name.starts_with("heaviest") && f.name.ends_with("one core")) {
      std::printf("%-58s %9s  whole frame at most 8 ms: %s\n", "", "", f.frame <= 8.0 ? "met" : "NOT met");
    }
  }
  std::printf("Compare the device's own water-course scene: bench/d3d_effects_bench.\n");
}

}  // namespace

// The fixed iteration count also keeps the report in order: without it the library would call the
// function several times with growing counts, and each call would add another row to the figures.
BENCHMARK(Glitter)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_CAPTURE(Snowfall, points, true)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_CAPTURE(Snowfall, quads, false)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_CAPTURE(Stars, points, true)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_CAPTURE(Stars, quads, false)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(RadialBeams)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BackgroundCreation)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(HeaviestFrame, one_core, 1)->Unit(benchmark::kMillisecond)->Iterations(50);
// The 0 is the `threads` argument, which keeps the default.
BENCHMARK_CAPTURE(HeaviestFrame, default_threads, 0)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv) {
  // Both drivers are set before anything opens a window or sound, so the run needs neither a
  // display nor a sound card; the 1 overrides values from the caller's environment.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // mkdtemp writes the folder's real name over the X's, so this must be a writable array, not a
  // pointer to a literal.
  char pattern[] = "/tmp/effects_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path folder = pattern;
  // The link lets relative paths under data/ work from the temporary folder, while the tile set
  // and level the scenes write stay out of the real data.
  std::filesystem::create_directory_symlink(WINDHOUND_DATA_DIR, folder / "data");
  std::filesystem::current_path(folder);
  benchmark::Initialize(&argc, argv);
  // The current directory is the temporary folder by now, so an output file named by a relative
  // path on the command line would be deleted with it at the end.
  benchmark::RunSpecifiedBenchmarks();
  Report();
  benchmark::Shutdown();
  // Leaves the folder before deleting it. remove_all removes the data link itself and doesn't
  // follow it, so the real data stays.
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  return 0;
}
