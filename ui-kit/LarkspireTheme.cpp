#include "ui-kit/LarkspireTheme.h"

#include <KvFonts.h>

namespace LarkspireTheme
{
namespace detail
{
juce::Typeface::Ptr& regularTypeface()
{
    static juce::Typeface::Ptr holder;
    return holder;
}
juce::Typeface::Ptr& regularBoldTypeface()
{
    static juce::Typeface::Ptr holder;
    return holder;
}
juce::Typeface::Ptr& monoTypeface()
{
    static juce::Typeface::Ptr holder;
    return holder;
}
juce::Typeface::Ptr& monoBoldTypeface()
{
    static juce::Typeface::Ptr holder;
    return holder;
}

TypefaceReleaser* TypefaceReleaser::instance = nullptr;

TypefaceReleaser::TypefaceReleaser()
{
    instance = this;
}

TypefaceReleaser::~TypefaceReleaser()
{
    regularTypeface() = nullptr;
    regularBoldTypeface() = nullptr;
    monoTypeface() = nullptr;
    monoBoldTypeface() = nullptr;

    // A host may shut the framework down and bring it up again while the
    // plug-in stays loaded; the next editor then needs a new releaser.
    if (instance == this)
        instance = nullptr;
}

void TypefaceReleaser::ensureExists()
{
    if (instance == nullptr)
        new TypefaceReleaser(); // owned by the framework's shutdown list
}

static juce::Typeface::Ptr createTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

// The smallest height any of our texts is drawn at; below it the fonts
// become unreadable on a 1x display.
static float limitHeight (float height)
{
    constexpr float minimumHeight = 10.0f;
    return juce::jmax (minimumHeight, height); // also turns NaN into the minimum
}
} // namespace detail

void installTypefaces()
{
    detail::TypefaceReleaser::ensureExists();

    // JUCE 7 on Linux cannot find a typeface created from memory by its name,
    // so asking one of ours for bold would silently switch to a system font.
    // Each family therefore brings its real bold weight along.
    detail::regularTypeface() =
        detail::createTypeface (KvFonts::NotoSansJPRegular_ttf, KvFonts::NotoSansJPRegular_ttfSize);
    detail::regularBoldTypeface() =
        detail::createTypeface (KvFonts::NotoSansJPBold_ttf, KvFonts::NotoSansJPBold_ttfSize);

    detail::monoTypeface() =
        detail::createTypeface (KvFonts::JetBrainsMonoRegular_ttf, KvFonts::JetBrainsMonoRegular_ttfSize);
    detail::monoBoldTypeface() =
        detail::createTypeface (KvFonts::JetBrainsMonoBold_ttf, KvFonts::JetBrainsMonoBold_ttfSize);

    // Any text drawn with the framework's default font (stock widgets, a
    // plain juce::Font (height)) resolves through the default look-and-feel:
    // point it at our regular face so nothing falls back to a system font.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (detail::regularTypeface());
}

//==============================================================================
juce::Font uiFont (float height)
{
    const auto h = detail::limitHeight (height);

    if (auto& face = detail::regularTypeface())
        return juce::Font (face).withHeight (h);

    return juce::Font (h);
}

juce::Font uiBoldFont (float height)
{
    const auto h = detail::limitHeight (height);

    if (auto& face = detail::regularBoldTypeface())
        return juce::Font (face).withHeight (h);

    if (auto& face = detail::regularTypeface())
        return juce::Font (face).withHeight (h).boldened();

    return juce::Font (h, juce::Font::bold);
}

juce::Font monoFont (float height)
{
    const auto h = detail::limitHeight (height);

    if (auto& face = detail::monoTypeface())
        return juce::Font (face).withHeight (h);

    return juce::Font ("JetBrains Mono", h, juce::Font::plain);
}

juce::Font monoBoldFont (float height)
{
    const auto h = detail::limitHeight (height);

    if (auto& face = detail::monoBoldTypeface())
        return juce::Font (face).withHeight (h);

    return monoFont (h).boldened();
}

//==============================================================================
void drawBackground (juce::Graphics& g, float width, float height)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (Palette::backgroundTop), 0.0f,
                                                       juce::Colour (Palette::backgroundBottom), height));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, width, height));

    // Faint scan lines on every even row, in seven brightness steps that
    // repeat irregularly so no banding pattern stands out.
    for (int i = 0; static_cast<float> (i) < height; i += 2)
    {
        const auto alpha = static_cast<float> ((i * 37) % 7) * 0.004f + 0.012f;
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (0.0f, static_cast<float> (i), width, 1.0f));
    }
}

static juce::Rectangle<float> hairlineBox (juce::Rectangle<float> area)
{
    // Half-pixel inset so a 1-pixel stroke lands on whole pixels.
    return { area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (area.getWidth() - 1.0f, 0.0f),
             juce::jmax (area.getHeight() - 1.0f, 0.0f) };
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area)
{
    constexpr float cornerRadius = 6.0f;

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (Palette::panelTop), area.getY(),
                                                       juce::Colour (Palette::panelBottom), area.getBottom()));
    g.fillRoundedRectangle (area, cornerRadius);

    g.setColour (juce::Colour (Palette::panelOutline));
    g.drawRoundedRectangle (hairlineBox (area), cornerRadius, 1.0f);
}

void drawInset (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    g.setColour (juce::Colour (Palette::insetFill));
    g.fillRoundedRectangle (area, cornerRadius);

    g.setColour (juce::Colour (Palette::insetOutline));
    g.drawRoundedRectangle (hairlineBox (area), cornerRadius, 1.0f);

    // Inner shadow along the top edge, between the rounded corners.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (juce::Rectangle<float> (area.getX() + cornerRadius, area.getY() + 1.0f,
                                        area.getWidth() - 2.0f * cornerRadius, 1.0f));
}

void drawSectionTitle (juce::Graphics& g, int x, int baselineY, const juce::String& title, const juce::String& subtitle,
                       juce::Colour titleColour)
{
    constexpr float titleTracking = 0.18f; // extra letter spacing, as a fraction of the height
    const auto titleFont = monoBoldFont (15.0f).withExtraKerningFactor (titleTracking);
    const auto shadow = juce::Colours::black.withAlpha (0.6f);

    g.setFont (titleFont);
    g.setColour (shadow);
    g.drawSingleLineText (title, x, baselineY + 1, juce::Justification::left);
    g.setColour (titleColour);
    g.drawSingleLineText (title, x, baselineY, juce::Justification::left);

    if (subtitle.isEmpty())
        return;

    const auto subtitleX = x + juce::roundToInt (titleFont.getStringWidthFloat (title)) + 8;

    g.setFont (uiFont (14.0f));
    g.setColour (shadow);
    g.drawSingleLineText (subtitle, subtitleX, baselineY + 1, juce::Justification::left);
    g.setColour (juce::Colour (Palette::subtitleText));
    g.drawSingleLineText (subtitle, subtitleX, baselineY, juce::Justification::left);
}
} // namespace LarkspireTheme
