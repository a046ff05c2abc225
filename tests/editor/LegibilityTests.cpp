// What has to read at a glance in the real window, measured from its pixels:
// the flux axis labels clear of the bars, text buttons in both states, the
// repeat mode under the transport warning, the sample's name over a loud
// waveform.

#include "EditorTestSupport.h"

#include "support/AudioFixtures.h"

#include <cmath>

using namespace editor_test;

namespace
{
const char* const axisNames[] = { "pitch", "decay", "tone", "level", "attack", "pan", "timing", "wires" };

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
