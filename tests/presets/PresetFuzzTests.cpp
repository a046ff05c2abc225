// Bounded, reproducible mutation runs over everything that reads outside
// bytes into the parameter state: preset files at each of their layers, and
// the host's saved state. They pass when nothing crashes and the sanitizer
// build reports nothing; the fixed seeds make any failure repeatable.
#include "PresetTestSupport.h"

#include "core/PluginProcessor.h"
#include "presets/KvPresetSource.h"

#include <random>

namespace
{
using kv::Bytes;

class Mutator
{
public:
    explicit Mutator (std::uint32_t seed) : rng (seed) {}

    // One to four stacked edits of the kinds that break parsers: bit flips,
    // interesting bytes, insertions, deletions, truncation, duplication.
    Bytes mutate (Bytes data)
    {
        const int edits = 1 + below (4);
        for (int e = 0; e < edits; ++e)
        {
            const size_t size = data.size();
            switch (below (7))
            {
                case 0:
                    if (size > 0)
                        data[below (size)] ^= (std::uint8_t) (1u << below (8));
                    break;
                case 1:
                    if (size > 0)
                        data[below (size)] = interesting();
                    break;
                case 2:
                {
                    const size_t at = below (size + 1);
                    Bytes extra (1 + below (16));
                    for (auto& b : extra)
                        b = below (2) == 0 ? interesting() : (std::uint8_t) below (256);
                    data.insert (data.begin() + (std::ptrdiff_t) at, extra.begin(), extra.end());
                    break;
                }
                case 3:
                    if (size > 0)
                    {
                        const size_t at = below (size);
                        const size_t count = std::min (size - at, 1 + below (32));
                        data.erase (data.begin() + (std::ptrdiff_t) at, data.begin() + (std::ptrdiff_t) (at + count));
                    }
                    break;
                case 4:
                    data.resize (below (size + 1));
                    break;
                case 5:
                    if (size > 0)
                    {
                        const size_t at = below (size);
                        const size_t count = std::min (size - at, 1 + below (64));
                        const Bytes copy (data.begin() + (std::ptrdiff_t) at, data.begin() + (std::ptrdiff_t) (at + count));
                        data.insert (data.begin() + (std::ptrdiff_t) below (size + 1), copy.begin(), copy.end());
                    }
                    break;
                default:
                    if (size >= 4) // a 32-bit field set to an edge value
                    {
                        const std::uint32_t edges[] = { 0u, 1u, 0x7fffffffu, 0x80000000u, 0xffffffffu, (std::uint32_t) size };
                        const auto value = edges[below (std::size (edges))];
                        const size_t at = below (size - 3);
                        for (int k = 0; k < 4; ++k)
                            data[at + (size_t) k] = (std::uint8_t) (value >> (8 * k));
                    }
                    break;
            }
        }
        return data;
    }

private:
    size_t below (size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t> (0, n - 1) (rng); }

    std::uint8_t interesting()
    {
        static const char table[] = "\0\xff\x7f\x80<>/\"'&;=-.0123456789eE+nNaAiIfF \t\r\n";
        return (std::uint8_t) table[below (sizeof (table) - 1)];
    }

    std::mt19937 rng;
};

Bytes toBytes (const juce::String& text) { return Bytes (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8()); }

class PresetFuzz : public ::testing::Test
{
protected:
    kvtest::ScopedTempHome home;
    KestrivaneAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getParameterState();
    KvPresetSource source { state };
    juce::File file = home.path().getChildFile ("Fuzz.kestrivane");

    void SetUp() override
    {
        source.loadPreset (53); // a preset with optional parameters, for a realistic tree
        state.state.setProperty (KvPresetSource::factoryProperty, 53, nullptr);
    }

    juce::String presetText() { return state.copyState().createXml()->toString(); }

    bool read (const Bytes& bytes)
    {
        kvtest::writeBytes (file, bytes);
        juce::ValueTree tree;
        const bool ok = kv::readPresetFile (file, "Parameters", tree);
        EXPECT_TRUE (! ok || tree.hasType ("Parameters"));
        return ok;
    }
};

TEST_F (PresetFuzz, SealedContainerRejectsEveryAlteration)
{
    const auto good = kv::encodePresetTree (state.copyState());
    kv::PresetKey key;
    kv::assemblePresetKey (key);
    Mutator mutator (0x5eed0001);

    for (int i = 0; i < 4000; ++i)
    {
        const auto damaged = mutator.mutate (good);
        if (damaged == good)
            continue;
        Bytes out;
        ASSERT_NE (kv::openPresetData (kv::kPresetFormatTag, key, damaged, out), kv::presetOpenOk) << i;
        if (i % 8 == 0) // the file path too, on a share of the cases
        {
            ASSERT_FALSE (read (damaged)) << i;
        }
    }
}

TEST_F (PresetFuzz, DamagedCompressedPayloadsNeverCrashTheReader)
{
    const auto text = presetText();
    const auto compressed = kvtest::gzip (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1); // with its zero byte
    Mutator mutator (0x5eed0002);

    int accepted = 0;
    for (int i = 0; i < 1500; ++i)
        accepted += read (kvtest::sealWithPresetKey (mutator.mutate (compressed))) ? 1 : 0;
    EXPECT_LT (accepted, 1500);
}

TEST_F (PresetFuzz, DamagedXmlNeverCrashesTheReaderOrTheImport)
{
    const auto text = toBytes (presetText());
    Mutator mutator (0x5eed0003);

    for (int i = 0; i < 1500; ++i)
    {
        auto damaged = mutator.mutate (text);
        damaged.push_back (0);
        const auto sealed = kvtest::sealWithPresetKey (kvtest::gzip (damaged.data(), damaged.size()));
        if (! read (sealed))
            continue;

        // What reads as a preset also goes through the import and the
        // comparison that parse its values.
        ASSERT_TRUE (source.importFromFile (file));
        EXPECT_FALSE (state.state.getChildWithName ("SAMPLE").isValid());
        source.isCurrentModified();
        source.getCurrentName();
    }
}

TEST_F (PresetFuzz, DamagedHostStateNeverCrashesTheRestore)
{
    // A realistic saved state: parameters, the current preset and a sample
    // element with embedded audio.
    auto tree = state.copyState();
    juce::ValueTree sample ("SAMPLE");
    sample.setProperty ("name", "hit.wav", nullptr);
    sample.setProperty ("path", home.path().getChildFile ("hit.wav").getFullPathName(), nullptr);
    const float audio[] = { 0.0f, 0.5f, -0.5f, 0.25f };
    sample.setProperty ("numSamples", 4, nullptr);
    sample.setProperty ("embedded", juce::Base64::toBase64 (audio, sizeof (audio)), nullptr);
    tree.appendChild (sample, nullptr);

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), blob);
    const auto* p = static_cast<const std::uint8_t*> (blob.getData());
    const Bytes good (p, p + blob.getSize());
    const auto xml = toBytes (tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine()));

    Mutator mutator (0x5eed0004);
    for (int i = 0; i < 3000; ++i)
    {
        Bytes input;
        if (i % 2 == 0)
        {
            input = mutator.mutate (good); // header and text alike
        }
        else
        {
            // Damaged text under a consistent header, so the XML parser and the
            // restore behind it see it.
            const auto text = mutator.mutate (xml);
            input = { 0x56, 0x43, 0x32, 0x21 };
            const auto length = (std::uint32_t) text.size();
            for (int k = 0; k < 4; ++k)
                input.push_back ((std::uint8_t) (length >> (8 * k)));
            input.insert (input.end(), text.begin(), text.end());
            input.push_back (0);
        }
        processor.setStateInformation (input.data(), (int) input.size());
    }

    // Still a working instance afterwards.
    processor.setStateInformation (good.data(), (int) good.size());
    EXPECT_EQ (source.getCurrentIndex(), 53);
}
// A host project whose state text is not valid UTF-8 would make JUCE 7's
// XML parser read past its buffer (the UTF-8 iterator steps over the
// terminator after a stray lead byte); the restore refuses such text.
TEST_F (PresetFuzz, HostStateWithInvalidUtf8IsRefusedSafely)
{
    const auto before = state.copyState();

    // Stray lead bytes at the very end; the padding walks them across the
    // string's allocation so that one of the cases ends exactly at its edge.
    for (size_t padding = 0; padding < 8; ++padding)
    {
        const std::string text = "<Parameters><PARAM id=\"drive\" value=\"3\"/>" + std::string (padding, 'x') + "\xff\xff";
        Bytes blob { 0x56, 0x43, 0x32, 0x21 };
        for (int k = 0; k < 4; ++k)
            blob.push_back ((std::uint8_t) (text.size() >> (8 * k)));
        blob.insert (blob.end(), text.begin(), text.end());

        processor.setStateInformation (blob.data(), (int) blob.size());
        EXPECT_TRUE (state.copyState().isEquivalentTo (before)) << padding;
    }
}
} // namespace
