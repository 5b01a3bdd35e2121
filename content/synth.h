// Synthesizer building blocks shared by the music and the sound effects:
// oscillators, envelopes, noise and simple filters.
#pragma once

#include <cstdint>
#include <vector>

namespace content::synth {

constexpr float kTau = 6.2831853f;

float noteFrequency(int midiNote);

enum class Wave { Sine, Triangle, Square, Pulse25, Saw };

// Naive waveforms at a phase in cycles; the instruments soften them with
// low-pass filters.
float oscillator(Wave wave, float phase);

struct Envelope {
    float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.1f;  // seconds, level
    float at(float t, float held) const;                                 // held: note length
};

class OnePoleLowPass {
public:
    explicit OnePoleLowPass(float cutoff, int rate);
    void setCutoff(float cutoff, int rate);
    float process(float in);

private:
    float coefficient_ = 0;
    float state_ = 0;
};

class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) : state_(seed | 1u) {}
    float next();  // -1 .. 1

private:
    std::uint32_t state_;
};

// A tone with a pitch sweep and an envelope, added into `out` (mono).
struct Tone {
    Wave wave = Wave::Sine;
    float startHz = 440, endHz = 440;
    float seconds = 0.2f;
    float volume = 0.5f;
    Envelope envelope;
    float vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
    float cutoff = 0;                       // 0: unfiltered
};
void addTone(std::vector<float>& out, int rate, float startSeconds, const Tone& tone);

// Filtered noise burst: band set by the low-pass cutoff sweep.
struct NoiseBurst {
    float seconds = 0.2f;
    float volume = 0.5f;
    float startCutoff = 4000, endCutoff = 4000;
    Envelope envelope;
    std::uint32_t seed = 1;
    bool highPass = false;
};
void addNoise(std::vector<float>& out, int rate, float startSeconds, const NoiseBurst& burst);

// Bell from a few inharmonic partials.
void addBell(std::vector<float>& out, int rate, float startSeconds, float hz, float seconds, float volume);

void normalise(std::vector<float>& samples, float peak);
void fadeEdges(std::vector<float>& samples, int rate, float inSeconds, float outSeconds);

}  // namespace content::synth
