// The device, SDL and timing halves the Direct3D benchmarks share.
#include "d3d_bench_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win_user.h"

namespace d3d_bench {

// The device and SDL sides each get an owner that creates a target of the same size, clears it to
// the same colour and releases what was made on it. RunHeadless wraps a session: it picks the
// dummy drivers, takes the thread counts out of the arguments, starts the libraries and shuts them
// down after the session returns. TimeCollector receives the results as they are reported, files
// them under "renderer/scene", and its print methods look them up with the same Name, so they are
// of use only after the benchmarks have run.
D3DXMATRIX ScreenProjection(float farZ) {
  D3DXMATRIX projection;
  D3DXMatrixOrthoOffCenterLH(&projection, 0, kScreenWidth, 0, kScreenHeight, 0, farZ);
  // Negating these two turns y upside down: the scale becomes -2/480 and the offset +1, so y = 0
  // lands at +1, the top edge, and y = 480 at -1, the bottom.
  projection._22 = -projection._22;
  projection._42 = -projection._42;
  return projection;
}

DeviceWindow::DeviceWindow(const char* windowClass) {
  const WNDCLASSEXA windowClassInfo{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0,
                                    GetModuleHandleA(nullptr), nullptr, nullptr, nullptr, nullptr,
                                    windowClass, nullptr};
  RegisterClassExA(&windowClassInfo);
  window_ = CreateWindowExA(0, windowClass, "bench", WS_POPUP | WS_VISIBLE, 0, 0, kScreenWidth,
                            kScreenHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = kScreenWidth;
  parameters.BackBufferHeight = kScreenHeight;
  parameters.BackBufferFormat = D3DFMT_UNKNOWN;
  parameters.BackBufferCount = 2;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = window_;
  parameters.Windowed = TRUE;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  // The null test comes first, so CreateDevice is not called without a Direct3D object.
  if (direct3d_ == nullptr || direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_,
                                                      D3DCREATE_FPU_PRESERVE, &parameters,
                                                      &device_) != D3D_OK) {
    std::fprintf(stderr, "no device\n");
    std::exit(1);
  }
}

DeviceWindow::~DeviceWindow() {
  // Each entry stands for one reference this object holds. The order is the reverse of creation:
  // resources, device, Direct3D object, then the window the device was made on.
  for (IUnknown* resource : resources_) {
    resource->Release();
  }
  device_->Release();
  direct3d_->Release();
  DestroyWindow(window_);
}

void DeviceWindow::UseReferencePath(bool reference) {
  platform::d3d::SetRasterPath(device_, reference ? platform::d3d::RasterPath::kReference
                                                  : platform::d3d::RasterPath::kFast);
}

void DeviceWindow::BeginFrame() {
  // This is the colour SdlCanvas::BeginFrame clears to, so both renderers blend over the same
  // background; change them together.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
  device_->BeginScene();
}

// Nothing is presented, so the finished picture stays in the back buffer, where Picture reads it.
void DeviceWindow::EndFrame() { device_->EndScene(); }

void DeviceWindow::ApplyEngineSettings() {
  const D3DVIEWPORT9 viewport{0, 0, kScreenWidth, kScreenHeight, 0.0f, 1.0f};
  device_->SetViewport(&viewport);
  const D3DXMATRIX projection = ScreenProjection(100);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  D3DXMATRIX view, world;
  // Direct3D 9 puts pixel centres at whole coordinates. Moved by half a pixel, a quad from 10 to
  // 20 spans 9.5 to 19.5 and covers pixels 10 to 19 with texels centred on them.
  D3DXMatrixTranslation(&view, -0.5f, -0.5f, 0);
  device_->SetTransform(D3DTS_VIEW, &view);
  D3DXMatrixIdentity(&world);
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  for (DWORD sampler = 0; sampler < 8; ++sampler) {
    device_->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  }
}

IDirect3DTexture9* DeviceWindow::MakeTexture(int width, int height,
                                             const std::vector<std::uint32_t>& texels) {
  IDirect3DTexture9* texture = nullptr;
  device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  // Rows are copied one at a time because the locked pitch may be wider than width * 4. The vector
  // must hold at least width * height texels.
  for (int y = 0; y < height; ++y) {
    std::memcpy(static_cast<char*>(locked.pBits) + y * locked.Pitch,
                texels.data() + static_cast<std::size_t>(y) * width, width * 4);
  }
  texture->UnlockRect(0);
  Own(texture);
  return texture;
}

IDirect3DVertexBuffer9* DeviceWindow::MakeVertexBuffer(UINT size) {
  IDirect3DVertexBuffer9* buffer = nullptr;
  // WriteVertices locks with D3DLOCK_DISCARD, which needs a dynamic buffer.
  device_->CreateVertexBuffer(size, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                              &buffer, nullptr);
  Own(buffer);
  return buffer;
}

// No reference is added: the caller's own one passes to this object, so the caller must not
// release it as well.
void DeviceWindow::Own(IUnknown* resource) { resources_.push_back(resource); }

SdlCanvas::SdlCanvas()
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                              SDL_PIXELFORMAT_ARGB8888)),
      renderer_(SDL_CreateSoftwareRenderer(surface_)) {
  if (renderer_ == nullptr) {
    std::fprintf(stderr, "no SDL renderer: %s\n", SDL_GetError());
    std::exit(1);
  }
}

SdlCanvas::~SdlCanvas() {
  // Destroying an SDL renderer also destroys its textures, so they have to go first. The surface
  // goes last because the renderer draws into it without owning it.
  for (SDL_Texture* texture : textures_) {
    SDL_DestroyTexture(texture);
  }
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
}

void SdlCanvas::BeginFrame() {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0x20, 0x30, 0x40, 0xFF);
  SDL_RenderClear(renderer_);
}

void SdlCanvas::EndFrame() { SDL_RenderFlush(renderer_); }

SDL_Texture* SdlCanvas::MakeTexture(int width, int height,
                                    const std::vector<std::uint32_t>& texels) {
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, width, height);
  SDL_UpdateTexture(texture, nullptr, texels.data(), width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  textures_.push_back(texture);
  return texture;
}

std::string Name(const char* renderer, const char* scene) {
  return std::string(renderer) + "/" + scene;
}

std::string ThreadsRun(int threads) { return "Threads" + std::to_string(threads); }

std::vector<int> TakeThreadCounts(int& argc, char** argv) {
  static const char kFlag[] = "--threads=";
  std::vector<int> counts;
  if (platform::d3d::UsableBandThreads() > 1) {
    counts.push_back(platform::d3d::UsableBandThreads());
  }
  int kept = 1;
  for (int index = 1; index < argc; ++index) {
    if (std::strncmp(argv[index], kFlag, sizeof kFlag - 1) != 0) {
      argv[kept++] = argv[index];
      continue;
    }
    for (const char* text = argv[index] + sizeof kFlag - 1; *text != '\0';) {
      char* end = nullptr;
      const long count = std::strtol(text, &end, 10);
      // Text that does not start with a number ends the list, and the counts read so far are kept.
      if (end == text) break;
      // One thread is left out because RegisterDeviceScenes adds that run itself, and a repeated
      // count would register the same names twice. With 4 usable threads, --threads=1,2,4 gives 4
      // and 2.
      if (count > 1 && std::find(counts.begin(), counts.end(), count) == counts.end()) {
        counts.push_back(static_cast<int>(count));
      }
      text = *end == ',' ? end + 1 : end;
    }
  }
  argc = kept;
  // The kept count is at most the old argc, whose slot already held the closing null, so this
  // write stays inside the array.
  argv[argc] = nullptr;
  return counts;
}

void TimeCollector::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
    if (run.error_occurred) {
      // The function name is used because UseRealTime and MeasureProcessCPUTime add suffixes to
      // the full run name, which Name would not match. A failed run files no time.
      wrongPictures_.insert(run.run_name.function_name);
      continue;
    }
    // Every benchmark here reports in milliseconds.
    times_[run.run_name.function_name] = Times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
  }
  ConsoleReporter::ReportRuns(runs);
}

const TimeCollector::Times* TimeCollector::Find(const char* renderer, const char* scene) const {
  const auto found = times_.find(Name(renderer, scene));
  return found == times_.end() ? nullptr : &found->second;
}

const char* TimeCollector::PictureVerdict(const char* scene) const {
  for (const std::string& run : wrongPictures_) {
    // The part after the first slash is the scene, so "Threads4/Tiles" is compared as "Tiles" and
    // a wrong picture on any thread count flags the row.
    if (run.substr(run.find('/') + 1) == scene) return "   PICTURE WRONG";
  }
  return "";
}

void TimeCollector::PrintThreadedBeside(const char* scene) const {
  const int threads = platform::d3d::UsableBandThreads();
  const Times* threaded = Find(ThreadsRun(threads).c_str(), scene);
  if (threaded == nullptr) return;
  std::printf("   [%d threads: %.3f ms, CPU %.3f ms]", threads, threaded->wallMs, threaded->cpuMs);
}

bool TimeCollector::PrintedWrongPicture(const char* scene) const {
  if (wrongPictures_.count(Name("OneCore", scene)) == 0) return false;
  std::printf("  %-*s PICTURE WRONG: no verdict\n", sceneColumnWidth_, scene);
  return true;
}

void TimeCollector::PrintRatio(const char* scene, double goal) const {
  if (PrintedWrongPicture(scene)) return;
  const Times* ours = Find("OneCore", scene);
  const Times* sdl = Find("Sdl", scene);
  if (ours == nullptr || sdl == nullptr) return;
  // These are times, not rates, so SDL's goes on top: 6 ms against our 3 ms gives 2.00, and above
  // 1 the device is faster.
  const double ratio = sdl->wallMs / ours->wallMs;
  std::printf("  %-*s one core %8.3f ms   SDL %8.3f ms   SDL / one core %6.2f", sceneColumnWidth_,
              scene, ours->wallMs, sdl->wallMs, ratio);
  if (goal > 0) std::printf("   (goal %.1f: %s)", goal, ratio >= goal ? "met" : "MISSED");
  PrintThreadedBeside(scene);
  std::printf("%s\n", PictureVerdict(scene));
}

void TimeCollector::PrintTime(const char* scene, double limitMs) const {
  if (PrintedWrongPicture(scene)) return;
  const Times* ours = Find("OneCore", scene);
  if (ours == nullptr) return;
  std::printf("  %-*s one core %8.3f ms", sceneColumnWidth_, scene, ours->wallMs);
  if (limitMs > 0) {
    std::printf("   (goal at most %.1f ms: %s)", limitMs, ours->wallMs <= limitMs ? "met" : "MISSED");
  }
  PrintThreadedBeside(scene);
  std::printf("%s\n", PictureVerdict(scene));
}

void TimeCollector::PrintThreads(const char* scene) const {
  const Times* one = Find("OneCore", scene);
  if (one == nullptr) return;
  std::printf("  %-*s 1: %7.3f ms (CPU %7.3f)", sceneColumnWidth_, scene, one->wallMs, one->cpuMs);
  // Counts are tried by name in rising order, and those without a recorded time are skipped.
  for (int threads = 2; threads <= 64; ++threads) {
    const Times* times = Find(ThreadsRun(threads).c_str(), scene);
    if (times == nullptr) continue;
    // If one thread takes 10 ms of wall and CPU time, four threads at 4 ms with 12.5 ms of CPU
    // time pay, while 13.5 ms of CPU time exceeds the limit of 13 and does not.
    const bool pays = times->wallMs <= one->wallMs && times->cpuMs <= kMostThreadCost * one->cpuMs;
    std::printf("   %d: %7.3f ms (CPU %7.3f, %s)", threads, times->wallMs, times->cpuMs,
                pays ? "pays" : "does not pay");
  }
  std::printf("   default %d\n", platform::d3d::DefaultBandThreads());
}

int RunHeadless(int argc, char** argv, const std::function<void(const std::vector<int>&)>& session) {
  // SDL reads these variables when it starts, so they are set before SDL_Init; the 1 replaces a
  // value already in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::vector<int> threadCounts = TakeThreadCounts(argc, argv);
  benchmark::Initialize(&argc, argv);
  SDL_Init(SDL_INIT_VIDEO);
  // The session's windows, canvases and textures must be gone when it returns, because SDL_Quit
  // follows.
  session(threadCounts);
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}

}  // namespace d3d_bench
