// windhound_content: writes the game's pictures, fonts and sounds into a data
// folder ("windhound_content DIR"), or checks a written folder
// ("windhound_content --check DIR").
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/checker.h"
#include "content/pictures.h"
#include "content/sounds.h"

namespace {

using Job = std::function<void(content::Lettering&)>;

std::vector<Job> allJobs(const std::string& dataFolder) {
    std::vector<Job> jobs;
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
int generate(const std::string& dataFolder) {
    const std::vector<Job> jobs = allJobs(dataFolder);
    std::atomic<std::size_t> next{0};
    std::mutex errorLock;
    std::vector<std::string> errors;
    const auto worker = [&] {
        content::Lettering lettering;
        for (std::size_t i; (i = next++) < jobs.size();) {
            try {
                jobs[i](lettering);
            } catch (const std::exception& e) {
                const std::lock_guard lock(errorLock);
                errors.emplace_back(e.what());
            }
        }
    };
    const unsigned threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    for (const std::string& error : errors) std::fprintf(stderr, "windhound_content: %s\n", error.c_str());
    return errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] != "--check") return generate(args[0]);
    if (args.size() == 2 && args[0] == "--check") {
        const std::vector<std::string> problems = content::checkDataFolder(args[1]);
        for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
        if (problems.empty()) std::printf("data folder %s: all files valid\n", args[1].c_str());
        return problems.empty() ? 0 : 1;
    }
    std::fprintf(stderr, "usage: windhound_content DATA_FOLDER\n       windhound_content --check DATA_FOLDER\n");
    return 2;
}
