#include "tools/render/MidiScan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <optional>

namespace kv::render
{
namespace
{
// Reads big-endian values off the front of the remaining bytes.
struct Reader
{
    const juce::uint8* data;
    std::size_t remaining;

    std::optional<juce::uint32> u32()
    {
        if (remaining < 4)
            return std::nullopt;
        const auto v = juce::ByteOrder::bigEndianInt (data);
        skip (4);
        return v;
    }

    std::optional<juce::uint16> u16()
    {
        if (remaining < 2)
            return std::nullopt;
        const auto v = juce::ByteOrder::bigEndianShort (data);
        skip (2);
        return v;
    }

    void skip (std::size_t n) noexcept
    {
        data += n;
        remaining -= n;
    }
};

constexpr juce::uint32 chunkId (const char* name) noexcept
{
    return ((juce::uint32) (juce::uint8) name[0] << 24) | ((juce::uint32) (juce::uint8) name[1] << 16)
           | ((juce::uint32) (juce::uint8) name[2] << 8) | (juce::uint32) (juce::uint8) name[3];
}

// A MIDI file may come wrapped in a RIFF (RMID) file: MidiFile looks for its
// header among the first 8 words after "RIFF".
constexpr int kRiffWordsSearched = 8;

// The header up to the first track chunk; the number of tracks, or nothing
// when MidiFile would refuse the file before its first track.
std::optional<short> readHeader (Reader& in)
{
    auto id = in.u32();
    if (!id)
        return std::nullopt;
    if (*id != chunkId ("MThd"))
    {
        if (*id != chunkId ("RIFF"))
            return std::nullopt;
        for (int i = 0; i < kRiffWordsSearched && *id != chunkId ("MThd"); ++i)
            if (!(id = in.u32()))
                return std::nullopt;
        if (*id != chunkId ("MThd"))
            return std::nullopt;
    }

    const auto headerLength = in.u32();
    if (!headerLength || *headerLength > in.remaining)
        return std::nullopt;
    const auto fileType = in.u16();
    if (!fileType || *fileType > 2)
        return std::nullopt;
    const auto tracks = in.u16();
    if (!tracks || (*fileType == 0 && *tracks != 1))
        return std::nullopt;
    if (!in.u16()) // time division
        return std::nullopt;
    // Only the six bytes above are read, whatever the header's length says,
    // and MidiFile keeps the count as a signed 16-bit number.
    return (short) *tracks;
}

void countTrack (const juce::uint8* data, int size, MidiEventCount& count)
{
    juce::uint8 runningStatus = 0;
    while (size > 0)
    {
        const auto delta = juce::MidiMessage::readVariableLengthValue (data, size);
        if (!delta.isValid())
            break;
        data += delta.bytesUsed;
        size -= delta.bytesUsed;
        if (size <= 0)
            break;

        int used = 0;
        const juce::MidiMessage message (data, size, used, runningStatus, 0.0);
        if (used <= 0)
            break;
        data += used;
        size -= used;

        ++count.events;
        if (message.getRawDataSize() == 3 && message.isNoteOn())
            ++count.noteOns;

        // System messages do not take part in running status.
        const auto status = message.getRawData()[0];
        if ((status & 0xf0) != 0xf0)
            runningStatus = status;
    }
}
} // namespace

MidiEventCount countMidiEvents (const void* data, std::size_t size)
{
    MidiEventCount count;
    Reader in { static_cast<const juce::uint8*> (data), size };

    const auto tracks = readHeader (in);
    if (!tracks)
        return count;

    for (int track = 0; track < *tracks; ++track)
    {
        const auto id = in.u32();
        const auto length = in.u32();
        if (!id || !length || *length > in.remaining || *length > (juce::uint32) std::numeric_limits<int>::max())
            break;
        if (*id == chunkId ("MTrk"))
            countTrack (in.data, (int) *length, count);
        in.skip (*length);
    }
    return count;
}
} // namespace kv::render
