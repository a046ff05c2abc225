// Bounded, reproducible mutation runs over everything that reads outside
// bytes into the parameter state: preset files at each of their layers, and
// the host's saved state. Nothing may crash (the sanitizer build reports the
// quiet kinds), and where the right outcome of a case is known it is checked;
// the fixed seeds make any failure repeatable.
#include "PresetTestSupport.h"

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "presets/KvPresetSource.h"

#include <zlib.h>

#include <cmath>
#include <optional>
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
                        const Bytes copy (data.begin() + (std::ptrdiff_t) at,
                                          data.begin() + (std::ptrdiff_t) (at + count));
                        data.insert (data.begin() + (std::ptrdiff_t) below (size + 1), copy.begin(), copy.end());
                    }
                    break;
                default:
                    if (size >= 4) // a 32-bit field set to an edge value
                    {
                        const std::uint32_t edges[] = { 0u,          1u,          0x7fffffffu,
                                                        0x80000000u, 0xffffffffu, (std::uint32_t) size };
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

Bytes toBytes (const juce::String& text)
{
    return Bytes (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
}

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
        EXPECT_TRUE (!ok || tree.hasType ("Parameters"));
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

// What zlib itself makes of a gzip stream, strictly: the inflated bytes when
// the stream is complete and its checksum holds, nothing otherwise.
std::optional<Bytes> strictGunzip (const Bytes& data)
{
    z_stream z {};
    if (inflateInit2 (&z, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;

    Bytes out;
    std::uint8_t buffer[16384];
    z.next_in = const_cast<Bytef*> (data.data());
    z.avail_in = (uInt) data.size();
    int rc = Z_OK;
    while (rc == Z_OK)
    {
        z.next_out = buffer;
        z.avail_out = sizeof (buffer);
        rc = inflate (&z, Z_NO_FLUSH);
        out.insert (out.end(), buffer, buffer + (sizeof (buffer) - z.avail_out));
    }
    inflateEnd (&z);
    return rc == Z_STREAM_END ? std::optional<Bytes> (out) : std::nullopt;
}

// A damaged gzip stream under an intact seal. Some damage leaves the stream
// readable (the header's time stamp, bytes after the end); the reader must
// then read exactly the preset that was compressed. Everything else it must
// refuse: no case may read as a different tree.
TEST_F (PresetFuzz, DamagedCompressedPayloadsReadBackIntactOrNotAtAll)
{
    const auto text = presetText();
    const auto compressed = kvtest::gzip (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1); // with its zero byte
    const Bytes original (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8() + 1);
    const auto tree = state.copyState();
    Mutator mutator (0x5eed0002);

    int intact = 0;
    for (int i = 0; i < 1500; ++i)
    {
        const auto damaged = mutator.mutate (compressed);
        const auto inflated = strictGunzip (damaged);
        const bool stillIntact = inflated.has_value() && *inflated == original;
        intact += stillIntact ? 1 : 0;

        kvtest::writeBytes (file, kvtest::sealWithPresetKey (damaged));
        juce::ValueTree read;
        const bool ok = kv::readPresetFile (file, "Parameters", read);
        if (stillIntact)
        {
            EXPECT_TRUE (ok) << i;
        }
        if (ok)
        {
            EXPECT_TRUE (read.isEquivalentTo (tree)) << i;
        }
    }
    EXPECT_GT (intact, 0); // the run covers both kinds
    EXPECT_LT (intact, 1500);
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
        if (!read (sealed))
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
        const std::string text =
            "<Parameters><PARAM id=\"drive\" value=\"3\"/>" + std::string (padding, 'x') + "\xff\xff";
        Bytes blob { 0x56, 0x43, 0x32, 0x21 };
        for (int k = 0; k < 4; ++k)
            blob.push_back ((std::uint8_t) (text.size() >> (8 * k)));
        blob.insert (blob.end(), text.begin(), text.end());

        processor.setStateInformation (blob.data(), (int) blob.size());
        EXPECT_TRUE (state.copyState().isEquivalentTo (before)) << padding;
    }
}

//==============================================================================
// Documents of the right kind carrying what no parameter can hold (NaN, the
// infinities, values past float, words) and shapes ours never have (nesting
// past the bound, a DOCTYPE), alone and together. The outcome of each is
// known: refused exactly when the shape is wrong, and otherwise every
// parameter lands finite and in range for the host and the engine.
class HostileDocuments
{
public:
    explicit HostileDocuments (std::uint32_t seed) : rng (seed) {}

    struct Document
    {
        std::string text;
        bool shapeIsOurs = true;
        float marker = 0.0f; // body_tune's value in the document
    };

    Document next()
    {
        Document d;
        d.marker = 100.0f + (float) below (40000) / 100.0f;

        std::string params;
        for (const auto& id : kv::parameterIds())
        {
            const auto value = id == "body_tune" ? std::to_string (d.marker)
                               : below (3) == 0  ? std::string (hostileText())
                                                 : std::string ("0.5");
            params += "<PARAM id=\"" + id.toStdString() + "\" value=\"" + value + "\"/>";
        }

        std::string extra;
        if (below (2) == 0)
        {
            // Nested elements beside the parameters; the root is one level.
            const int depth = 1 + (int) below (45);
            d.shapeIsOurs = 1 + depth <= 32;
            for (int k = 0; k < depth; ++k)
                extra += below (8) == 0 ? "<n a=\"/>\">" : "<n>";
            for (int k = 0; k < depth; ++k)
                extra += "</n>";
        }
        if (below (4) == 0) // harmless: markup inside a comment
            extra += "<!-- <!DOCTYPE x> <n><n><n> -->";

        std::string prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
        if (below (6) == 0)
        {
            prolog += below (2) == 0 ? "<!DOCTYPE Parameters>" : "<!DOCTYPE Parameters [<!ENTITY e \"1\">]>";
            d.shapeIsOurs = false;
        }

        // The extra elements go before or after the parameters.
        d.text = prolog + "<Parameters>" + (below (2) == 0 ? extra + params : params + extra) + "</Parameters>";
        return d;
    }

private:
    size_t below (size_t n) { return std::uniform_int_distribution<size_t> (0, n - 1) (rng); }

    const char* hostileText()
    {
        static const char* const texts[] = { "nan",
                                             "NaN",
                                             "-nan",
                                             "nan(0x1)",
                                             "inf",
                                             "-inf",
                                             "INF",
                                             "infinity",
                                             "-Infinity",
                                             "1e39",
                                             "-1e39",
                                             "3.4e38",
                                             "-3.4e38",
                                             "1e308",
                                             "1e999",
                                             "-1e999",
                                             "1e-45",
                                             "",
                                             "abc",
                                             "0x7f",
                                             "--1",
                                             "1e",
                                             "99999999999999999999" };
        return texts[below (std::size (texts))];
    }

    std::mt19937 rng;
};

void expectEveryParameterInRange (KestrivaneAudioProcessor& processor, int i)
{
    for (auto* p : processor.getParameters())
    {
        const float v = p->getValue();
        EXPECT_TRUE (v >= 0.0f && v <= 1.0f)
            << i << " " << dynamic_cast<juce::RangedAudioParameter*> (p)->paramID << " = " << v;
    }
    const auto& raw = processor.getRawParams();
    for (int k = 0; k < kv::kNumRawParams; ++k)
    {
        const auto which = static_cast<kv::RawParam> (k);
        const auto& range = processor.getParameterState().getParameter (kv::rawParamId (which))->getNormalisableRange();
        const float v = raw.get (which);
        EXPECT_TRUE (v >= range.start && v <= range.end) << i << " " << kv::rawParamId (which) << " = " << v;
    }
}

TEST_F (PresetFuzz, HostileValuesAndShapesInPresetFiles)
{
    HostileDocuments documents (0x5eed0005);
    for (int i = 0; i < 600; ++i)
    {
        const auto d = documents.next();
        kvtest::writeBytes (file, kvtest::sealedText (d.text));
        ASSERT_EQ (source.importFromFile (file), d.shapeIsOurs) << i;
        if (!d.shapeIsOurs)
            continue;

        EXPECT_NEAR (state.getRawParameterValue ("body_tune")->load(), d.marker, 0.006f) << i;
        expectEveryParameterInRange (processor, i);
        EXPECT_FALSE (source.isCurrentModified()) << i; // compared as imported
    }
}

TEST_F (PresetFuzz, HostileValuesAndShapesInHostStates)
{
    HostileDocuments documents (0x5eed0006);
    for (int i = 0; i < 600; ++i)
    {
        const auto d = documents.next();
        Bytes blob { 0x56, 0x43, 0x32, 0x21 };
        for (int k = 0; k < 4; ++k)
            blob.push_back ((std::uint8_t) (d.text.size() >> (8 * k)));
        blob.insert (blob.end(), d.text.begin(), d.text.end());
        blob.push_back (0);

        const float before = state.getRawParameterValue ("body_tune")->load();
        processor.setStateInformation (blob.data(), (int) blob.size());
        EXPECT_NEAR (state.getRawParameterValue ("body_tune")->load(), d.shapeIsOurs ? d.marker : before, 0.006f) << i;
        expectEveryParameterInRange (processor, i);

        // What the host saves next holds finite values only.
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr) << i;
        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            EXPECT_TRUE (std::isfinite (param->getDoubleAttribute ("value")))
                << i << " " << param->getStringAttribute ("id");
    }
}
} // namespace
