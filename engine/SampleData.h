#pragma once

#include <string>
#include <vector>

namespace kv
{
// One immutable sample payload at the host rate. It is built and published on
// the message thread and only read (never freed) on the audio thread.
struct SampleData
{
    std::vector<float> data; // channel-major: channel c at [c * numSamples, (c + 1) * numSamples)
    int numChannels = 0;
    int numSamples = 0;
    double sampleRate = 0.0;
    std::string name; // UTF-8, without directory
    std::string path; // UTF-8, full path

    const float* channel (int c) const noexcept { return data.data() + (size_t) c * (size_t) numSamples; }
    bool playable() const noexcept { return numChannels >= 1 && numSamples >= 1; }
};
} // namespace kv
