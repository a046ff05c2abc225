// The buzz meter: level bar, peak hold and threshold marker, checked pixel by
// pixel at the editor's size.

#include "MeterTestSupport.h"

#include <cmath>
#include <limits>
#include <set>

using namespace meter_test;

namespace
{
constexpr int width = 356, height = 54;

// Every drawn element spans the full height, so one row tells the whole
// picture once the rows are known to agree.
std::vector<juce::Colour> rowOf (const juce::Image& image)
{
    std::vector<juce::Colour> row;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        row.push_back (image.getPixelAt (x, 0));
        for (int y = 1; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y) != row.back())
            {
                ADD_FAILURE() << "column " << x << " changes at row " << y;
                break;
            }
    }
    return row;
}

std::set<int> columnsIn (const std::vector<juce::Colour>& row, juce::uint32 argb)
{
    std::set<int> columns;
    for (int x = 0; x < (int) row.size(); ++x)
        if (row[(size_t) x] == juce::Colour (argb))
            columns.insert (x);
    return columns;
}

std::set<int> span (int from, int to) // [from, to)
{
    std::set<int> columns;
    for (int x = from; x < to; ++x)
        columns.insert (x);
    return columns;
}

std::set<int> without (std::set<int> columns, std::initializer_list<int> removed)
{
    for (int x : removed)
        columns.erase (x);
    return columns;
}

// The default threshold, -26 dB, sits at round(14 / 40 * 356) = round(124.6).
const std::initializer_list<int> defaultMarker { 124, 125 };

class BuzzMeter : public MeterTest
{
protected:
    ClockedMeter meter { processor };

    void SetUp() override { meter.setSize (width, height); }

    std::vector<juce::Colour> paintAt (juce::uint32 now, float level)
    {
        meter.now = now;
        setBuzzLevel (level);
        return rowOf (render (meter));
    }
};
} // namespace

TEST_F (BuzzMeter, LevelFillsFromTheLeftOnAFortyDecibelScale)
{
    struct Case
    {
        const char* name;
        float level;
        std::set<int> orangeColumns; // bar and hold line, minus the marker drawn over them
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "silence: no bar, the hold line at the left edge", 0.0f, { 0 } },
        { "negative reads as silence", -0.5f, { 0 } },
        { "NaN reads as silence", nan, { 0 } },
        { "-40 dB is the floor", 0.01f, { 0 } },
        { "-20 dB: half the width, hold at 178", 0.1f, without (span (0, 179), defaultMarker) },
        { "0 dB fills the width, the hold line falls outside", 1.0f, without (span (0, width), defaultMarker) },
        { "louder clamps to 0 dB", 4.0f, without (span (0, width), defaultMarker) },
    };

    juce::uint32 now = 10000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        now += 1000; // long after the previous case: the hold starts over
        const auto row = paintAt (now, c.level);

        EXPECT_EQ (columnsIn (row, orange), c.orangeColumns);
        EXPECT_EQ (columnsIn (row, marker), std::set<int> (defaultMarker));
        EXPECT_EQ (columnsIn (row, background).size() + c.orangeColumns.size() + 2, (size_t) width)
            << "nothing else is drawn";
    }
}

TEST_F (BuzzMeter, BarEndIsNotRounded)
{
    // A full-scale hit parks the hold line outside the meter for 200 ms.
    paintAt (1000, 1.0f);

    // -25 dB ends the bar half way through pixel 133.
    const auto row = paintAt (1100, std::pow (10.0f, -25.0f / 20.0f));
    EXPECT_EQ (row[132], juce::Colour (orange));
    EXPECT_EQ (row[134], juce::Colour (background));
    EXPECT_NE (row[133], juce::Colour (orange)) << hex (row[133]);
    EXPECT_NE (row[133], juce::Colour (background)) << hex (row[133]);
    EXPECT_NEAR (row[133].getGreen(), (0x0d + 0x7c) / 2, 3) << "half covered";
}

TEST_F (BuzzMeter, HoldStaysForTwoHundredMillisecondsThenFalls)
{
    struct Case
    {
        const char* name;
        juce::uint32 riseAt, silentAt;
        bool held;
    };
    const Case cases[] = {
        { "100 ms later", 1000, 1100, true },
        { "exactly 200 ms later", 1000, 1200, true },
        { "201 ms later", 1000, 1201, false },
        { "counter wraps within the hold", 0xfffffff0u, 0x00000010u, true },
        { "counter wraps, 200 ms later", 0xffffff00u, 0xffffff00u + 200u, true },
        { "counter wraps, 512 ms later", 0xffffff00u, 0x00000100u, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ClockedMeter fresh { processor };
        fresh.setSize (width, height);

        fresh.now = c.riseAt;
        setBuzzLevel (0.1f); // -20 dB, hold line at x = 178
        render (fresh);
        EXPECT_FLOAT_EQ (fresh.getHoldDb(), -20.0f);

        fresh.now = c.silentAt;
        setBuzzLevel (0.0f);
        const auto row = rowOf (render (fresh));

        if (c.held)
        {
            EXPECT_EQ (columnsIn (row, orange), std::set<int> { 178 }) << "the hold line alone";
            EXPECT_FLOAT_EQ (fresh.getHoldDb(), -20.0f);
        }
        else
        {
            EXPECT_EQ (columnsIn (row, orange), std::set<int> { 0 }) << "the hold fell to silence";
            EXPECT_FLOAT_EQ (fresh.getHoldDb(), -40.0f);
        }
    }
}

TEST_F (BuzzMeter, HoldFollowsARiseAtOnceAndRestartsItsTime)
{
    paintAt (1000, 0.1f);
    EXPECT_EQ (columnsIn (paintAt (1050, 0.01f), orange), std::set<int> { 178 });

    // A louder hit moves the hold up without waiting.
    paintAt (1100, 1.0f);
    EXPECT_FLOAT_EQ (meter.getHoldDb(), 0.0f);

    // The rise restarted the 200 ms: 150 ms after it the hold is still at
    // full scale (off the right edge), though 250 ms have passed since the first hit.
    const auto row = paintAt (1250, 0.0f);
    EXPECT_TRUE (columnsIn (row, orange).empty());
    EXPECT_FLOAT_EQ (meter.getHoldDb(), 0.0f);

    EXPECT_EQ (columnsIn (paintAt (1301, 0.0f), orange), std::set<int> { 0 });
}

TEST_F (BuzzMeter, ThresholdMarkerIsTwoPixelsAtTheThreshold)
{
    struct Case
    {
        float thresholdDb;
        std::set<int> columns;
    };
    const Case cases[] = {
        { -26.0f, { 124, 125 } },                         // x = round(124.6) = 125
        { -20.0f, { 177, 178 } }, { -35.0f, { 44, 45 } }, // x = 44.5 rounds away from zero to 45
        { -40.0f, { 0 } },                                // clipped at the left edge, drawn over the hold line
        { 0.0f, { 355 } },                                // clipped at the right edge
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.thresholdDb);
        set ("buzz_sens", c.thresholdDb);
        EXPECT_EQ (columnsIn (paintAt (5000, 0.0f), marker), c.columns);
    }
}
