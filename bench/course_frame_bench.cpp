// Frame time of every course's Normal level in the Direct3D back end on the
// software device, headless: the level bound to a full-screen viewport the
// way the course set-up leaves it (primary wrapping off, marker layer
// hidden), drawn through DrawFrame with the camera at the bottom, in the
// middle and at the summit, with the device's default band threads and on
// one core. Goal: every course under 8 ms per frame with threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/course_set.h"
#include "bench/d3d_bench_scene.h"
#include "content/course_rules.h"
#include "engine/core/KGLevel.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "platform/win_user.h"

namespace {

namespace cr = content::course;
// One engine holding all the courses is shared by every benchmark, one for each thread setting,
// course and camera height. Each run first sets the thread count, level and camera, since the
// engine still has what the previous run left, and then times drawFrame alone. Collector files the
// times under the benchmark names, and the summary rebuilds those names with benchName to find
// each course's slowest camera. A set-up or drawing error ends the program through require.
constexpr double kGoalMs = 8.0;
constexpr int kView = 0;

// KGBoundObjectBase is a virtual base, so the most derived class has to construct it; the
// initialiser in KGraphicsEngineDirect3D is ignored for objects of this type.
class CourseEngine : public KGraphicsEngineDirect3D {
public:
    explicit CourseEngine(KGDirect3DInit init) : KGBoundObjectBase(this), KGraphicsEngineDirect3D(init) {}
};

// A std::string must not be built from a null pointer, so an error without a message gives an
// empty text.
std::string message(const KGError& error) { return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : ""; }

void require(const KGError& error, const std::string& what) {
    if (!error.IsError()) return;
    std::fprintf(stderr, "%s: %s\n", what.c_str(), message(error).c_str());
    std::exit(1);
}

// One engine with the fifteen tile sets and the Normal levels loaded.
class Courses {
public:
    Courses() {
        const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr), nullptr,
                                      nullptr, nullptr, nullptr, "COURSEBENCH", nullptr};
        RegisterClassExA(&windowClass);
        window_ = CreateWindowExA(0, "COURSEBENCH", "courses", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        KGDirect3DInit init;
        init.window = window_;
        engine_ = std::make_unique<CourseEngine>(init);
        KGraphicsEngineInit settings;
        settings.width = cr::kScreenWidth;
        settings.height = cr::kScreenHeight;
        settings.colorDepth = 32;
        settings.clearBackBuffer = true;
        require(engine_->Initialize(&settings), "engine start");
        std::string failed;
        // The second argument binds to failed by reference, so require prints the path
        // LoadNormalCourses wrote there, whichever argument is evaluated first.
        require(bench_courses::LoadNormalCourses(engine_.get(), WINDHOUND_DATA_DIR, &failed), failed);
        require(engine_->CreateViewPort(kView, RECT{0, 0, 639, 479}, 640, 480, false), "viewport");
    }
    ~Courses() {
        // The engine was given this window's handle, so it goes before the window is destroyed.
        engine_.reset();
        DestroyWindow(window_);
    }

    // The course on screen with the camera `share` of the way up (0 bottom, 1 summit).
    void show(int course, double share) {
        require(engine_->SetViewPortLevel(kView, course), "viewport level");
        const int rows = static_cast<int>(engine_->GetLevel(course)->GetLayer(cr::kPrimaryLayer)->GetHeight());
        // The camera's y grows downwards, so the lowest position is the level's height in pixels
        // less one screen. If that is 3000, a share of 0 gives 3000, 0.5 gives 1500 and 1 gives 0,
        // the summit.
        const double bottom = rows * cr::kTileSide - cr::kScreenHeight;
        engine_->SetCameraPos(kView, 0, bottom * (1 - share));
        // One frame is drawn ahead of the timing loop, so any extra cost of the first frame after
        // a change of level stays out of the measurement.
        drawFrame();
    }
    void drawFrame() { require(engine_->DrawFrame(), "frame"); }
    void useThreads(int threads) { platform::d3d::SetBandThreads(engine_->GetD3DObjects()->GetDevice(), threads); }

private:
    HWND window_ = nullptr;
    std::unique_ptr<CourseEngine> engine_;
};

struct Camera {
    const char* name;
    double share;
};
constexpr Camera kCameras[] = {{"Bottom", 0.0}, {"Middle", 0.5}, {"Summit", 1.0}};

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Times are in milliseconds because the benchmarks are registered with that unit. Repeated
        // runs share a name, so the last one stays. The key is the full benchmark name: an option
        // that adds a suffix, such as UseRealTime, would stop benchName from matching it.
        for (const Run& run : runs)
            if (run.run_type != Run::RT_Aggregate) milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> milliseconds;
};

std::string benchName(const char* threads, int course, const Camera& camera) {
    return std::string(threads) + "/" + cr::courseAt(course).levelName + "/" + camera.name;
}

}  // namespace

int main(int argc, char** argv) {
    return d3d_bench::RunHeadless(argc, argv, [](const std::vector<int>&) {
        Courses courses;
        const int defaultThreads = platform::d3d::DefaultBandThreads();
        for (const auto& [label, threads] : {std::pair<const char*, int>{"Threads", defaultThreads}, {"OneCore", 1}})
            for (int k = 0; k < cr::kCourseCount; ++k)
                for (const Camera& camera : kCameras)
                    benchmark::RegisterBenchmark(benchName(label, k, camera).c_str(),
                                                 [&courses, k, camera, threads](benchmark::State& state) {
                                                     // The library may call this function several times
                                                     // with growing iteration counts, so the set-up has
                                                     // to be repeatable and stay outside the loop.
                                                     courses.useThreads(threads);
                                                     courses.show(k, camera.share);
                                                     for (auto _ : state) courses.drawFrame();
                                                 })
                        ->Unit(benchmark::kMillisecond);
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        std::printf("\nWorst camera height per course (goal: under %.1f ms per frame on %d threads):\n", kGoalMs, defaultThreads);
        bool allMet = true;
        for (int k = 0; k < cr::kCourseCount; ++k) {
            // The slowest of the three cameras stands for the course, and just the threaded time
            // is judged: 6.1, 7.4 and 5.0 ms count as 7.4, which meets the goal.
            double threaded = 0, single = 0;
            for (const Camera& camera : kCameras) {
                threaded = std::max(threaded, collector.milliseconds[benchName("Threads", k, camera)]);
                single = std::max(single, collector.milliseconds[benchName("OneCore", k, camera)]);
            }
            const bool met = threaded < kGoalMs;
            allMet = allMet && met;
            std::printf("  %-12s %-12s %7.3f ms threaded, %7.3f ms on one core   %s\n", cr::courseAt(k).levelName,
                        cr::courseAt(k).title, threaded, single, met ? "met" : "MISSED");
        }
        std::printf("goal %s\n", allMet ? "met by every course" : "MISSED");
    });
}
