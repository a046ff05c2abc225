#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class KestrivaneAudioProcessor;

// One variation axis: the filled bar shows how much variation the axis is
// allowed, the ticks how far the last eight hits actually deviated (newest
// brightest). Pressing or dragging sets the axis by hand: it switches the
// axis to manual and takes its amount from the mouse height, 100 at the top
// edge and 0 at the bottom.
class KvFluxBar : public juce::Component
{
public:
    static constexpr int kHistorySize = 8; // hits shown
    static constexpr int kNumAxes = 8;

    // Axis names in axis order; `flux_<name>` is the axis amount and
    // `flux_<name>_manual` its manual switch.
    static constexpr std::array<const char*, kNumAxes> kAxisNames { "pitch",  "decay", "tone",   "level",
                                                                    "attack", "pan",   "timing", "wires" };

    // "flux_<name>" (the axis amount), or with `manual` "flux_<name>_manual".
    static juce::String parameterId (int axis, bool manual);

    KvFluxBar (KestrivaneAudioProcessor&, int axis);
    ~KvFluxBar() override;

    // Records the deviation of the newest hit on this axis (signed, at most 1
    // in magnitude) and repaints.
    void pushDeviation (float value);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    int getHistoryCount() const noexcept { return historyCount; }

private:
    void setFromMouse (float y);
    void endGesture();

    KestrivaneAudioProcessor& processor;
    const int axis;

    std::array<float, kHistorySize> history {};
    int historyCount = 0;
    int historyIndex = -1; // ring position of the newest entry

    // Plain parameter values, looked up once; null when a parameter is missing.
    std::atomic<float>* fluxAmount = nullptr;
    std::array<std::atomic<float>*, kNumAxes> axisAmounts {};
    std::array<std::atomic<float>*, kNumAxes> manualSwitches {};

    // This bar's own parameters, which the mouse sets.
    juce::RangedAudioParameter* amountParam = nullptr;
    juce::RangedAudioParameter* manualParam = nullptr;

    // True between the press that began a host change gesture and the
    // release (or the bar going away) that ends it.
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvFluxBar)
};
