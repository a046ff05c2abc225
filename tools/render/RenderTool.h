#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>

#include "tools/render/Song.h"

class KestrivaneAudioProcessor;

// kestrivane-render: plays a MIDI file (or a built-in groove) through the
// instrument, as a DAW would, and writes the result to a WAV file.
namespace kv::render
{
enum ExitCode : int
{
    kExitOk = 0,
    kExitFailed = 1,      // the render itself went wrong
    kExitUsage = 2,       // the command line is wrong: options, values, names
    kExitBadInput = 3,    // a MIDI, state, sample or preset file cannot be used
    kExitCannotWrite = 4  // the output file cannot be written
};

enum class SampleFormat
{
    pcm24,
    float32
};

struct Options
{
    juce::String midiPath; // empty: the demo groove
    juce::String outputPath;
    juce::String preset;
    bool listPresets = false;
    juce::String samplePath;
    juce::String statePath;
    juce::StringArray settings; // "id=value", applied in order
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> tailSeconds; // default: the instrument's own tail
    SampleFormat format = SampleFormat::pcm24;
    std::optional<int> seed;
    juce::String mode; // locked, evolve or free; empty keeps the current mode
    bool help = false;
};

struct Failure
{
    int exitCode;
    juce::String message;
};

using MaybeFailure = std::optional<Failure>;

juce::String usageText();

// Reads the arguments (without the program name) into `options`.
MaybeFailure parseCommandLine (const juce::StringArray& args, Options& options);

// Sets one parameter from "id=value". The value is in the parameter's own
// units and must lie in its range; choices also take their names and
// switches on/off. Notifies the host like a knob move.
MaybeFailure applySetting (juce::AudioProcessorValueTreeState& state, const juce::String& assignment);

// Restores a saved state blob, as a host restoring a project. Sets `warning`
// when the state refers to a sample file that is no longer there.
MaybeFailure applyStateFile (KestrivaneAudioProcessor& processor, const juce::File& file, juce::String& warning);

// Loads a sample as a dropped file; `note` describes what was loaded.
MaybeFailure loadSample (KestrivaneAudioProcessor& processor, const juce::File& file, juce::String& note);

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
    float peak = 0.0f;        // largest absolute sample, either channel
    double sumOfSquares = 0.0; // over both channels
    double wallSeconds = 0.0;  // time spent in the block loop
    int latencySamples = 0;    // dropped from the start
    bool sinkFailed = false;

    double lengthSeconds() const noexcept { return (double) frames / sampleRate; }
    double peakDbfs() const noexcept;
    double rmsDbfs() const noexcept;
    double realTimeFactor() const noexcept;
};

// Receives the stereo render, block by block; returns false to stop.
using AudioSink = std::function<bool (const float* left, const float* right, int numFrames)>;
using ProgressCallback = std::function<void (double fraction)>;

// Prepares the processor for the settings and plays the song through it from
// its start, in host blocks of settings.blockSize (cut short where the tempo
// or metre changes, so every block starts with the right transport), under a
// playing transport that follows the song's tempo map. The first
// getLatencySamples() frames are rendered but not passed on, so the result
// starts at the notes, as a DAW's delay compensation would have it. The
// render lasts the song's length plus the tail.
RenderStats renderSong (KestrivaneAudioProcessor& processor, const Song& song, const RenderSettings& settings,
                        const AudioSink& sink, const ProgressCallback& progress = {});

// "length 12.98 s, 45 hits, peak -1.2 dBFS, RMS -20.3 dBFS, 0.08 s (160x real time)"
juce::String summaryText (const RenderStats& stats);

struct Console
{
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false; // shows a progress bar for long renders
};

// The whole tool: returns the process exit code.
int runRenderTool (const juce::StringArray& args, Console& console);
} // namespace kv::render
