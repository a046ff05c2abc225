// What has to read at a glance in the real window, measured from its pixels:
// the flux axis labels clear of the bars, text buttons in both states, the
// repeat mode under the transport warning, the sample's name over a loud
// waveform.

#include "EditorTestSupport.h"

#include "support/AudioFixtures.h"
#include "ui-kit/LarkspireTheme.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace editor_test;

namespace
{
const char* const axisNames[] = { "pitch", "decay", "tone", "level", "attack", "pan", "timing", "wires" };

// Relative luminance of an sRGB colour and the contrast ratio between two,
// as the usual accessibility guidelines define them (4.5 : 1 for text).
double luminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// The contrast of a button's text as drawn: the background is the commonest
// colour inside the button (its outline left out), the text the pixel that
// stands out most from it (a glyph's stem, fully covered).
double textContrast (const juce::Image& window, juce::Rectangle<int> button)
{
    const auto inside = button.reduced (2);
    std::map<juce::uint32, int> counts;
    for (int y = inside.getY(); y < inside.getBottom(); ++y)
        for (int x = inside.getX(); x < inside.getRight(); ++x)
            ++counts[window.getPixelAt (x, y).getARGB()];

    const auto background =
        juce::Colour (std::max_element (counts.begin(), counts.end(), [] (const auto& a, const auto& b) {
                          return a.second < b.second;
                      })->first);

    double best = 1.0;
    for (const auto& entry : counts)
        best = std::max (best, contrast (juce::Colour (entry.first), background));
    return best;
}

bool sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST_F (EditorFixture, FluxBarsStayClearOfTheirAxisLabels)
{
    // Empty bars, then every bar full with ticks at the top and the bottom
    // of its travel: nothing a bar draws may reach a label's box.
    const auto empty = snapshot();

    setPlain ("flux", 100.0f);
    for (const auto* axis : axisNames)
    {
        setPlain (juce::String ("flux_") + axis + "_manual", 1.0f);
        setPlain (juce::String ("flux_") + axis, 100.0f);
    }
    for (auto* c : editor.getChildren())
        if (auto* bar = dynamic_cast<KvFluxBar*> (c))
            for (const float deviation : { 1.0f, 0.0f, -0.5f })
                bar->pushDeviation (deviation);
    const auto full = snapshot();

    for (int axis = 0; axis < 8; ++axis)
    {
        const auto label = KestrivaneAudioProcessorEditor::axisLabelArea (axis);
        EXPECT_FALSE (child (juce::String ("flux_bar_") + axisNames[axis]).getBounds().intersects (label))
            << axisNames[axis];
        EXPECT_TRUE (sameArea (empty, full, label)) << axisNames[axis];
    }
}

TEST_F (EditorFixture, TextButtonsReadWhenEnabledAndLookDisabledWhenNot)
{
    constexpr double readable = 4.5; // the usual threshold for text
    constexpr double dim = 3.0;      // below what a control needs to be seen as one

    for (const auto* id : { "sample_audition", "sample_clear", "random_seed", "axes_reset", "solo_sample", "solo_body",
                            "solo_wires", "solo_stick" })
    {
        auto& button = child<juce::TextButton> (id);
        for (const bool enabled : { true, false })
        {
            button.setEnabled (enabled);
            const auto measured = textContrast (snapshot(), button.getBounds());
            if (enabled)
                EXPECT_GE (measured, readable) << id;
            else
                EXPECT_LT (measured, dim) << id << " disabled";
        }
        button.setEnabled (true);
    }

    // A soloed layer's "S" on its orange face.
    for (const auto* id : { "solo_sample", "solo_body", "solo_wires", "solo_stick" })
    {
        auto& button = child<juce::TextButton> (id);
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_GE (textContrast (snapshot(), button.getBounds()), readable) << id << " soloed";
        button.setToggleState (false, juce::dontSendNotification);
    }
}

TEST_F (EditorFixture, RepeatModeReadsWithAndWithoutTransport)
{
    const auto box = KestrivaneAudioProcessorEditor::repeatModeArea();
    const auto tag = KestrivaneAudioProcessorEditor::transportOverlayArea();
    ASSERT_TRUE (box.contains (tag));

    auto& sync = processor.getEngine().hostSyncActive;
    auto& combo = child<juce::ComboBox> ("repeat_mode");

    for (const float mode : { 0.0f, 1.0f, 2.0f })
    {
        setPlain ("repeat_mode", mode);
        SCOPED_TRACE (combo.getText());

        // Where the box writes the mode's name: its text, left-aligned.
        const auto textWidth =
            juce::roundToInt (combo.getLookAndFeel().getComboBoxFont (combo).getStringWidthFloat (combo.getText()));
        const juce::Rectangle<int> valueArea (box.getX() + 8, box.getY() + 3, textWidth + 4, box.getHeight() - 6);

        sync = true;
        editor.timerCallback();
        const auto playing = snapshot();
        sync = false;
        editor.timerCallback();
        const auto stopped = snapshot();

        EXPECT_TRUE (sameArea (playing, stopped, valueArea)) << "the mode looks the same under the warning";
        EXPECT_GE (textContrast (stopped, valueArea), 4.5);
        EXPECT_FALSE (sameArea (playing, stopped, tag)) << "the warning shows";
    }
}

TEST_F (EditorFixture, SampleNameReadsOverAFullScaleWaveform)
{
    // A square wave at full scale: every column of the display is violet
    // from top to bottom, and the playhead runs through the name.
    kvtest::TempDir temp;
    const auto file = temp.file ("a rather loud snare.wav");
    ASSERT_TRUE (kvtest::writeAudio (file, 48000.0, 1, 4800, [] (int, int i) { return i % 2 == 0 ? 1.0f : -1.0f; }));
    ASSERT_TRUE (processor.loadSampleFile (file).ok);
    processor.getEngine().samplePlayhead = 0.05f;

    auto& display = child ("sample_display");
    const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
    const auto font = LarkspireTheme::uiFont (12.0f);
    const juce::Rectangle<int> name (6, 4, juce::roundToInt (font.getStringWidthFloat ("a rather loud snare.wav")), 14);
    EXPECT_GE (textContrast (image, name.expanded (2)), 4.5);
}
