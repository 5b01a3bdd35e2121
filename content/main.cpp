// windhound_content: writes the game's pictures, fonts, sounds, sprite
// sheets, tile sets and levels into a data folder ("windhound_content
// [--threads N] DIR"), checks a written folder ("windhound_content --check
// DIR"), or draws review pictures of its course files ("windhound_content
// --preview DIR OUT").
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/checker.h"
#include "content/course_files.h"
#include "content/course_preview.h"
#include "content/course_rules.h"
#include "content/pictures.h"
#include "content/sounds.h"
#include "content/sprite_sheets.h"
#include "game/play/SpriteSheetLayout.h"

namespace {

using Job = std::function<void(content::Lettering&)>;

// Runs one of three tasks chosen by the arguments; the main one treats the whole data folder as a
// list of independent jobs. allJobs builds that list, and generate lets a pool of threads take
// jobs from it through a shared counter until it is used up. Failures are collected rather than
// stopping the run, and printed once the threads have joined. Generating and checking return 0 for
// success and 1 if problems were found; arguments that fit no form give 2.
std::vector<Job> allJobs(const std::string& dataFolder) {
    // Jobs hold copies of what they need, as the loop variables are gone by the time a worker runs
    // them.
    std::vector<Job> jobs;
    // The courses are the longest jobs; they start first.
    for (int course = 0; course < content::course::kCourseCount; ++course)
        jobs.push_back([course, dataFolder](content::Lettering&) { content::writeCourse(course, dataFolder); });
    jobs.push_back([dataFolder](content::Lettering&) { content::writeFrontEndLevel(dataFolder); });
    for (const auto& sheet : sprite_layout::kSpriteSheets)
        jobs.push_back([sheet, dataFolder](content::Lettering&) {
            content::writeSpriteSheet(sheet.surfaceId, sheet.fileName, dataFolder);
        });
    for (auto list : {content::frontEndPictures, content::effectTextures, content::coursePictures,
                      content::fontSheets})
        for (content::PictureJob& picture : list())
            jobs.push_back([picture = std::move(picture), dataFolder](content::Lettering& lettering) {
                content::writePicture(picture, dataFolder, lettering);
            });
    for (content::SoundJob& sound : content::soundJobs())
        jobs.push_back([sound = std::move(sound), dataFolder](content::Lettering&) {
            content::writeSound(sound, dataFolder);
        });
    return jobs;
}

// Every job writes its own file, so the order in which threads pick them up
// does not change any output byte.
int generate(const std::string& requestedFolder, unsigned threads) {
    const auto started = std::chrono::steady_clock::now();
    // A relative folder must be made absolute before the working directory changes below, or it
    // would be looked up inside the scratch folder.
    const std::string dataFolder = std::filesystem::absolute(requestedFolder).lexically_normal().string();
    // The level and tile-set coder leaves trial files in the current folder.
    const std::string scratch = content::encoderScratchFolder(dataFolder);
    std::filesystem::create_directories(scratch);
    // The working directory belongs to the whole process, so it is set once, before any thread
    // starts.
    std::filesystem::current_path(scratch);
    const std::vector<Job> jobs = allJobs(dataFolder);
    std::atomic<std::size_t> next{0};
    std::mutex errorLock;
    std::vector<std::string> errors;
    const auto worker = [&] {
        // Each worker needs its own Lettering, which must not be shared between threads; it
        // outlives the single job, so typefaces stay open for the next one.
        content::Lettering lettering;
        // next++ gives each index to one worker only. With 3 jobs and 2 threads the indices 0, 1
        // and 2 are handed out, then the workers draw 3 and 4 and stop.
        for (std::size_t i; (i = next++) < jobs.size();) {
            try {
                jobs[i](lettering);
            } catch (const std::exception& e) {
                const std::lock_guard lock(errorLock);
                errors.emplace_back(e.what());
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    // After the joins no worker is left, so errors can be read without the lock.
    for (std::thread& t : pool) t.join();
    for (const std::string& error : errors) std::fprintf(stderr, "windhound_content: %s\n", error.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("windhound_content: wrote %s in %.2f s on %u threads (goal: well under 10 s)\n", dataFolder.c_str(),
                seconds, threads);
    return errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // hardware_concurrency may return 0 when the count is unknown; the result stays within 1 to
    // 16.
    const unsigned allThreads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    // A lone --check lacks its folder and falls through to the usage text instead of becoming a
    // folder name.
    if (args.size() == 1 && args[0] != "--check") return generate(args[0], allThreads);
    // The number is parsed only after --threads has matched; 0 or less leads to the usage text.
    if (args.size() == 3 && args[0] == "--threads" && std::stoi(args[1]) > 0)
        return generate(args[2], static_cast<unsigned>(std::stoi(args[1])));
    if (args.size() == 2 && args[0] == "--check") {
        const std::vector<std::string> problems = content::checkDataFolder(args[1]);
        for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
        if (problems.empty()) std::printf("data folder %s: all files valid\n", args[1].c_str());
        return problems.empty() ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == "--preview") {
        content::writePreviews(args[1], args[2]);
        std::printf("previews of %s written to %s\n", args[1].c_str(), args[2].c_str());
        return 0;
    }
    std::fprintf(stderr,
                 "usage: windhound_content [--threads N] DATA_FOLDER\n       windhound_content --check DATA_FOLDER\n"
                 "       windhound_content --preview DATA_FOLDER OUT_FOLDER\n");
    return 2;
}
