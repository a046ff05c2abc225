#include "tools/render/WavOutput.h"

#include <algorithm>

namespace kv::render
{
namespace
{
// What the writer puts before the samples of a stereo file: "RIFF", its
// size and "WAVE" (12 bytes), a JUNK chunk that keeps room for an RF64
// header (8 + 28), the extensible format chunk (8 + 40) and the data chunk's
// header (8).
constexpr std::uint64_t kWavHeaderBytes = 104;
} // namespace

std::uint64_t wavFileBytes (std::int64_t frames, SampleFormat format) noexcept
{
    const std::uint64_t bytesPerFrame = format == SampleFormat::float32 ? 2 * 4 : 2 * 3;
    return kWavHeaderBytes + (std::uint64_t) std::max<std::int64_t> (0, frames) * bytesPerFrame;
}

MaybeFailure WavOutput::open (const juce::File& file, double rate, SampleFormat format)
{
    target = file;
    sampleFormat = format;
    const auto fail = [&] (const juce::String& problem) {
        return outputError ("cannot write " + quoted (file.getFullPathName()) + ": " + problem);
    };

    if (file.isDirectory())
        return fail ("it is a folder");
    if (!file.getParentDirectory().isDirectory())
        return fail ("the folder " + quoted (file.getParentDirectory().getFullPathName()) + " does not exist");
    if (file.exists() && !file.hasWriteAccess())
        return fail ("the file is read-only");

    temporary = std::make_unique<juce::TemporaryFile> (file, juce::TemporaryFile::useHiddenFile);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());
    if (!stream->openedOk())
        return fail (stream->getStatus().getErrorMessage().isNotEmpty() ? stream->getStatus().getErrorMessage()
                                                                        : juce::String ("the folder is not writable"));

    const int bits = format == SampleFormat::float32 ? 32 : 24;
    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), rate, 2, bits, {}, 0));
    if (writer == nullptr)
        return fail ("no WAV writer for this format");
    stream.release(); // the writer owns it now
    return std::nullopt;
}

bool WavOutput::write (const float* left, const float* right, int n)
{
    // The render's length is checked before it starts; this keeps a file
    // that would still grow past the limit from being written at all.
    if (wavFileBytes (framesWritten + n, sampleFormat) > kMaxWavFileBytes)
    {
        tooLarge = true;
        return false;
    }
    const float* channels[] = { left, right };
    if (!writer->writeFromFloatArrays (channels, 2, n))
        return false;
    framesWritten += n;
    return true;
}

MaybeFailure WavOutput::finish()
{
    writer.reset(); // completes the header and closes the stream
    if (!temporary->overwriteTargetFileWithTemporary())
        return outputError ("cannot write " + quoted (target.getFullPathName()) + ": replacing the file failed");
    return std::nullopt;
}
} // namespace kv::render
