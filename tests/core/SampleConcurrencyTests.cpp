#include <gtest/gtest.h>

#include "support/AudioFixtures.h"
#include "support/RenderHarness.h"

#include <atomic>
#include <thread>

namespace
{
using namespace kvtest;

// The message thread loads, replaces, clears and restores samples while the
// audio thread keeps starting hits that play them. Run under ThreadSanitizer
// and AddressSanitizer, this proves a payload is never freed while a voice
// can still read it and that nothing races.
TEST (SampleConcurrency, SlotChangesWhileHitsPlay)
{
    TempDir tmp;
    const auto a = tmp.file ("a.wav");
    const auto b = tmp.file ("b.flac");
    ASSERT_TRUE (writeAudio (a, 44100.0, 2, 30000, decayingTone (200.0, 44100.0)));
    ASSERT_TRUE (writeAudio (b, 48000.0, 1, 20000, whiteNoise (5)));

    KestrivaneAudioProcessor p;
    setParam (p, "timing_mode", 1.0f);
    setParam (p, "sample_decay", 3000.0f);
    p.prepareToPlay (48000.0, 128);

    p.loadSampleFile (a);
    juce::MemoryBlock embeddedState;
    p.getStateInformation (embeddedState);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        int n = 0;
        while (!stop.load())
        {
            midi.clear();
            if (n % 3 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) (40 + n % 80)), n % 128);
            p.processBlock (buffer, midi);
            ++n;
            blocks.store (n);
        }
    });

    for (int round = 0; round < 25; ++round)
    {
        p.loadSampleFile (round % 2 == 0 ? a : b);
        p.collectSampleGarbage();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        if (round % 5 == 4)
            p.clearSample();
        if (round % 7 == 6)
            p.setStateInformation (embeddedState.getData(), (int) embeddedState.getSize());
        p.collectSampleGarbage();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (p.getEngine().hitSequence.load(), 3);

    // With the audio thread gone, one more block and collection leave only
    // payloads that can still be played.
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    p.collectSampleGarbage();
    EXPECT_LE (p.getSampleSlot().kept().size(), 1u + kv::kNumVoices);
}
} // namespace
