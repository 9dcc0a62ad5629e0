// The short sounds: card handling, notes and chimes, fanfares and interface blips.
// Lengths are tight because the game holds an effect's channel for the clip's
// whole length; MakeClip trims what is left of a decayed tail.

#include "platform/audio/Dsp.h"
#include "platform/audio/SynthClips.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace platform::audio::synth {
namespace {

using namespace dsp;

// A percussive envelope: no sustain.
Envelope Perc(double attack, double decay, double release = 0.01) { return Shape(attack, decay, 0.0f, release); }

// A struck metal note: a sine carrier with a fading modulator an octave up.
Tone Bell(double start, double midi, float gain, float pan, double decay, double length) {
    Tone tone = MakeTone(Sine(), start, length, MidiToHz(midi), gain, Perc(0.002, decay, 0.05), pan);
    tone.fmRatio = 2.0;
    tone.fmIndex = 0.9;
    tone.fmDecay = 0.05;
    return tone;
}

// A short pitched knock under a card sound: the card touching the table.
Tone Tap(double start, double hz, double hzEnd, float gain, double decay) {
    Tone tone = MakeTone(Sine(), start, 0.08, hz, gain, Perc(0.001, decay));
    tone.hzEnd = hzEnd;
    tone.glide = 0.012;
    return tone;
}

// A pitch sweeping over the whole note, evenly in log pitch.
Tone Sweep(const Wavetable& wave, double length, double hz, double hzEnd, float gain, const Envelope& env) {
    Tone tone = MakeTone(wave, 0, length, hz, gain, env);
    tone.hzEnd = hzEnd;
    return tone;
}

NoiseBurst Noise(double start, double length, double hz, double hzEnd, double q, float gain,
                 Envelope env, std::uint32_t seed) {
    NoiseBurst burst;
    burst.start = start;
    burst.length = length;
    burst.hz = hz;
    burst.hzEnd = hzEnd;
    burst.q = q;
    burst.gain = gain;
    burst.env = env;
    burst.seed = seed;
    return burst;
}

// A card landing on the table: a falling tap and a muffled knock.
void AddLanding(Mix& mix, double at, double tapHz, float gain, double decay, std::uint32_t seed) {
    AddTone(mix, Tap(at, tapHz, tapHz * 0.6, gain, decay));
    NoiseBurst knock = Noise(at, 0.05, tapHz * 6, 0, 0.7, gain, Perc(0.001, std::min(decay, 0.01)), seed);
    knock.filter = NoiseBurst::Filter::LowPass;
    AddNoise(mix, knock);
}

// A brass-like note; long notes swell slightly and get a gentle vibrato.
Tone Horn(double start, double length, double midi, float gain, float pan) {
    const bool held = length > 0.5;
    Tone tone = MakeTone(Brass(), start, length, MidiToHz(midi), gain, Shape(0.025, 0.25, 0.7f, held ? 0.35 : 0.05),
                         pan);
    if (held) {
        tone.vibratoHz = 5.0;
        tone.vibratoDepth = 0.004;
    }
    return tone;
}

// A held low note under a fanfare's final chord.
Tone FanfareBass(double start, double length) {
    return MakeTone(Warm(), start, length, MidiToHz(48), 0.35f, Shape(0.02, 0.5, 0.5f, 0.4));
}

// Bells one after another, `spacing` seconds apart, panned from `pan` in steps of `panStep`.
void AddBellRun(Mix& mix, double start, double spacing, std::initializer_list<double> notes, float pan,
                float panStep) {
    double at = start;
    for (double midi : notes) {
        AddTone(mix, Bell(at, midi, 0.25f, pan, 0.3, 0.9));
        at += spacing;
        pan += panStep;
    }
}

Finish Short(float peak) {
    Finish finish;
    finish.peak = peak;
    finish.fadeIn = 0.001;
    finish.fadeOut = 0.008;
    return finish;
}

Finish Ringing(float peak) {
    Finish finish;
    finish.peak = peak;
    finish.fadeIn = 0.002;
    finish.fadeOut = 0.05;
    return finish;
}

}  // namespace

AudioClip CardFlip(std::string name) {
    Mix mix(0.1, 1);
    AddNoise(mix, Noise(0, 0.08, 2600, 5200, 1.1, 1.0f, Perc(0.002, 0.018), 11));
    AddTone(mix, Tap(0, 300, 180, 0.35f, 0.012));
    return MakeClip(std::move(name), std::move(mix), Short(0.55f));
}

AudioClip CardDeal(std::string name) {
    Mix mix(0.17, 1);
    AddNoise(mix, Noise(0, 0.12, 1400, 4200, 0.8, 1.0f, Perc(0.012, 0.035), 12));
    AddLanding(mix, 0.085, 260, 0.35f, 0.01, 13);
    return MakeClip(std::move(name), std::move(mix), Short(0.5f));
}

AudioClip CardPlay(std::string name) {
    Mix mix(0.18, 1);
    AddNoise(mix, Noise(0, 0.1, 4200, 1800, 0.9, 0.9f, Perc(0.02, 0.03), 14));
    AddLanding(mix, 0.07, 200, 0.55f, 0.03, 15);
    return MakeClip(std::move(name), std::move(mix), Short(0.6f));
}

AudioClip StockDraw(std::string name) {
    Mix mix(0.18, 1);
    AddNoise(mix, Noise(0, 0.02, 3500, 0, 2.0, 0.5f, Perc(0.0005, 0.003), 16));
    AddNoise(mix, Noise(0.005, 0.15, 2000, 3400, 1.0, 0.9f, Perc(0.03, 0.05), 17));
    return MakeClip(std::move(name), std::move(mix), Short(0.5f));
}

AudioClip WrongMove(std::string name) {
    Mix mix(0.3, 1);
    Tone thud = MakeTone(Sine(), 0, 0.28, 150, 1.0f, Perc(0.002, 0.09));
    thud.hzEnd = 55;
    thud.glide = 0.05;
    AddTone(mix, thud);
    AddTone(mix, MakeTone(Pluck(), 0, 0.2, 98, 0.35f, Perc(0.002, 0.06)));  // a muted buzz
    NoiseBurst body = Noise(0, 0.08, 500, 0, 0.7, 0.6f, Perc(0.001, 0.02), 18);
    body.filter = NoiseBurst::Filter::LowPass;
    AddNoise(mix, body);
    LowPass(mix, 1800);
    return MakeClip(std::move(name), std::move(mix), Short(0.7f));
}

AudioClip Undo(std::string name) {
    Mix mix(0.34, 1);
    const Envelope swell = Perc(0.13, 0.06, 0.03);
    AddNoise(mix, Noise(0, 0.32, 5000, 700, 2.0, 1.0f, swell, 19));
    AddTone(mix, Sweep(Soft(), 0.32, 880, 440, 0.15f, swell));
    return MakeClip(std::move(name), std::move(mix), Short(0.5f));
}

AudioClip Hint(std::string name) {
    Mix mix(0.7, 1);
    AddTone(mix, Bell(0, 91, 0.8f, 0, 0.15, 0.6));        // G6
    AddTone(mix, Bell(0.09, 96, 0.5f, 0, 0.15, 0.6));     // C7
    return MakeClip(std::move(name), std::move(mix), Ringing(0.6f));
}

AudioClip Match(std::string name, int number) {
    // C major pentatonic upwards from C5: every next card of a run sounds higher.
    constexpr std::array<int, 5> kSteps = {0, 2, 4, 7, 9};
    const int index = number < 1 ? 0 : number - 1;
    const double hz = MidiToHz(72 + kSteps[index % 5] + 12 * (index / 5));
    Mix mix(0.5, 1);
    AddTone(mix, MakeTone(Soft(), 0, 0.5, hz, 0.8f, Perc(0.004, 0.16, 0.05)));
    // A quick octave glint at the start, like a mallet on wood.
    AddTone(mix, MakeTone(Sine(), 0, 0.5, hz * 2, 0.12f, Perc(0.002, 0.05, 0.05)));
    return MakeClip(std::move(name), std::move(mix), Ringing(0.6f));
}

AudioClip ComboSingle(std::string name) {
    Mix mix(1.4, 2);
    const std::array<double, 4> notes = {84, 88, 91, 96};  // C E G C
    const std::array<float, 4> pans = {-0.4f, -0.1f, 0.2f, 0.45f};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        AddTone(mix, Bell(0.07 * static_cast<double>(i), notes[i], 0.6f, pans[i], 0.3, 0.9));
    }
    Echo(mix, 0.12, 0.17, 0.25f, 0.3f);
    return MakeClip(std::move(name), std::move(mix), Ringing(0.7f));
}

AudioClip ComboMix(std::string name) {
    // A longer, brighter run than the one-colour combo, ending on a high glint.
    Mix mix(1.5, 2);
    const std::array<double, 5> notes = {79, 83, 86, 91, 95};  // G B D G B
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const auto step = static_cast<double>(i);
        AddTone(mix, Bell(0.06 * step, notes[i], 0.55f, static_cast<float>(-0.5 + 0.25 * step), 0.3, 0.9));
    }
    AddTone(mix, Bell(0.33, 103, 0.25f, 0.3f, 0.25, 0.8));
    Echo(mix, 0.11, 0.16, 0.28f, 0.32f);
    return MakeClip(std::move(name), std::move(mix), Ringing(0.7f));
}

AudioClip GameStart(std::string name) {
    // A harp sweep up the pentatonic scale, landing on a bell.
    Mix mix(1.2, 2);
    const std::array<double, 10> notes = {60, 62, 64, 67, 69, 72, 74, 76, 79, 81};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const auto step = static_cast<double>(i);
        const auto pan = static_cast<float>(-0.6 + 1.2 * step / (notes.size() - 1));
        AddTone(mix, MakeTone(Pluck(), 0.04 * step, 0.7, MidiToHz(notes[i]), 0.35f, Perc(0.002, 0.3, 0.1), pan));
    }
    AddTone(mix, Bell(0.42, 84, 0.6f, 0.2f, 0.3, 0.7));
    Echo(mix, 0.13, 0.19, 0.22f, 0.25f);
    return MakeClip(std::move(name), std::move(mix), Ringing(0.65f));
}

AudioClip Star(std::string name, int stars) {
    // Each star rings a step higher: E6, G6, C7.
    const int index = stars < 1 ? 0 : (stars > 3 ? 2 : stars - 1);
    const double base = std::array<double, 3>{88, 91, 96}[index];
    const float pan = std::array<float, 3>{-0.3f, 0.0f, 0.3f}[index];
    Mix mix(1.1, 2);
    AddTone(mix, Bell(0, base, 0.7f, pan, 0.3, 0.9));
    AddTone(mix, Bell(0.03, base + 7, 0.4f, pan, 0.25, 0.8));
    const std::array<double, 3> glints = {12, 19, 24};
    for (std::size_t i = 0; i < glints.size(); ++i) {
        const auto step = static_cast<double>(i);
        AddTone(mix, MakeTone(Sine(), 0.08 + 0.05 * step, 0.3, MidiToHz(base + glints[i]), 0.12f,
                              Perc(0.002, 0.06, 0.05), pan + static_cast<float>(step - 1) * 0.3f));
    }
    Echo(mix, 0.12, 0.18, 0.25f, 0.3f);
    return MakeClip(std::move(name), std::move(mix), Ringing(0.7f));
}

AudioClip StageClear(std::string name) {
    // Horns climb the C major chord and hold it, over a drum and a bell run.
    Mix horns(2.6, 2);
    struct Step { double start, length, midi; };
    const std::array<Step, 6> melody = {{
        {0.00, 0.13, 67}, {0.14, 0.13, 72}, {0.28, 0.13, 76},
        {0.42, 0.32, 79}, {0.78, 0.13, 76}, {0.92, 1.4, 79},
    }};
    for (const auto& step : melody) AddTone(horns, Horn(step.start, step.length, step.midi, 0.5f, 0.1f));
    AddTone(horns, Horn(0.92, 1.4, 72, 0.3f, -0.35f));
    AddTone(horns, Horn(0.92, 1.4, 76, 0.3f, 0.35f));
    LowPass(horns, 3500);

    Mix mix(2.6, 2);
    mix.AddFrom(horns, 1.0f);
    AddTone(mix, FanfareBass(0.92, 1.4));
    Tone drum = Tap(0.92, 90, 60, 0.6f, 0.25);
    drum.length = 0.6;
    AddTone(mix, drum);
    AddBellRun(mix, 0.95, 0.06, {84, 88, 91, 96}, -0.4f, 0.27f);
    Echo(mix, 0.18, 0.23, 0.2f, 0.2f);
    return MakeClip(std::move(name), std::move(mix), Ringing(0.75f));
}

AudioClip TierUp(std::string name) {
    // A rising whoosh and a quick climb to a held, wide chord; bells fall over it.
    Mix horns(3.0, 2);
    const std::array<double, 5> climb = {67, 72, 76, 79, 84};
    for (std::size_t i = 0; i < climb.size(); ++i) {
        AddTone(horns, Horn(0.09 * static_cast<double>(i), 0.12, climb[i], 0.45f, 0.0f));
    }
    const std::array<double, 4> chord = {72, 76, 79, 84};
    const std::array<float, 4> pans = {-0.5f, -0.15f, 0.15f, 0.5f};
    for (std::size_t i = 0; i < chord.size(); ++i) AddTone(horns, Horn(0.5, 1.8, chord[i], 0.3f, pans[i]));
    LowPass(horns, 3800);

    Mix mix(3.0, 2);
    mix.AddFrom(horns, 1.0f);
    AddNoise(mix, Noise(0, 0.5, 800, 6000, 1.5, 0.15f, Perc(0.4, 0.05, 0.05), 21));
    AddTone(mix, FanfareBass(0.5, 1.8));
    Tone drum = Tap(0.5, 90, 60, 0.6f, 0.3);
    drum.length = 0.7;
    AddTone(mix, drum);
    AddBellRun(mix, 0.55, 0.08, {96, 91, 88, 84}, 0.4f, -0.27f);
    Echo(mix, 0.18, 0.24, 0.22f, 0.22f);
    return MakeClip(std::move(name), std::move(mix), Ringing(0.75f));
}

AudioClip Coin(std::string name) {
    Mix mix(0.46, 1);
    Envelope blip = Perc(0.002, 0.1, 0.01);
    blip.hold = 0.05;
    AddTone(mix, MakeTone(Square(), 0, 0.075, MidiToHz(83), 0.5f, blip));                      // B5
    AddTone(mix, MakeTone(Square(), 0.075, 0.38, MidiToHz(88), 0.5f, Perc(0.002, 0.12, 0.05)));  // E6
    LowPass(mix, 6000);
    return MakeClip(std::move(name), std::move(mix), Ringing(0.55f));
}

AudioClip BattleLose(std::string name) {
    // Three soft falling notes into C minor, muffled.
    Mix mix(1.7, 2);
    struct Step { double start, length, midi; };
    const std::array<Step, 3> melody = {{{0.0, 0.3, 67}, {0.3, 0.3, 63}, {0.6, 1.0, 60}}};
    for (const auto& step : melody) AddTone(mix, Horn(step.start, step.length, step.midi, 0.5f, 0.0f));
    AddTone(mix, Horn(0.6, 1.0, 55, 0.25f, -0.3f));
    AddTone(mix, Horn(0.6, 1.0, 51, 0.25f, 0.3f));
    LowPass(mix, 1600);
    Echo(mix, 0.2, 0.27, 0.2f, 0.2f);
    return MakeClip(std::move(name), std::move(mix), Ringing(0.65f));
}

AudioClip GaugeUp(std::string name) {
    Mix mix(0.5, 1);
    Envelope env = Shape(0.02, 0.1, 0.0f, 0.08);
    env.hold = 0.25;
    AddTone(mix, Sweep(Soft(), 0.4, 440, 1320, 0.5f, env));
    AddTone(mix, Bell(0.3, 93, 0.3f, 0, 0.08, 0.2));  // A6 glint at the top
    return MakeClip(std::move(name), std::move(mix), Ringing(0.5f));
}

AudioClip GaugeDown(std::string name) {
    Mix mix(0.45, 1);
    Envelope env = Shape(0.02, 0.1, 0.0f, 0.1);
    env.hold = 0.2;
    AddTone(mix, Sweep(Soft(), 0.4, 990, 330, 0.5f, env));
    return MakeClip(std::move(name), std::move(mix), Ringing(0.45f));
}

AudioClip ButtonClick(std::string name) {
    Mix mix(0.05, 1);
    AddNoise(mix, Noise(0, 0.04, 3200, 0, 1.2, 1.0f, Perc(0.0005, 0.005, 0.005), 22));
    AddTone(mix, MakeTone(Sine(), 0, 0.04, 1500, 0.5f, Perc(0.0005, 0.008, 0.005)));
    return MakeClip(std::move(name), std::move(mix), Short(0.5f));
}

AudioClip PopupOpen(std::string name) {
    Mix mix(0.2, 1);
    const Envelope env = Perc(0.008, 0.05, 0.04);
    AddTone(mix, Sweep(Soft(), 0.16, 520, 1040, 0.6f, env));
    AddTone(mix, Sweep(Sine(), 0.16, 1040, 2080, 0.15f, env));
    return MakeClip(std::move(name), std::move(mix), Short(0.45f));
}

AudioClip PopupClose(std::string name) {
    Mix mix(0.18, 1);
    AddTone(mix, Sweep(Soft(), 0.14, 880, 440, 0.6f, Perc(0.006, 0.045, 0.04)));
    return MakeClip(std::move(name), std::move(mix), Short(0.4f));
}

AudioClip CountdownTick(std::string name) {
    // A woodblock: two damped partials and a breath of noise.
    Mix mix(0.1, 1);
    AddTone(mix, MakeTone(Sine(), 0, 0.09, 1050, 0.8f, Perc(0.0008, 0.018)));
    AddTone(mix, MakeTone(Sine(), 0, 0.09, 2600, 0.3f, Perc(0.0005, 0.006)));
    AddNoise(mix, Noise(0, 0.03, 2500, 0, 3.0, 0.3f, Perc(0.0005, 0.004), 23));
    return MakeClip(std::move(name), std::move(mix), Short(0.6f));
}

}  // namespace platform::audio::synth
