// The info strip, driven headless: which text it shows, when it repaints, and
// what it paints (software renderer).

#include "editor/InfoBar.h"
#include "ui-kit/LarkspireTheme.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Counts the repaints a component asks for: the framework hands every
// repaint of a visible component to its cached image first.
class RepaintCounter final : public juce::CachedComponentImage
{
public:
    int count = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return false; // nothing further to repaint: there is no window
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return false;
    }
    void releaseResources() override {}
};

class InfoBarTest : public ::testing::Test
{
protected:
    std::map<juce::String, juce::String> helpTexts { { "body_decay", "BODY DECAY help" },
                                                     { "body_tune", "BODY TUNE help" } };

    InfoBar bar { [this] (const juce::String& key) {
                     const auto found = helpTexts.find (key);
                     return found != helpTexts.end() ? found->second : juce::String();
                 },
                  juce::Font (11.5f) };

    RepaintCounter* repaints = nullptr;

    void SetUp() override
    {
        bar.setBounds (0, 0, 1200, 36);
        bar.setVisible (true);
        repaints = new RepaintCounter();
        bar.setCachedComponentImage (repaints); // the bar owns it
    }
};

juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paint (g);
    return image;
}

bool isTransparent (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// The most opaque pixel in the area.
juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour strongest;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt (x, y);
    return strongest;
}
} // namespace

TEST_F (InfoBarTest, StartsEmptyAndLetsEveryClickThrough)
{
    EXPECT_EQ (bar.getHoverKey(), "");
    EXPECT_EQ (bar.getMessage(), "");
    EXPECT_EQ (bar.getShownText(), "");
    EXPECT_FALSE (bar.isOpaque());

    bool interceptsItself = true, interceptsChildren = true;
    bar.getInterceptsMouseClicks (interceptsItself, interceptsChildren);
    EXPECT_FALSE (interceptsItself);
    EXPECT_FALSE (interceptsChildren);
}

TEST_F (InfoBarTest, HoverShowsTheKeysHelpAndLeavingClearsIt)
{
    bar.setHoverKey ("body_decay");
    EXPECT_EQ (bar.getShownText(), "BODY DECAY help");

    // Moving from one control to the next: exit, then enter.
    bar.setHoverKey ("");
    EXPECT_EQ (bar.getShownText(), "");
    bar.setHoverKey ("body_tune");
    EXPECT_EQ (bar.getShownText(), "BODY TUNE help");

    // A key without a text shows nothing, not a placeholder.
    bar.setHoverKey ("no_such_key");
    EXPECT_EQ (bar.getHoverKey(), "no_such_key");
    EXPECT_EQ (bar.getShownText(), "");
}

TEST_F (InfoBarTest, MessageTakesPrecedenceOverHoverHelp)
{
    bar.setHoverKey ("body_decay");
    bar.setMessage ("drop hint");
    EXPECT_EQ (bar.getShownText(), "drop hint");

    bar.setHoverKey ("body_tune");
    EXPECT_EQ (bar.getShownText(), "drop hint");
    bar.setHoverKey ("");
    EXPECT_EQ (bar.getShownText(), "drop hint");
    bar.setHoverKey ("body_tune");

    // Clearing the message brings back the help of the current hover key.
    bar.setMessage ("");
    EXPECT_EQ (bar.getShownText(), "BODY TUNE help");

    bar.setHoverKey ("");
    EXPECT_EQ (bar.getShownText(), "");
}

TEST_F (InfoBarTest, RepaintsOnlyWhenTheKeyOrTheMessageChanges)
{
    struct Step
    {
        const char* what;
        std::function<void (InfoBar&)> action;
        int repaints;
    };
    const Step steps[] = {
        { "enter a control", [] (InfoBar& b) { b.setHoverKey ("body_decay"); }, 1 },
        { "the same key again", [] (InfoBar& b) { b.setHoverKey ("body_decay"); }, 0 },
        { "a message", [] (InfoBar& b) { b.setMessage ("drop hint"); }, 1 },
        { "the same message", [] (InfoBar& b) { b.setMessage ("drop hint"); }, 0 },
        // The shown text stays the message, but the stored key changed.
        { "another key under the message", [] (InfoBar& b) { b.setHoverKey ("body_tune"); }, 1 },
        { "the message cleared", [] (InfoBar& b) { b.setMessage (""); }, 1 },
        { "cleared again", [] (InfoBar& b) { b.setMessage (""); }, 0 },
        { "leave the control", [] (InfoBar& b) { b.setHoverKey (""); }, 1 },
        { "leave again", [] (InfoBar& b) { b.setHoverKey (""); }, 0 },
        { "a new font", [] (InfoBar& b) { b.setFont (juce::Font (13.5f)); }, 1 },
    };

    for (const auto& step : steps)
    {
        const auto before = repaints->count;
        step.action (bar);
        EXPECT_EQ (repaints->count - before, step.repaints) << step.what;
    }
}

TEST_F (InfoBarTest, ScreenReadersGetTheShownText)
{
    bar.setHoverKey ("body_decay");
    EXPECT_EQ (bar.getTitle(), "BODY DECAY help");
    bar.setMessage ("drop hint");
    EXPECT_EQ (bar.getTitle(), "drop hint");
    bar.setMessage ("");
    bar.setHoverKey ("");
    EXPECT_EQ (bar.getTitle(), "");
}

TEST_F (InfoBarTest, PaintLooksUpTheTextAgainWhileItIsEmpty)
{
    // The key was hovered before its text existed (for instance while the
    // lookup had nothing for it); painting asks again.
    helpTexts.erase ("body_decay");
    bar.setHoverKey ("body_decay");
    EXPECT_EQ (bar.getShownText(), "");

    helpTexts["body_decay"] = "BODY DECAY help";
    render (bar);
    EXPECT_EQ (bar.getShownText(), "BODY DECAY help");
}

TEST (InfoBarPainting, StatusDotAndTextInTheirPlaces)
{
    LarkspireTheme::installTypefaces();
    InfoBar bar ([] (const juce::String&) { return juce::String(); }, LarkspireTheme::uiFont (13.5f));
    bar.setBounds (0, 0, 1200, 36);

    const juce::Rectangle<int> textArea (32, 4, 1200 - 46, 36 - 8);

    auto empty = render (bar);
    EXPECT_EQ (empty.getPixelAt (14, 18), juce::Colour (0xffc5f536)) << "a 6 px dot at (11, h/2 - 3)";
    EXPECT_TRUE (isTransparent (empty, textArea));
    EXPECT_TRUE (isTransparent (empty, { 0, 0, 10, 36 })) << "the dot starts at x = 11";
    EXPECT_TRUE (isTransparent (empty, { 18, 0, 14, 36 })) << "the dot is 6 wide";

    bar.setMessage ("Anything past 3 seconds is not loaded");
    auto withText = render (bar);
    EXPECT_EQ (withText.getPixelAt (14, 18), juce::Colour (0xffc5f536));
    EXPECT_FALSE (isTransparent (withText, textArea));
    // At 13.5 px no pixel is fully covered; the most covered one carries the
    // text colour within rounding.
    const auto ink = strongestInk (withText, textArea);
    EXPECT_GT (ink.getAlpha(), 0xc0);
    EXPECT_NEAR (ink.getRed(), 0x8a, 2);
    EXPECT_NEAR (ink.getGreen(), 0x88, 2);
    EXPECT_NEAR (ink.getBlue(), 0x88, 2);

    // Left-justified, vertically centred, one line: the ink starts near the
    // left of the text area and stays in the middle rows.
    EXPECT_FALSE (isTransparent (withText, { 32, 4, 20, 28 }));
    EXPECT_TRUE (isTransparent (withText, { 600, 0, 600, 36 }));
    EXPECT_TRUE (isTransparent (withText, { 0, 0, 1200, 6 }));
    EXPECT_TRUE (isTransparent (withText, { 0, 30, 1200, 6 }));
    EXPECT_TRUE (isTransparent (withText, { 1200 - 14, 0, 14, 36 }));
}

TEST (InfoBarPainting, LongTextWrapsOntoAtMostFourLines)
{
    LarkspireTheme::installTypefaces();
    InfoBar bar ([] (const juce::String&) { return juce::String(); }, LarkspireTheme::uiFont (13.5f));

    juce::String longText;
    for (int i = 0; i < 40; ++i)
        longText << "snare ";
    bar.setMessage (longText);

    // 200 - 46 = 154 px of text width: the text needs many lines, and the
    // strip is tall enough for all of them, yet four are drawn.
    bar.setBounds (0, 0, 200, 300);
    const auto image = render (bar);

    int inkedRows = 0, rowRuns = 0;
    bool previousInked = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const bool inked = !isTransparent (image, { 32, y, 154, 1 });
        inkedRows += inked ? 1 : 0;
        rowRuns += (inked && !previousInked) ? 1 : 0;
        previousInked = inked;
    }
    EXPECT_EQ (rowRuns, 4) << inkedRows << " inked rows";

    // Too small for any text area: nothing but the dot, and no failure.
    bar.setBounds (0, 0, 40, 6);
    EXPECT_TRUE (isTransparent (render (bar), { 18, 0, 22, 6 }));
}
