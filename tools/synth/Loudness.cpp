/*
 * Measures clips by filtering the samples, taking the mean square of overlapping blocks, then
 * averaging those blocks twice, with the first average setting the gate for the second. The 16-bit
 * overload scales its samples to floats and takes the same path. Nothing is kept between calls.
 */
#include "synth/Loudness.h"

#include <algorithm>
#include <cmath>

#include "synth/Dsp.h"

namespace synth {

double Loudness(const std::vector<float>& samples) {
    constexpr double kAbsoluteGate = -70.0;
    constexpr double kRelativeGate = -10.0;
    Biquad shelf(Biquad::Type::HighShelf, 1681.97, 0.7072, 3.99984);
    Biquad high(Biquad::Type::HighPass, 38.135, 0.5003);
    std::vector<double> weighted(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) weighted[i] = high.Process(shelf.Process(samples[i]));

    const std::size_t block = static_cast<std::size_t>(Samples(0.1));
    const std::size_t hop = block / 2;
    std::vector<double> blocks;
    const std::size_t n = weighted.size();
    // A clip shorter than one block is one (zero-padded) block.
    for (std::size_t start = 0; start == 0 || start + block <= n; start += hop) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + block && i < n; ++i) sum += weighted[i] * weighted[i];
        // Dividing by the full block length counts missing samples as silence, so a steady 50 ms
        // clip reads about 3 dB lower than a 100 ms one.
        blocks.push_back(sum / static_cast<double>(block));
        if (start + block >= n) break;
    }
    auto level = [](double meanSquare) { return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-30)); };
    auto gatedMean = [&](double gate) {
        double sum = 0.0;
        int count = 0;
        for (double b : blocks)
            if (level(b) > gate) {
                sum += b;
                ++count;
            }
        return count ? sum / count : 0.0;
    };
    const double ungated = gatedMean(kAbsoluteGate);
    if (ungated <= 0.0) return kAbsoluteGate;
    // Blocks are averaged as power, not dB. An ungated level of -20 puts the gate at -30; below
    // -60 the absolute gate takes over.
    const double gated = gatedMean(std::max(kAbsoluteGate, level(ungated) + kRelativeGate));
    return gated > 0.0 ? level(gated) : kAbsoluteGate;
}

double Loudness(const std::vector<std::int16_t>& samples) {
    std::vector<float> f(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) f[i] = static_cast<float>(samples[i]) / 32768.0f;
    return Loudness(f);
}

double PeakDb(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // A peak of 16384 gives about -6.02; only -32768 reaches exactly 0.
    return peak ? 20.0 * std::log10(peak / 32768.0) : -120.0;
}

}  // namespace synth
