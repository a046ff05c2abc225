#include "editor/InfoBar.h"

#include <utility>

namespace
{
constexpr juce::uint32 statusDotColour = 0xffc5f536;
constexpr juce::uint32 textColour = 0xff8a8888;

constexpr float statusDotX = 11.0f;
constexpr float statusDotSize = 6.0f;

// The text starts right of the status dot and keeps clear of the inset well's
// rounded ends; a long help text may wrap onto up to four lines.
constexpr int textLeft = 32;
constexpr int textTop = 4;
constexpr int textHorizontalMargins = 46; // 32 left of the text, 14 right of it
constexpr int textVerticalMargins = 8;
constexpr int maximumTextLines = 4;
} // namespace

InfoBar::InfoBar (HelpLookup lookup, juce::Font initialFont)
    : helpLookup (std::move (lookup)), font (std::move (initialFont))
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void InfoBar::setHoverKey (const juce::String& key)
{
    if (key == hoverKey)
        return;

    hoverKey = key;
    refreshText();
    repaint();
}

void InfoBar::setFocusKey (const juce::String& key)
{
    if (key == focusKey)
        return;

    focusKey = key;
    refreshText();
    repaint();
}

void InfoBar::setMessage (const juce::String& text)
{
    if (text == message)
        return;

    message = text;
    refreshText();
    repaint();
}

void InfoBar::refreshText()
{
    juce::String text;

    if (message.isNotEmpty())
        text = message;
    else if (hoverKey.isNotEmpty() && helpLookup != nullptr)
        text = helpLookup (hoverKey);
    else if (focusKey.isNotEmpty() && helpLookup != nullptr)
        text = helpLookup (focusKey);

    if (text == shownText)
        return;

    shownText = text;
    setTitle (shownText);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
}

void InfoBar::setFont (juce::Font newFont)
{
    font = std::move (newFont);
    repaint();
}

void InfoBar::paint (juce::Graphics& g)
{
    if (shownText.isEmpty())
        refreshText();

    const auto width = getWidth();
    const auto height = getHeight();

    g.setColour (juce::Colour (statusDotColour));
    g.fillEllipse (statusDotX, (float) height * 0.5f - statusDotSize * 0.5f, statusDotSize, statusDotSize);

    g.setColour (juce::Colour (textColour));
    g.setFont (font);
    g.drawFittedText (shownText,
                      juce::Rectangle<int> (textLeft, textTop, juce::jmax (0, width - textHorizontalMargins),
                                            juce::jmax (0, height - textVerticalMargins)),
                      juce::Justification::centredLeft, maximumTextLines);
}

std::unique_ptr<juce::AccessibilityHandler> InfoBar::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::label);
}
