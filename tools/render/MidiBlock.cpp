#include "tools/render/MidiBlock.h"

#include <cstdint>

namespace kv::render
{
namespace
{
// Room for a few hundred short events before the buffer has to grow.
constexpr size_t kInitialBytes = 4096;
} // namespace

MidiBlock::MidiBlock()
{
    midi.ensureSize (kInitialBytes);
}

void MidiBlock::clear() noexcept
{
    midi.clear();
    lastPosition = std::numeric_limits<int>::min();
}

void MidiBlock::add (const juce::MidiMessage& message, int samplePosition)
{
    const int size = message.getRawDataSize();
    if (samplePosition < lastPosition || size <= 0 || size > std::numeric_limits<std::uint16_t>::max())
    {
        midi.addEvent (message, samplePosition);
        return;
    }

    // Each event in a MidiBuffer: its sample position (32 bits), its length
    // in bytes (16 bits), then the bytes.
    juce::uint8 header[sizeof (std::int32_t) + sizeof (std::uint16_t)];
    juce::writeUnaligned<std::int32_t> (header, samplePosition);
    juce::writeUnaligned<std::uint16_t> (header + sizeof (std::int32_t), static_cast<std::uint16_t> (size));
    midi.data.addArray (static_cast<const juce::uint8*> (header), (int) sizeof (header));
    midi.data.addArray (message.getRawData(), size);
    lastPosition = samplePosition;
}
} // namespace kv::render
