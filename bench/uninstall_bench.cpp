// The uninstaller's removal over a large installation: a log of 10 000 files
// and 1 000 folders in a temporary tree, one item per step as the program
// runs it with its window open headless and repainted before every item, and
// the cost of appending result lines. Goals: at least 1 000 items per second;
// 10 000 result lines in under 10 ms in all.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/program_entry.h"
#include "platform/resources.h"
#include "tests/uninstall/install_log_writer.h"
#include "uninstall/LogAcceptance.h"
#include "uninstall/ResultLog.h"
#include "uninstall/UninstallWindow.h"

namespace {

namespace fs = std::filesystem;

// Measures two costs of the uninstaller and prints each against its goal. The main function
// registers the resources and the window class first, because the removal benchmark opens a real
// window. That benchmark works through the shared object from uninstall::Program(): each pass
// builds a tree, has its log accepted, creates the run and the window, steps to the summary and
// tears both down again. Both benchmarks leave their result in a file-level variable, which main
// reads once the benchmarks have finished.
constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 10;
constexpr int kResultLines = 10000;

// Both figures stay zero if their benchmark is filtered out or fails early, and main then prints
// MISSED for them.
double itemsPerSecond = 0;
double appendMilliseconds = 0;

// Until the run reaches its summary, whose modal dialog a benchmark does not
// wait for.
void RunToSummary(uninstall::Uninstaller& run) {
  // The loop ends by step count, not by a finished flag. Pending window messages are dispatched
  // before each step, so painting is part of the measured cost.
  for (int steps = 0; steps < run.Total() + 3; ++steps) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    run.UninstallStep();
  }
}

void CloseWindow() {
  uninstall::UninstallProgram& program = uninstall::Program();
  // Messages left by the destruction are drained while the run still exists. The run goes before
  // the accepted log because it was built from that log and its paths.
  DestroyWindow(program.mainWindow);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  program.run.reset();
  program.accepted = uninstall::AcceptedLog{};
}

// The installation and its log; answers the log's path.
std::string BuildInstallation(const fs::path& root) {
  const fs::path program = root / "program";
  install_log_test::LogContents log = install_log_test::StandardLog("Game", program.string(), {}, {});
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string name = "folder" + std::to_string(folder);
    // The folder has to exist before its files, since an ofstream does not create directories. Log
    // entries are relative to the program folder, such as folder7/file3.dat.
    fs::create_directories(program / name);
    for (int file = 0; file < kFilesPerFolder; ++file) {
      const std::string entry = name + "/file" + std::to_string(file) + ".dat";
      std::ofstream(program / entry) << "data";
      log.files.push_back(entry);
    }
    log.folders.push_back(name);
  }
  const fs::path logPath = program / "install.log";
  // The current directory belongs to the whole process, so it is saved, set to root for the write
  // and put back.
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  install_log_test::WriteLog(logPath.string(), log);
  fs::current_path(previous);
  return logPath.string();
}

void BM_RunOverLargeLog(benchmark::State& state) {
  // mkdtemp overwrites the trailing X characters in place, hence the mutable string that root is
  // read from afterwards.
  std::string pattern = (fs::temp_directory_path() / "uninstall_bench_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path root = pattern;
  std::int64_t items = 0;
  double seconds = 0;
  for (auto _ : state) {
    // The tree is rebuilt untimed in each pass, because a run uses it up.
    state.PauseTiming();
    const std::string logPath = BuildInstallation(root);
    uninstall::UninstallProgram& program = uninstall::Program();
    // An empty message means the log was accepted; other text becomes the benchmark's error.
    const std::string message = uninstall::AcceptLog("\"" + logPath + "\"", program.accepted);
    if (!message.empty()) {
      state.SkipWithError(message.c_str());
      break;
    }
    program.run = std::make_unique<uninstall::Uninstaller>(*program.accepted.log, program.accepted.paths,
                                                           program.files, program.view);
    if (!uninstall::CreateUninstallWindow(program.instance, SW_SHOWNORMAL)) {
      state.SkipWithError("no window");
      break;
    }
    SendMessageA(program.controls[0], BM_SETCHECK, BST_UNCHECKED, 0);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    program.run->Start();
    RunToSummary(*program.run);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    items += program.run->Total();
    state.PauseTiming();
    CloseWindow();
    state.ResumeTiming();
  }
  fs::remove_all(root);
  // Both sums cover the passes together: 33 000 items in 6.6 seconds would give 5 000 per second.
  // Without a timed pass the result is zero instead of a division by zero.
  itemsPerSecond = seconds > 0 ? static_cast<double>(items) / seconds : 0;
  state.counters["items_per_second"] = itemsPerSecond;
}
// The count is fixed at three because each pass writes 10 000 files in its untimed setup.
BENCHMARK(BM_RunOverLargeLog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AppendResultLines(benchmark::State& state) {
  const std::string line = "Deleting File: folder123/file4.dat - OK\r\n";
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    uninstall::ResultLog log;
    for (int i = 0; i < kResultLines; ++i) log.AppendLogText(line.c_str());
    benchmark::DoNotOptimize(log.Text());
    // One iteration covers a new log and 10 000 appended lines, so total / runs is the time for
    // the whole set, not for one line.
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  appendMilliseconds = runs > 0 ? total / runs : 0;
}
BENCHMARK(BM_AppendResultLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a driver already chosen in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  uninstall::UninstallProgram& program = uninstall::Program();
  program.instance = GetModuleHandleA(nullptr);
  uninstall::RegisterUninstallResources();
  // The order matters: resources are registered before the class name is loaded, and the class is
  // registered after that.
  LoadStringA(program.instance, uninstall::kClassNameString, program.className, sizeof program.className);
  uninstall::RegisterUninstallClass(program.instance);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // A missed goal changes the printed word but not the exit code.
  std::printf("removal: %.0f items per second (goal 1000: %s)\n", itemsPerSecond,
              itemsPerSecond >= 1000 ? "met" : "MISSED");
  std::printf("10000 result lines: %.3f ms (goal under 10 ms: %s)\n", appendMilliseconds,
              appendMilliseconds > 0 && appendMilliseconds < 10 ? "met" : "MISSED");
  benchmark::Shutdown();
  return 0;
}
