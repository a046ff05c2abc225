// The contact sheet: the buzz meter and the eight flux bars in a few states,
// at the editor's sizes, written as a PNG for a human to judge.

#include "MeterTestSupport.h"

#include <memory>
#include <vector>

using namespace meter_test;

namespace
{
void drawAt (juce::Graphics& g, juce::Component& c, int x, int y)
{
    juce::Graphics::ScopedSaveState saved (g);
    // Clipped to the component, as a parent window would.
    g.setOrigin (x, y);
    g.reduceClipRegion (c.getLocalBounds());
    c.paintEntireComponent (g, false);
}

void caption (juce::Graphics& g, const juce::String& text, int x, int y, int w)
{
    g.setColour (juce::Colour (0xff8a8890));
    g.setFont (LarkspireTheme::monoFont (11.0f));
    g.drawText (text, x, y, w, 14, juce::Justification::centredLeft, true);
}
} // namespace

TEST_F (MeterTest, ContactSheet)
{
    constexpr int sheetWidth = 420, meterRowHeight = 78, barsTop = 4 * meterRowHeight + 16;
    constexpr int barRowHeight = 160, sheetHeight = barsTop + 3 * barRowHeight + 8;
    juce::Image sheet (juce::Image::ARGB, sheetWidth, sheetHeight, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    LarkspireTheme::drawBackground (g, (float) sheetWidth, (float) sheetHeight);

    // The meter: silence, a hit held while the level falls, full scale, a high threshold.
    struct MeterState
    {
        const char* name;
        float level, earlierLevel, threshold;
    };
    const MeterState meters[] = {
        { "silence, threshold -26 dB", 0.0f, 0.0f, -26.0f },
        { "-30 dB, holding -12 dB", 0.0316f, 0.25f, -26.0f },
        { "0 dB", 1.0f, 1.0f, -26.0f },
        { "-8 dB, threshold -6 dB", 0.4f, 0.4f, -6.0f },
    };

    int y = 8;
    for (const auto& m : meters)
    {
        ClockedMeter meter { processor };
        meter.setSize (356, 54);
        set ("buzz_sens", m.threshold);
        meter.now = 1000;
        setBuzzLevel (m.earlierLevel);
        render (meter);
        meter.now = 1100;
        setBuzzLevel (m.level);
        caption (g, m.name, 24, y, 356);
        drawAt (g, meter, 24, y + 16);
        y += meterRowHeight;
    }

    // Bars, three rows: defaults with history; every axis manual at a
    // different amount; flux 0 with the history only.
    const float deviations[] = { 0.2f, -0.6f, 0.35f, -0.1f, 0.8f, -0.45f, 0.05f, 0.5f, -0.3f };
    const char* rowNames[] = { "default flux, nine hits", "manual, 12.5 % steps", "flux 0, all automatic" };

    for (int row = 0; row < 3; ++row)
    {
        const int top = barsTop + row * barRowHeight;
        caption (g, rowNames[row], 24, top, 356);

        if (row == 1)
            for (int axis = 0; axis < 8; ++axis)
            {
                set (juce::String ("flux_") + KvFluxBar::kAxisNames[(size_t) axis] + "_manual", 1.0f);
                set (juce::String ("flux_") + KvFluxBar::kAxisNames[(size_t) axis], 12.5f * (float) (axis + 1));
            }
        if (row == 2)
        {
            set ("flux", 0.0f);
            for (int axis = 0; axis < 8; ++axis)
                set (juce::String ("flux_") + KvFluxBar::kAxisNames[(size_t) axis] + "_manual", 0.0f);
        }

        for (int axis = 0; axis < 8; ++axis)
        {
            KvFluxBar bar { processor, axis };
            bar.setSize (40, 120);
            const int hits = row == 1 ? 1 + axis : 9;
            for (int h = 0; h < hits; ++h)
                bar.pushDeviation (deviations[(h + axis) % 9] * (row == 1 ? 1.0f : 0.3f + 0.1f * (float) axis));
            drawAt (g, bar, 24 + 44 * axis, top + 18);
        }
    }

    const auto file = juce::File (KV_SHEET_DIR).getChildFile ("meters-contact-sheet.png");
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    }
    EXPECT_GT (file.getSize(), 2000);
}
