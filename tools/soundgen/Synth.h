// Small synthesis kit for soundgen: oscillators, envelopes, filters, noise and room effects.
// Everything works on mono float buffers at one fixed rate; nothing here reads the clock
// or the environment, so the same code always renders the same samples.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// Seconds <-> samples, rounded down so note starts land on the same sample everywhere.
inline std::size_t Samples(double seconds) { return static_cast<std::size_t>(seconds * kRate); }
Buffer Silence(double seconds);

double MidiHz(double note);
double DbGain(double db);

// One cycle of sine from a table: phase is in cycles, any real value.
float Sine(double phase);
// Plain triangle: its harmonics fall fast enough for low, soft voices.
float Triangle(double phase);

// Fixed-seed generator so noise is part of the recipe, not of the machine.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    std::uint32_t Next();
    double Uniform();                        // [0, 1)
    double Range(double lo, double hi);      // [lo, hi)
    float Noise() { return static_cast<float>(Range(-1.0, 1.0)); }

private:
    std::uint64_t state_;
};

// Envelopes: all are 0 before t = 0 and rise smoothly, so no voice starts with a step.
double Adsr(double t, double attack, double decay, double sustain, double release, double gate);
double Perc(double t, double attack, double tau);   // fast rise, exponential fall
double Smooth(double x);                            // 0..1 -> 0..1 ease, clamped

// Adds voice(t) for t in [0, length) at `start` seconds into `out`, growing it if needed.
void AddVoice(Buffer& out, double start, double length, const std::function<float(double)>& voice);
void Mix(Buffer& out, const Buffer& in, double start = 0.0, float gain = 1.0f);

// Sound tones used by several recipes.
// FM bell: the modulation index dies faster than the tone, so strikes are bright and tails pure.
float Bell(double t, double hz, double ratio, double index, double tau);
// Soft mallet: sine plus a quickly fading overtone.
float Pluck(double t, double hz, double tau);

// Simper's state-variable filter: stable while the cutoff moves every sample.
class Svf {
public:
    struct Out { float low, band, high; };
    Out Run(float x, double cutoffHz, double q);

private:
    double ic1_ = 0.0, ic2_ = 0.0;
    double cutoff_ = -1.0, q_ = -1.0, g_ = 0.0;  // coefficients cached while the cutoff holds
};

class OnePole {
public:
    float Low(float x, double cutoffHz);
    float High(float x, double cutoffHz) { return x - Low(x, cutoffHz); }

private:
    double z_ = 0.0;
    double cutoff_ = -1.0, a_ = 0.0;
};

// Room effects return a buffer the length of the input plus `tail` seconds.
Buffer Echo(const Buffer& in, double delay, double feedback, double mix, double tail);
Buffer Reverb(const Buffer& in, double size, double damping, double wet, double tail);

// For loops: folds everything past `length` seconds back onto the start, and runs an effect
// over two back-to-back copies so the seam carries the tail of the previous pass.
void FoldLoop(Buffer& b, std::size_t length);
Buffer Looped(const Buffer& loop, const std::function<Buffer(const Buffer&)>& effect);

// Final touch for every clip: cut to `length` seconds, DC removed, short fades, peak set to `peakDb`.
void Finish(Buffer& b, double length, double peakDb, double fadeIn, double fadeOut);
// The same for a loop: no fades, and the offset taken out evenly, so the end still meets the start.
void FinishLoop(Buffer& b, double peakDb);
double PeakDb(const Buffer& b);

}  // namespace soundgen
