#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class KestrivaneAudioProcessor;

// Horizontal level meter of the signal that drives the wire buzz, on a
// -40..0 dB scale, with a short peak hold and a marker at the buzz threshold,
// so the user sees which hits cross it. The editor's timer repaints it; each
// paint shows the level the engine last published.
class KvBuzzMeter : public juce::Component
{
public:
    static constexpr float kFloorDb = -40.0f;
    static constexpr juce::uint32 kHoldMs = 200;

    explicit KvBuzzMeter (KestrivaneAudioProcessor&);

    void paint (juce::Graphics&) override;

    float getHoldDb() const noexcept { return holdDb; }

protected:
    // The millisecond counter the peak hold is timed with.
    virtual juce::uint32 nowMs() const;

private:
    KestrivaneAudioProcessor& processor;
    std::atomic<float>* threshold = nullptr; // `buzz_sens` in dB; null when missing

    float holdDb = kFloorDb;
    juce::uint32 holdTimeMs = 0; // when holdDb was last raised or refreshed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvBuzzMeter)
};
