#include "core/SampleSlot.h"

#include "core/AudioHeaderCheck.h"
#include "core/RegularFile.h"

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

// Sample values are held to ±16 (+24 dBFS): far above any real recording,
// low enough that a damaged float file cannot blast the monitors or
// overflow the engine. Non-finite values become silence.
constexpr float kMaxSampleMagnitude = 16.0f;

// The most frames any buffer of a load holds per channel: three seconds at
// the highest file rate, with the margins above. With plausible rates only an
// absurd host rate comes near it.
constexpr double kMaxFramesPerBuffer = SampleSlot::kMaxSeconds * kMaxSampleFileRate + 64.0;

const juce::String kUnreadableMessage { "Unsupported or unreadable file" };
const juce::String kNoChannelsMessage { "No channels in file" };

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

// Values are left exactly as they are within ±16.
void boundSamples (float* data, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float v = data[i];
        if (!std::isfinite (v))
            data[i] = 0.0f;
        else if (std::abs (v) > kMaxSampleMagnitude)
            data[i] = std::copysign (kMaxSampleMagnitude, v);
    }
}

LoadResult failure (const juce::String& message)
{
    LoadResult result;
    result.message = message;
    return result;
}

// A regular file whose WAV or AIFF chunk headers, if it has them, are sane.
bool safeToOpen (const juce::File& file)
{
    if (!isRegularFile (file))
        return false;
    juce::FileInputStream stream (file);
    return stream.openedOk() && audioHeaderLooksSane (stream);
}

juce::ValueTree findSlotElement (const juce::ValueTree& tree)
{
    for (const auto child : tree)
        if (child.hasType (kSampleTag) && (!child.hasProperty (kSlotAttr) || child[kSlotAttr].toString() == kThisSlot))
            return child;
    return {};
}

std::shared_ptr<SampleData> makePayload (int channels, int frames, double rate, const juce::String& name,
                                         const juce::String& path)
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

// The one-channel payload at `rate` of a mono 48 kHz copy.
std::shared_ptr<SampleData> monoPayload (const std::vector<float>& mono, double rate, const juce::String& name,
                                         const juce::String& path)
{
    std::vector<float> input (mono);
    input.resize (input.size() + kGuardFrames, 0.0f);
    const auto maxFrames = (juce::int64) std::floor (SampleSlot::kMaxSeconds * rate);
    const double ratio = SampleSlot::kMonoRate / rate;
    const int frames = (int) std::min (maxFrames, (juce::int64) std::floor ((double) mono.size() / ratio));
    auto payload = makePayload (1, frames, rate, name, path);
    resample (input.data(), ratio, payload->data.data(), frames);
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
    // No exception leaves a load: a file that needs more memory than there is
    // is refused like any unreadable one, and the slot stays as it was.
    try
    {
        return decodeAndPublish (file, targetRate);
    }
    catch (const std::exception&)
    {
        return failure (kUnreadableMessage);
    }
}

LoadResult SampleSlot::decodeAndPublish (const juce::File& file, double targetRate)
{
    if (!safeToOpen (file))
        return failure (kUnreadableMessage);

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr)
        return failure (kUnreadableMessage);

    if (reader->numChannels == 0)
        return failure (kNoChannelsMessage);

    // Formats the header walk does not know (FLAC, Ogg, MP3) report their
    // rate and channels here; the limits are the same.
    if (reader->numChannels > kMaxSampleFileChannels
        || (reader->sampleRate > 0.0 && !isPlausibleSampleRate (reader->sampleRate)))
        return failure (kUnreadableMessage);

    const int channels = (int) reader->numChannels;
    const juce::int64 fileLength = std::max<juce::int64> (0, reader->lengthInSamples);
    const double fileRate = reader->sampleRate > 0.0 ? reader->sampleRate : kFallbackFileRate;

    // What the slot keeps: 3 s at the host rate, 3 s of mono at 48 kHz and a
    // little over 3 s of source. Only that much is decoded, so a long
    // recording (or a header claiming one) costs what a short one does, with
    // the same results. Lengths are worked out in double, where a header's
    // absurd length or rate cannot overflow, and checked against that bound
    // before they become buffer sizes.
    const double ratio = fileRate / targetRate;
    const double outLength = std::floor ((double) fileLength / ratio);
    const double maxOut = std::floor (kMaxSeconds * targetRate);
    const double keptOut = std::min (outLength, maxOut);
    if (!(keptOut <= kMaxFramesPerBuffer))
        return failure (kUnreadableMessage);
    const int payloadFrames = (int) keptOut;

    const double monoRatio = fileRate / kMonoRate;
    const int monoFrames = (int) std::min (std::floor ((double) fileLength / monoRatio), (double) kMaxMonoSamples);

    const int sourceKeep =
        (int) std::min<juce::int64> ((juce::int64) std::ceil (kMaxSeconds * fileRate) + kSourceSpareFrames, fileLength);

    const juce::int64 decodeFrames =
        std::min (fileLength, std::max ({ framesNeeded (payloadFrames, ratio), framesNeeded (monoFrames, monoRatio),
                                          (juce::int64) sourceKeep }));
    if ((double) decodeFrames > kMaxFramesPerBuffer)
        return failure (kUnreadableMessage);

    juce::AudioBuffer<float> decoded (channels, (int) decodeFrames + kGuardFrames);
    decoded.clear();
    reader->read (&decoded, 0, (int) decodeFrames, 0, true, true);
    if (decodeFrames > 0)
        for (int c = 0; c < channels; ++c)
            boundSamples (decoded.getWritePointer (c), (int) decodeFrames);

    auto payload = makePayload (channels, payloadFrames, targetRate, file.getFileName(), file.getFullPathName());
    for (int c = 0; c < channels; ++c)
        resample (decoded.getReadPointer (c), ratio, payload->data.data() + (size_t) c * (size_t) payloadFrames,
                  payloadFrames);

    std::vector<float> mix ((size_t) decoded.getNumSamples(), 0.0f);
    const float channelGain = 1.0f / (float) channels;
    for (int c = 0; c < channels; ++c)
    {
        const float* in = decoded.getReadPointer (c);
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] += in[i] * channelGain;
    }
    std::vector<float> mono ((size_t) monoFrames, 0.0f);
    resample (mix.data(), monoRatio, mono.data(), monoFrames);

    juce::AudioBuffer<float> source (channels, sourceKeep + kGuardFrames);
    source.clear();
    for (int c = 0; c < channels; ++c)
        source.copyFrom (c, 0, decoded, c, 0, sourceKeep);

    LoadResult result;
    result.truncated = outLength > maxOut;
    if (!mono.empty())
    {
        const auto pitch = detectPitch (mono);
        result.pitchFound = pitch.found;
        result.pitchHz = pitch.hz;
    }

    const auto newName = file.getFileName();
    const auto newPath = file.getFullPathName();
    keptSamples.reserve (keptSamples.size() + 1);

    // Everything is built: from here on nothing throws, so the slot changes
    // completely or not at all.
    truncated = result.truncated;
    monoCopy.swap (mono);
    numSamples = monoFrames;
    name = newName;
    path = newPath;
    sourceAudio = std::move (source);
    sourceLength = sourceKeep;
    sourceSampleRate = fileRate;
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

    // Runs inside the host's prepare: without memory for the new payload the
    // old one plays on rather than an exception reaching the host.
    try
    {
        std::shared_ptr<SampleData> payload;
        if (sourceLength > 0 && sourceSampleRate > 0.0)
        {
            const auto maxFrames = (juce::int64) std::floor (kMaxSeconds * rate);
            const double ratio = sourceSampleRate / rate;
            const int frames = (int) std::min (maxFrames, (juce::int64) std::floor (sourceLength / ratio));
            const int channels = sourceAudio.getNumChannels();
            payload = makePayload (channels, frames, rate, name, path);
            for (int c = 0; c < channels; ++c)
                resample (sourceAudio.getReadPointer (c), ratio, payload->data.data() + (size_t) c * (size_t) frames,
                          frames);
        }
        else
        {
            // Restored from a saved state: only the mono 48 kHz copy exists.
            payload = monoPayload (monoCopy, rate, name, path);
        }

        keptSamples.reserve (keptSamples.size() + 1);
        publish (std::move (payload));
    }
    catch (const std::exception&)
    {
    }
}

//==============================================================================
void SampleSlot::writeToState (juce::ValueTree& tree, bool embed) const
{
    auto element = findSlotElement (tree);
    if (!element.isValid())
    {
        element = juce::ValueTree (kSampleTag);
        tree.appendChild (element, nullptr);
    }

    if (numSamples > 0)
    {
        element.setProperty (kNameAttr, name, nullptr);
        element.setProperty (kPathAttr, path, nullptr);
        element.setProperty (kNumSamplesAttr, numSamples, nullptr);
        if (embed && !monoCopy.empty())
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
    // As with a load, running out of memory is a failure, not an exception.
    try
    {
        return restore (tree, rate);
    }
    catch (const std::exception&)
    {
        return failure (kUnreadableMessage);
    }
}

LoadResult SampleSlot::restore (const juce::ValueTree& tree, double rate)
{
    LoadResult result;
    const auto element = findSlotElement (tree);
    if (!element.isValid())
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
            // Whatever the state holds, the mono copy keeps at most the three
            // seconds it would hold after a load, held finite and bounded as
            // a loaded file is. A trailing partial value is ignored.
            const auto* bytes = static_cast<const juce::uint8*> (decoded.getData());
            const size_t count = std::min (decoded.getDataSize() / 4, (size_t) kMaxMonoSamples);
            std::vector<float> restored (count);
            for (size_t i = 0; i < count; ++i)
            {
                const auto bits = juce::ByteOrder::littleEndianInt (bytes + i * 4);
                std::memcpy (&restored[i], &bits, 4);
            }
            boundSamples (restored.data(), (int) count);

            auto payload = count > 0 ? monoPayload (restored, rate, name, path) : nullptr;
            keptSamples.reserve (keptSamples.size() + 1);

            // Built: nothing below throws.
            monoCopy.swap (restored);
            numSamples = (int) count;
            sourceAudio = juce::AudioBuffer<float>();
            sourceLength = 0;
            sourceSampleRate = 0.0;

            if (payload != nullptr)
            {
                publish (std::move (payload));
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
    if (path.isEmpty() || !file.existsAsFile())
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
                                           return address != current && ref.stamp >= 0
                                                  && ref.stamp < (std::int64_t) counter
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
