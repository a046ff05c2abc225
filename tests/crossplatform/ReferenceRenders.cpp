#include "ReferenceRenders.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kvtest::reference
{
namespace
{
constexpr double kBpm = 120.0;
constexpr double kSecondsPerBeat = 60.0 / kBpm;
constexpr double kPatternBeats = 8.0; // two bars of 4/4
constexpr double kTailSeconds = 1.5;  // long enough for the room to ring out mostly

struct PatternNote
{
    double beat;
    int note;
    int velocity; // 0: a note-on the instrument must ignore
};

// Accents, ghost notes, a flam, a closing roll and a few other note numbers
// (for key tracking), plus the events the instrument must ignore.
const PatternNote kPattern[] = {
    { 0.0, 38, 110 }, { 0.75, 38, 28 }, { 1.0, 38, 127 },  { 1.75, 40, 44 }, { 2.5, 38, 52 },
    { 3.0, 38, 118 }, { 3.02, 40, 70 }, { 3.75, 37, 35 },  { 4.25, 38, 61 }, { 4.5, 38, 0 },
    { 5.0, 50, 120 }, { 5.5, 38, 47 },  { 6.0, 26, 96 },   { 6.75, 38, 90 }, { 7.0, 38, 127 },
    { 7.25, 38, 64 }, { 7.5, 38, 72 },  { 7.625, 38, 83 }, { 7.75, 38, 94 }, { 7.875, 38, 105 },
};

// A play head at a fixed tempo that the render loop moves block by block.
struct SteadyPlayHead : juce::AudioPlayHead
{
    double sampleRate = 48000.0;
    std::int64_t samplePosition = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const double seconds = (double) samplePosition / sampleRate;
        info.setBpm (kBpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (seconds / kSecondsPerBeat);
        info.setPpqPositionOfLastBarStart (std::floor (seconds / kSecondsPerBeat / 4.0) * 4.0);
        info.setIsPlaying (true);
        return info;
    }
};

// A plucked, decaying 196 Hz tone with a noise burst at its start, made with
// additions and multiplications only, so every platform builds the same
// values without going through its math library.
std::vector<float> syntheticSample()
{
    constexpr int kLength = 24000;           // 0.5 s of the mono 48 kHz copy
    constexpr float kRotation = 1.99934185f; // 2 cos (2 pi 196 Hz / 48 kHz)
    constexpr float kDecayPerSample = 0.99985f;
    constexpr int kNoiseLength = 1500;

    std::vector<float> out ((size_t) kLength);
    float y1 = 0.0f, y2 = 0.0f, envelope = 0.8f;
    std::uint32_t lcg = 12345u;
    for (int i = 0; i < kLength; ++i)
    {
        const float excitation = i == 0 ? 0.03f : 0.0f;
        const float tone = kRotation * y1 - y2 + excitation;
        y2 = y1;
        y1 = tone;

        lcg = lcg * 1664525u + 1013904223u;
        const float noise = i < kNoiseLength ? (float) (lcg >> 8) * (1.0f / 8388608.0f) - 1.0f : 0.0f;

        out[(size_t) i] = envelope * (tone + 0.25f * noise);
        envelope *= kDecayPerSample;
    }
    return out;
}

juce::XmlElement makeSampleElement()
{
    const auto values = syntheticSample();
    juce::MemoryBlock bytes;
    for (const float v : values)
    {
        // Little-endian IEEE floats, as the saved state stores them.
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        bytes.append (&bits, sizeof (bits));
    }

    juce::XmlElement sample ("SAMPLE");
    sample.setAttribute ("name", "reference-pluck.wav");
    sample.setAttribute ("path", "reference-pluck.wav"); // never read: the audio is embedded
    sample.setAttribute ("numSamples", (int) values.size());
    sample.setAttribute ("embedded", juce::Base64::toBase64 (bytes.getData(), bytes.getSize()));
    return sample;
}

// The plug-in state as the host would save it now.
std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* componentState = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;
    if (componentState == nullptr)
        return {};

    juce::MemoryBlock pluginBlob;
    pluginBlob.fromBase64Encoding (componentState->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (pluginBlob.getData(), (int) pluginBlob.getSize());
}

// A case whose state did not take would compare two renders of something
// else, so read the settings and the sample back.
bool checkCaseState (juce::AudioPluginInstance& instance, const RenderCase& c, juce::String& error)
{
    const auto params = pluginState (instance);
    if (params == nullptr)
    {
        error = "no plug-in state after restoring the case";
        return false;
    }

    for (const auto& s : c.settings)
    {
        const auto* param = params->getChildByAttribute ("id", s.id);
        if (param == nullptr || std::abs (param->getDoubleAttribute ("value") - s.value) > 1.0e-6)
        {
            error = juce::String ("the restored state does not hold ") + s.id + " = " + juce::String (s.value);
            return false;
        }
    }

    const auto* sample = params->getChildByName ("SAMPLE");
    const int expectedSamples = c.withEmbeddedSample ? (int) syntheticSample().size() : 0;
    if ((sample != nullptr ? sample->getIntAttribute ("numSamples") : 0) != expectedSamples)
    {
        error = "the restored state does not hold the expected sample";
        return false;
    }
    return true;
}

// Rewrites the plug-in's part of the host's saved state (the VST3 component
// state) the way a project saved with these settings would hold it.
bool applyCaseState (juce::AudioPluginInstance& instance, const RenderCase& c, juce::String& error)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* componentState = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;
    if (componentState == nullptr)
    {
        error = "the host state has no component state";
        return false;
    }

    juce::MemoryBlock pluginBlob;
    pluginBlob.fromBase64Encoding (componentState->getAllSubText());
    auto params = juce::AudioProcessor::getXmlFromBinary (pluginBlob.getData(), (int) pluginBlob.getSize());
    if (params == nullptr || !params->hasTagName ("Parameters"))
    {
        error = "the plug-in state is not a parameter tree";
        return false;
    }

    for (const auto& s : c.settings)
    {
        auto* param = params->getChildByAttribute ("id", s.id);
        if (param == nullptr)
        {
            error = juce::String ("no parameter ") + s.id;
            return false;
        }
        param->setAttribute ("value", s.value);
    }

    if (c.withEmbeddedSample)
        params->addChildElement (new juce::XmlElement (makeSampleElement()));

    // Without the wrapper's private trailer the whole blob goes to the plug-in.
    juce::MemoryBlock newBlob;
    juce::AudioProcessor::copyXmlToBinary (*params, newBlob);
    componentState->deleteAllTextElements();
    componentState->addTextElement (newBlob.toBase64Encoding());
    hostXml->deleteAllChildElementsWithTagName ("IEditController");

    juce::MemoryBlock newHostState;
    juce::AudioProcessor::copyXmlToBinary (*hostXml, newHostState);
    instance.setStateInformation (newHostState.getData(), (int) newHostState.getSize());
    return checkCaseState (instance, c, error);
}

// On Windows JUCE 7's VST3 hosting loads the module file inside the bundle,
// not the bundle folder.
juce::File pluginToLoad (const juce::File& bundle)
{
#if JUCE_WINDOWS
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#else
    return bundle;
#endif
}

std::int64_t frameOfBeat (double beat, double sampleRate)
{
    return (std::int64_t) std::llround (beat * kSecondsPerBeat * sampleRate);
}
} // namespace

const std::vector<RenderCase>& renderCases()
{
    static const std::vector<RenderCase> cases {
        // The defaults, at the common rate, under a playing host: studio
        // latency, evolving variation keyed to the song position.
        { "studio-48k-defaults", 48000.0, 512, true, false, {} },

        // Every master stage pushed, full flux and head wear, free variation
        // from a seed, live timing, key tracking, an odd block size.
        { "live-44k-pushed", 44100.0, 333, true, false, { { "repeat_mode", 2 },      { "global_seed", 1234 },
                                                          { "flux", 100 },           { "timing_mode", 1 },
                                                          { "wear", 100 },           { "wear_span", 4 },
                                                          { "key_track", 1 },        { "pitch", -5 },
                                                          { "body_shape", 0.8 },     { "body_attack", 3 },
                                                          { "wires_tone", 0.9 },     { "stick_snap", 1 },
                                                          { "buzz_amount", 95 },     { "buzz_sens", -40 },
                                                          { "buzz_decay", 500 },     { "drive", 85 },
                                                          { "trans_attack", 70 },    { "trans_sustain", -45 },
                                                          { "eq_tilt", 5 },          { "eq_presence_freq", 6200 },
                                                          { "eq_presence_gain", 7 }, { "room_size", 0.9 },
                                                          { "room_predelay", 45 },   { "room_mix", 55 },
                                                          { "out_level", -6 },       { "velocity_curve", 0.2 },
                                                          { "flux_pan_manual", 1 },  { "flux_pan", 100 } } },

        // A sample restored with the project, resampled to a high host rate,
        // pitched, filtered and reversed, with the host stopped.
        { "sample-96k-stopped",
          96000.0,
          256,
          false,
          true,
          { { "sample_level", 3 },
            { "sample_pitch", 7 },
            { "sample_tone", 0.3 },
            { "sample_attack", 2 },
            { "sample_decay", 400 },
            { "sample_start", 20 },
            { "sample_reverse", 1 },
            { "body_level", -12 },
            { "repeat_mode", 0 } } },
    };
    return cases;
}

namespace
{
std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                 juce::PluginDescription& description, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    const auto plugin = pluginToLoad (bundle);
    format.findAllTypesForFile (types, plugin.getFullPathName());
    if (types.size() != 1)
    {
        error = "expected one plug-in in " + plugin.getFullPathName() + ", found " + juce::String (types.size());
        return {};
    }

    description = *types[0];
    return format.createInstanceFromDescription (description, sampleRate, blockSize, error);
}

juce::String controllerClassId (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        juce::String id;

        void visitVST3Client (const VST3Client& client) override
        {
            // As four 32-bit words: the raw bytes of a TUID are laid out
            // differently on Windows (COM's GUID order) for the same identifier.
            Steinberg::TUID cid {};
            if (client.getIComponentPtr()->getControllerClassId (cid) == Steinberg::kResultOk)
            {
                const auto fuid = Steinberg::FUID::fromTUID (cid);
                for (const auto word : { fuid.getLong1(), fuid.getLong2(), fuid.getLong3(), fuid.getLong4() })
                    id << juce::String::toHexString ((int) word).paddedLeft ('0', 8);
            }
        }
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    return visitor.id;
}
} // namespace

juce::StringArray describeIdentity (const juce::File& bundle, juce::String& error)
{
    juce::PluginDescription d;
    auto instance = load (bundle, 48000.0, 512, d, error);
    if (instance == nullptr)
        return {};

    // Left out: the file's path, and the description's deprecated uid, which
    // JUCE's hosting hashes from the class identifier's platform-dependent
    // byte layout (the unique id is hashed from the normalised one).
    juce::StringArray lines {
        "name " + d.name,
        "descriptive name " + d.descriptiveName,
        "vendor " + d.manufacturerName,
        "version " + d.version,
        "category " + d.category,
        "unique id " + juce::String::toHexString (d.uniqueId),
        "instrument " + juce::String ((int) d.isInstrument),
        "inputs " + juce::String (d.numInputChannels) + ", outputs " + juce::String (d.numOutputChannels),
        "controller class " + controllerClassId (*instance),
        "latency before prepare " + juce::String (instance->getLatencySamples()),
        "tail " + juce::String (instance->getTailLengthSeconds()),
    };

    for (auto* p : instance->getParameters())
        lines.add ("parameter " + juce::String (p->getParameterIndex()) + " \"" + p->getName (64) + "\" label \""
                   + p->getLabel() + "\" steps " + juce::String (p->getNumSteps()) + " default \""
                   + p->getText (p->getDefaultValue(), 64) + "\"");
    return lines;
}

juce::AudioBuffer<float> render (const juce::File& bundle, const RenderCase& c, juce::String& error)
{
    juce::PluginDescription description;
    auto instance = load (bundle, c.sampleRate, c.blockSize, description, error);
    if (instance == nullptr)
        return {};

    if (!applyCaseState (*instance, c, error))
        return {};

    SteadyPlayHead head;
    head.sampleRate = c.sampleRate;
    if (c.transportPlaying)
        instance->setPlayHead (&head);

    instance->setRateAndBufferSizeDetails (c.sampleRate, c.blockSize);
    instance->prepareToPlay (c.sampleRate, c.blockSize);

    const auto totalFrames =
        frameOfBeat (kPatternBeats, c.sampleRate) + (std::int64_t) std::llround (kTailSeconds * c.sampleRate);
    juce::AudioBuffer<float> out (2, (int) totalFrames);
    juce::AudioBuffer<float> block (2, c.blockSize);
    juce::MidiBuffer midi;

    for (std::int64_t start = 0; start < totalFrames; start += c.blockSize)
    {
        const int n = (int) std::min<std::int64_t> (c.blockSize, totalFrames - start);
        midi.clear();
        for (const auto& note : kPattern)
        {
            const auto at = frameOfBeat (note.beat, c.sampleRate) - start;
            if (at >= 0 && at < n)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, note.note, (juce::uint8) note.velocity), (int) at);
                // Note-offs mean nothing to a drum; they must change nothing.
                if (at + 1 < n)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note.note), (int) at + 1);
            }
        }

        block.setSize (2, n, false, false, true);
        block.clear();
        head.samplePosition = start;
        instance->processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, (int) start, block, ch, 0, n);
    }

    instance->releaseResources();
    return out;
}

// A plain 32-bit float WAV written and read here: the host-side module
// library carries no audio-format code, and this one layout is all it needs.
namespace
{
constexpr int kWaveFormatIeeeFloat = 3;
constexpr int kHeaderBytes = 44;
} // namespace

bool writeRender (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.failedToOpen())
        return false;

    const int channels = audio.getNumChannels();
    const int frames = audio.getNumSamples();
    const int dataBytes = channels * frames * 4;
    out.write ("RIFF", 4);
    out.writeInt (kHeaderBytes - 8 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) kWaveFormatIeeeFloat);
    out.writeShort ((short) channels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) sampleRate * channels * 4);
    out.writeShort ((short) (channels * 4));
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            out.writeFloat (audio.getSample (ch, i));
    out.flush();
    return out.getStatus().wasOk();
}

bool readRender (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen() || in.getTotalLength() < kHeaderBytes)
        return false;

    char riff[4] = {}, wave[8] = {}, data[4] = {};
    in.read (riff, 4);
    in.readInt();
    in.read (wave, 8);
    const bool isOurs = std::memcmp (riff, "RIFF", 4) == 0 && std::memcmp (wave, "WAVEfmt ", 8) == 0
                        && in.readInt() == 16 && in.readShort() == kWaveFormatIeeeFloat;
    const int channels = in.readShort();
    sampleRate = (double) in.readInt();
    in.readInt();
    in.readShort();
    const int bits = in.readShort();
    in.read (data, 4);
    const int dataBytes = in.readInt();
    if (!isOurs || std::memcmp (data, "data", 4) != 0 || bits != 32 || channels < 1 || dataBytes < 0
        || in.getTotalLength() - kHeaderBytes < dataBytes)
        return false;

    const int frames = dataBytes / (4 * channels);
    audio.setSize (channels, frames);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, in.readFloat());
    return true;
}
} // namespace kvtest::reference
