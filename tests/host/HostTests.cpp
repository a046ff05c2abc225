#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The bundle folder (KESTRIVANE.vst3), resolved from the binary's location.
juce::File bundle()
{
    return juce::File (KV_VST3_BUNDLE);
}

struct HostedPlugin : ::testing::Test
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    void SetUp() override
    {
        ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
        format.findAllTypesForFile (types, bundle().getFullPathName());
        ASSERT_EQ (types.size(), 1);

        juce::String error;
        instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override { instance.reset(); }

    juce::AudioProcessorParameter* findParameter (const juce::String& name)
    {
        for (auto* p : instance->getParameters())
            if (p->getName (64) == name)
                return p;
        return nullptr;
    }
};

TEST_F (HostedPlugin, DescriptionAsHostsSeeIt)
{
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "KESTRIVANE");
    EXPECT_EQ (d.manufacturerName, "Larkspire Audio");
    EXPECT_EQ (d.version, "1.3.0");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_TRUE (d.category.startsWith ("Instrument")) << d.category;
    EXPECT_TRUE (d.category.contains ("Drums")) << d.category;
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST_F (HostedPlugin, BusesMidiTailAndProgram)
{
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_NEAR (instance->getTailLengthSeconds(), 3.0, 1e-9);
    EXPECT_EQ (instance->getNumPrograms(), 1);
    EXPECT_EQ (instance->getProgramName (0), "Default");
}

TEST_F (HostedPlugin, ParametersWithNamesAndDefaultTexts)
{
    const auto& params = instance->getParameters();
    ASSERT_EQ (params.size(), 67); // ours plus the wrapper's bypass

    struct Expect { const char* name; const char* text; };
    const Expect cases[] = {
        { "Repeat Mode", "EVOLVE" },     { "Global Seed", "0" },
        { "Flux", "25.00" },             { "Wear Span", "32" },
        { "Timing Mode", "STUDIO" },     { "Body Tune", "185.00" },
        { "Body Level", "0.00" },        { "Wires Level", "-3.00" },
        { "Buzz Threshold", "-26.00" },  { "EQ Presence Freq", "3500.00" },
        { "Output Level", "0.00" },      { "Key Track", "Off" },
        { "Sample Auto-Tune", "On" },
    };

    for (const auto& c : cases)
    {
        auto* p = findParameter (c.name);
        ASSERT_NE (p, nullptr) << c.name;
        EXPECT_EQ (p->getText (p->getDefaultValue(), 64), juce::String (c.text)) << c.name;
    }

    EXPECT_EQ (params[0]->getName (64), "Repeat Mode");
    EXPECT_EQ (params[65]->getName (64), "Key Track");
    EXPECT_NE (instance->getBypassParameter(), nullptr);
}

TEST_F (HostedPlugin, LatencyAfterPrepareInBothTimingModes)
{
    instance->prepareToPlay (48000.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 576);
    instance->releaseResources();

    auto* mode = findParameter ("Timing Mode");
    ASSERT_NE (mode, nullptr);
    mode->setValueNotifyingHost (1.0f); // LIVE
    instance->prepareToPlay (44100.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    instance->releaseResources();

    mode->setValueNotifyingHost (0.0f); // STUDIO
    instance->prepareToPlay (44100.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 529);
    instance->releaseResources();
}

TEST_F (HostedPlugin, RendersABlockWithANote)
{
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);

    float peak = 0.0f;
    for (int block = 0; block < 8; ++block)
    {
        instance->processBlock (buffer, midi);
        midi.clear();
        peak = std::max (peak, buffer.getMagnitude (0, 512));
    }
    instance->releaseResources();

    EXPECT_GT (peak, 0.01f);
    EXPECT_LT (peak, 4.0f);
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
