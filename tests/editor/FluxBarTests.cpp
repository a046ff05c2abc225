// The flux bars: depth fill, top edge, band and ticks checked pixel by pixel,
// the manual setting by mouse, and the host gestures around it.

#include "MeterTestSupport.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace meter_test;

namespace
{
constexpr int width = 40, height = 120; // the editor's size; 114 usable pixels
constexpr int pitch = 0, timing = 6, wires = 7;
constexpr juce::uint32 band = 0x1ae4e2df;

const char* const axisNames[] = { "pitch", "decay", "tone", "level", "attack", "pan", "timing", "wires" };

juce::String amountId (int axis)
{
    return juce::String ("flux_") + axisNames[axis];
}

juce::String manualId (int axis)
{
    return amountId (axis) + "_manual";
}

class FluxBar : public MeterTest
{
protected:
    std::unique_ptr<KvFluxBar> makeBar (int axis, int h = height)
    {
        auto bar = std::make_unique<KvFluxBar> (processor, axis);
        bar->setSize (width, h);
        return bar;
    }

    // Switches every axis to automatic and the overall amount to 0: no fill anywhere.
    void silenceAllAxes()
    {
        set ("flux", 0.0f);
        for (int axis = 0; axis < 8; ++axis)
            set (manualId (axis), 0.0f);
    }
};

bool allPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
            {
                ADD_FAILURE() << "pixel " << x << ", " << y << " is " << hex (image.getPixelAt (x, y)) << ", not "
                              << hex (colour);
                return false;
            }
    return true;
}

juce::Rectangle<int> rows (int from, int to) // full-width rows [from, to)
{
    return { 0, from, width, to - from };
}
} // namespace

TEST_F (FluxBar, DepthFillAndTopEdge)
{
    struct Case
    {
        const char* name;
        int axis;
        float flux, axisAmount;
        bool manual;
        int top; // first row of the fill: height - 114 * depth
        juce::uint32 fill, edge;
    };
    const Case cases[] = {
        // Automatic: the overall amount times the axis weight (timing weighs 1).
        { "automatic timing at flux 50", timing, 50.0f, 0.0f, false, 63, brown, brownEdge },
        { "automatic timing at flux 100", timing, 100.0f, 0.0f, false, 6, brown, brownEdge },
        // Manual: the axis amount alone, whatever the overall amount.
        { "manual pitch at 50", pitch, 0.0f, 50.0f, true, 63, orange, orangeEdge },
        { "manual wires at 100", wires, 25.0f, 100.0f, true, 6, orange, orangeEdge },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        set ("flux", c.flux);
        set (amountId (c.axis), c.axisAmount);
        set (manualId (c.axis), c.manual ? 1.0f : 0.0f);

        const auto image = render (*makeBar (c.axis));
        EXPECT_TRUE (allPixels (image, rows (0, c.top), juce::Colour (background)));
        EXPECT_TRUE (allPixels (image, rows (c.top, c.top + 2), juce::Colour (c.edge)));
        EXPECT_TRUE (allPixels (image, rows (c.top + 2, height), juce::Colour (c.fill)));

        set (manualId (c.axis), 0.0f);
    }
}

TEST_F (FluxBar, FluxZeroWithEverySwitchOffShowsNoFill)
{
    silenceAllAxes();

    for (int axis = 0; axis < 8; ++axis)
    {
        SCOPED_TRACE (axisNames[axis]);
        auto bar = makeBar (axis);
        // The top edge of an empty fill lies just below the bar.
        EXPECT_TRUE (allPixels (render (*bar), rows (0, height), juce::Colour (background)));

        // With history only the ticks and the band add to the background.
        bar->pushDeviation (0.5f);
        const auto image = render (*bar);
        EXPECT_TRUE (allPixels (image, rows (0, 62), juce::Colour (background)));
        EXPECT_TRUE (allPixels (image, rows (62, 64), juce::Colour (marker)));
        EXPECT_TRUE (allPixels (image, rows (64, height), juce::Colour (background)));
    }
}

TEST_F (FluxBar, NewestTickOfOneHitSitsAtItsDeviation)
{
    // Default flux: pitch is automatic at depth 0.25 * 0.55, a fill far below the tick.
    auto bar = makeBar (pitch);
    const auto before = render (*bar);

    bar->pushDeviation (0.5f);
    const auto image = render (*bar);

    // y = 120 - 114 * 0.5 = 63: a full-width line on rows 62 and 63.
    EXPECT_TRUE (allPixels (image, rows (62, 64), juce::Colour (marker)));

    // The band of one hit is one pixel high (row 63), under the tick: nothing
    // else differs from the bar without history.
    for (int y = 0; y < height; ++y)
    {
        if (y == 62 || y == 63)
            continue;
        for (int x = 0; x < width; ++x)
        {
            ASSERT_EQ (image.getPixelAt (x, y), before.getPixelAt (x, y)) << x << ", " << y;
        }
    }
}

TEST_F (FluxBar, NegativeDeviationsDrawByTheirSize)
{
    silenceAllAxes();
    auto up = makeBar (pitch), down = makeBar (pitch);
    up->pushDeviation (0.5f);
    down->pushDeviation (-0.5f);
    EXPECT_TRUE (uikit_test::sameImages (render (*up), render (*down)));

    // Beyond 1 the tick stays at the top of the usable height (y = 6).
    auto over = makeBar (pitch);
    over->pushDeviation (-3.0f);
    EXPECT_TRUE (allPixels (render (*over), rows (5, 7), juce::Colour (marker)));
}

TEST_F (FluxBar, NineHitsKeepTheLastEightFadingWithAge)
{
    silenceAllAxes();

    // 128 usable pixels, so deviations of k / 128 land on whole pixel rows.
    constexpr int tall = 134;
    auto bar = makeBar (pitch, tall);

    // Hit h deviates by 8 (h + 1) pixels, alternating in sign; hit 0 falls out.
    const auto rowOfHit = [] (int h) { return tall - 8 * (h + 1); };
    for (int h = 0; h < 9; ++h)
        bar->pushDeviation ((h % 2 == 0 ? 1.0f : -1.0f) * (float) (8 * (h + 1)) / 128.0f);

    EXPECT_EQ (bar->getHistoryCount(), 8);
    const auto image = render (*bar);

    // The band spans the kept hits, 16 to 72 pixels up: rows 62 to 117.
    const auto bandTop = rowOfHit (8), bandBottom = rowOfHit (1);
    EXPECT_EQ (image.getPixelAt (2, bandTop + 5), blended ({ background, band }));
    EXPECT_EQ (image.getPixelAt (2, bandBottom - 1), blended ({ background, band }));
    EXPECT_EQ (image.getPixelAt (2, bandBottom), juce::Colour (background));

    // Older ticks are the middle 60 % of the width, one pixel high, with
    // alpha 125, 110, 94, 79, 64, 48, 33 from the second newest to the oldest.
    const juce::uint8 alphas[] = { 255, 125, 110, 94, 79, 64, 48, 33 };
    for (int n = 1; n < 8; ++n)
    {
        SCOPED_TRACE (n);
        const int y = rowOfHit (8 - n);
        const auto under = n == 7 ? juce::Colour (background) : blended ({ background, band });
        const auto tick = ((juce::uint32) alphas[n] << 24) | 0xe4e2df;
        const auto expected = n == 7 ? blended ({ background, tick }) : blended ({ background, band, tick });

        EXPECT_EQ (image.getPixelAt (8, y), expected) << hex (image.getPixelAt (8, y));
        EXPECT_EQ (image.getPixelAt (31, y), expected);
        EXPECT_EQ (image.getPixelAt (7, y), under) << "left of the tick";
        EXPECT_EQ (image.getPixelAt (32, y), under) << "right of the tick";
    }

    // The newest is opaque and full width on the two rows above its position.
    EXPECT_TRUE (allPixels (image, { 0, rowOfHit (8) - 1, width, 2 }, juce::Colour (marker)));

    // The first hit, 8 pixels up, is gone.
    EXPECT_EQ (image.getPixelAt (20, rowOfHit (0)), juce::Colour (background));
}

TEST_F (FluxBar, PressOnTheTopRowOfWiresSetsItToManualHundred)
{
    ASSERT_EQ (plain ("flux_wires_manual"), 0.0f);
    auto bar = makeBar (wires);

    bar->mouseDown (mouseAt (*bar, { 20.0f, 0.0f }));
    bar->mouseUp (mouseAt (*bar, { 20.0f, 0.0f }));

    EXPECT_EQ (plain ("flux_wires_manual"), 1.0f);
    EXPECT_EQ (plain ("flux_wires"), 100.0f);

    // Depth 1, manual: orange from the top of the usable height down.
    const auto image = render (*bar);
    EXPECT_TRUE (allPixels (image, rows (0, 6), juce::Colour (background)));
    EXPECT_TRUE (allPixels (image, rows (6, 8), juce::Colour (orangeEdge)));
    EXPECT_TRUE (allPixels (image, rows (8, height), juce::Colour (orange)));

    // The other axes are untouched.
    for (int axis = 0; axis < 7; ++axis)
        EXPECT_EQ (plain (manualId (axis)), 0.0f) << axisNames[axis];
}

TEST_F (FluxBar, DragSetsTheAmountFromTheMouseHeight)
{
    struct Step
    {
        float y, amount;
    };
    // 100 at the top edge to 0 at the bottom edge, clamped beyond the bar.
    const Step steps[] = { { 60.0f, 50.0f }, { 30.0f, 75.0f }, { 90.0f, 25.0f }, { -40.0f, 100.0f },
                           { 120.0f, 0.0f }, { 500.0f, 0.0f }, { 12.0f, 90.0f } };

    auto bar = makeBar (timing);
    bar->mouseDown (mouseAt (*bar, { 20.0f, 108.0f }));
    EXPECT_EQ (plain ("flux_timing_manual"), 1.0f);
    EXPECT_NEAR (plain ("flux_timing"), 10.0f, 1.0e-4f);

    for (const auto& s : steps)
    {
        // The manual switch is set on every drag, so a reset mid-drag does not stick.
        set ("flux_timing_manual", 0.0f);
        bar->mouseDrag (mouseAt (*bar, { 20.0f, s.y }, true));
        EXPECT_NEAR (plain ("flux_timing"), s.amount, 1.0e-4f) << "y " << s.y;
        EXPECT_EQ (plain ("flux_timing_manual"), 1.0f) << "y " << s.y;
    }
    bar->mouseUp (mouseAt (*bar, { 20.0f, 12.0f }));
}

namespace
{
// Records value changes and gestures of all parameters in order.
struct ParameterLog : juce::AudioProcessorParameter::Listener
{
    struct Entry
    {
        int index;
        enum Kind
        {
            value,
            begin,
            end
        } kind;
    };

    explicit ParameterLog (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* param : processor.getParameters())
            param->addListener (this);
    }

    ~ParameterLog() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { entries.push_back ({ index, Entry::value }); }
    void parameterGestureChanged (int index, bool starting) override
    {
        entries.push_back ({ index, starting ? Entry::begin : Entry::end });
    }

    // The kinds of one parameter's entries, in order, as a string: "b", "v", "e".
    std::string of (int index) const
    {
        std::string s;
        for (const auto& e : entries)
            if (e.index == index)
                s += e.kind == Entry::value ? 'v' : (e.kind == Entry::begin ? 'b' : 'e');
        return s;
    }

    std::set<int> touched() const
    {
        std::set<int> indices;
        for (const auto& e : entries)
            indices.insert (e.index);
        return indices;
    }

    juce::AudioProcessor& processor;
    std::vector<Entry> entries;
};
} // namespace

class FluxBarGestures : public FluxBar
{
public:
    ParameterLog log { processor };
    int amountIndex = state.getParameter ("flux_decay")->getParameterIndex();
    int manualIndex = state.getParameter ("flux_decay_manual")->getParameterIndex();
    juce::Component parent;
    std::unique_ptr<KvFluxBar> bar;

    void SetUp() override { placeNewBar(); }

    void placeNewBar()
    {
        bar = makeBar (1);
        parent.addAndMakeVisible (*bar);
        log.entries.clear();
    }

    void press (float y) { bar->mouseDown (mouseAt (*bar, { 20.0f, y })); }
    void drag (float y) { bar->mouseDrag (mouseAt (*bar, { 20.0f, y }, true)); }
    void release() { bar->mouseUp (mouseAt (*bar, { 20.0f, 0.0f })); }
};

TEST_F (FluxBarGestures, OnePressAndDragIsOneGesturePerParameter)
{
    press (100.0f);
    drag (80.0f);
    drag (40.0f);
    drag (20.0f);
    release();

    EXPECT_EQ (log.of (amountIndex), "bvvvve");
    EXPECT_EQ (log.of (manualIndex), "bvvvve");
    EXPECT_EQ (log.touched(), (std::set<int> { amountIndex, manualIndex }));

    // A second press is a second gesture.
    press (60.0f);
    release();
    EXPECT_EQ (log.of (amountIndex), "bvvvvebve");
    EXPECT_EQ (log.of (manualIndex), "bvvvvebve");
}

TEST_F (FluxBarGestures, AGestureIsNeverLeftOpen)
{
    struct Case
    {
        const char* name;
        std::function<void (FluxBarGestures&)> interrupt;
    };
    const Case cases[] = {
        { "bar destroyed mid-drag", [] (FluxBarGestures& t) { t.bar.reset(); } },
        { "bar hidden mid-drag", [] (FluxBarGestures& t) { t.bar->setVisible (false); } },
        { "bar taken out of its parent mid-drag",
          [] (FluxBarGestures& t) { t.parent.removeChildComponent (t.bar.get()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        placeNewBar();
        press (50.0f);
        drag (30.0f);
        c.interrupt (*this);

        // Whatever happened, the gesture was ended once.
        EXPECT_EQ (log.of (amountIndex), "bvve");
        EXPECT_EQ (log.of (manualIndex), "bvve");

        if (bar != nullptr)
        {
            // A late release must not end it a second time.
            release();
            EXPECT_EQ (log.of (amountIndex), "bvve");
            EXPECT_EQ (log.of (manualIndex), "bvve");
        }
    }
}

TEST_F (FluxBarGestures, APressWithoutReleaseDoesNotOpenASecondGesture)
{
    press (50.0f);
    press (40.0f); // the release of the first press never arrived
    release();

    EXPECT_EQ (log.of (amountIndex), "bvve");
    EXPECT_EQ (log.of (manualIndex), "bvve");
}

TEST_F (FluxBar, EachBarIsTitledForAccessibility)
{
    for (int axis = 0; axis < 8; ++axis)
        EXPECT_EQ (makeBar (axis)->getTitle(), "FLUX " + juce::String (axisNames[axis]).toUpperCase());
}
