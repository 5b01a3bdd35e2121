// Every sound of the data folder decodes with vorbisfile, falls in the
// length class the audio engine treats it by (streamed above 10 s), and a
// looping piece ends where it starts.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Decodes Ogg Vorbis files from the data folder into 16-bit samples and measures their length and
// their loop seam. One table drives both suites: its rows all go to the length test, and those
// marked as loops also go to the seam test. Each test decodes its file afresh, so no state passes
// between them.
struct SoundCase {
    const char* name;
    bool streamed;
    bool loops;
};

// The two flags are independent: credits is streamed but does not loop, while timeover loops and
// is short.
const SoundCase kSounds[] = {
    {"title", true, true},          {"credits", true, false},      {"highscores", true, true},
    {"track1", true, true},         {"track2", true, true},        {"track3", true, true},
    {"victory", false, false},      {"timeover", false, true},     {"menuchange", false, false},
    {"menuselect", false, false},   {"gamestart", false, false},   {"flap", false, false},
    {"wallimpact", false, false},   {"foodpickup", false, false},  {"houndhit", false, false},
    {"houndland", false, false},    {"ridearrows", false, false},  {"ridearrowstwinkle", false, false},
    {"tally", false, true},         {"ticker", false, false},      {"checkpoint", false, false},
    {"bubbles", false, false},      {"thunderambient", true, true}, {"thundercrack1", false, false},
    {"thundercrack2", false, false}, {"thundercrack3", false, false}, {"ufolaser", false, false},
};

struct Decoded {
    int channels = 0;
    long rate = 0;
    // Interleaved by channel, so the size counts the samples of all channels, not frames.
    std::vector<short> samples;
};

bool decode(const std::string& path, Decoded& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    OggVorbis_File vf;
    // Once ov_open succeeds, vorbisfile owns the file and ov_clear closes it; only after a failed
    // open must fclose be called here.
    if (ov_open(file, &vf, nullptr, 0) < 0) {
        std::fclose(file);
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    out.channels = info->channels;
    out.rate = info->rate;
    char buffer[4096];
    int section = 0;
    // ov_read returns a byte count, 0 at the end and a negative value on an error, which fails the
    // whole decode. The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, hence got
    // / 2 samples per call.
    for (long got; (got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) != 0;) {
        if (got < 0) {
            ov_clear(&vf);
            return false;
        }
        const short* words = reinterpret_cast<const short*>(buffer);
        out.samples.insert(out.samples.end(), words, words + got / 2);
    }
    ov_clear(&vf);
    return true;
}

void PrintTo(const SoundCase& sound, std::ostream* out) { *out << sound.name; }

std::vector<SoundCase> loopingSounds() {
    std::vector<SoundCase> loops;
    for (const SoundCase& sound : kSounds)
        if (sound.loops) loops.push_back(sound);
    return loops;
}

std::string nameOf(const testing::TestParamInfo<SoundCase>& info) { return info.param.name; }

class GeneratedSound : public testing::TestWithParam<SoundCase> {};
class LoopingSound : public testing::TestWithParam<SoundCase> {};

TEST_P(GeneratedSound, DecodesInItsLengthClass) {
    const SoundCase& sound = GetParam();
    Decoded decoded;
    ASSERT_TRUE(decode(std::string(WINDHOUND_DATA_DIR) + "/sounds/" + sound.name + ".ogg", decoded));
    ASSERT_GT(decoded.samples.size(), 0u);
    // For example, 1,058,400 stereo samples are 529,200 frames, which at 44,100 Hz last 12,000 ms
    // and so must be marked as streamed.
    const double frames = double(decoded.samples.size()) / decoded.channels;
    const double milliseconds = frames / (decoded.rate / 1000.0);
    EXPECT_EQ(milliseconds > 10000.0, sound.streamed) << milliseconds << " ms";
    EXPECT_LT(milliseconds, 90000.0);
}

TEST_P(LoopingSound, EndsWhereItStarts) {
    const SoundCase& sound = GetParam();
    Decoded decoded;
    ASSERT_TRUE(decode(std::string(WINDHOUND_DATA_DIR) + "/sounds/" + sound.name + ".ogg", decoded));
    // A click at the loop point shows as a jump between the last and the
    // first frame far larger than the piece's usual step between frames.
    const std::size_t n = decoded.samples.size();
    const int channels = decoded.channels;
    for (int c = 0; c < channels; ++c) {
        double steps = 0;
        // Stepping by the channel count compares each sample with the one before it in the same
        // channel; n / channels frames give one step fewer, hence the divisor below.
        for (std::size_t i = c + channels; i < n; i += channels)
            steps += std::abs(decoded.samples[i] - decoded.samples[i - channels]);
        const double usualStep = steps / (n / channels - 1);
        const int jump = std::abs(decoded.samples[c] - decoded.samples[n - channels + c]);
        // The constant leaves room for quiet pieces, whose usual step is near zero: a step of 100
        // allows a jump below 1900.
        EXPECT_LT(jump, 4 * usualStep + 1500) << "channel " << c << ", usual step " << usualStep;
    }
}

INSTANTIATE_TEST_SUITE_P(AllSounds, GeneratedSound, testing::ValuesIn(kSounds), nameOf);
INSTANTIATE_TEST_SUITE_P(Loops, LoopingSound, testing::ValuesIn(loopingSounds()), nameOf);

}  // namespace
