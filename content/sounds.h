// Every sound the generator writes: a path below the data folder, the
// stream's format, and the synthesizer that makes its samples.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace content {

struct Audio {
    int rate = 22050;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1 .. 1
};

struct SoundJob {
    std::string path;  // relative to the data folder
    std::function<Audio()> synthesize;
};

std::vector<SoundJob> musicJobs();
std::vector<SoundJob> effectJobs();
std::vector<SoundJob> soundJobs();

void writeSound(const SoundJob& job, const std::string& dataFolder);

// Encodes with libvorbis at the given quality; the stream serial number is
// fixed so the bytes only depend on the samples.
std::vector<unsigned char> encodeOggVorbis(const Audio& audio, float quality, int serial);

}  // namespace content
