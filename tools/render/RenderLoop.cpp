#include "tools/render/RenderLoop.h"

#include "core/PluginProcessor.h"
#include "tools/render/MidiBlock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace kv::render
{
bool RenderStats::measure (const float* left, const float* right, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        if (!std::isfinite (left[i]) || !std::isfinite (right[i]))
        {
            firstNonFiniteFrame = frames + i;
            return false;
        }
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        sumOfSquares += (double) left[i] * left[i] + (double) right[i] * right[i];
    }
    frames += numFrames;
    return true;
}

double RenderStats::peakDbfs() const noexcept
{
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -std::numeric_limits<double>::infinity();
}

double RenderStats::rmsDbfs() const noexcept
{
    if (frames <= 0 || sumOfSquares <= 0.0)
        return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10 (sumOfSquares / (2.0 * (double) frames));
}

double RenderStats::realTimeFactor() const noexcept
{
    return wallSeconds > 0.0 ? lengthSeconds() / wallSeconds : 0.0;
}

juce::String summaryText (const RenderStats& stats)
{
    const auto db = [] (double v) { return std::isfinite (v) ? juce::String (v, 1) : juce::String ("-inf"); };
    const auto factor = stats.realTimeFactor();
    return "length " + juce::String (stats.lengthSeconds(), 2) + " s, " + juce::String (stats.hits)
           + (stats.hits == 1 ? " hit" : " hits") + ", peak " + db (stats.peakDbfs()) + " dBFS, RMS "
           + db (stats.rmsDbfs()) + " dBFS, rendered in " + juce::String (stats.wallSeconds, 2) + " s ("
           + (factor > 0.0 ? juce::String (juce::roundToInt (factor)) + "x" : juce::String ("-")) + " real time)";
}

std::int64_t renderedFrames (const Song& song, const RenderSettings& settings) noexcept
{
    const auto frames = std::ceil ((song.lengthSeconds + settings.tailSeconds) * settings.sampleRate - 1.0e-6);
    return std::max<std::int64_t> (0, (std::int64_t) frames);
}

RenderStats renderSong (KestrivaneAudioProcessor& processor, const Song& song, const RenderSettings& settings,
                        const AudioSink& sink, const ProgressCallback& progress)
{
    const double rate = settings.sampleRate;
    const int blockSize = std::max (1, settings.blockSize);

    SongPlayHead playHead (song.tempo, rate);
    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    RenderStats stats;
    stats.sampleRate = rate;
    stats.latencySamples = processor.getLatencySamples();

    const auto toSample = [rate] (double seconds) { return (std::int64_t) std::llround (seconds * rate); };
    const std::int64_t totalFrames = renderedFrames (song, settings) + stats.latencySamples;

    std::vector<std::int64_t> noteSamples;
    noteSamples.reserve (song.notes.size());
    for (const auto& n : song.notes)
        noteSamples.push_back (toSample (n.seconds));

    // Blocks end where the tempo or metre changes, so each block's transport
    // holds for all of it.
    std::vector<std::int64_t> splits;
    for (const double ppq : song.tempo.changePositions())
        splits.push_back (toSample (song.tempo.secondsAt (ppq)));

    juce::AudioBuffer<float> block (2, blockSize);
    MidiBlock midi;

    const auto hitsBefore = processor.getEngine().hitSequence.load();
    const auto started = std::chrono::steady_clock::now();

    std::size_t nextNote = 0, nextSplit = 0;
    for (std::int64_t pos = 0; pos < totalFrames;)
    {
        int n = (int) std::min<std::int64_t> (blockSize, totalFrames - pos);
        while (nextSplit < splits.size() && splits[nextSplit] <= pos)
            ++nextSplit;
        if (nextSplit < splits.size() && splits[nextSplit] < pos + n)
            n = (int) (splits[nextSplit] - pos);

        midi.clear();
        for (; nextNote < song.notes.size() && noteSamples[nextNote] < pos + n; ++nextNote)
        {
            const auto& note = song.notes[nextNote];
            midi.add (juce::MidiMessage::noteOn (note.channel, note.note, (juce::uint8) note.velocity),
                      (int) (std::max (noteSamples[nextNote], pos) - pos));
        }

        playHead.setPosition (pos);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
        processor.processBlock (view, midi.buffer());

        // The first latencySamples frames are the instrument's delay: drop them.
        const int skip = (int) juce::jlimit<std::int64_t> (0, n, stats.latencySamples - pos);
        const int keep = n - skip;
        if (keep > 0)
        {
            const float* left = view.getReadPointer (0, skip);
            const float* right = view.getReadPointer (1, skip);
            if (!stats.measure (left, right, keep))
                break;
            if (sink && !sink (left, right, keep))
            {
                stats.sinkFailed = true;
                break;
            }
        }

        pos += n;
        if (progress)
            progress ((double) pos / (double) totalFrames);
    }

    stats.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    stats.hits = (int) (processor.getEngine().hitSequence.load() - hitsBefore);

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return stats;
}
} // namespace kv::render
