#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One captioned section of the window: a raised box, a thin accent bar along
// its top edge and the section's name. The controls of a section are the
// editor's children, not the panel's, so the panel lets every click through.
class KvPanel : public juce::Component
{
public:
    KvPanel (const juce::String& caption, juce::Colour accent);

    void paint (juce::Graphics&) override;

    const juce::String& getCaption() const noexcept { return caption; }
    juce::Colour getAccent() const noexcept { return accent; }

private:
    const juce::String caption;
    const juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvPanel)
};

// The product mark in the window's top-left corner: an icon (a snare's
// envelope over three wires), the maker's name, the version and the
// product's name in its own typeface.
class KvLogo : public juce::Component
{
public:
    KvLogo();

    void paint (juce::Graphics&) override;

    static constexpr int kWidth = 236;

    // Draws `text` as one line from (x, baseline), each glyph moved right by
    // its index times `spacing`; returns the right edge of the last glyph (x
    // when there are none).
    static float drawTracked (juce::Graphics&, const juce::String& text, float x, float baseline, float spacing);

    // Where the version text starts: beside the maker's name when it fits
    // before the logo's right edge, else pushed left to end at that edge, but
    // never over the maker's name.
    static int versionX (float makerEnd, float versionWidth);

private:
    // The product name is bold. Typefaces made from memory cannot be
    // emboldened on every platform, so the logo holds the family's real bold
    // weight rather than asking the regular face for a bold style.
    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvLogo)
};
