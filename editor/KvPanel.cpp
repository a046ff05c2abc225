#include "editor/KvPanel.h"

#include <KvFonts.h>

#include "ui-kit/LarkspireTheme.h"

#include <cmath>

KvPanel::KvPanel (const juce::String& captionText, juce::Colour accentColour)
    : caption (captionText), accent (accentColour)
{
    setInterceptsMouseClicks (false, false);
}

void KvPanel::paint (juce::Graphics& g)
{
    // An unnamed panel is a placeholder and stays invisible.
    if (caption.isEmpty())
        return;

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    LarkspireTheme::drawPanel (g, { 0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) });

    g.setColour (accent);
    g.fillRoundedRectangle ({ 8.0f, 1.0f, w - 16.0f, 2.0f }, 1.0f);

    constexpr int captionX = 12;
    constexpr int captionBaseline = 26;
    LarkspireTheme::drawSectionTitle (g, captionX, captionBaseline, caption, {}, accent);
}

//==============================================================================
namespace
{
constexpr juce::uint32 iconWell = 0xff0d0d12;
constexpr juce::uint32 iconCrossHair = 0xff1c1c28;
constexpr juce::uint32 iconWires = 0xff36d6e7;
constexpr juce::uint32 iconEnvelope = 0xffff7c42;
constexpr juce::uint32 makerBlue = 0xff4d9fff;
constexpr juce::uint32 versionGrey = 0xff9d9ba3;
constexpr juce::uint32 productWhite = 0xffe4e2df;

constexpr float textX = 57.0f;
constexpr float makerBaseline = 17.0f;
constexpr float productBaseline = 38.0f;

// The envelope's fall from the peak toward the resting line, in pixels.
constexpr float envelopeTop = 11.0f;
constexpr float envelopeDepth = 15.0f;
constexpr float envelopeTimeConstant = 9.0f;
} // namespace

KvLogo::KvLogo()
    : typeface (juce::Typeface::createSystemTypefaceFor (KvFonts::SoraBold_ttf,
                                                         static_cast<size_t> (KvFonts::SoraBold_ttfSize)))
{
    setInterceptsMouseClicks (false, false);
}

float KvLogo::drawTracked (juce::Graphics& g, const juce::String& text, float x, float baseline, float spacing)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (g.getCurrentFont(), text, x, baseline);

    float right = x;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        auto& glyph = glyphs.getGlyph (i);
        glyph.moveBy (static_cast<float> (i) * spacing, 0.0f);
        right = juce::jmax (right, glyph.getRight());
    }

    glyphs.draw (g);
    return right;
}

int KvLogo::versionX (float makerEnd, float versionWidth)
{
    constexpr float gap = 10.0f;
    const auto edge = static_cast<float> (kWidth);
    const auto x = makerEnd + gap + versionWidth <= edge ? makerEnd + gap
                                                         : makerEnd + juce::jmax (0.0f, edge - versionWidth - makerEnd);
    return static_cast<int> (x);
}

void KvLogo::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (iconWell));
    g.fillRoundedRectangle ({ 0.0f, 5.0f, 47.0f, 33.0f }, 6.0f);

    g.setColour (juce::Colour (iconCrossHair));
    g.fillRect (juce::Rectangle<float> (23.5f, 9.0f, 1.0f, 25.0f));
    g.fillRect (juce::Rectangle<float> (4.0f, 21.5f, 39.0f, 1.0f));

    g.setColour (juce::Colour (iconWires));
    for (const auto y : { 29.0f, 32.0f, 35.0f })
        g.fillRect (juce::Rectangle<float> (5.0f, y, 37.0f, 1.0f));

    // A hit's envelope: a short lead-in, a sharp rise, an exponential fall.
    juce::Path envelope;
    envelope.startNewSubPath (5.0f, 27.0f);
    envelope.lineTo (10.0f, 27.0f);
    envelope.lineTo (14.0f, envelopeTop);
    for (int x = 15; x <= 42; ++x)
    {
        const auto fall = 1.0f - std::exp (-(static_cast<float> (x) - 14.0f) / envelopeTimeConstant);
        envelope.lineTo (static_cast<float> (x), envelopeTop + envelopeDepth * fall);
    }
    g.setColour (juce::Colour (iconEnvelope));
    g.strokePath (envelope, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.drawRoundedRectangle ({ 0.6f, 5.6f, 45.8f, 31.8f }, 6.0f, 1.2f);

    g.setFont (LarkspireTheme::uiFont (12.0f));
    g.setColour (juce::Colour (makerBlue));
    const auto makerEnd = drawTracked (g, "LARKSPIRE AUDIO", textX, makerBaseline, 0.9f);

    const auto version = "v" + juce::String (KV_VERSION_STRING);
    const auto versionFont = LarkspireTheme::monoFont (12.0f);
    juce::GlyphArrangement versionGlyphs;
    versionGlyphs.addLineOfText (versionFont, version, 0.0f, 0.0f);
    const auto versionWidth = versionGlyphs.getBoundingBox (0, -1, true).getWidth();
    g.setFont (versionFont);
    g.setColour (juce::Colour (versionGrey));
    g.drawSingleLineText (version, versionX (makerEnd, versionWidth), static_cast<int> (makerBaseline));

    if (typeface != nullptr)
        g.setFont (juce::Font (typeface).withHeight (20.0f));
    else
        g.setFont (LarkspireTheme::uiBoldFont (20.0f));
    g.setColour (juce::Colour (productWhite));
    drawTracked (g, "KESTRIVANE", textX, productBaseline, 0.8f);
}
