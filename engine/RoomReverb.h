#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace kv
{
// The room: the framework's stereo comb/all-pass reverb network (eight
// parallel combs and four series all-passes per side, the right side's lines
// a little longer, the same tunings, damping, width and 10 ms gain
// smoothing), computed the same way, with two differences in how the work is
// done:
// - the sixteen combs run side by side, four lanes at a time;
// - small values (below 1e-6) are not rounded the framework's way, which
//   would keep a faint limit cycle circulating for ever, and values below
//   -200 dBFS are cut to 0; once every value written to its lines has been 0
//   for a whole line length it sleeps: while its input is silent and its
//   gains have settled, a chunk then costs nothing, and its output is the
//   zeros the network would produce.
class RoomReverb
{
public:
    struct Parameters
    {
        float roomSize = 0.5f;
        float damping = 0.5f;
        float wetLevel = 0.33f;
        float dryLevel = 0.4f;
        float width = 1.0f;
    };

    RoomReverb();

    // Sizes the lines for the rate and clears them. Allocates.
    void prepare (double sampleRate);
    void reset() noexcept;

    void setParameters (const Parameters& p) noexcept;
    const Parameters& getParameters() const noexcept { return parameters; }

    // Reverberates left and right in place.
    void processStereo (float* left, float* right, int numSamples) noexcept;

    bool isAsleep() const noexcept { return asleep; }

private:
    static constexpr int kCombsPerSide = 8;
    static constexpr int kCombs = 2 * kCombsPerSide; // left 0..7, right 8..15
    static constexpr int kAllPassesPerSide = 4;

    struct Line
    {
        float* data = nullptr;
        int size = 1;
        int index = 0;
    };

    void processAwake (float* left, float* right, int numSamples) noexcept;

    std::vector<float> storage;
    std::array<Line, kCombs> combs {};
    std::array<std::array<Line, kAllPassesPerSide>, 2> allPasses {};
    alignas (16) std::array<float, kCombs> combLast {};

    Parameters parameters;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
    float inputGain = 0.015f;

    bool dampersQuiet() const noexcept;
    void clearLines() noexcept;

    // Samples in a row in which every value written to any line was at rest.
    int quietRun = 0;
    int longestLine = 1;
    bool asleep = true;
};
} // namespace kv
