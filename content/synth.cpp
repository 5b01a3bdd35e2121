// Synthesizer building blocks.
#include "content/synth.h"

#include <algorithm>
#include <cmath>

namespace content::synth {

// Note 69 is the 440 Hz reference and twelve notes double the pitch, so 81 gives 880 and 57 gives
// 220. The float divisor keeps single semitones from being lost to integer division.
float noteFrequency(int midiNote) { return 440.0f * std::pow(2.0f, (midiNote - 69) / 12.0f); }

float oscillator(Wave wave, float phase) {
    // floor, unlike truncation, also wraps negative phases upwards: -0.25 becomes 0.75.
    const float p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine: return std::sin(kTau * p);
        // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back; p = 0.25 and p = 0.75 both give
        // 0.
        case Wave::Triangle: return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
        case Wave::Square: return p < 0.5f ? 0.8f : -0.8f;
        case Wave::Pulse25: return p < 0.25f ? 0.8f : -0.8f;
        case Wave::Saw: return 2 * p - 1;
    }
    return 0;
}

float Envelope::at(float t, float held) const {
    if (t < 0) return 0;
    float level;
    // The strict comparisons let a zero attack or decay skip its branch, so neither division sees
    // a zero divisor.
    if (t < attack)
        level = t / attack;
    else if (t < attack + decay)
        level = 1 - (1 - sustain) * (t - attack) / decay;
    else
        level = sustain;
    if (t > held) {
        // The release starts from the level reached when the note ended, which may be below
        // sustain for a short note. Passing held + 1 keeps the inner call out of this branch. With
        // attack 0.1 and held 0.05 the level is 0.5, and halfway through the release it is 0.5 *
        // 0.25 = 0.125.
        const float releaseLevel = at(held, held + 1);
        const float r = (t - held) / release;
        return r >= 1 ? 0 : releaseLevel * (1 - r) * (1 - r);
    }
    return level;
}

OnePoleLowPass::OnePoleLowPass(float cutoff, int rate) { setCutoff(cutoff, rate); }

void OnePoleLowPass::setCutoff(float cutoff, int rate) {
    // The cutoff is capped at 0.45 of the sample rate, where the coefficient is about 0.94. state_
    // is left alone, so addNoise can move the cutoff at each sample without restarting the filter.
    coefficient_ = 1 - std::exp(-kTau * std::min(cutoff, rate * 0.45f) / rate);
}

float OnePoleLowPass::process(float in) {
    state_ += coefficient_ * (in - state_);
    return state_;
}

float NoiseSource::next() {
    // A xorshift step turns zero into zero forever; the constructor's seed | 1 rules that state
    // out. It also makes seeds 2 and 3 give the same sequence.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The upper 24 bits fit a float exactly; dividing by 2^23 and subtracting 1 gives -1 up to
    // just below 1.
    return (state_ >> 8) / 8388608.0f - 1.0f;
}

namespace {

void addSample(std::vector<float>& out, long index, float value) {
    // The buffer does not grow: samples before its start or past its end are dropped, and the rest
    // mix with what is already there.
    if (index >= 0 && index < static_cast<long>(out.size())) out[index] += value;
}

}  // namespace

void addTone(std::vector<float>& out, int rate, float startSeconds, const Tone& tone) {
    const long start = std::lround(startSeconds * rate);
    // The release is rendered after the held length: 0.2 s plus 0.1 s at 44100 Hz makes 13230
    // samples.
    const long count = std::lround((tone.seconds + tone.envelope.release) * rate);
    OnePoleLowPass filter(tone.cutoff > 0 ? tone.cutoff : rate, rate);
    float phase = 0;
    for (long i = 0; i < count; ++i) {
        const float t = float(i) / rate;
        const float progress = std::min(1.0f, t / tone.seconds);
        // The sweep is geometric, so 220 to 880 Hz passes 440 halfway. Both ends must be above
        // zero. Progress stops at 1, so the release stays at endHz.
        float hz = tone.startHz * std::pow(tone.endHz / tone.startHz, progress);
        if (tone.vibratoDepth > 0)
            hz *= std::pow(2.0f, tone.vibratoDepth / 12.0f * std::sin(kTau * tone.vibratoHz * t));
        // Summing the phase, instead of computing hz * t, keeps the waveform continuous while the
        // pitch moves.
        phase += hz / rate;
        float v = oscillator(tone.wave, phase);
        if (tone.cutoff > 0) v = filter.process(v);
        addSample(out, start + i, v * tone.volume * tone.envelope.at(t, tone.seconds));
    }
}

void addNoise(std::vector<float>& out, int rate, float startSeconds, const NoiseBurst& burst) {
    const long start = std::lround(startSeconds * rate);
    const long count = std::lround((burst.seconds + burst.envelope.release) * rate);
    NoiseSource noise(burst.seed);
    // Two one-pole stages in series give a steeper slope than one. Each keeps its own state, so
    // they need separate objects.
    OnePoleLowPass filter(burst.startCutoff, rate), second(burst.startCutoff, rate);
    for (long i = 0; i < count; ++i) {
        const float t = float(i) / rate;
        const float progress = std::min(1.0f, t / burst.seconds);
        const float cutoff = burst.startCutoff * std::pow(burst.endCutoff / burst.startCutoff, progress);
        filter.setCutoff(cutoff, rate);
        second.setCutoff(cutoff, rate);
        const float n = noise.next();
        const float low = second.process(filter.process(n));
        // The high-pass is what remains of the raw noise after its low-passed part is subtracted.
        const float v = burst.highPass ? n - low : low;
        addSample(out, start + i, v * burst.volume * burst.envelope.at(t, burst.seconds));
    }
}

void addBell(std::vector<float>& out, int rate, float startSeconds, float hz, float seconds, float volume) {
    // Each row holds a frequency ratio, a level and a decay speed, so the higher partials are
    // quieter and die sooner.
    static const float kPartials[][3] = {{1.0f, 1.0f, 1.0f}, {2.0f, 0.5f, 1.6f}, {3.01f, 0.3f, 2.4f}, {4.2f, 0.18f, 3.5f}};
    const long start = std::lround(startSeconds * rate);
    const long count = std::lround(seconds * rate);
    for (long i = 0; i < count; ++i) {
        const float t = float(i) / rate;
        float v = 0;
        // Decay scales with the bell's length: at t = seconds the first partial is down to
        // exp(-4), about 0.018 of its level.
        for (const auto& p : kPartials) v += std::sin(kTau * hz * p[0] * t) * p[1] * std::exp(-t * p[2] * 4.0f / seconds);
        const float attack = std::min(1.0f, t / 0.002f);
        addSample(out, start + i, v * volume * attack);
    }
}

void normalise(std::vector<float>& samples, float peak) {
    float largest = 0;
    for (float s : samples) largest = std::max(largest, std::abs(s));
    // An empty or silent buffer stays as it is, which also avoids dividing by zero.
    if (largest <= 0) return;
    for (float& s : samples) s *= peak / largest;
}

void fadeEdges(std::vector<float>& samples, int rate, float inSeconds, float outSeconds) {
    const long in = std::lround(inSeconds * rate), out = std::lround(outSeconds * rate);
    const long n = static_cast<long>(samples.size());
    // Gains start at 0, so a four-sample fade uses 0, 0.25, 0.5 and 0.75. A zero-length fade skips
    // its loop and the division. Fades longer than the buffer are cut off at its end, and
    // overlapping ones multiply.
    for (long i = 0; i < std::min(in, n); ++i) samples[i] *= float(i) / in;
    for (long i = 0; i < std::min(out, n); ++i) samples[n - 1 - i] *= float(i) / out;
}

}  // namespace content::synth
