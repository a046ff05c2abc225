#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>

namespace kvtest
{
// A folder that lives as long as the test that made it.
struct TempDir
{
    juce::File dir =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("kv-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

    TempDir() { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }
};

// Writes frames × channels of fn(channel, frame) with one of JUCE's writers,
// chosen by the file's extension (.wav, .aiff, .flac, .ogg).
inline bool writeAudio (const juce::File& file, double rate, int channels, int frames,
                        const std::function<float (int, int)>& fn, int bits = 24)
{
    std::unique_ptr<juce::AudioFormat> format;
    const auto ext = file.getFileExtension().toLowerCase();
    if (ext == ".wav")
        format = std::make_unique<juce::WavAudioFormat>();
    else if (ext == ".aiff" || ext == ".aif")
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (ext == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>();
    else if (ext == ".ogg")
    {
        format = std::make_unique<juce::OggVorbisAudioFormat>();
        bits = 16;
    }
    else
        return false;

    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, ext == ".ogg" ? 5 : 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> buffer (channels, std::max (1, frames));
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, fn (c, i));
    return frames == 0 || writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

// A decaying tone with a few harmonics: what a tuned snare sample looks like to the pitch finder.
inline std::function<float (int, int)> decayingTone (double hz, double rate)
{
    return [hz, rate] (int, int i) {
        const double t = i / rate;
        const double w = 2.0 * juce::MathConstants<double>::pi * hz * t;
        return (float) (0.8 * std::exp (-t * 3.0)
                        * (std::sin (w) + 0.3 * std::sin (2.0 * w) + 0.1 * std::sin (3.0 * w)));
    };
}

// Deterministic white noise; the writer asks for the samples in order.
inline std::function<float (int, int)> whiteNoise (int seed)
{
    auto random = std::make_shared<juce::Random> ((juce::int64) seed);
    return [random] (int, int) { return random->nextFloat() * 1.6f - 0.8f; };
}
} // namespace kvtest
