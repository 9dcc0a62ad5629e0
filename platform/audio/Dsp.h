#pragma once
// The building blocks the synthesiser plays its clips with: a mixing buffer,
// wavetable tones with envelopes, filtered noise, an echo, and the finishing
// steps (trim, normalise, edge fades) that keep every clip free of clicks and
// below full scale. Everything is deterministic: the same call makes the same
// samples on every run.

#include "platform/audio/AudioClip.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace platform::audio::dsp {

constexpr int kRate = 44100;

std::size_t Frames(double seconds);
// Equal-tempered pitch; 69 is A4 = 440 Hz.
double MidiToHz(double note);

// A mono or stereo buffer of a fixed length; adds past the end are dropped.
class Mix {
public:
    Mix(double seconds, int channels);
    std::size_t frames() const { return m_frames; }
    int channels() const { return m_channels; }
    double seconds() const { return static_cast<double>(m_frames) / kRate; }
    std::vector<float>& samples() { return m_samples; }
    const std::vector<float>& samples() const { return m_samples; }
    // left/right gains apply to a stereo buffer; a mono one ignores them.
    void Add(std::size_t frame, float value, float left, float right) {
        if (frame >= m_frames) return;
        if (m_channels == 1) {
            m_samples[frame] += value;
            return;
        }
        m_samples[frame * 2] += value * left;
        m_samples[frame * 2 + 1] += value * right;
    }
    // Adds another buffer of the same channel count from `startFrame` on.
    void AddFrom(const Mix& other, float gain, std::size_t startFrame = 0);
    // Shortens the buffer to `frames` (never lengthens it).
    void Truncate(std::size_t frames);

private:
    int m_channels;
    std::size_t m_frames;
    std::vector<float> m_samples;
};

// Constant-power pan gains; pan -1 is left, 0 centre, 1 right.
struct Pan {
    float left;
    float right;
    static Pan At(float pan);
};

// One cycle of a periodic wave, built from the amplitudes of its harmonics
// (the first is the fundamental), looked up with linear interpolation.
class Wavetable {
public:
    explicit Wavetable(std::initializer_list<float> harmonics);
    static constexpr std::size_t kSize = 4096;  // a power of two: indices wrap by masking
    // phase in cycles, any value above -64 (wrapped).
    float At(double phase) const {
        const double position = (phase + 64.0) * kSize;
        const auto whole = static_cast<std::int64_t>(position);  // signed: one instruction
        const auto fraction = static_cast<float>(position - static_cast<double>(whole));
        const auto index = static_cast<std::size_t>(whole) & (kSize - 1);
        return m_table[index] + (m_table[index + 1] - m_table[index]) * fraction;
    }

private:
    std::vector<float> m_table;  // kSize + 1 values: the last repeats the first
};

const Wavetable& Sine();
const Wavetable& Soft();     // sine with a little second and third harmonic: bells, notes
const Wavetable& Pluck();    // triangle-like, odd harmonics falling fast
const Wavetable& Warm();     // gently filtered saw: pads
const Wavetable& Brass();    // bright, many harmonics: fanfares
const Wavetable& Square();   // soft square: the coin, the battle bass and lead

// Linear attack, optional hold, exponential decay towards the sustain level,
// and a smooth (S-shaped) release that reaches zero exactly at the note's end.
struct Envelope {
    double attack = 0.005;    // seconds
    double hold = 0;          // seconds at full level after the attack
    double decay = 0.2;       // time constant of the decay, seconds
    float sustain = 0;        // level the decay approaches
    double release = 0.02;    // seconds, taken from the end of the note
};

// An envelope played sample by sample over a note of a given length; it
// multiplies rather than calls exp, since music loops run it millions of times.
class EnvelopeRun {
public:
    EnvelopeRun(const Envelope& env, double length);
    float Next() {
        const std::size_t n = m_n++;
        if (n >= m_frames) return 0;
        double level;
        if (n < m_attackEnd) {
            level = static_cast<double>(n) / static_cast<double>(m_attackEnd);
        } else if (n < m_decayStart) {
            level = 1;
        } else {
            level = m_sustain + (1.0 - m_sustain) * m_decayed;
            m_decayed *= m_decayStep;
        }
        if (n >= m_releaseStart) {
            const double x = static_cast<double>(n - m_releaseStart + 1) * m_releaseScale;
            level *= 1.0 - x * x * (3.0 - 2.0 * x);
        }
        return static_cast<float>(level);
    }

private:
    std::size_t m_n = 0;
    std::size_t m_attackEnd;
    std::size_t m_decayStart;
    std::size_t m_releaseStart;
    std::size_t m_releaseFrames;
    double m_releaseScale;    // 1 / m_releaseFrames
    std::size_t m_frames;
    double m_sustain;
    double m_decayed = 1.0;   // exp(-time since decay start / decay)
    double m_decayStep;
};

struct Tone {
    double start = 0;         // seconds into the buffer
    double length = 0.3;      // seconds; the tone is silent outside
    double hz = 440;
    double hzEnd = 0;         // > 0: slide to this pitch...
    double glide = 0;         // ...with this time constant (0: evenly, in log pitch, over the length)
    const Wavetable* wave = nullptr;  // null: Sine()
    float gain = 0.5f;
    float pan = 0;
    Envelope env;
    double vibratoHz = 0;
    double vibratoDepth = 0;  // fraction of the pitch
    double fmRatio = 0;       // > 0: a sine modulator at hz * fmRatio (bells, tines)
    double fmIndex = 0;
    double fmDecay = 0.1;     // time constant of the modulation depth, seconds
};
void AddTone(Mix& mix, const Tone& tone);

// Shorthands for the common case: an envelope by its four numbers, and a
// steady tone (slides, vibrato and modulation are set on the result).
Envelope Shape(double attack, double decay, float sustain = 0, double release = 0.02);
Tone MakeTone(const Wavetable& wave, double start, double length, double hz, float gain, const Envelope& env,
              float pan = 0);

// Several steady voices sharing one tone's start, length, wave, gain and
// envelope (its pitch, slide, vibrato and modulation are not used): a chord
// played as one, several times cheaper than a tone per voice.
struct Voice {
    double hz;
    float pan;
};
void AddChord(Mix& mix, const Tone& shape, std::span<const Voice> voices);

// White noise through a resonant band-pass (or low-pass) filter whose centre
// slides from hz to hzEnd over the burst (evenly in log pitch).
struct NoiseBurst {
    enum class Filter { BandPass, LowPass, HighPass };
    double start = 0;
    double length = 0.1;
    double hz = 2000;
    double hzEnd = 0;         // 0: no slide
    double q = 1.0;
    Filter filter = Filter::BandPass;
    float gain = 0.5f;
    float pan = 0;
    Envelope env;
    std::uint32_t seed = 1;
};
void AddNoise(Mix& mix, const NoiseBurst& burst);

// Feedback delay per channel; `wet` is the level of the echoes added to the dry sound.
void Echo(Mix& mix, double delayLeft, double delayRight, float feedback, float wet);
// One-pole low-pass over the whole buffer.
void LowPass(Mix& mix, double hz);

float Peak(const std::vector<float>& samples);
// Cuts the tail once everything after it stays below `threshold`.
void TrimTail(Mix& mix, float threshold);
// Scales so the loudest sample is `peak` (a silent buffer stays silent).
void Normalise(Mix& mix, float peak);
// Raised-cosine fades over the first and last seconds; the end samples become 0.
void FadeEdges(Mix& mix, double fadeIn, double fadeOut);

// The finishing steps in order: optionally trim the silent tail, normalise to
// `peak`, fade the edges; then the clip.
struct Finish {
    float peak = 0.7f;
    double fadeIn = 0.002;
    double fadeOut = 0.01;
    bool trim = true;
};
AudioClip MakeClip(std::string name, Mix mix, const Finish& finish);

}  // namespace platform::audio::dsp
