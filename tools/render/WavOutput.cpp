#include "tools/render/WavOutput.h"

namespace kv::render
{
MaybeFailure WavOutput::open (const juce::File& file, double rate, SampleFormat format)
{
    target = file;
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
    const float* channels[] = { left, right };
    return writer->writeFromFloatArrays (channels, 2, n);
}

MaybeFailure WavOutput::finish()
{
    writer.reset(); // completes the header and closes the stream
    if (!temporary->overwriteTargetFileWithTemporary())
        return outputError ("cannot write " + quoted (target.getFullPathName()) + ": replacing the file failed");
    return std::nullopt;
}
} // namespace kv::render
