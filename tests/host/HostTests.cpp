#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// The bundle folder (KESTRIVANE.vst3): the build's own, or another copy of
// it (an unpacked download package) named by KV_VST3_BUNDLE_OVERRIDE.
juce::File bundle()
{
    const auto other = juce::SystemStats::getEnvironmentVariable ("KV_VST3_BUNDLE_OVERRIDE", {});
    return juce::File (other.isNotEmpty() ? other : juce::String (KV_VST3_BUNDLE));
}

// What the framework's VST3 hosting is given: on Windows JUCE 7 loads the
// module file inside the bundle rather than the bundle folder itself.
juce::File pluginToLoad()
{
#if JUCE_WINDOWS
    return bundle().getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile ("KESTRIVANE.vst3");
#else
    return bundle();
#endif
}

// The host hears about a changed latency through the plug-in's restart
// request, which JUCE's hosting handles on the message loop.
void deliverHostCallbacks()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

// The program list as VST3 hosts read it, through IUnitInfo. JUCE's own
// hosting lists programs only behind a program-change parameter, which its
// wrapper creates for more than one program, so it cannot show ours.
std::vector<juce::String> programNames (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        std::vector<juce::String> names;

        void visitVST3Client (const VST3Client& client) override
        {
            Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (client.getIComponentPtr());
            if (units == nullptr)
                return;

            for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
            {
                Steinberg::Vst::ProgramListInfo info {};
                if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
                    continue;

                for (Steinberg::int32 p = 0; p < info.programCount; ++p)
                {
                    Steinberg::Vst::String128 name {};
                    if (units->getProgramName (info.id, p, name) == Steinberg::kResultOk)
                        names.push_back (juce::String (juce::CharPointer_UTF16 (
                            reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
                }
            }
        }
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    return visitor.names;
}

struct HostedPlugin : ::testing::Test
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    void SetUp() override
    {
        ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
        format.findAllTypesForFile (types, pluginToLoad().getFullPathName());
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
    EXPECT_EQ (programNames (*instance), std::vector<juce::String> { "Default" });
}

TEST_F (HostedPlugin, ParametersWithNamesAndDefaultTexts)
{
    const auto& params = instance->getParameters();
    ASSERT_EQ (params.size(), 67); // ours plus the wrapper's bypass

    struct Expect
    {
        const char* name;
        const char* text;
    };
    const Expect cases[] = {
        { "Repeat Mode", "EVOLVE" },
        { "Global Seed", "0" },
        { "Flux", "25.00" },
        { "Wear Span", "32" },
        { "Timing Mode", "STUDIO" },
        { "Body Tune", "185.00" },
        { "Body Level", "0.00" },
        { "Wires Level", "-3.00" },
        { "Buzz Threshold", "-26.00" },
        { "EQ Presence Freq", "3500.00" },
        { "Output Level", "0.00" },
        { "Key Track", "Off" },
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
    deliverHostCallbacks();
    EXPECT_EQ (instance->getLatencySamples(), 576);
    instance->releaseResources();

    auto* mode = findParameter ("Timing Mode");
    ASSERT_NE (mode, nullptr);
    mode->setValueNotifyingHost (1.0f); // LIVE
    instance->prepareToPlay (44100.0, 512);
    deliverHostCallbacks();
    EXPECT_EQ (instance->getLatencySamples(), 0);
    instance->releaseResources();

    mode->setValueNotifyingHost (0.0f); // STUDIO
    instance->prepareToPlay (44100.0, 512);
    deliverHostCallbacks();
    EXPECT_EQ (instance->getLatencySamples(), 529);
    instance->releaseResources();
}

// A host saves the project and later opens it in a new instance: every
// parameter the user moved comes back.
TEST_F (HostedPlugin, StateSavedByTheHostRestoresInANewInstance)
{
    struct Move
    {
        const char* name;
        float normalised;
    };
    const Move moves[] = { { "Timing Mode", 1.0f }, { "Body Tune", 0.8f }, { "Drive", 0.3f }, { "Key Track", 1.0f } };
    for (const auto& m : moves)
    {
        auto* p = findParameter (m.name);
        ASSERT_NE (p, nullptr) << m.name;
        p->setValueNotifyingHost (m.normalised);
    }

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    juce::String error;
    auto reopened = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    ASSERT_NE (reopened, nullptr) << error;
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());

    // Compared as the texts the host shows: the plug-in snaps each value to
    // its step, so the restored normalised value may differ in the last bits
    // from the one the host sent.
    const auto& before = instance->getParameters();
    const auto& after = reopened->getParameters();
    ASSERT_EQ (before.size(), after.size());
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ (after[i]->getCurrentValueAsText(), before[i]->getCurrentValueAsText()) << before[i]->getName (64);

    for (auto* p : after)
    {
        if (p->getName (64) == "Timing Mode")
        {
            EXPECT_EQ (p->getCurrentValueAsText(), "LIVE");
        }
    }
    reopened->prepareToPlay (48000.0, 512);
    deliverHostCallbacks();
    EXPECT_EQ (reopened->getLatencySamples(), 0);
    reopened->releaseResources();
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

// A DAW opens and closes the plug-in's window whenever the user asks, while
// the audio keeps running.
TEST_F (HostedPlugin, EditorOpensAndClosesTwiceWhileRendering)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (the test command runs it under Xvfb)";

    instance->prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (running.load())
        {
            midi.clear();
            if (blocks % 6 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 11);
            instance->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
        EXPECT_EQ (window->getWidth(), 1200);
        EXPECT_EQ (window->getHeight(), 750);
        window.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    running = false;
    audio.join();
    instance->releaseResources();
    EXPECT_GT (blocks.load(), 100);
}

#if !JUCE_WINDOWS
// The window's size is the user's setting (a file in the application-data
// folder): the host's window must take the scaled size. Where that folder
// comes from HOME and a window needs an X display, so not on Windows.
TEST_F (HostedPlugin, EditorOpensAtTheUsersWindowScale)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (the test command runs it under Xvfb)";

    const auto home = juce::File::createTempFile ("kv-scale-home");
    ASSERT_TRUE (home.createDirectory());
    const auto previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto settings = home.getChildFile (".config/Kestrivane/window.settings");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());

    struct Case
    {
        const char* text;
        int percent;
    };
    const Case cases[] = { { "scale=75", 75 },   { "scale=100", 100 }, { "scale=125", 125 },
                           { "scale=150", 150 }, { "scale=200", 200 }, { "scale=7500", 100 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ASSERT_TRUE (settings.replaceWithText (c.text));

        std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        EXPECT_NEAR (window->getWidth(), 1200 * c.percent / 100.0, 1.0);
        EXPECT_NEAR (window->getHeight(), 750 * c.percent / 100.0, 1.0);
        window.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    home.deleteRecursively();
}
#endif
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
