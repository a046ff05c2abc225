#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

#include "tools/render/CommandLine.h"
#include "tools/render/Failure.h"

namespace kv::render
{
// The output goes to a hidden file beside the target first and replaces the
// target only when complete, so a failed render never leaves half a file.
struct WavOutput
{
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    MaybeFailure open (const juce::File& file, double rate, SampleFormat format);
    bool write (const float* left, const float* right, int n);
    MaybeFailure finish();
};
} // namespace kv::render
