#include "tools/preset_levels/PresetLoudness.h"

#include "core/PluginProcessor.h"
#include "presets/FactoryPresets.h"

#include <algorithm>
#include <cmath>

namespace kvtools
{
namespace
{
// One second-order section in transposed direct form II, in double precision.
struct Section
{
    double b0, b1, b2, a1, a2;
    double s1 = 0.0, s2 = 0.0;

    double process (double x)
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

// The K-weighting filter of BS.1770-4 at 48 kHz: a +4 dB high shelf (head
// diffraction) followed by the RLB high-pass at about 38 Hz.
std::vector<double> kWeightedSquares (const std::vector<float>& signal)
{
    Section shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    Section highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };

    std::vector<double> squares (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const double y = highPass.process (shelf.process (signal[i]));
        squares[i] = y * y;
    }
    return squares;
}

double blockLoudness (double meanSquare)
{
    return -0.691 + 10.0 * std::log10 (meanSquare);
}
} // namespace

double integratedLoudness (const std::vector<float>& left, const std::vector<float>& right)
{
    // Gating blocks of 400 ms overlapping by 75 %; the absolute gate at
    // -70 LUFS, the relative one 10 LU below the loudness of what passed it.
    constexpr double kBlockSeconds = 0.4;
    constexpr double kHopSeconds = 0.1;
    constexpr double kAbsoluteGate = -70.0;
    constexpr double kRelativeGate = -10.0;
    constexpr double kSilence = -200.0;

    const auto l = kWeightedSquares (left);
    const auto r = kWeightedSquares (right);
    const auto blockLength = (size_t) std::lround (kBlockSeconds * kMeasureRate);
    const auto hop = (size_t) std::lround (kHopSeconds * kMeasureRate);

    std::vector<double> blocks; // mean square of both channels per block
    for (size_t start = 0; start + blockLength <= l.size(); start += hop)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + blockLength; ++i)
            sum += l[i] + r[i];
        blocks.push_back (sum / (double) blockLength);
    }

    auto gatedMean = [&] (double gate, double& mean) {
        double sum = 0.0;
        int count = 0;
        for (double z : blocks)
            if (z > 0.0 && blockLoudness (z) > gate)
            {
                sum += z;
                ++count;
            }
        mean = count > 0 ? sum / count : 0.0;
        return count > 0;
    };

    double absoluteMean = 0.0;
    if (!gatedMean (kAbsoluteGate, absoluteMean))
        return kSilence;

    const double relativeGate = blockLoudness (absoluteMean) + kRelativeGate;
    double finalMean = 0.0;
    if (!gatedMean (std::max (kAbsoluteGate, relativeGate), finalMean))
        return kSilence;

    return blockLoudness (finalMean);
}

Measurement measureFactoryPreset (int index, int velocity)
{
    KestrivaneAudioProcessor processor;
    kv::applyFactoryPreset (processor.getParameterState(), index);
    processor.prepareToPlay (kMeasureRate, kMeasureBlockSize);

    const auto spacing = (int) std::lround (kPatternSpacingSeconds * kMeasureRate);
    const int length = kPatternHits * spacing + (int) std::lround (kPatternTailSeconds * kMeasureRate);

    std::vector<float> left, right;
    left.reserve ((size_t) length);
    right.reserve ((size_t) length);

    juce::AudioBuffer<float> buffer (2, kMeasureBlockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += kMeasureBlockSize)
    {
        const int n = std::min (kMeasureBlockSize, length - start);
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        for (int hit = 0; hit < kPatternHits; ++hit)
        {
            const int position = hit * spacing;
            if (position >= start && position < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, kPatternNote, (juce::uint8) velocity), position - start);
        }

        processor.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            left.push_back (buffer.getSample (0, i));
            right.push_back (buffer.getSample (1, i));
        }
    }

    Measurement m;
    double sumOfHitLevels = 0.0;
    for (int hit = 0; hit < kPatternHits; ++hit)
    {
        // Each hit owns the stretch up to the next one; the last also the tail.
        const auto begin = (size_t) (hit * spacing);
        const auto end = hit + 1 < kPatternHits ? (size_t) ((hit + 1) * spacing) : left.size();
        float hitPeak = 0.0f;
        for (size_t i = begin; i < end; ++i)
        {
            m.finite = m.finite && std::isfinite (left[i]) && std::isfinite (right[i]);
            hitPeak = std::max ({ hitPeak, std::abs (left[i]), std::abs (right[i]) });
        }
        m.peak = std::max (m.peak, hitPeak);
        sumOfHitLevels += 20.0 * std::log10 (std::max (hitPeak, 1.0e-10f)); // floor: -200 dB
    }
    m.hitLevel = sumOfHitLevels / kPatternHits;
    m.loudness = m.finite ? integratedLoudness (left, right) : 0.0;
    return m;
}
} // namespace kvtools
