#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

#include "tools/render/Song.h"

class KestrivaneAudioProcessor;

// The render itself: a song played through the processor as a host plays it.
namespace kv::render
{
struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tailSeconds = 3.0;
};

struct RenderStats
{
    std::int64_t frames = 0; // written to the sink, after latency compensation
    double sampleRate = 48000.0;
    int hits = 0;
    float peak = 0.0f;         // largest absolute sample, either channel
    double sumOfSquares = 0.0; // over both channels
    double wallSeconds = 0.0;  // time spent in the block loop
    int latencySamples = 0;    // dropped from the start
    bool sinkFailed = false;
    std::int64_t firstNonFiniteFrame = -1; // where the render stopped being numbers; -1: never

    // Adds the next frames of the render to the figures. False, with
    // firstNonFiniteFrame set, when one of them is NaN or infinite: such a
    // render is of no use, and no file format stores it faithfully.
    bool measure (const float* left, const float* right, int numFrames) noexcept;
    bool isFinite() const noexcept { return firstNonFiniteFrame < 0; }

    double lengthSeconds() const noexcept { return (double) frames / sampleRate; }
    double peakDbfs() const noexcept;
    double rmsDbfs() const noexcept;
    double realTimeFactor() const noexcept;
};

// Receives the stereo render, block by block; returns false to stop.
using AudioSink = std::function<bool (const float* left, const float* right, int numFrames)>;
using ProgressCallback = std::function<void (double fraction)>;

// The number of frames renderSong passes on: the song's length plus the tail.
std::int64_t renderedFrames (const Song& song, const RenderSettings& settings) noexcept;

// Prepares the processor for the settings and plays the song through it from
// its start, in host blocks of settings.blockSize (cut short where the tempo
// or metre changes, so every block starts with the right transport), under a
// playing transport that follows the song's tempo map. The first
// getLatencySamples() frames are rendered but not passed on, so the result
// starts at the notes, as a DAW's delay compensation would have it. The
// render lasts the song's length plus the tail, or stops at the first block
// that is not all finite numbers (see RenderStats::measure).
RenderStats renderSong (KestrivaneAudioProcessor& processor, const Song& song, const RenderSettings& settings,
                        const AudioSink& sink, const ProgressCallback& progress = {});

// "length 12.98 s, 45 hits, peak -1.2 dBFS, RMS -20.3 dBFS, 0.08 s (160x real time)"
juce::String summaryText (const RenderStats& stats);
} // namespace kv::render
