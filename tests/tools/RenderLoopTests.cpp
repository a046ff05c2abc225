#include <gtest/gtest.h>

#include "tools/render/MidiBlock.h"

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
    struct Added { int position; int note; };
    const std::vector<Added> cases[] = {
        { { 0, 38 }, { 5, 40 }, { 5, 41 }, { 511, 42 } },
        { { 7, 38 }, { 7, 39 }, { 7, 40 }, { 7, 41 } },    // one sample: kept in the order added
        { { 9, 38 }, { 3, 39 }, { 9, 40 }, { 12, 41 } },   // one out of order is still sorted in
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
        if (! added.empty())
        {
            EXPECT_EQ (block.buffer().getFirstEventTime(), reference.getFirstEventTime());
            EXPECT_EQ (block.buffer().getLastEventTime(), reference.getLastEventTime());
        }
    }
}
} // namespace
