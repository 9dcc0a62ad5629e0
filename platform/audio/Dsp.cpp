/*
 * Renders sound into a float buffer and turns the result into a clip. Tones, chords and noise each
 * walk their frames once, multiplying a source by an envelope and adding to what the buffer
 * already holds, so layers can be laid in any order. Echo and the low-pass then rework the whole
 * buffer in place. MakeClip comes last, since it sets the final level and edges. Times are given
 * in seconds and become frame counts at kRate through Frames.
 */
#include "platform/audio/Dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::audio::dsp {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Small, fast and repeatable: the same seed gives the same noise on every run.
class NoiseSource {
public:
    // Zero is replaced because the shifts and xors would keep a zero state at zero for ever.
    explicit NoiseSource(std::uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and the subtraction centres it on zero:
        // a state of 2^31 gives 0.
        return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t m_state;
};

// Resonant two-pole filter (the usual audio cookbook forms).
class Biquad {
public:
    // Recomputes the coefficients but leaves the sample history alone, so the filter can be
    // retuned in the middle of a sound without restarting. The clamp keeps the frequency below
    // half the sample rate (at most 19845 Hz), and the floor on q keeps the division for alpha
    // finite.
    void Set(NoiseBurst::Filter kind, double hz, double q) {
        hz = std::clamp(hz, 20.0, kRate * 0.45);
        q = std::max(q, 0.1);
        const double w0 = kTwoPi * hz / kRate;
        const double cosW = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * q);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (kind) {
        case NoiseBurst::Filter::BandPass: b0 = alpha; b1 = 0; b2 = -alpha; break;
        case NoiseBurst::Filter::LowPass: b0 = (1 - cosW) / 2; b1 = 1 - cosW; b2 = b0; break;
        case NoiseBurst::Filter::HighPass: b0 = (1 + cosW) / 2; b1 = -(1 + cosW); b2 = b0; break;
        }
        // Dividing everything by a0 here spares Process a division per sample.
        const double a0 = 1 + alpha;
        m_b0 = b0 / a0;
        m_b1 = b1 / a0;
        m_b2 = b2 / a0;
        m_a1 = -2 * cosW / a0;
        m_a2 = (1 - alpha) / a0;
    }
    float Process(float x) {
        const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return static_cast<float>(y);
    }

private:
    double m_b0 = 0, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

}  // namespace

std::size_t Frames(double seconds) {
    // Non-positive times become 0 before the cast, since a negative value has no unsigned frame
    // count. 0.25 s gives 11025 frames.
    return seconds <= 0 ? 0 : static_cast<std::size_t>(std::lround(seconds * kRate));
}

// Twelve notes up doubles the pitch: note 81 is 880 Hz.
double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// The sample count uses the two members before it, so their declaration order in the class
// matters. Channel counts below 2 become mono and larger ones stereo.
Mix::Mix(double seconds, int channels)
    : m_channels(channels < 2 ? 1 : 2),
      m_frames(Frames(seconds)),
      m_samples(m_frames * static_cast<std::size_t>(m_channels), 0.0f) {}

void Mix::AddFrom(const Mix& other, float gain, std::size_t startFrame) {
    if (other.m_channels != m_channels || startFrame >= m_frames) return;
    // Counts samples, not frames: with 100 stereo frames left and a longer source, 200 values are
    // added. The early return above keeps the subtraction from wrapping.
    const std::size_t count = std::min(other.m_frames, m_frames - startFrame) * m_channels;
    const std::size_t offset = startFrame * m_channels;
    for (std::size_t i = 0; i < count; ++i) m_samples[offset + i] += other.m_samples[i] * gain;
}

void Mix::Truncate(std::size_t frames) {
    if (frames >= m_frames) return;
    m_frames = frames;
    m_samples.resize(m_frames * static_cast<std::size_t>(m_channels));
}

Pan Pan::At(float pan) {
    // Maps -1..1 onto a quarter circle, so the squares of the two gains add up to 1. Centre is 45
    // degrees, about 0.707 on each side.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4.0;
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

Wavetable::Wavetable(std::initializer_list<float> harmonics) : m_table(Wavetable::kSize + 1, 0.0f) {
    for (std::size_t i = 0; i < Wavetable::kSize; ++i) {
        const double x = kTwoPi * static_cast<double>(i) / Wavetable::kSize;
        double value = 0;
        int n = 1;
        // n counts harmonics, so a zero amplitude still takes its place: {1, 0, 0.3} is the
        // fundamental plus the third harmonic.
        for (float amplitude : harmonics) value += amplitude * std::sin(n++ * x);
        m_table[i] = static_cast<float>(value);
    }
    // Scale to a unit peak so every wave plays at the gain it is given.
    float peak = 0;
    for (float v : m_table) peak = std::max(peak, std::abs(v));
    if (peak > 0) {
        for (float& v : m_table) v /= peak;
    }
    // Copied after scaling so that it matches the scaled first value; At reads one entry beyond
    // its index and needs this at the end of the cycle.
    m_table[Wavetable::kSize] = m_table[0];
}

// The tables here are built on first use and last until the program ends, so a Tone may keep a
// pointer to one.
const Wavetable& Sine() {
    static const Wavetable table{1.0f};
    return table;
}
const Wavetable& Soft() {
    static const Wavetable table{1.0f, 0.22f, 0.06f};
    return table;
}
const Wavetable& Pluck() {
    static const Wavetable table{1.0f, 0.0f, 0.11f, 0.0f, 0.04f, 0.0f, 0.02f};
    return table;
}
const Wavetable& Warm() {
    static const Wavetable table{1.0f, 0.45f, 0.25f, 0.14f, 0.08f, 0.05f, 0.03f};
    return table;
}
const Wavetable& Brass() {
    static const Wavetable table{1.0f, 0.7f, 0.55f, 0.4f, 0.3f, 0.2f, 0.13f, 0.08f, 0.05f, 0.03f};
    return table;
}
const Wavetable& Square() {
    static const Wavetable table{1.0f, 0.0f, 0.3f, 0.0f, 0.15f, 0.0f, 0.08f, 0.0f, 0.04f};
    return table;
}

// Converts the envelope's times to frame positions once, leaving Next with comparisons and
// multiplications. A zero decay gives a step of 0: one frame at full level, then the sustain
// level.
EnvelopeRun::EnvelopeRun(const Envelope& env, double length)
    : m_attackEnd(Frames(std::max(0.0, env.attack))),
      m_decayStart(m_attackEnd + Frames(std::max(0.0, env.hold))),
      m_frames(Frames(length)),
      m_sustain(env.sustain),
      m_decayStep(env.decay > 0 ? std::exp(-1.0 / (env.decay * kRate)) : 0.0) {
    // A release longer than the note is cut to the note's length. A 0.1 s note with a 0.2 s
    // release fades over all its 4410 frames, overlapping the attack.
    m_releaseFrames = std::min(m_frames, Frames(std::max(0.0, env.release)));
    m_releaseStart = m_frames - m_releaseFrames;
    m_releaseScale = m_releaseFrames > 0 ? 1.0 / static_cast<double>(m_releaseFrames) : 0.0;
}

namespace {

// Pitch, sample by sample, of a tone that may slide: exponentially towards
// hzEnd with a time constant, or evenly in log pitch over the note.
class PitchRun {
public:
    // A missing end pitch wins over the rest, then a positive glide selects the exponential
    // approach, otherwise the sweep. The positive test also protects the ratio used by the sweep.
    PitchRun(double hz, double hzEnd, double glide, double length) : m_hz(hz), m_target(hzEnd) {
        if (hzEnd <= 0 || hz <= 0) {
            m_mode = Mode::Fixed;
        } else if (glide > 0) {
            m_mode = Mode::Glide;
            m_step = std::exp(-1.0 / (glide * kRate));
            // Only the distance to the target decays: from 600 to 400 Hz the offset starts at 200
            // and is about 74 after one time constant, giving 474 Hz.
            m_offset = hz - hzEnd;
        } else {
            m_mode = Mode::Sweep;
            // At least one frame, so a zero length does not divide by zero. An octave sweep from
            // 440 to 880 Hz passes about 622 Hz halfway.
            const double frames = std::max(1.0, length * kRate);
            m_step = std::pow(hzEnd / hz, 1.0 / frames);
        }
    }
    double Next() {
        // Taken before the step, so the first sample has the starting pitch.
        const double hz = m_mode == Mode::Glide ? m_target + m_offset : m_hz;
        switch (m_mode) {
        case Mode::Fixed: break;
        case Mode::Glide: m_offset *= m_step; break;
        case Mode::Sweep:
            // Stops at the target: a sweep never overshoots past the note's length.
            m_hz = (m_step > 1) ? std::min(m_hz * m_step, m_target) : std::max(m_hz * m_step, m_target);
            break;
        }
        return hz;
    }

private:
    enum class Mode { Fixed, Glide, Sweep };
    Mode m_mode = Mode::Fixed;
    double m_hz;
    double m_target;
    double m_step = 1;
    double m_offset = 0;
};

// Keeps a phase in [0, 1); the floor runs only when a cycle completes.
double Advance(double phase, double cycles) {
    phase += cycles;
    return phase >= 1.0 ? phase - std::floor(phase) : phase;
}

}  // namespace

// Runs pitch, vibrato, modulation and envelope side by side, one step per frame, and adds the
// product to the buffer.
void AddTone(Mix& mix, const Tone& tone) {
    const Wavetable& sine = Sine();
    const Wavetable& wave = tone.wave ? *tone.wave : sine;
    const Pan pan = Pan::At(tone.pan);
    const std::size_t first = Frames(tone.start);
    // A start beyond the buffer gives 0 frames; without the test the unsigned subtraction would
    // wrap to a huge count. The envelope below still uses the full length, so a tone cut off by
    // the buffer's end is not released early.
    const std::size_t count = std::min(Frames(tone.length), mix.frames() > first ? mix.frames() - first : 0);
    EnvelopeRun env(tone.env, tone.length);
    PitchRun pitch(tone.hz, tone.hzEnd, tone.glide, tone.length);
    const bool fm = tone.fmRatio > 0;
    const double fmStep = fm && tone.fmDecay > 0 ? std::exp(-1.0 / (tone.fmDecay * kRate)) : 0.0;
    // The table is read by cycles rather than radians, hence the division: an index of 2 swings
    // the phase by about 0.32 cycles.
    double fmIndex = tone.fmIndex / kTwoPi;  // in cycles of the carrier
    const bool vibrato = tone.vibratoDepth > 0;
    const std::size_t vibratoRamp = Frames(0.25);  // vibrato fades in so short notes stay steady
    double phase = 0;
    double modPhase = 0;
    double vibratoPhase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        double hz = pitch.Next();
        if (vibrato) {
            const double depth = tone.vibratoDepth * std::min(1.0, static_cast<double>(i) / vibratoRamp);
            hz *= 1.0 + depth * sine.At(vibratoPhase);
            vibratoPhase = Advance(vibratoPhase, tone.vibratoHz / kRate);
        }
        // Modulation shifts only where the table is read. The carrier's own phase advances
        // undisturbed, so the pitch does not drift.
        double readPhase = phase;
        if (fm) {
            readPhase += fmIndex * sine.At(modPhase);
            // Uses the current pitch, slide and vibrato included, so the modulator keeps its ratio
            // to the carrier.
            modPhase = Advance(modPhase, hz * tone.fmRatio / kRate);
            fmIndex *= fmStep;
        }
        const float value = wave.At(readPhase) * env.Next() * tone.gain;
        mix.Add(first + i, value, pan.left, pan.right);
        phase = Advance(phase, hz / kRate);
    }
}

Envelope Shape(double attack, double decay, float sustain, double release) {
    Envelope env;
    env.attack = attack;
    env.decay = decay;
    env.sustain = sustain;
    env.release = release;
    return env;
}

Tone MakeTone(const Wavetable& wave, double start, double length, double hz, float gain, const Envelope& env,
              float pan) {
    Tone tone;
    tone.start = start;
    tone.length = length;
    tone.hz = hz;
    // Stores the address only, so the wave must outlive the tone.
    tone.wave = &wave;
    tone.gain = gain;
    tone.pan = pan;
    tone.env = env;
    return tone;
}

// One envelope value per frame serves all voices, which is where the saving over separate tones
// comes from. Pitches are steady, so each voice's phase step is worked out once before the loop.
void AddChord(Mix& mix, const Tone& shape, std::span<const Voice> voices) {
    const Wavetable& wave = shape.wave ? *shape.wave : Sine();
    const std::size_t first = Frames(shape.start);
    const std::size_t count = std::min(Frames(shape.length), mix.frames() > first ? mix.frames() - first : 0);
    std::vector<double> phases(voices.size(), 0.0);
    std::vector<double> steps;
    std::vector<Pan> pans;
    for (const Voice& voice : voices) {
        steps.push_back(voice.hz / kRate);
        pans.push_back(Pan::At(voice.pan));
    }
    EnvelopeRun env(shape.env, shape.length);
    auto& samples = mix.samples();
    const bool stereo = mix.channels() == 2;
    for (std::size_t i = 0; i < count; ++i) {
        const float level = env.Next() * shape.gain;
        float left = 0;
        float right = 0;
        for (std::size_t v = 0; v < phases.size(); ++v) {
            const float value = wave.At(phases[v]);
            left += value * pans[v].left;
            right += value * pans[v].right;
            phases[v] = Advance(phases[v], steps[v]);
        }
        const std::size_t frame = first + i;
        if (stereo) {
            samples[frame * 2] += left * level;
            samples[frame * 2 + 1] += right * level;
        } else {
            // In mono the two pan gains are averaged, so pan still affects level: a centred voice
            // is scaled by about 0.707 and a hard-left one by 0.5. AddTone, going through
            // Mix::Add, ignores pan in mono.
            samples[frame] += (left + right) * 0.5f * level;
        }
    }
}

void AddNoise(Mix& mix, const NoiseBurst& burst) {
    NoiseSource noise(burst.seed);
    Biquad filter;
    const Pan pan = Pan::At(burst.pan);
    const std::size_t first = Frames(burst.start);
    const std::size_t count = std::min(Frames(burst.length), mix.frames() > first ? mix.frames() - first : 0);
    EnvelopeRun env(burst.env, burst.length);
    PitchRun centre(burst.hz, burst.hzEnd, 0, burst.length);
    constexpr std::size_t kRetune = 32;  // frames between filter updates while sliding
    for (std::size_t i = 0; i < count; ++i) {
        // Advanced on every frame, although the filter reads it only on some, so that the slide
        // lasts the whole burst.
        const double hz = centre.Next();
        // Frame 0 meets the test, so the filter has coefficients before its first sample. Later
        // updates come about every 0.7 ms, sparing the sine and cosine in between.
        if (i % kRetune == 0) filter.Set(burst.filter, hz, burst.q);
        const float value = filter.Process(noise.Next()) * env.Next() * burst.gain;
        mix.Add(first + i, value, pan.left, pan.right);
    }
}

// Echoes beyond the end of the buffer are lost, so the mix must already have room for the tail. A
// mono buffer uses delayLeft.
void Echo(Mix& mix, double delayLeft, double delayRight, float feedback, float wet) {
    auto& samples = mix.samples();
    const int channels = mix.channels();
    const std::size_t frames = mix.frames();
    for (int c = 0; c < channels; ++c) {
        // At least one frame, so that the line is read at a position already filled in.
        const std::size_t delay = std::max<std::size_t>(1, Frames(c == 0 ? delayLeft : delayRight));
        std::vector<float> line(frames, 0.0f);  // dry plus every echo so far
        for (std::size_t n = 0; n < frames; ++n) {
            const float dry = samples[n * channels + c];
            line[n] = dry + (n >= delay ? feedback * line[n - delay] : 0.0f);
            // Subtracting dry leaves only the echoes, so wet does not alter the direct sound. A
            // single 1.0 with feedback 0.5 and wet 0.4 echoes at 0.2, then 0.1.
            samples[n * channels + c] = dry + wet * (line[n] - dry);
        }
    }
}

void LowPass(Mix& mix, double hz) {
    // The share of the previous output kept at each step: at 1000 Hz about 0.87, so a new sample
    // contributes 0.13. The two shares add up to 1, which leaves a constant level unchanged once
    // settled.
    const auto a = static_cast<float>(std::exp(-kTwoPi * hz / kRate));
    auto& samples = mix.samples();
    const int channels = mix.channels();
    for (int c = 0; c < channels; ++c) {
        // Reset for each channel, so left does not leak into right.
        float z = 0;
        for (std::size_t n = 0; n < mix.frames(); ++n) {
            float& s = samples[n * channels + c];
            z = s * (1.0f - a) + z * a;
            s = z;
        }
    }
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

// Scans single samples backwards, so a sound in either channel keeps the frame. The count is then
// rounded up to whole frames: 7 stereo samples make 4 frames. Truncate ignores a result longer
// than the buffer.
void TrimTail(Mix& mix, float threshold) {
    const auto& samples = mix.samples();
    std::size_t last = samples.size();
    while (last > 0 && std::abs(samples[last - 1]) < threshold) --last;
    const auto channels = static_cast<std::size_t>(mix.channels());
    // Keep a few milliseconds past the last audible sample for the fade-out.
    mix.Truncate((last + channels - 1) / channels + Frames(0.005));
}

void Normalise(Mix& mix, float peak) {
    const float current = Peak(mix.samples());
    // Silence has no peak to divide by.
    if (current <= 0) return;
    const float scale = peak / current;
    for (float& s : mix.samples()) s *= scale;
}

// A zero fade time skips its loop and so its division. On a buffer shorter than both fades
// together they overlap, and the shared frames are multiplied by both gains.
void FadeEdges(Mix& mix, double fadeIn, double fadeOut) {
    auto& samples = mix.samples();
    const std::size_t frames = mix.frames();
    const int channels = mix.channels();
    const std::size_t inFrames = std::min(frames, Frames(fadeIn));
    const std::size_t outFrames = std::min(frames, Frames(fadeOut));
    for (std::size_t i = 0; i < inFrames; ++i) {
        // Rises from 0 at the first frame through 0.5 halfway, with a flat slope at the start so
        // the onset does not click.
        const auto g = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / inFrames));
        for (int c = 0; c < channels; ++c) samples[i * channels + c] *= g;
    }
    for (std::size_t j = 0; j < outFrames; ++j) {
        const auto g = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * j / outFrames));
        // j counts back from the end, so the last frame gets gain 0.
        const std::size_t frame = frames - 1 - j;
        for (int c = 0; c < channels; ++c) samples[frame * channels + c] *= g;
    }
}

// The order matters. Trimming comes first because the cut leaves an edge for the fade to smooth,
// and the fades come last because they only lower samples, keeping the clip within finish.peak.
// The mix is taken by value, so a caller who moves it in avoids copying the samples.
AudioClip MakeClip(std::string name, Mix mix, const Finish& finish) {
    // The threshold is a thousandth of the peak, 60 dB down, so it follows the loudness of the
    // mix. For a silent mix it is 0, nothing lies below it, and the length is kept.
    if (finish.trim) TrimTail(mix, Peak(mix.samples()) * 0.001f);
    Normalise(mix, finish.peak);
    FadeEdges(mix, finish.fadeIn, finish.fadeOut);
    const int channels = mix.channels();
    return AudioClip(std::move(name), std::move(mix.samples()), kRate, channels);
}

}  // namespace platform::audio::dsp
