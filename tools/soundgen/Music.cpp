// The background tune: twelve calm bars in F major, written as a loop: the last bar leads
// back into the first, every voice's tail runs on over the seam, and nothing fades there.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "tools/soundgen/Recipes.h"

namespace soundgen {

namespace {

constexpr double kBeat = 60.0 / 90.0;  // 90 bpm, 4/4
constexpr int kBars = 12;
constexpr double kBar = 4 * kBeat;
constexpr double kLoop = kBars * kBar;  // 32 s

struct Chord {
    int bass;
    std::array<int, 3> pad;
    std::array<int, 4> arp;
};

// F | C/E | Dm | Bb || F | Am | Bb | C || Dm | Am | Bb | C, and round again to F.
constexpr Chord kChords[] = {
    {41, {53, 57, 60}, {65, 69, 72, 77}},
    {40, {52, 55, 60}, {64, 67, 72, 76}},
    {38, {50, 53, 57}, {62, 65, 69, 74}},
    {34, {50, 53, 58}, {62, 65, 70, 74}},
    {41, {53, 57, 60}, {65, 69, 72, 77}},
    {33, {52, 57, 60}, {64, 69, 72, 76}},
    {34, {50, 53, 58}, {62, 65, 70, 74}},
    {36, {52, 55, 60}, {64, 67, 72, 76}},
    {38, {50, 53, 57}, {62, 65, 69, 74}},
    {33, {52, 57, 60}, {64, 69, 72, 76}},
    {34, {50, 53, 58}, {62, 65, 70, 74}},
    {36, {52, 55, 60}, {64, 67, 72, 76}},
};
static_assert(std::size(kChords) == kBars);

struct Note {
    double beat;   // from the start of the loop
    double beats;
    int midi;
};

// Bell melody, mostly on the F major pentatonic; three phrases of four bars.
constexpr Note kMelody[] = {
    {1.0, 0.5, 72}, {1.5, 0.5, 77}, {2.0, 1.5, 81}, {3.5, 0.5, 79},
    {4.0, 2.0, 79}, {6.0, 1.0, 84}, {7.0, 1.0, 81},
    {8.0, 1.5, 81}, {9.5, 0.5, 79}, {10.0, 1.0, 77}, {11.0, 1.0, 74},
    {12.0, 1.0, 77}, {13.0, 1.0, 74}, {14.0, 1.0, 77}, {15.0, 1.0, 79},
    {16.0, 1.5, 81}, {17.5, 0.5, 84}, {18.0, 1.0, 81}, {19.0, 1.0, 77},
    {20.0, 1.0, 76}, {21.0, 1.0, 81}, {22.0, 1.5, 84}, {23.5, 0.5, 81},
    {24.0, 1.5, 86}, {25.5, 0.5, 84}, {26.0, 1.0, 81}, {27.0, 1.0, 77},
    {28.0, 3.0, 79},
    {32.0, 0.5, 77}, {32.5, 0.5, 81}, {33.0, 2.0, 86}, {35.0, 1.0, 84},
    {36.0, 1.5, 84}, {37.5, 0.5, 81}, {38.0, 2.0, 76},
    {40.0, 1.0, 77}, {41.0, 1.0, 79}, {42.0, 1.0, 81}, {43.0, 1.0, 84},
    {44.0, 2.0, 79}, {46.0, 1.0, 76}, {47.0, 1.0, 74},  // and up again into the first bar
};

Buffer Bass() {
    Buffer out = Silence(kLoop);
    for (int bar = 0; bar < kBars; ++bar) {
        const double hz = MidiHz(kChords[bar].bass);
        const double gate = 3.6 * kBeat;
        AddVoice(out, bar * kBar, gate + 0.6, [=](double t) {
            // Upper harmonics so small speakers still carry the line.
            const double tone = Sine(hz * t) + 0.35 * Sine(2 * hz * t) + 0.1 * Sine(3 * hz * t);
            return static_cast<float>(Adsr(t, 0.06, 0.9, 0.55, 0.5, gate) * tone);
        });
    }
    FoldLoop(out, Samples(kLoop));
    return out;
}

Buffer Pad() {
    Buffer out = Silence(kLoop);
    for (int bar = 0; bar < kBars; ++bar) {
        const double gate = kBar - 0.1;
        const double release = 1.4;
        for (const int note : kChords[bar].pad) {
            const double hz = MidiHz(note);
            AddVoice(out, bar * kBar, gate + release, [=](double t) {
                // Two slightly detuned triangles give the slow chorus of a pad.
                const double tone = Triangle(hz * t) + Triangle(hz * 1.0035 * t + 0.37);
                return static_cast<float>(Adsr(t, 0.9, 1.6, 0.75, release, gate) * tone);
            });
        }
    }
    FoldLoop(out, Samples(kLoop));
    return Looped(out, [](const Buffer& in) {
        Buffer y = in;
        Svf lp;
        double cutoff = 0.0;
        for (std::size_t i = 0; i < y.size(); ++i) {
            // Brightness breathes on a 16 s cycle, two per loop, so the seam matches;
            // it moves slowly enough to update once per 64 samples.
            if (i % 64 == 0) cutoff = 900.0 + 350.0 * Sine(static_cast<double>(i) / kRate / 16.0);
            y[i] = lp.Run(y[i], cutoff, 0.6).low;
        }
        return y;
    });
}

Buffer Arpeggio() {
    static constexpr std::array<int, 8> kPattern = {0, 1, 2, 3, 2, 1, 2, 1};
    Buffer out = Silence(kLoop);
    for (int bar = 0; bar < kBars; ++bar) {
        for (int k = 0; k < 8; ++k) {
            const double hz = MidiHz(kChords[bar].arp[kPattern[k]]);
            const double velocity = k % 2 == 0 ? 1.0 : 0.7;  // accent on the beat
            AddVoice(out, bar * kBar + k * 0.5 * kBeat, 1.0,
                     [=](double t) { return static_cast<float>(velocity * Pluck(t, hz, 0.22)); });
        }
    }
    FoldLoop(out, Samples(kLoop));
    // A dotted-eighth echo makes the arpeggio shimmer without more notes.
    return Looped(out, [](const Buffer& in) { return Echo(in, 0.75 * kBeat, 0.35, 0.4, 0.0); });
}

Buffer Melody() {
    Buffer out = Silence(kLoop);
    for (const Note& n : kMelody) {
        const double hz = MidiHz(n.midi);
        const double tau = std::min(0.45 + 0.35 * n.beats, 1.1);
        // Longer notes ring longer; a faint inharmonic octave gives the strike its glint.
        AddVoice(out, n.beat * kBeat, 5.0 * tau, [=](double t) {
            return Bell(t, hz, 4.0, 0.9, tau) + 0.1f * Bell(t, 2.0 * hz, 3.5, 0.8, 0.3 * tau);
        });
    }
    FoldLoop(out, Samples(kLoop));
    return out;
}

}  // namespace

Buffer Bgm() {
    Buffer mix = Silence(kLoop);
    Mix(mix, Bass(), 0.0, 0.22f);
    Mix(mix, Pad(), 0.0, 0.09f);
    Mix(mix, Arpeggio(), 0.0, 0.14f);
    Mix(mix, Melody(), 0.0, 0.20f);
    Buffer wet = Looped(mix, [](const Buffer& in) { return Reverb(in, 0.84, 0.35, 0.45, 0.0); });
    FinishLoop(wet, -12.0);
    return wet;
}

}  // namespace soundgen
