#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace kv::render
{
// One host block's MIDI, filled in a single pass from events that arrive in
// time order, as the song's notes do.
//
// MidiBuffer::addEvent searches the buffer from its start for the place of
// every new event, so filling a buffer event by event takes time in the
// square of the events that share a sample: a file with a million note-ons
// on one tick would never finish. Here an event that is not earlier than the
// last one is appended to the buffer's data directly, in the layout
// MidiBuffer itself uses; an earlier one still goes through addEvent. Every
// event reaches the instrument, as from a host, so even a flood of notes
// renders exactly as it would in smaller doses: the engine's own queue
// decides which hits are kept.
class MidiBlock
{
public:
    MidiBlock();

    void clear() noexcept;
    void add (const juce::MidiMessage& message, int samplePosition);

    juce::MidiBuffer& buffer() noexcept { return midi; }

private:
    juce::MidiBuffer midi;
    int lastPosition = std::numeric_limits<int>::min();
};
} // namespace kv::render
