#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A dark key with an LED on its left and a caption: a bold title, optionally
// followed by a lighter subtitle. Toggle behaviour is the framework button's.
class LarkspireLedButton : public juce::Button
{
public:
    LarkspireLedButton (const juce::String& name, const juce::String& title, const juce::String& subtitle);

    const juce::String& getTitleText() const noexcept { return title; }
    const juce::String& getSubtitleText() const noexcept { return subtitle; }

    // The lit LED's colour.
    static constexpr juce::uint32 ledColour = 0xffc5f636;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const juce::String title;
    const juce::String subtitle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarkspireLedButton)
};
