#include "core/SampleSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv
{
namespace
{
const juce::Identifier kSampleTag { "SAMPLE" };
const juce::Identifier kNameAttr { "name" };
const juce::Identifier kPathAttr { "path" };
const juce::Identifier kNumSamplesAttr { "numSamples" };
const juce::Identifier kEmbeddedAttr { "embedded" };
const juce::Identifier kSlotAttr { "slot" };
const juce::String kThisSlot { "A" };

constexpr double kFallbackFileRate = 44100.0; // for readers that report no rate
constexpr int kGuardFrames = 4;               // zero frames after the audio for the interpolator
constexpr int kSourceSpareFrames = 16;        // kept beyond 3 s so rebuilds have input to spare
constexpr int kDecodeMargin = 32;             // frames decoded past what the interpolators consume

// Pitch search: the body can be tuned from 100 to 500 Hz.
constexpr int kMinPitchWindow = 2048;
constexpr int kMaxPitchWindow = 4096;
constexpr double kHighestPitchHz = 500.0;
constexpr double kLowestPitchHz = 100.0;
constexpr float kMinCorrelation = 0.35f;

// Resamples n output values from input with a fresh 5-point Lagrange interpolator.
void resample (const float* input, double ratio, float* output, int n)
{
    if (n <= 0)
        return;
    juce::LagrangeInterpolator interpolator;
    interpolator.reset();
    interpolator.process (ratio, input, output, n);
}

// Number of input frames a resampler consumes to produce n outputs, with room to spare.
juce::int64 framesNeeded (int n, double ratio)
{
    return (juce::int64) std::ceil (n * ratio) + kDecodeMargin;
}

juce::ValueTree findSlotElement (const juce::ValueTree& tree)
{
    for (const auto child : tree)
        if (child.hasType (kSampleTag)
            && (! child.hasProperty (kSlotAttr) || child[kSlotAttr].toString() == kThisSlot))
            return child;
    return {};
}

std::shared_ptr<SampleData> makePayload (int channels, int frames, double rate,
                                         const juce::String& name, const juce::String& path)
{
    auto payload = std::make_shared<SampleData>();
    payload->numChannels = channels;
    payload->numSamples = frames;
    payload->sampleRate = rate;
    payload->name = name.toStdString();
    payload->path = path.toStdString();
    payload->data.assign ((size_t) channels * (size_t) std::max (0, frames), 0.0f);
    return payload;
}
} // namespace

PitchResult detectPitch (const std::vector<float>& x)
{
    constexpr double rate = SampleSlot::kMonoRate;
    const int size = (int) x.size();
    if (size == 0)
        return {};

    int peak = 0;
    for (int i = 1; i < size; ++i)
        if (std::abs (x[(size_t) i]) > std::abs (x[(size_t) peak]))
            peak = i;

    const int window = std::min (size - peak, kMaxPitchWindow);
    if (window < kMinPitchWindow)
        return {};

    std::vector<float> w (x.begin() + peak, x.begin() + peak + window);
    float mean = 0.0f;
    for (float v : w)
        mean += v;
    mean /= (float) window;
    for (float& v : w)
        v -= mean;

    const int minLag = (int) std::ceil (rate / kHighestPitchHz);
    const int maxLag = (int) std::floor (rate / kLowestPitchHz);
    float bestR = -1.0f;
    int bestLag = 0;
    for (int lag = minLag; lag <= maxLag && lag < window; ++lag)
    {
        float a = 0.0f, e0 = 0.0f, e1 = 0.0f;
        for (int m = 0; m < window - lag; ++m)
        {
            a += w[(size_t) m] * w[(size_t) (m + lag)];
            e0 += w[(size_t) m] * w[(size_t) m];
            e1 += w[(size_t) (m + lag)] * w[(size_t) (m + lag)];
        }
        if (e0 > 0.0f && e1 > 0.0f)
        {
            const float r = a / std::sqrt (e0 * e1);
            if (r > bestR)
            {
                bestR = r;
                bestLag = lag;
            }
        }
    }

    if (bestR >= kMinCorrelation && bestLag > 0)
        return { true, (float) (rate / bestLag) };
    return {};
}

//==============================================================================
SampleSlot::SampleSlot()
{
    // WAV (the default), AIFF, FLAC, Ogg Vorbis, MP3, then any platform reader.
    formatManager.registerBasicFormats();
}

LoadResult SampleSlot::loadFile (const juce::File& file, double targetRate)
{
    LoadResult result;
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr)
    {
        result.message = "Unsupported or unreadable file";
        return result;
    }

    const int channels = (int) reader->numChannels;
    if (channels <= 0)
    {
        result.message = "No channels in file";
        return result;
    }

    const juce::int64 fileLength = std::max<juce::int64> (0, reader->lengthInSamples);
    const double fileRate = reader->sampleRate > 0.0 ? reader->sampleRate : kFallbackFileRate;

    // What the slot keeps: 3 s at the host rate, 3 s of mono at 48 kHz and a
    // little over 3 s of source. Only that much is decoded, so a long
    // recording costs what a short one does, with the same results.
    const double ratio = fileRate / targetRate;
    const auto outLength = (juce::int64) std::floor ((double) fileLength / ratio);
    const auto maxOut = (juce::int64) std::floor (kMaxSeconds * targetRate);
    const int payloadFrames = (int) std::min (outLength, maxOut);

    const double monoRatio = fileRate / kMonoRate;
    const auto monoLength = (juce::int64) std::floor ((double) fileLength / monoRatio);
    const int monoFrames = (int) std::min<juce::int64> (monoLength, kMaxMonoSamples);

    const int sourceKeep = (int) std::min<juce::int64> ((juce::int64) std::ceil (kMaxSeconds * fileRate) + kSourceSpareFrames,
                                                        fileLength);

    const juce::int64 decodeFrames = std::min (fileLength,
                                               std::max ({ framesNeeded (payloadFrames, ratio),
                                                           framesNeeded (monoFrames, monoRatio),
                                                           (juce::int64) sourceKeep }));

    juce::AudioBuffer<float> decoded (channels, (int) decodeFrames + kGuardFrames);
    decoded.clear();
    reader->read (&decoded, 0, (int) decodeFrames, 0, true, true);

    result.truncated = outLength > maxOut;
    truncated = result.truncated;

    auto payload = makePayload (channels, payloadFrames, targetRate, file.getFileName(), file.getFullPathName());
    for (int c = 0; c < channels; ++c)
        resample (decoded.getReadPointer (c), ratio, payload->data.data() + (size_t) c * (size_t) payloadFrames, payloadFrames);

    std::vector<float> mix ((size_t) decoded.getNumSamples(), 0.0f);
    const float channelGain = 1.0f / (float) channels;
    for (int c = 0; c < channels; ++c)
    {
        const float* in = decoded.getReadPointer (c);
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] += in[i] * channelGain;
    }
    monoCopy.assign ((size_t) monoFrames, 0.0f);
    resample (mix.data(), monoRatio, monoCopy.data(), monoFrames);
    numSamples = monoFrames;

    name = file.getFileName();
    path = file.getFullPathName();

    sourceAudio.setSize (channels, sourceKeep + kGuardFrames);
    sourceAudio.clear();
    for (int c = 0; c < channels; ++c)
        sourceAudio.copyFrom (c, 0, decoded, c, 0, sourceKeep);
    sourceLength = sourceKeep;
    sourceSampleRate = fileRate;

    if (! monoCopy.empty())
    {
        const auto pitch = detectPitch (monoCopy);
        result.pitchFound = pitch.found;
        result.pitchHz = pitch.hz;
    }

    publish (std::move (payload));
    result.ok = true;
    return result;
}

void SampleSlot::retireCurrent()
{
    for (auto& ref : keptSamples)
        if (ref.stamp == kStampCurrent)
            ref.stamp = kStampPending;
}

void SampleSlot::publish (std::shared_ptr<const SampleData> payload)
{
    retireCurrent();
    const auto* address = payload.get();
    keptSamples.push_back ({ std::move (payload), kStampCurrent });
    // The payload is complete before its address becomes visible.
    currentSample.store (address, std::memory_order_release);
}

void SampleSlot::clear()
{
    retireCurrent();
    currentSample.store (nullptr, std::memory_order_release);
    monoCopy.clear();
    numSamples = 0;
    sourceAudio.setSize (0, 0);
    sourceLength = 0;
    sourceSampleRate = 0.0;
    name.clear();
    path.clear();
    truncated = false;
}

void SampleSlot::rebuildForSampleRate (double rate)
{
    if (numSamples <= 0 || monoCopy.empty())
        return;

    const auto maxFrames = (juce::int64) std::floor (kMaxSeconds * rate);

    if (sourceLength > 0 && sourceSampleRate > 0.0)
    {
        const double ratio = sourceSampleRate / rate;
        const int frames = (int) std::min (maxFrames, (juce::int64) std::floor (sourceLength / ratio));
        const int channels = sourceAudio.getNumChannels();
        auto payload = makePayload (channels, frames, rate, name, path);
        for (int c = 0; c < channels; ++c)
            resample (sourceAudio.getReadPointer (c), ratio, payload->data.data() + (size_t) c * (size_t) frames, frames);
        publish (std::move (payload));
        return;
    }

    // Restored from a saved state: only the mono 48 kHz copy exists.
    std::vector<float> input (monoCopy);
    input.resize (input.size() + kGuardFrames, 0.0f);
    const double ratio = kMonoRate / rate;
    const int frames = (int) std::min (maxFrames, (juce::int64) std::floor (numSamples / ratio));
    auto payload = makePayload (1, frames, rate, name, path);
    resample (input.data(), ratio, payload->data.data(), frames);
    publish (std::move (payload));
}

//==============================================================================
void SampleSlot::writeToState (juce::ValueTree& tree, bool embed) const
{
    auto element = findSlotElement (tree);
    if (! element.isValid())
    {
        element = juce::ValueTree (kSampleTag);
        tree.appendChild (element, nullptr);
    }

    if (numSamples > 0)
    {
        element.setProperty (kNameAttr, name, nullptr);
        element.setProperty (kPathAttr, path, nullptr);
        element.setProperty (kNumSamplesAttr, numSamples, nullptr);
        if (embed && ! monoCopy.empty())
        {
            // Little-endian IEEE floats, whatever the machine.
            juce::MemoryBlock bytes ((size_t) numSamples * 4);
            auto* out = static_cast<juce::uint8*> (bytes.getData());
            for (int i = 0; i < numSamples; ++i)
            {
                std::uint32_t bits;
                std::memcpy (&bits, &monoCopy[(size_t) i], 4);
                for (int b = 0; b < 4; ++b)
                    out[(size_t) i * 4 + (size_t) b] = (juce::uint8) (bits >> (8 * b));
            }
            element.setProperty (kEmbeddedAttr, juce::Base64::toBase64 (bytes.getData(), bytes.getSize()), nullptr);
        }
        else
        {
            element.removeProperty (kEmbeddedAttr, nullptr);
        }
    }
    else if (path.isNotEmpty())
    {
        // A file that was missing at the last restore stays remembered.
        element.setProperty (kNameAttr, name, nullptr);
        element.setProperty (kPathAttr, path, nullptr);
        element.setProperty (kNumSamplesAttr, 0, nullptr);
        element.removeProperty (kEmbeddedAttr, nullptr);
    }
    else
    {
        tree.removeChild (element, nullptr);
    }
}

LoadResult SampleSlot::readFromState (const juce::ValueTree& tree, double rate)
{
    LoadResult result;
    const auto element = findSlotElement (tree);
    if (! element.isValid())
    {
        clear();
        result.message = "No sample in state";
        return result;
    }

    name = element[kNameAttr].toString();
    path = element[kPathAttr].toString();

    if (element.hasProperty (kEmbeddedAttr))
    {
        juce::MemoryOutputStream decoded;
        if (juce::Base64::convertFromBase64 (decoded, element[kEmbeddedAttr].toString()))
        {
            const auto* bytes = static_cast<const juce::uint8*> (decoded.getData());
            const size_t count = decoded.getDataSize() / 4; // a trailing partial value is ignored
            monoCopy.resize (count);
            for (size_t i = 0; i < count; ++i)
            {
                const auto bits = juce::ByteOrder::littleEndianInt (bytes + i * 4);
                std::memcpy (&monoCopy[i], &bits, 4);
            }
            numSamples = (int) count;
            sourceAudio.setSize (0, 0);
            sourceLength = 0;
            sourceSampleRate = 0.0;

            if (numSamples > 0)
            {
                rebuildForSampleRate (rate);
            }
            else
            {
                // No audio travelled with the state: do not keep playing the old sample.
                retireCurrent();
                currentSample.store (nullptr, std::memory_order_release);
            }

            result.ok = true;
            return result;
        }
    }

    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (path.isEmpty() || ! file.existsAsFile())
    {
        const auto keptName = name;
        const auto keptPath = path;
        clear();
        name = keptName;
        path = keptPath;
        result.message = "Sample file not found";
        return result;
    }

    // A restore never retunes the body. If the file cannot be read, the
    // previous audio stays, under the name and path just read.
    result = loadFile (file, rate);
    result.pitchFound = false;
    result.pitchHz = 0.0f;
    return result;
}

//==============================================================================
void SampleSlot::stampPending (std::uint64_t counter)
{
    for (auto& ref : keptSamples)
        if (ref.stamp == kStampPending)
            ref.stamp = (std::int64_t) counter;
}

void SampleSlot::removeUnused (std::uint64_t counter, const std::array<const void*, 8>& inUse)
{
    const auto* current = currentSample.load (std::memory_order_acquire);
    keptSamples.erase (std::remove_if (keptSamples.begin(), keptSamples.end(),
                                       [&] (const SampleRef& ref) {
                                           const auto* address = ref.data.get();
                                           return address != current
                                               && ref.stamp >= 0 && ref.stamp < (std::int64_t) counter
                                               && std::find (inUse.begin(), inUse.end(), address) == inUse.end();
                                       }),
                       keptSamples.end());
}

void SampleSlot::releaseAllButCurrent()
{
    const auto* current = currentSample.load (std::memory_order_acquire);
    keptSamples.erase (std::remove_if (keptSamples.begin(), keptSamples.end(),
                                       [&] (const SampleRef& ref) { return ref.data.get() != current; }),
                       keptSamples.end());
}
} // namespace kv
