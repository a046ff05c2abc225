#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

#include "tools/render/CommandLine.h"
#include "tools/render/Failure.h"

namespace kv::render
{
// A WAV file's sizes are 32-bit numbers, so it holds at most 2^32 - 1 bytes
// (4.29 GB). Past that, juce::WavAudioFormat's writer turns the file into
// RF64 (or, within a few bytes of the limit, wraps the RIFF size), which
// many programs that read WAV do not read.
constexpr std::uint64_t kMaxWavFileBytes = 0xffffffffu;

// The size of the stereo WAV file of `frames` frames the writer makes.
std::uint64_t wavFileBytes (std::int64_t frames, SampleFormat format) noexcept;

// The output goes to a hidden file beside the target first and replaces the
// target only when complete, so a failed render never leaves half a file.
struct WavOutput
{
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    SampleFormat sampleFormat = SampleFormat::float32;
    std::int64_t framesWritten = 0;
    bool tooLarge = false; // a write stopped because the file would pass kMaxWavFileBytes

    MaybeFailure open (const juce::File& file, double rate, SampleFormat format);
    bool write (const float* left, const float* right, int n);
    MaybeFailure finish();
};
} // namespace kv::render
