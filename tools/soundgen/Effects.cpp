// The sound effects: items, clears, interface and end-of-level jingles.
// Pitched effects stay in the tune's key (F major) so they sit well over the music.
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/soundgen/Recipes.h"

namespace soundgen {

namespace {

// Every effect leaves its first couple of milliseconds empty, so the fade-in never bites.
constexpr double kLead = 0.003;

// F major pentatonic from C6 up, for sparkles that never clash with the music.
constexpr std::array<int, 11> kSparkleNotes = {84, 86, 89, 91, 93, 96, 98, 101, 103, 105, 108};

// A bubble-like pop: a short sine whose pitch springs up, landing on a note of the key.
void Pop(Buffer& out, double start, double lowHz, double highHz, double gain) {
    AddVoice(out, start, 0.12, [=, phase = 0.0](double t) mutable {
        phase += (highHz - (highHz - lowHz) * std::exp(-t / 0.012)) / kRate;
        return static_cast<float>(gain * Perc(t, 0.002, 0.035) * Sine(phase));
    });
}

// A glassy chime: a harmonic bell with a faint inharmonic glint on top.
void Chime(Buffer& out, double start, int midi, double tau, double gain) {
    const double hz = MidiHz(midi);
    AddVoice(out, start, 6.0 * tau, [=](double t) {
        const double tone = Bell(t, hz, 2.0, 1.2, tau) + 0.25 * Bell(t, hz * 2.76, 1.0, 0.6, 0.4 * tau);
        return static_cast<float>(gain * tone);
    });
}

// Short high pings scattered over [from, to), rising through the pentatonic as time goes on.
// Nearly pure tones: at these heights any rich spectrum turns into hiss.
void Sparkles(Buffer& out, Rng& rng, int count, double from, double to, double gain, int lowest = 0) {
    const int top = static_cast<int>(kSparkleNotes.size()) - 1;
    for (int k = 0; k < count; ++k) {
        const double u = (k + rng.Uniform()) / count;
        const int jitter = static_cast<int>(rng.Range(-1.0, 2.0));
        const int step = std::clamp(lowest + static_cast<int>(u * (top - lowest + 1)) + jitter, 0, top);
        const double hz = MidiHz(kSparkleNotes[step]);
        const double level = gain * rng.Range(0.5, 1.0);
        AddVoice(out, from + u * (to - from), 0.25, [=](double t) {
            const double glint = Sine(hz * t) + 0.2 * std::exp(-t / 0.015) * Sine(2.76 * hz * t);
            return static_cast<float>(level * Perc(t, 0.001, 0.045) * glint);
        });
    }
}

// A brass-like tone: the upper harmonics open up just after the attack, as in a horn.
float Brass(double t, double hz, double gate, double release) {
    const double bright = 0.5 + 1.5 * std::exp(-t / 0.025);
    const double vibrato = 1.0 + 0.004 * Smooth((t - 0.15) / 0.1) * Sine(5.5 * t);
    double tone = 0.0;
    for (int n = 1; n <= 7; ++n) tone += std::exp(-(n - 1) * bright) / n * Sine(n * hz * vibrato * t);
    return static_cast<float>(Adsr(t, 0.018, 0.12, 0.7, release, gate) * tone);
}

// Noise through a band-pass whose centre follows `centre(t)`, shaped by `level(t)`.
void Swish(Buffer& out, Rng& rng, double start, double length, double q, double gain,
           double (*centre)(double), double (*level)(double)) {
    AddVoice(out, start, length, [=, &rng, f = Svf{}](double t) mutable {
        return static_cast<float>(gain * level(t) * f.Run(rng.Noise(), centre(t), q).band);
    });
}

// item1, the bomb: a punchy boom with a crackling tail.
Buffer ItemBomb() {
    constexpr double kLength = 0.8;
    Buffer out = Silence(kLength);
    Rng rng(1);
    // The boom: a low sine that drops in pitch, driven into saturation so its harmonics
    // reach phone speakers that cannot play the fundamental.
    AddVoice(out, kLead, 0.7, [phase = 0.0](double t) mutable {
        phase += (48.0 + 150.0 * std::exp(-t / 0.06)) / kRate;
        return static_cast<float>(Perc(t, 0.002, 0.2) * std::tanh(3.0 * Sine(phase)) / std::tanh(3.0));
    });
    // The body: dark noise, the air pushed out by the blast.
    AddVoice(out, kLead, 0.7, [&rng, f = Svf{}](double t) mutable {
        const double cutoff = 180.0 + 900.0 * std::exp(-t / 0.08);
        return static_cast<float>(1.4 * Perc(t, 0.002, 0.15) * f.Run(rng.Noise(), cutoff, 0.7).low);
    });
    // The blast: bright noise whose brightness collapses within a few tens of milliseconds.
    AddVoice(out, kLead, 0.5, [&rng, f = Svf{}](double t) mutable {
        const double cutoff = 250.0 + 7000.0 * std::exp(-t / 0.035);
        return static_cast<float>(0.7 * Perc(t, 0.001, 0.08) * f.Run(rng.Noise(), cutoff, 0.8).low);
    });
    // The crackle: sparse snaps, thinning out as the debris settles.
    Buffer crackle = Silence(kLength);
    for (std::size_t i = Samples(0.04); i < Samples(0.6); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double perSecond = 600.0 * std::exp(-(t - 0.04) / 0.16);
        if (rng.Uniform() >= perSecond / kRate) continue;
        const double level = rng.Range(0.3, 1.0) * std::exp(-t / 0.2);
        AddVoice(crackle, t, 0.006, [level, &rng](double u) {
            return static_cast<float>(level * std::exp(-u / 0.0012) * rng.Noise());
        });
    }
    Svf band;
    for (float& x : crackle) x = band.Run(x, 2600.0, 0.9).band;
    Mix(out, crackle, 0.0, 0.8f);
    out = Reverb(out, 0.65, 0.5, 0.25, 0.0);
    Finish(out, kLength, -2.0, 0.002, 0.1);
    return out;
}

// item2, the colour switch: a rising magic shimmer.
Buffer ItemSwitch() {
    constexpr double kLength = 0.7;
    Buffer out = Silence(kLength);
    Rng rng(2);
    // A glide two octaves up with a quick vibrato, and a fifth above it: the colour turning over.
    for (const double ratio : {1.0, 1.5}) {
        const double level = ratio > 1.0 ? 0.35 : 0.6;
        const double base = ratio * MidiHz(77);
        AddVoice(out, kLead, 0.5, [=, phase = 0.0](double t) mutable {
            const double glide = std::pow(2.0, std::min(t, 0.4) / 0.2);
            phase += base * glide * (1.0 + 0.015 * Sine(9.0 * t)) / kRate;
            return static_cast<float>(level * Adsr(t, 0.1, 0.15, 0.6, 0.12, 0.32) * Sine(phase));
        });
    }
    Sparkles(out, rng, 24, 0.02, 0.45, 0.5);
    out = Echo(out, 0.08, 0.3, 0.35, 0.0);
    out = Reverb(out, 0.7, 0.35, 0.3, 0.0);
    Finish(out, kLength, -3.0, 0.003, 0.1);
    return out;
}

// item3, the shuffle: a whoosh carrying a riffle of cards.
Buffer ItemShuffle() {
    constexpr double kLength = 0.8;
    Buffer out = Silence(kLength);
    Rng rng(3);
    // The whoosh: band-passed noise swelling and sweeping up, then back down.
    Swish(out, rng, kLead, 0.72, 1.0, 0.5,
          [](double t) { return 400.0 + 1600.0 * std::pow(std::sin(kPi * t / 0.72), 2.0); },
          [](double t) { return std::sin(kPi * t / 0.72); });
    // The flutter: card flicks, quickest in the middle of the riffle.
    for (double t = 0.06; t < 0.62;) {
        const double u = (t - 0.06) / 0.56;
        const double level = 1.6 * rng.Range(0.6, 1.0) * std::sqrt(std::sin(kPi * u));
        const double tapHz = rng.Range(260.0, 380.0);
        AddVoice(out, t, 0.03, [=, &rng, f = Svf{}](double s) mutable {
            const double snap = f.Run(rng.Noise(), 2500.0, 1.5).band * std::exp(-s / 0.002);
            const double tap = 0.6 * Perc(s, 0.0005, 0.008) * Sine(tapHz * s);
            return static_cast<float>(level * (snap + tap));
        });
        t += 0.022 + 0.03 * std::abs(u - 0.5) + rng.Range(0.0, 0.006);
    }
    out = Reverb(out, 0.6, 0.5, 0.15, 0.0);
    Finish(out, kLength, -3.0, 0.003, 0.1);
    return out;
}

// A small group cleared: one soft bright pop.
Buffer UiClear1() {
    constexpr double kLength = 0.25;
    Buffer out = Silence(kLength);
    Pop(out, kLead, 500.0, MidiHz(84), 1.0);
    Chime(out, kLead + 0.005, 89, 0.05, 0.45);
    out = Reverb(out, 0.6, 0.4, 0.12, 0.0);
    Finish(out, kLength, -3.0, 0.002, 0.06);
    return out;
}

// A middle group: the pop grows a two-note chime.
Buffer UiClear2() {
    constexpr double kLength = 0.4;
    Buffer out = Silence(kLength);
    Pop(out, kLead, 450.0, MidiHz(81), 0.8);
    Chime(out, kLead + 0.005, 84, 0.08, 0.55);
    Chime(out, kLead + 0.075, 89, 0.1, 0.6);
    out = Reverb(out, 0.65, 0.4, 0.18, 0.0);
    Finish(out, kLength, -3.0, 0.002, 0.08);
    return out;
}

// A large group: three rising chimes and a shimmer.
Buffer UiClear3() {
    constexpr double kLength = 0.6;
    Buffer out = Silence(kLength);
    Rng rng(4);
    Pop(out, kLead, 400.0, MidiHz(77), 0.8);
    Chime(out, kLead + 0.005, 84, 0.1, 0.5);
    Chime(out, kLead + 0.065, 89, 0.1, 0.55);
    Chime(out, kLead + 0.125, 93, 0.13, 0.6);
    Sparkles(out, rng, 12, 0.13, 0.35, 0.3, 5);
    out = Echo(out, 0.07, 0.25, 0.25, 0.0);
    out = Reverb(out, 0.7, 0.35, 0.22, 0.0);
    Finish(out, kLength, -3.0, 0.002, 0.1);
    return out;
}

// A button press: short and crisp, quieter than everything else.
Buffer UiClick() {
    constexpr double kLength = 0.08;
    Buffer out = Silence(kLength);
    Rng rng(5);
    AddVoice(out, kLead, 0.06, [&rng, f = OnePole{}](double t) mutable {
        const double tick = Perc(t, 0.0003, 0.004) * Sine(2300.0 * t);
        const double body = 0.5 * Perc(t, 0.0005, 0.01) * Sine(1150.0 * t);
        const double snap = 0.4 * Perc(t, 0.0002, 0.0015) * f.High(rng.Noise(), 3000.0);
        return static_cast<float>(tick + body + snap);
    });
    Finish(out, kLength, -6.0, 0.002, 0.02);
    return out;
}

// A popup or gift opening: an upward swish that lands on a bell.
Buffer UiWindow() {
    constexpr double kLength = 0.5;
    Buffer out = Silence(kLength);
    Rng rng(6);
    Swish(out, rng, kLead, 0.28, 2.0, 1.0,
          [](double t) { return 500.0 * std::pow(12.0, std::min(t / 0.22, 1.0)); },
          [](double t) { return Smooth(t / 0.13) * (1.0 - Smooth((t - 0.13) / 0.14)); });
    Chime(out, 0.15, 89, 0.12, 0.5);
    Chime(out, 0.15, 96, 0.09, 0.3);
    out = Reverb(out, 0.7, 0.35, 0.25, 0.0);
    Finish(out, kLength, -3.0, 0.003, 0.1);
    return out;
}

// A game starting: a short upbeat fanfare.
Buffer UiStart() {
    constexpr double kLength = 0.8;
    Buffer out = Silence(kLength);
    Rng rng(7);
    // C F A, then a held C on top of an F major chord.
    constexpr std::array<std::array<double, 3>, 4> kNotes = {{
        {0.0, 72, 0.06}, {0.08, 77, 0.06}, {0.16, 81, 0.07}, {0.26, 84, 0.2},  // start, note, gate
    }};
    for (const auto& [at, midi, gate] : kNotes) {
        const double hz = MidiHz(midi);
        AddVoice(out, kLead + at, gate + 0.2, [=](double t) { return 0.5f * Brass(t, hz, gate, 0.18); });
        Chime(out, kLead + at, static_cast<int>(midi), 0.08, 0.2);
    }
    for (const int midi : {65, 69, 72}) {
        const double hz = MidiHz(midi);
        AddVoice(out, kLead + 0.26, 0.4, [=](double t) { return 0.25f * Brass(t, hz, 0.18, 0.2); });
    }
    Sparkles(out, rng, 6, 0.28, 0.42, 0.2, 6);
    out = Reverb(out, 0.7, 0.35, 0.25, 0.0);
    Finish(out, kLength, -3.0, 0.003, 0.1);
    return out;
}

// A level won: a bright jingle ending on a ringing chord.
Buffer UiVictory() {
    constexpr double kLength = 1.8;
    Buffer out = Silence(kLength);
    Rng rng(8);
    // A rising run that lands on a high F over a full F major chord.
    constexpr std::array<std::array<double, 2>, 7> kRun = {{
        {0.0, 72}, {0.11, 77}, {0.22, 81}, {0.33, 84}, {0.5, 81}, {0.58, 84}, {0.66, 89},  // start, note
    }};
    for (const auto& [at, midi] : kRun) {
        const double hz = MidiHz(midi);
        const double tau = at < 0.6 ? 0.15 : 0.3;
        AddVoice(out, kLead + at, 6.0 * tau, [=](double t) { return 0.5f * Pluck(t, hz, tau); });
        Chime(out, kLead + at, static_cast<int>(midi), tau, 0.3);
    }
    for (const int midi : {53, 65, 69, 72, 77}) {
        const double hz = MidiHz(midi);
        AddVoice(out, kLead + 0.66, 1.0, [=](double t) { return 0.2f * Brass(t, hz, 0.5, 0.45); });
    }
    Sparkles(out, rng, 18, 0.7, 1.2, 0.25, 4);
    out = Echo(out, 0.11, 0.3, 0.3, 0.0);
    out = Reverb(out, 0.75, 0.35, 0.3, 0.0);
    Finish(out, kLength, -3.0, 0.003, 0.15);
    return out;
}

// A level lost: a gentle falling "aww", sad but never harsh.
Buffer UiDefeat() {
    constexpr double kLength = 1.5;
    Buffer out = Silence(kLength);
    // Three falling steps sung on an "aw" vowel: soft harmonics through two vowel formants.
    constexpr std::array<std::array<double, 3>, 3> kSteps = {{
        {0.0, 69, 0.24}, {0.33, 68, 0.24}, {0.66, 67, 0.45},  // start, note, gate
    }};
    for (const auto& [at, midi, gate] : kSteps) {
        const bool last = at > 0.5;
        const double hz = MidiHz(midi);
        const double release = last ? 0.3 : 0.08;
        AddVoice(out, kLead + at, gate + release, [=, phase = 0.0, f1 = Svf{}, f2 = Svf{}](double t) mutable {
            // The last step sags a semitone and wavers, like a sigh.
            const double sag = last ? std::pow(2.0, -Smooth((t - 0.2) / 0.5) / 12.0) : 1.0;
            const double wobble = 1.0 + (last ? 0.008 * Smooth((t - 0.1) / 0.2) * Sine(5.0 * t) : 0.0);
            phase += hz * sag * wobble / kRate;
            double voice = 0.0;
            for (int n = 1; n <= 8; ++n) voice += Sine(n * phase) / (n * std::sqrt(n));
            const auto x = static_cast<float>(voice);
            const double vowel = 0.4 * voice + f1.Run(x, 650.0, 4.0).band + 0.5 * f2.Run(x, 1000.0, 5.0).band;
            return static_cast<float>(Adsr(t, 0.06, 0.3, 0.8, release, gate) * vowel);
        });
    }
    out = Reverb(out, 0.7, 0.5, 0.3, 0.0);
    Finish(out, kLength, -4.0, 0.003, 0.12);
    return out;
}

constexpr Clip kClips[] = {
    {"bgm", Bgm},
    {"item1", ItemBomb},
    {"item2", ItemSwitch},
    {"item3", ItemShuffle},
    {"ui_clear1", UiClear1},
    {"ui_clear2", UiClear2},
    {"ui_clear3", UiClear3},
    {"ui_click", UiClick},
    {"ui_window", UiWindow},
    {"ui_start", UiStart},
    {"ui_victory", UiVictory},
    {"ui_defeat", UiDefeat},
};

}  // namespace

std::span<const Clip> Clips() { return kClips; }

}  // namespace soundgen
