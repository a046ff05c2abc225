/*
 * Paints an LED key: a rounded body whose vertical gradient turns green when the button is enabled
 * and toggled on, darkens while pressed and brightens under the mouse. An LED dot sits on the
 * left, with a translucent glow when lit. The caption is drawn last: the title in the bold mono
 * face, then any non-empty subtitle in the UI face on the same line, placed after the title's
 * measured width. Clicks and toggling stay with the framework button; this code only paints.
 */
#include "ui-kit/LarkspireLedButton.h"

#include "ui-kit/LarkspireTheme.h"

LarkspireLedButton::LarkspireLedButton (const juce::String& name, const juce::String& titleText,
                                        const juce::String& subtitleText)
    : juce::Button (name), title (titleText), subtitle (subtitleText)
{
}

void LarkspireLedButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                      bool shouldDrawButtonAsDown)
{
    // Inset by half a pixel so the 1-pixel outline falls on whole pixels; jmax keeps a zero-sized
    // button from giving a negative width or height.
    const juce::Rectangle<float> box (0.5f, 0.5f, static_cast<float> (juce::jmax (getWidth() - 1, 0)),
                                      static_cast<float> (juce::jmax (getHeight() - 1, 0)));
    const bool enabled = isEnabled();
    // A disabled button never looks lit, even while its toggle state is on.
    const bool lit = enabled && getToggleState();

    // The key's body: a lit key takes a green tint from its LED.
    juce::Colour top (lit ? 0xff34402a : 0xff2a313a);
    juce::Colour bottom (lit ? 0xff1e2618 : 0xff181d23);

    // Pressed takes precedence over hover, and a disabled key shows neither.
    if (enabled && shouldDrawButtonAsDown)
    {
        top = top.darker (0.15f);
        bottom = bottom.darker (0.15f);
    }
    else if (enabled && shouldDrawButtonAsHighlighted)
    {
        top = top.brighter (0.08f);
        bottom = bottom.brighter (0.08f);
    }

    constexpr float cornerRadius = 4.0f;
    g.setGradientFill (juce::ColourGradient::vertical (top, box.getY(), bottom, box.getBottom()));
    g.fillRoundedRectangle (box, cornerRadius);
    g.setColour (juce::Colour (LarkspireTheme::Palette::panelOutline));
    g.drawRoundedRectangle (box, cornerRadius, 1.0f);

    // The LED is centred 12 px in from the body's left edge, halfway down.
    const juce::Point<float> led (box.getX() + 12.0f, box.getY() + box.getHeight() / 2.0f);
    constexpr float ledDiameter = 10.0f, glowDiameter = 18.0f;
    juce::Colour textColour;

    if (lit)
    {
        // The glow is a larger disc at a quarter alpha, drawn under the solid LED.
        g.setColour (juce::Colour (ledColour).withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (glowDiameter, glowDiameter).withCentre (led));
        g.setColour (juce::Colour (ledColour));
        g.fillEllipse (juce::Rectangle<float> (ledDiameter, ledDiameter).withCentre (led));
        textColour = juce::Colour (0xfff0f0f0);
    }
    else
    {
        g.setColour (juce::Colour (0xff1b2026));
        g.fillEllipse (juce::Rectangle<float> (ledDiameter, ledDiameter).withCentre (led));
        textColour = juce::Colour (enabled ? 0xffacb4bf : 0xff5d6570);
    }

    // The caption starts right of the LED.
    const auto textLeft = box.getX() + 24.0f;
    const auto titleFont = LarkspireTheme::monoBoldFont (12.0f);
    g.setColour (textColour);
    g.setFont (titleFont);

    // With no subtitle, the title gets all the room to the right edge.
    if (subtitle.isEmpty())
    {
        g.drawText (title,
                    juce::Rectangle<float> (textLeft, box.getY(), juce::jmax (box.getRight() - textLeft, 0.0f),
                                            box.getHeight()),
                    juce::Justification::centredLeft, false);
        return;
    }

    // Measured with a trailing space so the subtitle starts one space after the title; the title's
    // box gets 2 px of slack beyond that width.
    const auto titleWidth = titleFont.getStringWidthFloat (title + " ");
    g.drawText (title, juce::Rectangle<float> (textLeft, box.getY(), titleWidth + 2.0f, box.getHeight()),
                juce::Justification::centredLeft, false);

    const auto subtitleLeft = textLeft + titleWidth;
    g.setFont (LarkspireTheme::uiFont (12.0f));
    g.drawText (subtitle,
                juce::Rectangle<float> (subtitleLeft, box.getY(), juce::jmax (box.getRight() - subtitleLeft, 0.0f),
                                        box.getHeight()),
                juce::Justification::centredLeft, false);
}
