#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// A few fixed MIDI patterns played through the built VST3 bundle, loaded the
// way a host loads it. The Linux and the Windows builds render the same cases
// and must agree to within the rounding of their math libraries; any larger
// difference means some code computes differently on one platform.
namespace kvtest::reference
{
struct Setting
{
    const char* id;
    double value; // in the parameter's own units, as the saved state holds it
};

struct RenderCase
{
    const char* name; // also the file name of its render
    double sampleRate;
    int blockSize;
    bool transportPlaying;   // a host play head at 120 BPM in 4/4, or none
    bool withEmbeddedSample; // a synthetic sample restored with the state
    std::vector<Setting> settings;
};

const std::vector<RenderCase>& renderCases();

// Loads the bundle, restores the case's state, then plays the pattern in host
// blocks of the case's size and returns the stereo output (latency included,
// as the host receives it). Returns an empty buffer and sets `error` when the
// plug-in cannot be loaded or the state does not take.
juce::AudioBuffer<float> render (const juce::File& bundle, const RenderCase& c, juce::String& error);

// What a host learns about the plug-in before playing it, one fact a line:
// the description (name, vendor, version, category, unique id, buses), the
// controller's class identifier, and every parameter's name, label, step
// count and default text. Empty, with `error` set, if the bundle does not load.
juce::StringArray describeIdentity (const juce::File& bundle, juce::String& error);

// 32-bit float WAV, so a render round-trips bit for bit.
bool writeRender (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
bool readRender (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate);
} // namespace kvtest::reference
