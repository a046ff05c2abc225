#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The one-line strip under the preset bar that explains the control under the
// mouse. It shows an explicit message when one is set (the sample display's
// drop hint), else the help text of the hovered control's key, else that of
// the control with the keyboard focus, else nothing.
// It takes no mouse clicks, so it never hides a control's mouse events.
class InfoBar : public juce::Component
{
public:
    using HelpLookup = std::function<juce::String (const juce::String& key)>;

    InfoBar (HelpLookup helpLookup, juce::Font font);

    // Both ignore a value equal to the current one: hover events arrive on
    // every enter and exit, and only a change is worth a repaint.
    void setHoverKey (const juce::String& key);
    void setMessage (const juce::String& text);

    // The key of the control that has the keyboard focus: explained while
    // no control is hovered and no message is set.
    void setFocusKey (const juce::String& key);
    const juce::String& getFocusKey() const noexcept { return focusKey; }

    // Recomputes the shown text from the message and the hover key.
    void refreshText();

    void setFont (juce::Font newFont);

    const juce::String& getHoverKey() const noexcept { return hoverKey; }
    const juce::String& getMessage() const noexcept { return message; }
    const juce::String& getShownText() const noexcept { return shownText; }

    void paint (juce::Graphics&) override;

private:
    // Screen readers read the shown text as the strip's title.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    HelpLookup helpLookup;
    juce::String hoverKey;
    juce::String focusKey;
    juce::String message;
    juce::String shownText;
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoBar)
};
