#include <gtest/gtest.h>

#include "tools/render/MidiBlock.h"
#include "tools/render/RenderLoop.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct Event
{
    int position;
    std::vector<juce::uint8> bytes;

    bool operator== (const Event& other) const { return position == other.position && bytes == other.bytes; }
};

std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;
    for (const auto meta : buffer)
        events.push_back ({ meta.samplePosition, { meta.data, meta.data + meta.numBytes } });
    return events;
}

TEST (MidiBlock, HoldsWhatAddEventWouldHold)
{
    // The block writes MidiBuffer's own layout; a reader that walks it must
    // find what one filled through addEvent holds, in the same order.
    struct Added
    {
        int position;
        int note;
    };
    const std::vector<Added> cases[] = {
        { { 0, 38 }, { 5, 40 }, { 5, 41 }, { 511, 42 } },
        { { 7, 38 }, { 7, 39 }, { 7, 40 }, { 7, 41 } },  // one sample: kept in the order added
        { { 9, 38 }, { 3, 39 }, { 9, 40 }, { 12, 41 } }, // one out of order is still sorted in
        {},
    };

    kv::render::MidiBlock block;
    for (const auto& added : cases)
    {
        block.clear();
        juce::MidiBuffer reference;
        for (const auto& a : added)
        {
            const auto message = juce::MidiMessage::noteOn (3, a.note, (juce::uint8) (a.note + 50));
            block.add (message, a.position);
            reference.addEvent (message, a.position);
        }
        EXPECT_TRUE (eventsOf (block.buffer()) == eventsOf (reference)) << added.size() << " events";
        EXPECT_EQ (block.buffer().getNumEvents(), (int) added.size());
        if (!added.empty())
        {
            EXPECT_EQ (block.buffer().getFirstEventTime(), reference.getFirstEventTime());
            EXPECT_EQ (block.buffer().getLastEventTime(), reference.getLastEventTime());
        }
    }
}

TEST (RenderStats, SamplesThatAreNotNumbersStopTheRender)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        std::vector<float> left, right;
        std::int64_t firstNonFinite; // -1: all finite
    };
    const Case cases[] = {
        { "finite", { 0.5f, -1.5f, 0.25f }, { 0.0f, 0.75f, -0.25f }, -1 },
        { "NaN on the left", { 0.5f, 0.1f, nan }, { 0.0f, 0.2f, 0.3f }, 2 },
        { "infinity on the right", { 0.5f, 0.1f, 0.2f }, { inf, 0.2f, 0.3f }, 0 },
        { "minus infinity", { 0.5f, -inf, 0.2f }, { 0.1f, 0.2f, 0.3f }, 1 },
    };

    for (const auto& c : cases)
    {
        // A finite first block, so the frame counts on from it.
        kv::render::RenderStats stats;
        const float silence[4] {};
        ASSERT_TRUE (stats.measure (silence, silence, 4));

        const bool finite = stats.measure (c.left.data(), c.right.data(), (int) c.left.size());
        EXPECT_EQ (finite, c.firstNonFinite < 0) << c.what;
        EXPECT_EQ (stats.isFinite(), c.firstNonFinite < 0) << c.what;
        EXPECT_EQ (stats.firstNonFiniteFrame, c.firstNonFinite < 0 ? -1 : 4 + c.firstNonFinite) << c.what;
        if (finite)
        {
            EXPECT_EQ (stats.frames, 7);
            EXPECT_EQ (stats.peak, 1.5f);
            EXPECT_DOUBLE_EQ (stats.sumOfSquares, 0.25 + 2.25 + 0.0625 + 0.5625 + 0.0625);
        }
    }
}
} // namespace
