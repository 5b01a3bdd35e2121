// The game's music: small arranged pieces (melody, bass, chords, arpeggio
// and drums) rendered from a compact description. Looping pieces fold the
// ringing tail of their last bar into their start, so the loop is seamless.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

#include "content/sounds.h"
#include "content/synth.h"

namespace content {

namespace {

using namespace synth;
// Renders the songs into stereo samples at this rate. A Song holds tempo, key, chords, drum
// patterns and either a written melody or a seed to compose one. renderSong adds drums, harmony
// and melody into the separate mono buffers of Parts, derives an echo from the finished lead,
// mixes everything to left and right, and folds the tail back if the song loops. Positions are
// counted in 16th steps, 16 to a bar, and become seconds through stepSeconds. musicJobs hands out
// the songs as functions, so nothing is rendered until a job is called.
constexpr int kMusicRate = 32000;

struct MelodyNote {
    int step;    // 16th notes from the start of the piece
    int length;  // in 16th notes
    int degree;  // scale degree above the root (7 = octave)
};

struct Song {
    float bpm;
    int bars;
    int root;  // MIDI note of the key's tonic in the bass octave
    bool minor;
    // Must not be empty, since chordOf takes the bar number modulo its size.
    std::vector<int> progression;  // chord degree per bar, repeated
    // renderDrums reads indices 0 to 15 of all three patterns without a length check, so each
    // needs its full 16 characters.
    const char* kick;              // 16 steps per bar: 'x' hit, '.' rest
    const char* snare;
    const char* hat;
    Wave lead;
    bool arpeggio;
    std::uint32_t seed;
    bool loops;
    std::vector<MelodyNote> melody;  // empty: composed from the seed
};

int scaleNote(const Song& song, int degree) {
    static constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11}, kMinor{0, 2, 3, 5, 7, 8, 10};
    const auto& scale = song.minor ? kMinor : kMajor;
    // Division rounds towards zero, so negative degrees need their own formula: -1 gives -(7 / 7)
    // = -1, the octave below, where the index picks the seventh note of the scale.
    const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    return song.root + 12 * octave + scale[((degree % 7) + 7) % 7];
}

int chordOf(const Song& song, int bar) { return song.progression[bar % song.progression.size()]; }

// A melody in four-bar phrases A A' B A: a seeded rhythm and contour per
// motif, its notes pulled to chord tones on the beat.
std::vector<MelodyNote> composeMelody(const Song& song) {
    static const std::vector<std::vector<std::pair<int, int>>> kRhythms{
        {{0, 4}, {4, 2}, {6, 2}, {8, 6}, {14, 2}},
        {{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 4}},
        {{0, 6}, {6, 2}, {8, 4}, {12, 4}},
        {{0, 3}, {3, 3}, {6, 2}, {8, 8}},
        {{0, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 6}},
        {{0, 8}, {8, 4}, {12, 2}, {14, 2}},
    };
    struct Motif {
        std::array<int, 2> rhythm;
        std::vector<int> steps;
    };
    // The same seed gives the same tune on every run. The shifts below would keep a zero state at
    // zero forever; the added constant prevents that for seed 0.
    std::uint32_t state = song.seed * 747796405u + 2891336453u;
    const auto random = [&](int n) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return int(state % std::uint32_t(n));
    };
    const auto makeMotif = [&] {
        // Braced initialisers are evaluated left to right, which fixes the order of the random
        // draws and so the tune.
        Motif m{{random(int(kRhythms.size())), random(int(kRhythms.size()))}, {}};
        for (int i = 0; i < 16; ++i) m.steps.push_back(random(5) - 2);
        return m;
    };
    const Motif a = makeMotif(), b = makeMotif();
    std::vector<MelodyNote> notes;
    int degree = 9;
    for (int bar = 0; bar < song.bars; ++bar) {
        const int phrase = (bar / 4) % 4;
        const Motif& motif = phrase == 2 ? b : a;
        // The last bar and every 16th bar hold a single note on degree 7, the tonic an octave up,
        // so that sections come to rest. In a 24-bar song these are bars 15 and 23, counted from
        // 0.
        const bool finalBar = bar == song.bars - 1 || (bar % 16 == 15);
        const auto& rhythm = kRhythms[motif.rhythm[bar % 2]];
        const int chord = chordOf(song, bar);
        for (std::size_t n = 0; n < rhythm.size(); ++n) {
            const auto [onset, length] = rhythm[n];
            // Odd bars read the contour from its sixth entry on, so they need not repeat the even
            // bar when both drew the same rhythm.
            int step = motif.steps[(n + (bar % 2) * 5) % motif.steps.size()];
            if (phrase == 1 && bar % 4 == 3) step = -std::abs(step);
            degree = std::clamp(degree + step, 4, 14);
            if (onset % 8 == 0) {
                int best = degree, bestDistance = 99;
                // Ties go to the tone listed first, the lower one: degree 8 over chord 5 is one
                // away from both 7 and 9 and becomes 7. Tones outside the melody's range of 4 to
                // 14 are passed over.
                for (int tone : {chord, chord + 2, chord + 4, chord + 7, chord + 9, chord + 11})
                    if (std::abs(tone - degree) < bestDistance && tone >= 4 && tone <= 14) {
                        best = tone;
                        bestDistance = std::abs(tone - degree);
                    }
                degree = best;
            }
            if (finalBar && n == 0) {
                notes.push_back({bar * 16, 16, 7});
                degree = 7;
                break;
            }
            notes.push_back({bar * 16 + onset, length, degree});
        }
    }
    return notes;
}

struct Parts {
    std::vector<float> lead, bass, pad, arp, drums;
    explicit Parts(std::size_t n) : lead(n), bass(n), pad(n), arp(n), drums(n) {}
};

const std::vector<float>& drumHit(char kind) {
    // The hits are rendered on first use and then shared by reference; C++ runs this initialiser
    // once even when several threads arrive together.
    static const std::map<char, std::vector<float>> kHits = [] {
        std::map<char, std::vector<float>> hits;
        std::vector<float> kick(kMusicRate / 3), snare(kMusicRate / 4), hat(kMusicRate / 16);
        addTone(kick, kMusicRate, 0, {Wave::Sine, 130, 42, 0.25f, 1.0f, {0.001f, 0.12f, 0.0f, 0.05f}});
        addTone(snare, kMusicRate, 0, {Wave::Triangle, 200, 150, 0.08f, 0.4f, {0.001f, 0.06f, 0.0f, 0.03f}});
        addNoise(snare, kMusicRate, 0, {0.15f, 0.7f, 5000, 2500, {0.001f, 0.12f, 0.0f, 0.05f}, 7});
        addNoise(hat, kMusicRate, 0, {0.04f, 0.35f, 6000, 6000, {0.001f, 0.03f, 0.0f, 0.01f}, 9, true});
        hits['k'] = kick;
        hits['s'] = snare;
        hits['h'] = hat;
        return hits;
    }();
    return kHits.at(kind);
}

void mixInto(std::vector<float>& out, const std::vector<float>& hit, long at, float volume) {
    // A hit that runs past the end of the buffer is cut off. Only the end is checked, so at must
    // not be negative.
    for (std::size_t i = 0; i < hit.size() && at + long(i) < long(out.size()); ++i) out[at + i] += hit[i] * volume;
}

void renderDrums(const Song& song, Parts& parts, float stepSeconds, int bars) {
    for (int bar = 0; bar < bars; ++bar) {
        // Every eighth bar ends in a snare fill on steps 12, 14 and 15, the last two softer at
        // 0.45; step 13 sounds only if the pattern asks for it.
        const bool fill = bar % 8 == 7;
        for (int s = 0; s < 16; ++s) {
            // The position is computed from the start of the piece, so rounding to whole samples
            // does not build up into drift.
            const long at = std::lround((bar * 16 + s) * stepSeconds * kMusicRate);
            if (song.kick[s] == 'x') mixInto(parts.drums, drumHit('k'), at, 0.9f);
            const bool snare = song.snare[s] == 'x' || (fill && s >= 12 && s % 1 == 0 && s != 13);
            if (snare) mixInto(parts.drums, drumHit('s'), at, fill && s > 12 ? 0.45f : 0.6f);
            if (song.hat[s] == 'x') mixInto(parts.drums, drumHit('h'), at, s % 4 == 0 ? 0.5f : 0.3f);
        }
    }
}

void renderHarmony(const Song& song, Parts& parts, float stepSeconds, int bars) {
    // Degrees counted from the chord's root, with -1 for a rest: 0 is the root, 4 the fifth and 7
    // the octave. In titleSong, chord 5 with 4 added is degree 9, note 48 + 12 + 4 = 64, played an
    // octave lower as 52.
    static constexpr std::array<int, 16> kBassDegrees{0, -1, -1, 0, -1, -1, 0, -1, 4, -1, -1, 4, -1, -1, 7, -1};
    const float bar = 16 * stepSeconds;
    for (int b = 0; b < bars; ++b) {
        const int chord = chordOf(song, b);
        const float start = b * bar;
        for (int s = 0; s < 16; ++s) {
            if (kBassDegrees[s] < 0) continue;
            const float hz = noteFrequency(scaleNote(song, chord + kBassDegrees[s]) - 12);
            addTone(parts.bass, kMusicRate, start + s * stepSeconds,
                    {Wave::Triangle, hz, hz, stepSeconds * 2.5f, 0.55f, {0.004f, 0.1f, 0.6f, 0.05f}, 0, 0, 900});
        }
        // Stacking every other scale degree makes the triad, so the key decides whether it sounds
        // major or minor. Each tone is added twice, slightly flat and slightly sharp, for a fuller
        // pad.
        for (int tone : {0, 2, 4}) {
            const float hz = noteFrequency(scaleNote(song, chord + tone) + 12);
            for (float detune : {0.996f, 1.004f})
                addTone(parts.pad, kMusicRate, start,
                        {Wave::Saw, hz * detune, hz * detune, bar, 0.06f, {0.25f, 0.3f, 0.8f, 0.4f}, 0, 0, 1400});
        }
        if (!song.arpeggio) continue;
        static constexpr std::array<int, 8> kArp{0, 2, 4, 7, 9, 7, 4, 2};
        for (int s = 0; s < 16; ++s) {
            const float hz = noteFrequency(scaleNote(song, chord + kArp[s % 8]) + 12);
            addTone(parts.arp, kMusicRate, start + s * stepSeconds,
                    {Wave::Pulse25, hz, hz, stepSeconds * 0.6f, 0.12f, {0.002f, 0.06f, 0.3f, 0.05f}, 0, 0, 3000});
        }
    }
}

void renderMelody(const Song& song, Parts& parts, float stepSeconds) {
    const std::vector<MelodyNote> melody = song.melody.empty() ? composeMelody(song) : song.melody;
    for (const MelodyNote& note : melody) {
        const float hz = noteFrequency(scaleNote(song, note.degree) + 12);
        const float seconds = note.length * stepSeconds * 0.92f;
        addTone(parts.lead, kMusicRate, note.step * stepSeconds,
                {song.lead, hz, hz, seconds, 0.32f, {0.01f, 0.15f, 0.65f, 0.12f}, 5.5f,
                 note.length >= 4 ? 0.15f : 0.0f, 2600});
    }
}

// A feedback echo of the lead, offset to the right channel.
std::vector<float> echo(const std::vector<float>& dry, float delaySeconds, float feedback) {
    std::vector<float> wet(dry.size());
    const std::size_t delay = std::size_t(delaySeconds * kMusicRate);
    // Repeats feed back from wet itself, so a single sample returns at 0.35, then 0.1225 and so
    // on. Starting at delay keeps i - delay from wrapping below zero.
    for (std::size_t i = delay; i < dry.size(); ++i) wet[i] = (dry[i - delay] + wet[i - delay]) * feedback;
    return wet;
}

Audio renderSong(const Song& song) {
    const float stepSeconds = 60.0f / song.bpm / 4;
    // A song that does not loop gets one more bar of harmony, without drums, to close on. Its
    // chord wraps round to the first one, as in creditsSong, where 20 % 4 = 0.
    const int playedBars = song.bars + (song.loops ? 0 : 1);
    // At 120 bpm a step is 0.125 s, so the 12 bars of highScoresSong make 192 steps, 24 s or
    // 768000 samples per channel.
    const std::size_t loopLength = std::size_t(std::lround(song.bars * 16 * stepSeconds * kMusicRate));
    const std::size_t tail = std::size_t(kMusicRate * 2.5f);
    const std::size_t total = std::size_t(std::lround(playedBars * 16 * stepSeconds * kMusicRate)) + tail;
    Parts parts(total);
    renderDrums(song, parts, stepSeconds, song.bars);
    renderHarmony(song, parts, stepSeconds, playedBars);
    renderMelody(song, parts, stepSeconds);
    const std::vector<float> leadEcho = echo(parts.lead, stepSeconds * 3, 0.35f);

    std::vector<float> left(total), right(total);
    for (std::size_t i = 0; i < total; ++i) {
        // Bass and drums stay in the middle, while the lead and pad lean left and the echo and
        // arpeggio lean right.
        const float centre = parts.bass[i] + parts.drums[i] * 0.8f;
        left[i] = centre + parts.lead[i] * 0.9f + leadEcho[i] * 0.3f + parts.pad[i] * 1.0f + parts.arp[i] * 0.5f;
        right[i] = centre + parts.lead[i] * 0.7f + leadEcho[i] * 0.7f + parts.pad[i] * 0.8f + parts.arp[i] * 0.9f;
    }
    std::size_t length = total;
    if (song.loops) {
        // The tail of 2.5 s must stay shorter than the loop, or part of it would land beyond the
        // cut. The shortest loop here, timeOverSong, lasts about 5.45 s.
        for (std::size_t i = loopLength; i < total; ++i) {
            left[i - loopLength] += left[i];
            right[i - loopLength] += right[i];
        }
        length = loopLength;
    }
    Audio audio{kMusicRate, 2, std::vector<float>(length * 2)};
    for (std::size_t i = 0; i < length; ++i) {
        audio.samples[2 * i] = left[i];
        audio.samples[2 * i + 1] = right[i];
    }
    // Comes after the fold, which can raise the level at the start of the loop.
    normalise(audio.samples, 0.85f);
    return audio;
}

const char* kFourOnFloor = "x...x...x...x...";
const char* kBackbeat = "....x.......x...";
const char* kEighthHats = "x.x.x.x.x.x.x.x.";

// Sixteen bars are one full round of the four phrases, so the loop starts over with the first
// motif right after the held tonic.
Song titleSong() {
    return {110, 16, 48, false, {0, 5, 3, 4}, "x.....x.x.......", kBackbeat, kEighthHats, Wave::Square, false, 11, true, {}};
}

Song creditsSong() {
    return {96, 20, 50, false, {0, 4, 5, 3}, "x.......x.......", kBackbeat, "x.x.x.x.x.x.x.x.", Wave::Triangle, false, 23, false, {}};
}

Song highScoresSong() {
    return {120, 12, 53, false, {0, 3, 4, 0}, kFourOnFloor, kBackbeat, "..x...x...x...x.", Wave::Pulse25, true, 37, true, {}};
}

Song morningFlight() {
    return {128, 24, 48, false, {0, 4, 5, 3}, "x.....x.x.......", kBackbeat, "xxxxxxxxxxxxxxxx", Wave::Square, true, 41, true, {}};
}

Song exoticSkies() {
    return {116, 24, 50, true, {0, 5, 6, 4}, "x..x..x...x.....", "....x..x....x...", "x.xxx.xxx.xxx.xx", Wave::Triangle, true, 53, true, {}};
}

// With 28 bars the second round of phrases stops after its third, and the held tonic replaces the
// last bar of that phrase.
Song forbiddenHorizon() {
    return {140, 28, 45, true, {0, 0, 5, 6}, kFourOnFloor, kBackbeat, kEighthHats, Wave::Saw, true, 67, true, {}};
}

// The last melody note starts at step 32, after the two written bars, and fills the closing bar
// that renderSong adds because loops is false.
Song victoryJingle() {
    return {132, 2, 48, false, {0, 4}, "x...x...x...x...", "....x.......x...", kEighthHats, Wave::Square, true, 71, false,
            {{0, 2, 7}, {2, 2, 9}, {4, 2, 11}, {6, 2, 14}, {8, 4, 12}, {12, 4, 14}, {16, 2, 11}, {18, 2, 12},
             {20, 4, 13}, {24, 8, 11}, {32, 16, 14}}};
}

// The melody ends at step 24 + 8 = 32, exactly where the two-bar loop does.
Song timeOverSong() {
    return {88, 2, 45, true, {0, 4}, "x.......x.......", "........x.......", "x...x...x...x...", Wave::Triangle, false, 79, true,
            {{0, 4, 11}, {4, 4, 10}, {8, 4, 9}, {12, 4, 8}, {16, 6, 7}, {22, 2, 6}, {24, 8, 4}}};
}

}  // namespace

// Each function builds its own song and buffers, so the jobs do not depend on the order in which
// they are called.
std::vector<SoundJob> musicJobs() {
    return {
        {"sounds/track3.ogg", [] { return renderSong(forbiddenHorizon()); }},
        {"sounds/track2.ogg", [] { return renderSong(exoticSkies()); }},
        {"sounds/track1.ogg", [] { return renderSong(morningFlight()); }},
        {"sounds/credits.ogg", [] { return renderSong(creditsSong()); }},
        {"sounds/title.ogg", [] { return renderSong(titleSong()); }},
        {"sounds/highscores.ogg", [] { return renderSong(highScoresSong()); }},
        {"sounds/victory.ogg", [] { return renderSong(victoryJingle()); }},
        {"sounds/timeover.ogg", [] { return renderSong(timeOverSong()); }},
    };
}

}  // namespace content
