#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/SampleData.h"

namespace kv
{
struct LoadResult
{
    bool ok = false;
    bool truncated = false;
    bool pitchFound = false;
    float pitchHz = 0.0f;
    juce::String message; // empty on success
};

struct PitchResult
{
    bool found = false;
    float hz = 0.0f;
};

// Autocorrelation pitch estimate of a mono 48 kHz signal, looking only for
// pitches the body can be tuned to (100 to 500 Hz).
PitchResult detectPitch (const std::vector<float>& mono48k);

constexpr std::int64_t kStampCurrent = -1; // the payload new hits play
constexpr std::int64_t kStampPending = -2; // retired, waiting for its stamp

struct SampleRef
{
    std::shared_ptr<const SampleData> data;
    std::int64_t stamp = kStampCurrent;
};

// The user's sample: decoded and resampled on the message thread, published
// to the audio thread through one atomic pointer, and freed only once the
// audio thread provably cannot be using it.
class SampleSlot
{
public:
    static constexpr double kMaxSeconds = 3.0;
    static constexpr double kMonoRate = 48000.0;
    static constexpr int kMaxMonoSamples = 144000; // 3 s at 48 kHz

    SampleSlot();

    LoadResult loadFile (const juce::File& file, double targetRate);
    void clear();
    void rebuildForSampleRate (double rate);

    void writeToState (juce::ValueTree& tree, bool embed) const;
    LoadResult readFromState (const juce::ValueTree& tree, double rate);

    // Garbage collection, driven by the processor's block counter and the
    // payloads its voices report.
    void stampPending (std::uint64_t counter);
    void removeUnused (std::uint64_t counter, const std::array<const void*, 8>& inUse);
    void releaseAllButCurrent();

    const SampleData* current() const noexcept { return currentSample.load (std::memory_order_acquire); }
    const std::vector<SampleRef>& kept() const noexcept { return keptSamples; }

    juce::AudioFormatManager formatManager;

private:
    LoadResult decodeAndPublish (const juce::File& file, double targetRate);
    LoadResult restore (const juce::ValueTree& tree, double rate);
    void publish (std::shared_ptr<const SampleData> payload);
    void retireCurrent();

    std::vector<SampleRef> keptSamples;

public:
    std::atomic<const SampleData*> currentSample { nullptr };
    std::vector<float> monoCopy;
    juce::AudioBuffer<float> sourceAudio;
    int sourceLength = 0;
    double sourceSampleRate = 0.0;
    int numSamples = 0;
    juce::String name;
    juce::String path;
    bool truncated = false;
};
} // namespace kv
