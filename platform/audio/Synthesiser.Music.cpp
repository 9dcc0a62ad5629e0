// The loops: the battle alarm, the matching overlay and the two music tracks.
// A loop is written so that nothing sounds across its end: every note has
// finished by the last frame and the first starts from silence, so the clip
// repeats without a click however the device joins it.

#include "platform/audio/Dsp.h"
#include "platform/audio/SynthClips.h"

#include <array>
#include <span>
#include <vector>

namespace platform::audio::synth {
namespace {

using namespace dsp;

// Arrangements start this late, so the loop's first frames are silence and a
// downbeat is not softened by the edge fade.
constexpr double kLead = 0.01;

Finish LoopFinish(float peak) {
    Finish finish;
    finish.peak = peak;
    finish.fadeIn = kLead;
    finish.fadeOut = kLead;
    finish.trim = false;  // the length is the loop period
    return finish;
}

// A note of a melody, in beats from the start of the loop.
struct Phrase {
    double beat;
    double beats;
    double midi;
};

// A chord of a bar: the pad voicing and the bass root.
struct Chord {
    std::array<double, 4> pad;
    double bass;
};

// Soft chords: two slightly detuned voices per note, spread across the stereo
// field, fading in and out so that neighbouring bars overlap.
void AddPads(Mix& mix, std::span<const Chord> chords, double barSeconds, float gain) {
    Mix pads(mix.seconds(), 2);
    const double loop = mix.seconds();
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const double start = kLead + barSeconds * static_cast<double>(bar);
        const bool last = bar + 1 == chords.size();
        // Each chord rings into the next bar, except the last, which ends before the loop does.
        const double length = last ? loop - start - 0.3 : barSeconds + 0.6;
        std::vector<Voice> voices;
        for (std::size_t v = 0; v < 4; ++v) {
            const float spread = 0.55f * (0.5f + 0.15f * static_cast<float>(v));
            const double hz = MidiToHz(chords[bar].pad[v]);
            voices.push_back({hz * 0.9975, -spread});
            voices.push_back({hz * 1.0025, spread});
        }
        AddChord(pads, MakeTone(Warm(), start, length, 0, gain, Shape(0.6, 2.0, 0.7f, 0.9)), voices);
    }
    LowPass(pads, 1800);
    mix.AddFrom(pads, 1.0f);
}

// A note by its pitch number.
Tone Note(const Wavetable& wave, double start, double length, double midi, float gain, const Envelope& env,
          float pan = 0) {
    return MakeTone(wave, start, length, MidiToHz(midi), gain, env, pan);
}

// The calm track's bass: the chord's root on beats one and three.
void AddCalmBass(Mix& mix, std::span<const Chord> chords, double beat) {
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        for (int half = 0; half < 2; ++half) {
            const double start = kLead + beat * (4.0 * static_cast<double>(bar) + 2.0 * half);
            // Slightly short of two beats, so the last one ends inside the loop.
            AddTone(mix, Note(Soft(), start, 2 * beat - 0.02, chords[bar].bass, 0.32f, Shape(0.02, 0.6, 0.5f, 0.15)));
        }
    }
}

// The calm track's harp (eighths through the chord) and bell melody, both
// echoed; the harp stops halfway through the last bar.
void AddCalmBells(Mix& mix, std::span<const Chord> chords, std::span<const Phrase> melody, double beat) {
    Mix bells(mix.seconds(), 2);
    const std::array<int, 8> arpeggio = {0, 1, 2, 3, 2, 1, 2, 1};
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const bool last = bar + 1 == chords.size();
        for (std::size_t step = 0; step < (last ? 4u : 8u); ++step) {
            const double start = kLead + beat * (4.0 * static_cast<double>(bar) + 0.5 * static_cast<double>(step));
            const float pan = step % 2 == 0 ? -0.35f : 0.35f;
            AddTone(bells, Note(Pluck(), start, 0.6, chords[bar].pad[arpeggio[step]] + 12, 0.07f,
                                Shape(0.003, 0.22, 0.0f, 0.1), pan));
        }
    }
    for (const Phrase& note : melody) {
        Tone tine = Note(Sine(), kLead + note.beat * beat, note.beats * beat + 0.5, note.midi, 0.2f,
                         Shape(0.004, 0.5, 0.1f, 0.3), 0.1f);
        tine.fmRatio = 1.0;  // an electric-piano tine: bright at the strike, mellow after
        tine.fmIndex = 1.2;
        tine.fmDecay = 0.15;
        AddTone(bells, tine);
    }
    Echo(bells, beat * 0.75, beat, 0.3f, 0.25f);
    mix.AddFrom(bells, 1.0f);
}

// Kick on one and three, snare on two and four, hats on every eighth (softer
// on the beat); nothing starts in the last eighth.
void AddBattleDrums(Mix& mix, int beats, double beat, double lastEighth) {
    std::uint32_t seed = 100;
    for (int n = 0; n < beats; ++n) {
        const double t = kLead + n * beat;
        if (n % 2 == 0) {
            Tone kick = MakeTone(Sine(), t, 0.22, 150, 0.9f, Shape(0.001, 0.07, 0.0f, 0.03));
            kick.hzEnd = 48;
            kick.glide = 0.03;
            AddTone(mix, kick);
        } else {
            NoiseBurst snare;
            snare.start = t;
            snare.length = 0.18;
            snare.hz = 1800;
            snare.q = 0.7;
            snare.gain = 0.55f;
            snare.env = Shape(0.001, 0.045, 0.0f, 0.03);
            snare.seed = ++seed;
            AddNoise(mix, snare);
            AddTone(mix, MakeTone(Sine(), t, 0.1, 190, 0.3f, Shape(0.001, 0.03, 0.0f, 0.02)));
        }
        for (int half = 0; half < 2; ++half) {
            NoiseBurst hat;
            hat.start = t + half * beat / 2;
            if (hat.start >= lastEighth) continue;
            hat.length = 0.05;
            hat.hz = 8000;
            hat.filter = NoiseBurst::Filter::HighPass;
            hat.q = 0.7;
            hat.gain = half == 1 ? 0.22f : 0.12f;
            hat.pan = 0.3f;
            hat.env = Shape(0.0005, 0.012, 0.0f, 0.01);
            hat.seed = ++seed;
            AddNoise(mix, hat);
        }
    }
}

// An eighth-note bass jumping octaves and a sixteenth arpeggio through each chord.
void AddBattleBassAndArpeggio(Mix& mix, std::span<const Chord> chords, double beat, double lastEighth) {
    const std::array<double, 8> octaveOf = {0, 0, 12, 0, 0, 12, 0, 12};
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const double barStart = kLead + 4 * beat * static_cast<double>(bar);
        for (std::size_t step = 0; step < 8; ++step) {
            const double start = barStart + beat / 2 * static_cast<double>(step);
            if (start >= lastEighth) continue;
            AddTone(mix, Note(Square(), start, 0.22, chords[bar].bass + octaveOf[step], 0.3f,
                              Shape(0.003, 0.12, 0.5f, 0.04)));
        }
        for (std::size_t step = 0; step < 16; ++step) {
            const double start = barStart + beat / 4 * static_cast<double>(step);
            if (start >= lastEighth) continue;
            const float pan = step % 2 == 0 ? -0.4f : 0.4f;
            AddTone(mix, Note(Pluck(), start, 0.2, chords[bar].pad[step % 4] + 12, 0.09f,
                              Shape(0.002, 0.07, 0.0f, 0.04), pan));
        }
    }
}

// A soft square lead with vibrato, muffled a little and echoed.
void AddBattleLead(Mix& mix, std::span<const Phrase> melody, double beat) {
    Mix lead(mix.seconds(), 2);
    for (const Phrase& note : melody) {
        Tone voice = Note(Square(), kLead + note.beat * beat, note.beats * beat, note.midi, 0.16f,
                          Shape(0.01, 0.3, 0.6f, 0.06));
        voice.vibratoHz = 5.5;
        voice.vibratoDepth = 0.005;
        AddTone(lead, voice);
    }
    LowPass(lead, 3000);
    Echo(lead, beat * 0.75, beat * 0.75 + 0.02, 0.25f, 0.2f);
    mix.AddFrom(lead, 1.0f);
}

}  // namespace

AudioClip AlarmLoop(std::string name) {
    // Two urgent beeps a second; the first waits 10 ms so the loop joins in silence.
    Mix mix(1.0, 1);
    for (double start : {0.01, 0.51}) {
        const Envelope env = Shape(0.004, 0.2, 0.6f, 0.03);
        AddTone(mix, Note(Soft(), start, 0.13, 88, 0.6f, env));   // E6
        AddTone(mix, Note(Soft(), start, 0.13, 76, 0.25f, env));  // E5 beneath, for body
    }
    return MakeClip(std::move(name), std::move(mix), LoopFinish(0.55f));
}

AudioClip MatchingLoop(std::string name) {
    // A slow sonar-like ping over a soft swelling fifth: waiting for an opponent.
    Mix mix(2.0, 2);
    const std::array<double, 2> pings = {84, 79};  // C6, then G5 a second later
    for (std::size_t i = 0; i < pings.size(); ++i) {
        Tone ping = Note(Sine(), 0.02 + static_cast<double>(i), 0.6, pings[i], 0.5f, Shape(0.003, 0.15, 0.0f, 0.1),
                         i == 0 ? -0.25f : 0.25f);
        ping.fmRatio = 2.0;
        ping.fmIndex = 0.7;
        ping.fmDecay = 0.05;
        AddTone(mix, ping);
    }
    Echo(mix, 0.2, 0.26, 0.25f, 0.3f);
    for (double midi : {60.0, 67.0}) AddTone(mix, Note(Warm(), 0, 2.0, midi, 0.1f, Shape(0.9, 0, 1.0f, 1.0)));
    return MakeClip(std::move(name), std::move(mix), LoopFinish(0.5f));
}

AudioClip MusicCalm(std::string name) {
    // F major at 80 beats a minute: eight bars of three seconds, 24 s in all.
    // Warm pads, a round bass, a quiet harp arpeggio and a bell melody with echo.
    constexpr double kBeat = 0.75;
    const std::array<Chord, 8> chords = {{
        {{53, 57, 60, 64}, 41},  // Fmaj7
        {{50, 53, 57, 60}, 38},  // Dm7
        {{53, 57, 58, 62}, 34},  // Bbmaj7
        {{52, 55, 60, 64}, 36},  // C
        {{53, 57, 60, 64}, 41},  // Fmaj7
        {{52, 55, 57, 60}, 33},  // Am7
        {{53, 57, 58, 62}, 34},  // Bbmaj7
        {{53, 55, 60, 64}, 36},  // Csus4 into C, leading back to F
    }};
    // The melody rests through the last bar's second half so its echoes die
    // before the loop ends.
    const Phrase melody[] = {
        {0, 1.5, 69}, {1.5, 0.5, 72}, {2, 2, 74},
        {4, 1, 72}, {5, 1, 69}, {6, 2, 65},
        {8, 1.5, 74}, {9.5, 0.5, 72}, {10, 1, 69}, {11, 1, 67},
        {12, 3, 67},
        {16, 1, 72}, {17, 1, 76}, {18, 2, 77},
        {20, 1.5, 76}, {21.5, 0.5, 74}, {22, 2, 72},
        {24, 1, 74}, {25, 1, 72}, {26, 1, 69}, {27, 1, 67},
        {28, 2, 67},
    };
    Mix mix(4 * kBeat * chords.size(), 2);
    AddPads(mix, chords, 4 * kBeat, 0.06f);
    AddCalmBass(mix, chords, kBeat);
    AddCalmBells(mix, chords, melody, kBeat);
    return MakeClip(std::move(name), std::move(mix), LoopFinish(0.7f));
}

AudioClip MusicBattle(std::string name) {
    // A minor at 120 beats a minute: twelve bars of two seconds, 24 s in all.
    // Drums, an eighth-note bass, a sixteenth arpeggio, a quiet pad, and from
    // bar five a lead; Am-F-C-G twice, then F-G-Am-E to lead back to A minor,
    // with the last eighth left empty: a breath before the loop's downbeat.
    constexpr double kBeat = 0.5;
    const std::array<Chord, 12> chords = {{
        {{57, 60, 64, 69}, 45}, {{53, 57, 60, 65}, 41}, {{55, 60, 64, 67}, 48}, {{55, 59, 62, 67}, 43},
        {{57, 60, 64, 69}, 45}, {{53, 57, 60, 65}, 41}, {{55, 60, 64, 67}, 48}, {{55, 59, 62, 67}, 43},
        {{53, 57, 60, 65}, 41}, {{55, 59, 62, 67}, 43}, {{57, 60, 64, 69}, 45}, {{56, 59, 64, 68}, 40},
    }};
    const Phrase melody[] = {
        {16, 1, 76}, {17, 0.5, 74}, {17.5, 0.5, 72}, {18, 2, 69},
        {20, 1, 72}, {21, 1, 74}, {22, 1, 76}, {23, 1, 77},
        {24, 1.5, 79}, {25.5, 0.5, 76}, {26, 2, 72},
        {28, 1, 74}, {29, 1, 71}, {30, 2, 67},
        {32, 1, 69}, {33, 1, 72}, {34, 1, 77}, {35, 1, 76},
        {36, 2, 74}, {38, 1, 71}, {39, 1, 74},
        {40, 1, 76}, {41, 1, 72}, {42, 2, 69},
        {44, 1, 68}, {45, 1, 71}, {46, 1, 76},
    };
    const int beats = static_cast<int>(chords.size()) * 4;
    Mix mix(kBeat * beats, 2);
    const double lastEighth = kLead + mix.seconds() - kBeat / 2;
    AddBattleDrums(mix, beats, kBeat, lastEighth);
    AddBattleBassAndArpeggio(mix, chords, kBeat, lastEighth);
    AddPads(mix, chords, 4 * kBeat, 0.03f);
    AddBattleLead(mix, melody, kBeat);
    return MakeClip(std::move(name), std::move(mix), LoopFinish(0.7f));
}

}  // namespace platform::audio::synth
