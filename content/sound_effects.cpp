// The short sounds of menus, the hound, the play view and the weather.
#include <cmath>

#include "content/sounds.h"
#include "content/synth.h"

namespace content {

namespace {

using namespace synth;
// Every effect here is built at this rate in one channel, so it must go both into the buffer size
// and into each add call; a mismatch would shift pitch and timing.
constexpr int kRate = 22050;

// The vector starts zeroed, so effects can mix layers in by adding. The count is truncated to
// whole samples: 0.5 s gives 11025.
Audio mono(float seconds) { return {kRate, 1, std::vector<float>(std::size_t(seconds * kRate))}; }

// Takes the buffer by value and fades before normalising, so the peak is set on what the fades
// leave. Looping sounds must not come through here, because faded edges would be heard as a gap at
// each repeat.
Audio finished(Audio audio, float peak = 0.8f) {
    fadeEdges(audio.samples, audio.rate, 0.002f, 0.01f);
    normalise(audio.samples, peak);
    return audio;
}

const Envelope kBlip{0.002f, 0.05f, 0.4f, 0.03f};

Audio menuChange() {
    Audio a = mono(0.14f);
    // The second tone starts at 0.045 s, just after the first one's 0.04 s, and 880 to 1175 Hz is
    // a rise of about a fourth.
    addTone(a.samples, kRate, 0, {Wave::Square, 880, 880, 0.04f, 0.4f, kBlip, 0, 0, 4000});
    addTone(a.samples, kRate, 0.045f, {Wave::Square, 1175, 1175, 0.05f, 0.4f, kBlip, 0, 0, 4000});
    return finished(a, 0.6f);
}

Audio menuSelect() {
    Audio a = mono(0.45f);
    // Root, fifth and octave (ratios 1, 1.5 and 2), started 0.05 s apart so that they ring over
    // each other.
    const float notes[] = {659, 988, 1319};
    for (int i = 0; i < 3; ++i) addBell(a.samples, kRate, i * 0.05f, notes[i], 0.3f, 0.4f);
    return finished(a, 0.7f);
}

Audio gameStart() {
    Audio a = mono(0.95f);
    // A major arpeggio over two octaves, one note every 0.06 s, so the last starts at 0.36 s.
    const int notes[] = {60, 64, 67, 72, 76, 79, 84};
    for (int i = 0; i < 7; ++i)
        addTone(a.samples, kRate, i * 0.06f,
                {Wave::Pulse25, noteFrequency(notes[i]), noteFrequency(notes[i]), 0.12f, 0.3f, kBlip, 0, 0, 5000});
    addNoise(a.samples, kRate, 0, {0.7f, 0.25f, 800, 6000, {0.3f, 0.2f, 0.3f, 0.2f}, 3});
    // The bell falls where an eighth note would start (7 * 0.06 = 0.42 s) and repeats the
    // arpeggio's top note.
    addBell(a.samples, kRate, 0.42f, noteFrequency(84), 0.5f, 0.35f);
    return finished(a);
}

Audio flap() {
    Audio a = mono(0.22f);
    addNoise(a.samples, kRate, 0, {0.12f, 0.8f, 2500, 500, {0.01f, 0.05f, 0.5f, 0.08f}, 5});
    addTone(a.samples, kRate, 0, {Wave::Sine, 160, 90, 0.08f, 0.35f, {0.002f, 0.05f, 0.2f, 0.04f}});
    return finished(a, 0.6f);
}

Audio wallImpact() {
    Audio a = mono(0.3f);
    // The falling sine carries the weight of the blow, and the much shorter noise burst on top
    // gives it a hard edge.
    addTone(a.samples, kRate, 0, {Wave::Sine, 140, 55, 0.18f, 0.9f, {0.001f, 0.1f, 0.1f, 0.1f}});
    addNoise(a.samples, kRate, 0, {0.05f, 0.6f, 3000, 600, {0.001f, 0.03f, 0.1f, 0.04f}, 11});
    return finished(a);
}

Audio foodPickup() {
    Audio a = mono(0.5f);
    addBell(a.samples, kRate, 0, noteFrequency(88), 0.35f, 0.5f);
    addBell(a.samples, kRate, 0.07f, noteFrequency(95), 0.4f, 0.5f);
    return finished(a, 0.7f);
}

Audio houndHit() {
    Audio a = mono(0.45f);
    addTone(a.samples, kRate, 0, {Wave::Saw, 720, 260, 0.32f, 0.5f, {0.005f, 0.1f, 0.6f, 0.08f}, 14, 0.6f, 2200});
    addTone(a.samples, kRate, 0, {Wave::Sine, 200, 80, 0.1f, 0.4f, {0.001f, 0.08f, 0.0f, 0.02f}});
    return finished(a);
}

Audio houndLand() {
    Audio a = mono(0.2f);
    addTone(a.samples, kRate, 0, {Wave::Sine, 110, 60, 0.09f, 0.7f, {0.001f, 0.06f, 0.1f, 0.05f}});
    addNoise(a.samples, kRate, 0.01f, {0.06f, 0.3f, 1800, 400, {0.001f, 0.04f, 0.1f, 0.03f}, 13});
    return finished(a, 0.55f);
}

Audio rideArrows() {
    Audio a = mono(2.0f);
    // The two noise layers sweep in opposite directions, one rising from 400 to 2400 and the
    // other, 0.3 s later, falling from 3000 to 900.
    addNoise(a.samples, kRate, 0, {1.7f, 0.8f, 400, 2400, {0.5f, 0.6f, 0.7f, 0.3f}, 17});
    addNoise(a.samples, kRate, 0.3f, {1.2f, 0.4f, 3000, 900, {0.4f, 0.4f, 0.5f, 0.3f}, 19});
    return finished(a, 0.6f);
}

Audio rideArrowsTwinkle() {
    Audio a = mono(1.6f);
    {
        // The fixed seed makes the random choice repeatable, so every run yields the same tune.
        NoiseSource pick(23);
        const int scale[] = {76, 79, 83, 84, 88, 91, 95, 96};
        for (int i = 0; i < 12; ++i) {
            // Maps -1 .. 1 to 0 .. 1 and then to an index. The factor 7.99 instead of 8 keeps a
            // draw of exactly 1 at index 7; a draw of 0 gives 3.995, so index 3 and note 84.
            const int note = scale[int((pick.next() * 0.5f + 0.5f) * 7.99f)];
            // The level falls with each bell but stays above zero: the last, i = 11, still has
            // 0.25 * 3/14, about 0.054.
            addBell(a.samples, kRate, i * 0.1f, noteFrequency(note), 0.35f, 0.25f * (1 - i / 14.0f));
        }
    }
    return finished(a, 0.6f);
}

// Loops until the tally ends: four ticks of alternating pitch per cycle.
Audio tally() {
    // Exactly four steps of 0.08 s, so the first tick of the next cycle follows the fourth at the
    // same spacing. Change the step and this length together.
    Audio a = mono(0.32f);
    for (int i = 0; i < 4; ++i)
        addTone(a.samples, kRate, i * 0.08f,
                {Wave::Square, i % 2 ? 1568.0f : 1319.0f, i % 2 ? 1568.0f : 1319.0f, 0.025f, 0.35f,
                 {0.001f, 0.02f, 0.0f, 0.02f}, 0, 0, 5000});
    // Only normalised, since the edge fades of finished() would disturb the loop point.
    normalise(a.samples, 0.55f);
    return a;
}

Audio ticker() {
    Audio a = mono(0.08f);
    addTone(a.samples, kRate, 0, {Wave::Square, 2093, 2093, 0.015f, 0.4f, {0.0005f, 0.012f, 0.0f, 0.01f}, 0, 0, 6000});
    return finished(a, 0.5f);
}

Audio checkpoint() {
    Audio a = mono(1.3f);
    const int notes[] = {67, 72, 76};
    for (int i = 0; i < 3; ++i)
        addTone(a.samples, kRate, i * 0.12f,
                {Wave::Square, noteFrequency(notes[i]), noteFrequency(notes[i]), i == 2 ? 0.6f : 0.1f, 0.3f,
                 {0.005f, 0.08f, 0.6f, 0.2f}, 5, i == 2 ? 0.15f : 0.0f, 3500});
    // Starts together with the third, long note (2 * 0.12 = 0.24 s) and sounds an octave above it,
    // 88 against 76.
    addBell(a.samples, kRate, 0.24f, noteFrequency(88), 0.8f, 0.2f);
    return finished(a);
}

Audio bubbles() {
    Audio a = mono(1.6f);
    NoiseSource pick(29);
    for (int i = 0; i < 9; ++i) {
        // The added 0.04 cancels the lowest draw, so a bubble starts 0 to 0.08 s into its 0.16 s
        // slot: never before time zero, and never ahead of the previous bubble.
        const float start = i * 0.16f + pick.next() * 0.04f + 0.04f;
        // Start pitch between 500 and 1200 Hz; the tone then glides up to 2.2 times that, for
        // example 850 to 1870.
        const float hz = 500 + (pick.next() * 0.5f + 0.5f) * 700;
        addTone(a.samples, kRate, start, {Wave::Sine, hz, hz * 2.2f, 0.05f, 0.4f, {0.002f, 0.03f, 0.2f, 0.02f}});
    }
    return finished(a, 0.6f);
}

Audio thunderCrack(std::uint32_t seed, float seconds) {
    Audio a = mono(seconds);
    addNoise(a.samples, kRate, 0, {0.12f, 1.0f, 7000, 1500, {0.001f, 0.1f, 0.3f, 0.1f}, seed});
    // The long roll scales with the requested length, so cracks of different durations keep their
    // shape. The layers use seed, seed + 1, seed + 2 and seed + 10 to seed + 15; keep callers'
    // seeds further apart than that, or cracks share noise.
    addNoise(a.samples, kRate, 0.05f, {seconds * 0.6f, 1.2f, 500, 90, {0.05f, 0.3f, 0.8f, seconds * 0.35f}, seed + 1});
    NoiseSource crackle(seed + 2);
    for (int i = 0; i < 6; ++i)
        addNoise(a.samples, kRate, 0.15f + i * 0.12f + crackle.next() * 0.04f,
                 {0.05f, 0.5f, 2500, 600, {0.001f, 0.04f, 0.1f, 0.05f}, seed + 10 + i});
    return finished(a, 0.9f);
}

// Rain with far-off rumbles; the rain's filters run over the loop twice so
// the end flows into the start.
Audio thunderAmbient() {
    constexpr float kSeconds = 14.0f;
    const std::size_t n = std::size_t(kSeconds * kRate);
    Audio a{kRate, 1, std::vector<float>(n)};
    NoiseSource noise(31);
    std::vector<float> raw(n);
    for (float& v : raw) v = noise.next();
    OnePoleLowPass low(3000, kRate), slow(250, kRate);
    // The first pass only brings the filters to the state they have at the loop's end; samples are
    // stored in the second, so the first sample continues from the last.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < n; ++i) {
            const float rain = low.process(raw[i]) * 0.35f;
            // Reads the same noise in strides of 7 so the rumble does not follow the rain. n is
            // 308700, a multiple of 7, so the index is back at 0 every 44100 steps and also at the
            // loop's end.
            const float rumble = slow.process(raw[(i * 7) % n]) * 1.6f;
            // The swell makes two whole sine cycles per loop, moving the rumble's gain between 0.2
            // and 1.0, and so meets itself at the seam.
            if (pass == 1) a.samples[i] = rain + rumble * (0.6f + 0.4f * std::sin(kTau * i / n * 2));
        }
    // Three seconds longer than the loop, to give the last rumble, which starts at 11 s, room to
    // die away.
    std::vector<float> rumbles(n + std::size_t(3 * kRate));
    for (int r = 0; r < 3; ++r)
        addNoise(rumbles, kRate, 2.0f + r * 4.5f, {1.8f, 0.9f, 300, 80, {0.6f, 0.5f, 0.6f, 1.2f}, 40u + r});
    // Wraps whatever lies beyond 14 s onto the start of the loop, so a rumble's tail carries over
    // the seam instead of being cut.
    for (std::size_t i = 0; i < rumbles.size(); ++i) a.samples[i % n] += rumbles[i];
    normalise(a.samples, 0.7f);
    return a;
}

Audio ufoLaser() {
    Audio a = mono(0.4f);
    addTone(a.samples, kRate, 0, {Wave::Square, 1800, 260, 0.28f, 0.45f, {0.002f, 0.05f, 0.7f, 0.08f}, 30, 0.4f, 4500});
    addTone(a.samples, kRate, 0, {Wave::Sine, 2400, 400, 0.25f, 0.3f, {0.002f, 0.05f, 0.6f, 0.08f}});
    return finished(a, 0.7f);
}

}  // namespace

// Pairs each path with its synthesizer; nothing is computed until a job's function is called. The
// three thunder cracks need lambdas to bind their seed and length.
std::vector<SoundJob> effectJobs() {
    return {
        {"sounds/thunderambient.ogg", thunderAmbient},
        {"sounds/menuchange.ogg", menuChange},
        {"sounds/menuselect.ogg", menuSelect},
        {"sounds/gamestart.ogg", gameStart},
        {"sounds/flap.ogg", flap},
        {"sounds/wallimpact.ogg", wallImpact},
        {"sounds/foodpickup.ogg", foodPickup},
        {"sounds/houndhit.ogg", houndHit},
        {"sounds/houndland.ogg", houndLand},
        {"sounds/ridearrows.ogg", rideArrows},
        {"sounds/ridearrowstwinkle.ogg", rideArrowsTwinkle},
        {"sounds/tally.ogg", tally},
        {"sounds/ticker.ogg", ticker},
        {"sounds/checkpoint.ogg", checkpoint},
        {"sounds/bubbles.ogg", bubbles},
        {"sounds/thundercrack1.ogg", [] { return thunderCrack(101, 2.2f); }},
        {"sounds/thundercrack2.ogg", [] { return thunderCrack(202, 2.6f); }},
        {"sounds/thundercrack3.ogg", [] { return thunderCrack(303, 1.8f); }},
        {"sounds/ufolaser.ogg", ufoLaser},
    };
}

std::vector<SoundJob> soundJobs() {
    std::vector<SoundJob> jobs = musicJobs();
    // The temporary list lives until the loop ends, so its jobs can be moved out. Music jobs come
    // first, then the effects.
    for (SoundJob& job : effectJobs()) jobs.push_back(std::move(job));
    return jobs;
}

}  // namespace content
