// The window's frame: section panels and the logo, painted headless.

#include <gtest/gtest.h>

#include "editor/KvPanel.h"
#include "ui-kit/LarkspireTheme.h"

namespace
{
juce::Image paintInto (juce::Component& c, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    c.paintEntireComponent (g, false);
    return image;
}

int pixelsDifferingFrom (const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y) != colour ? 1 : 0;
    return n;
}
} // namespace

TEST (Panel, DrawsBoxAccentBarAndCaption)
{
    LarkspireTheme::installTypefaces();
    const juce::Colour accent (0xff36d6e7);
    KvPanel panel ("WIRES", accent);
    panel.setSize (186, 208);
    bool self = true, children = true;
    panel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "controls over a panel get every click";

    const auto image = paintInto (panel, juce::Colours::magenta);
    EXPECT_EQ (image.getPixelAt (40, 2), accent) << "the accent bar along the top";
    EXPECT_NE (image.getPixelAt (90, 120), juce::Colours::magenta) << "the body";

    int captionPixels = 0; // the caption in the accent colour, left, above the baseline
    for (int y = 10; y < 27; ++y)
        for (int x = 12; x < 80; ++x)
            captionPixels += image.getPixelAt (x, y).getGreen() > 150 && image.getPixelAt (x, y).getRed() < 120;
    EXPECT_GT (captionPixels, 20);
}

TEST (Panel, WithoutCaptionDrawsNothing)
{
    KvPanel panel ({}, juce::Colour (0xffff7c42));
    panel.setSize (100, 80);
    EXPECT_EQ (pixelsDifferingFrom (paintInto (panel, juce::Colours::magenta), juce::Colours::magenta), 0);
}

TEST (Logo, VersionSitsBesideTheMakerOrAgainstTheEdge)
{
    // Room beside the name: 10 pixels after it.
    EXPECT_EQ (KvLogo::versionX (150.0f, 40.0f), 160);
    // No room: ends at the logo's right edge ...
    EXPECT_EQ (KvLogo::versionX (190.0f, 40.0f), 196);
    // ... but never over the maker's name.
    EXPECT_EQ (KvLogo::versionX (220.0f, 40.0f), 220);
    EXPECT_EQ (KvLogo::versionX (150.5f, 40.0f), 160) << "truncated to a whole pixel";
}

TEST (Logo, PaintsIconNameAndProduct)
{
    LarkspireTheme::installTypefaces();
    KvLogo logo;
    logo.setSize (236, 44);
    const auto image = paintInto (logo, juce::Colours::black);

    EXPECT_EQ (image.getPixelAt (20, 29), juce::Colour (0xff36d6e7)) << "the icon's wires";
    EXPECT_EQ (image.getPixelAt (2, 20), juce::Colour (0xff0d0d12)) << "the icon's well";

    // The maker's name in blue, the product's name in white, to the right of the icon.
    int blue = 0, white = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 57; x < 236; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            blue += y < 20 && c.getBlue() > 180 && c.getRed() < 120;
            white += y > 20 && c.getRed() > 180 && c.getGreen() > 180 && c.getBlue() > 180;
        }
    EXPECT_GT (blue, 40);
    EXPECT_GT (white, 80);
}

TEST (Logo, TrackedTextEndsAtItsLastGlyph)
{
    LarkspireTheme::installTypefaces();
    juce::Image image (juce::Image::ARGB, 300, 40, true);
    juce::Graphics g (image);
    g.setFont (LarkspireTheme::uiFont (12.0f));

    const auto plainEnd = KvLogo::drawTracked (g, "ABC", 10.0f, 20.0f, 0.0f);
    const auto trackedEnd = KvLogo::drawTracked (g, "ABC", 10.0f, 20.0f, 1.0f);
    EXPECT_NEAR (trackedEnd - plainEnd, 2.0f, 1e-3f) << "the third glyph moves by two spacings";
    EXPECT_EQ (KvLogo::drawTracked (g, {}, 10.0f, 20.0f, 1.0f), 10.0f);
}
