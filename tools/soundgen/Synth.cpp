// Synthesis kit behind the clip recipes.
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace soundgen {

Buffer Silence(double seconds) { return Buffer(Samples(seconds), 0.0f); }

// Twelve notes make an octave and note 69 is 440 Hz, so 57 gives 220 Hz; fractional notes work
// too.
double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
double DbGain(double db) { return std::pow(10.0, db / 20.0); }

namespace {
constexpr int kTable = 4096;

// The extra last entry closes the cycle, so Sine can read i + 1 from the last step without
// wrapping.
std::array<float, kTable + 1> MakeSineTable() {
    std::array<float, kTable + 1> t{};
    for (int i = 0; i <= kTable; ++i) t[i] = static_cast<float>(std::sin(2.0 * kPi * i / kTable));
    return t;
}

// Built once at start-up; Sine is the hottest call in the tool, so no lazy-init guard.
const std::array<float, kTable + 1> kSineTable = MakeSineTable();

// The cast truncates toward zero, so negative values step down once more: -0.25 becomes 0.75, not
// -0.25.
double Frac(double x) {
    auto whole = static_cast<long long>(x);
    if (x < static_cast<double>(whole)) --whole;
    return x - static_cast<double>(whole);
}
}  // namespace

float Sine(double phase) {
    const double pos = Frac(phase) * kTable;
    // For a tiny negative phase Frac rounds up to exactly 1.0, which makes pos 4096; the cap keeps
    // i + 1 inside the table.
    const int i = std::min(static_cast<int>(pos), kTable - 1);
    const float f = static_cast<float>(pos - i);
    return kSineTable[i] + (kSineTable[i + 1] - kSineTable[i]) * f;
}

float Triangle(double phase) { return static_cast<float>(4.0 * std::fabs(Frac(phase) - 0.5) - 1.0); }

std::uint32_t Rng::Next() {
    // splitmix64: tiny, well mixed, and the same on every platform.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

// The divisor is 2^32, one more than the largest Next(), so the result stays below 1.
double Rng::Uniform() { return Next() / 4294967296.0; }
double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

double Smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

double Adsr(double t, double attack, double decay, double sustain, double release, double gate) {
    if (t < 0.0) return 0.0;
    auto held = [&](double u) {
        if (u < attack) return Smooth(u / attack);
        return sustain + (1.0 - sustain) * std::exp(-(u - attack) / decay);
    };
    if (t < gate) return held(t);
    return held(gate) * (1.0 - Smooth((t - gate) / release));
}

double Perc(double t, double attack, double tau) {
    if (t < 0.0) return 0.0;
    return Smooth(t / attack) * std::exp(-t / tau);
}

void AddVoice(Buffer& out, double start, double length, const std::function<float(double)>& voice) {
    const std::size_t first = Samples(start);
    const std::size_t n = Samples(length);
    if (out.size() < first + n) out.resize(first + n, 0.0f);
    // The last few milliseconds fade out, so a voice cut before full decay never clicks.
    const std::size_t fade = std::min<std::size_t>(n, Samples(0.004));
    for (std::size_t i = 0; i < n; ++i) {
        float v = voice(static_cast<double>(i) / kRate);
        // The fade is 176 samples at this rate, or the whole voice if that is shorter. Its factor
        // runs from 1 at i = n - fade down to Smooth(1/176) on the last sample.
        if (i + fade >= n) v *= static_cast<float>(Smooth(static_cast<double>(n - i) / fade));
        out[first + i] += v;
    }
}

void Mix(Buffer& out, const Buffer& in, double start, float gain) {
    const std::size_t first = Samples(start);
    if (out.size() < first + in.size()) out.resize(first + in.size(), 0.0f);
    for (std::size_t i = 0; i < in.size(); ++i) out[first + i] += gain * in[i];
}

float Bell(double t, double hz, double ratio, double index, double tau) {
    // Sine takes cycles, so the index, given in radians, is divided by 2 pi before it shifts the
    // phase.
    const double mod = index * std::exp(-t / (tau * 0.35)) * Sine(hz * ratio * t) / (2.0 * kPi);
    return static_cast<float>(Perc(t, 0.002, tau)) * Sine(hz * t + mod);
}

float Pluck(double t, double hz, double tau) {
    const double body = Sine(hz * t) + 0.3 * std::exp(-t / (tau * 0.2)) * Sine(2.0 * hz * t) +
                        0.12 * std::exp(-t / (tau * 0.1)) * Sine(3.0 * hz * t);
    return static_cast<float>(Perc(t, 0.003, tau) * body);
}

Svf::Out Svf::Run(float x, double cutoffHz, double q) {
    if (cutoffHz != cutoff_ || q != q_) {
        cutoff_ = cutoffHz;
        q_ = q;
        // The clamp tops out at 19845 Hz, because the tangent runs off to infinity at half the
        // sample rate.
        g_ = std::tan(kPi * std::clamp(cutoffHz, 10.0, 0.45 * kRate) / kRate);
    }
    const double g = g_;
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    // Both states are updated only after v1 and v2 are known, since each of those needs the old
    // pair.
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(x - k * v1 - v2)};
}

float OnePole::Low(float x, double cutoffHz) {
    if (cutoffHz != cutoff_) {
        cutoff_ = cutoffHz;
        // The share of the gap to the input closed per sample: about 0.51 at 5000 Hz, and smaller
        // for lower cutoffs.
        a_ = 1.0 - std::exp(-2.0 * kPi * cutoffHz / kRate);
    }
    z_ += a_ * (x - z_);
    return static_cast<float>(z_);
}

Buffer Echo(const Buffer& in, double delay, double feedback, double mix, double tail) {
    Buffer out = in;
    out.resize(in.size() + Samples(tail), 0.0f);
    // At least one sample of delay, so line[i - d] has already been written when it is read.
    const std::size_t d = std::max<std::size_t>(1, Samples(delay));
    Buffer line(out.size(), 0.0f);
    OnePole damp;
    for (std::size_t i = d; i < out.size(); ++i) {
        // Each repeat is a little darker, like a real room.
        const float dry = i - d < in.size() ? in[i - d] : 0.0f;
        // The feedback goes through the delay again: before damping, the first repeat has level
        // mix, the second mix * feedback, and so on.
        const float back = dry + static_cast<float>(feedback) * line[i - d];
        line[i] = damp.Low(back, 5000.0);
    }
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += static_cast<float>(mix) * line[i];
    return out;
}

Buffer Reverb(const Buffer& in, double size, double damping, double wet, double tail) {
    // Parallel damped combs into series allpasses; prime lengths keep the echoes from lining up.
    static constexpr std::array<int, 6> kCombs = {1201, 1319, 1433, 1553, 1669, 1787};
    static constexpr std::array<int, 3> kAllpasses = {563, 439, 337};
    const std::size_t n = in.size() + Samples(tail);
    Buffer acc(n, 0.0f);
    for (const int len : kCombs) {
        Buffer line(static_cast<std::size_t>(len), 0.0f);
        double store = 0.0;
        for (std::size_t i = 0, j = 0; i < n; ++i, j = (j + 1) % line.size()) {
            // The slot still holds what was written len samples ago, so it must be read before
            // being overwritten. A higher damping darkens what goes round, and size is the loop
            // gain, which has to stay below 1 for the tail to die away.
            const float y = line[j];
            store = y * (1.0 - damping) + store * damping;
            const float x = i < in.size() ? in[i] : 0.0f;
            line[j] = static_cast<float>(x * 0.2 + store * size);
            acc[i] += y;
        }
    }
    for (const int len : kAllpasses) {
        Buffer line(static_cast<std::size_t>(len), 0.0f);
        for (std::size_t i = 0, j = 0; i < n; ++i, j = (j + 1) % line.size()) {
            const float y = line[j];
            // The line takes the incoming acc[i], so it is written before acc[i] is replaced by
            // the output.
            line[j] = acc[i] + y * 0.5f;
            acc[i] = y - acc[i];
        }
    }
    Buffer out = in;
    out.resize(n, 0.0f);
    // The dry signal keeps its full level; the comb sum is divided by the number of combs before
    // wet scales it.
    for (std::size_t i = 0; i < n; ++i) out[i] += static_cast<float>(wet) * acc[i] / kCombs.size();
    return out;
}

void FoldLoop(Buffer& b, std::size_t length) {
    // The modulo lets a tail longer than the loop wrap several times: with length 4, samples 4 and
    // 8 both land on 0. Length must be above zero when there is anything to fold, and a shorter
    // buffer is padded with silence.
    for (std::size_t i = length; i < b.size(); ++i) b[i % length] += b[i];
    b.resize(length, 0.0f);
}

Buffer Looped(const Buffer& loop, const std::function<Buffer(const Buffer&)>& effect) {
    // The second copy hears the first one's tail, which is what the player hears on every pass.
    Buffer twice = loop;
    twice.insert(twice.end(), loop.begin(), loop.end());
    // The effect must return at least two loops of samples. Echo and Reverb do, and whatever tail
    // they add past the second copy is dropped.
    const Buffer y = effect(twice);
    return Buffer(y.begin() + static_cast<std::ptrdiff_t>(loop.size()),
                  y.begin() + static_cast<std::ptrdiff_t>(2 * loop.size()));
}

double PeakDb(const Buffer& b) {
    float peak = 0.0f;
    for (const float x : b) peak = std::max(peak, std::fabs(x));
    // The floor makes silence read as -180 dB instead of minus infinity, so the gains computed
    // from it stay finite.
    return 20.0 * std::log10(std::max(peak, 1e-9f));
}

void Finish(Buffer& b, double length, double peakDb, double fadeIn, double fadeOut) {
    b.resize(Samples(length), 0.0f);
    OnePole dc;
    // Filtering comes before the fades, which then bring both ends to exactly zero, and the level
    // is measured last because both steps change the peak.
    for (float& x : b) x = dc.High(x, 12.0);
    const std::size_t in = std::min(b.size(), Samples(fadeIn));
    const std::size_t out = std::min(b.size(), Samples(fadeOut));
    for (std::size_t i = 0; i < in; ++i) {
        const double s = std::sin(0.5 * kPi * i / in);
        b[i] *= static_cast<float>(s * s);
    }
    for (std::size_t i = 0; i < out; ++i) {
        const double s = std::sin(0.5 * kPi * i / out);
        b[b.size() - 1 - i] *= static_cast<float>(s * s);
    }
    // A peak of -9 dB with a target of -3 dB gives a gain of about 2.
    const double gain = DbGain(peakDb) / DbGain(PeakDb(b));
    for (float& x : b) x = static_cast<float>(x * gain);
}

void FinishLoop(Buffer& b, double peakDb) {
    if (b.empty()) return;
    double mean = 0.0;
    for (const float x : b) mean += x;
    mean /= static_cast<double>(b.size());
    // Subtracting one constant leaves the step from the last sample to the first as it was; a
    // filter starting from rest would treat the two ends differently.
    for (float& x : b) x = static_cast<float>(x - mean);
    const double gain = DbGain(peakDb) / DbGain(PeakDb(b));
    for (float& x : b) x = static_cast<float>(x * gain);
}

}  // namespace soundgen
