#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>

namespace kv
{
// The sample rates and channel counts a sample file may declare. 768 kHz is
// the highest rate converters and hosts offer today, and nothing audible is
// left below 1 kHz; 64 channels is far beyond any drum recording (third-order
// ambisonics needs 16). A header outside these is damaged or made to hurt:
// the slot's memory grows with rate and channels.
constexpr double kMinSampleFileRate = 1000.0;
constexpr double kMaxSampleFileRate = 768000.0;
constexpr unsigned int kMaxSampleFileChannels = 64;

inline bool isPlausibleSampleRate (double rate) noexcept
{
    return rate >= kMinSampleFileRate && rate <= kMaxSampleFileRate; // false for NaN
}

namespace detail
{
struct ChunkReader
{
    juce::InputStream& in;
    juce::uint64 size;

    bool readAt (juce::uint64 position, void* destination, int bytes)
    {
        return position + (juce::uint64) bytes <= size && in.setPosition ((juce::int64) position)
               && in.read (destination, bytes) == bytes;
    }
};

inline bool isTag (const juce::uint8* bytes, const char* tag) noexcept
{
    return std::memcmp (bytes, tag, 4) == 0;
}

// Bytes a chunk body may claim when it starts at `body`: what the file holds.
inline bool fitsInFile (juce::uint64 body, juce::uint64 length, juce::uint64 fileSize) noexcept
{
    return body <= fileSize && length <= fileSize - body;
}

// AIFF's 80-bit extended float (sign, 15-bit exponent, 64-bit mantissa).
inline double extendedToDouble (const juce::uint8* bytes) noexcept
{
    const int exponent = ((bytes[0] & 0x7f) << 8) | bytes[1];
    const auto mantissa = (juce::uint64) juce::ByteOrder::bigEndianInt64 (bytes + 2);
    const double magnitude = std::ldexp ((double) mantissa, exponent - 16383 - 63);
    return (bytes[0] & 0x80) != 0 ? -magnitude : magnitude;
}

// RIFF and RF64 WAVE: little-endian chunks after a 12-byte header.
inline bool riffChunksAreSane (ChunkReader& file, bool rf64, juce::uint64 riffSize)
{
    juce::uint64 end = riffSize + 8; // where the framework's reader stops walking
    juce::uint64 position = 12;
    juce::int64 rf64DataSize = 0;

    if (rf64)
    {
        // The framework reads RF64 only with ds64 first: RIFF size and data size, 64-bit.
        juce::uint8 ds64[8 + 16];
        if (!file.readAt (position, ds64, sizeof (ds64)) || !isTag (ds64, "ds64"))
            return true; // the reader refuses it on its own
        const auto length = (juce::uint64) juce::ByteOrder::littleEndianInt (ds64 + 4);
        if (!fitsInFile (position + 8, length, file.size))
            return false;
        end = (juce::uint64) juce::ByteOrder::littleEndianInt64 (ds64 + 8) + 8;
        rf64DataSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 16);
        position += 8 + length + (length & 1);
    }

    juce::uint8 header[8];
    while (position < end && file.readAt (position, header, sizeof (header)))
    {
        const juce::uint64 body = position + 8;
        juce::uint64 length = juce::ByteOrder::littleEndianInt (header + 4);

        if (isTag (header, "data"))
        {
            if (rf64 && rf64DataSize > 0)
                length = (juce::uint64) rf64DataSize;
            // A recording cut short still loads: the reader reads what is
            // there as it is, and nothing after the cut can be walked.
            if (!fitsInFile (body, length, file.size))
                return true;
        }
        else
        {
            // Every other chunk is metadata the reader allocates for, or
            // walks until its end: it must lie inside the file.
            if (!fitsInFile (body, length, file.size))
                return false;

            if (isTag (header, "fmt "))
            {
                juce::uint8 format[8]; // format tag, channels, rate
                if (length < sizeof (format) || !file.readAt (body, format, sizeof (format)))
                    return false;
                const auto channels = juce::ByteOrder::littleEndianShort (format + 2);
                const auto rate = juce::ByteOrder::littleEndianInt (format + 4);
                if (channels == 0 || (unsigned int) channels > kMaxSampleFileChannels
                    || !isPlausibleSampleRate ((double) rate))
                    return false;
            }
        }

        position = body + length + (length & 1);
    }
    return true;
}

// AIFF and AIFC: big-endian chunks after a 12-byte header.
inline bool aiffChunksAreSane (ChunkReader& file, juce::int32 formSize)
{
    if (formSize <= 0)
        return true; // the reader walks nothing and refuses it

    const juce::uint64 end = (juce::uint64) formSize + 8;
    juce::uint64 position = 12;
    juce::uint8 header[8];
    while (position < end && file.readAt (position, header, sizeof (header)))
    {
        const juce::uint64 body = position + 8;
        const juce::uint64 length = juce::ByteOrder::bigEndianInt (header + 4);

        if (isTag (header, "SSND"))
        {
            if (!fitsInFile (body, length, file.size))
                return true; // cut short, as with WAV
        }
        else
        {
            if (!fitsInFile (body, length, file.size))
                return false;

            if (isTag (header, "COMM"))
            {
                // Channels, frames, bits per sample, rate. The reader divides
                // by the bytes per frame and reads at most 5760 bytes of
                // frames at a time, so bit depths other than the four it
                // decodes (and which could make a frame 0 bytes or larger
                // than that) are refused with the other fields.
                juce::uint8 comm[18];
                if (length < sizeof (comm) || !file.readAt (body, comm, sizeof (comm)))
                    return false;
                const auto channels = juce::ByteOrder::bigEndianShort (comm);
                const auto bits = juce::ByteOrder::bigEndianShort (comm + 6);
                if (channels == 0 || (unsigned int) channels > kMaxSampleFileChannels
                    || (bits != 8 && bits != 16 && bits != 24 && bits != 32)
                    || !isPlausibleSampleRate (extendedToDouble (comm + 8)))
                    return false;
            }
        }

        const juce::uint64 chunkEnd = body + length;
        position = chunkEnd + (chunkEnd & 1); // chunks start on even offsets
    }
    return true;
}
} // namespace detail

// Walks the chunk headers of a WAV (RIFF, RF64) or AIFF file before the
// framework's readers see it, and refuses what they cannot survive: a
// metadata chunk claiming more bytes than the file holds (the readers
// allocate that much, or walk towards an end that never comes), and a format
// chunk with an implausible rate, channel count or (AIFF) bit depth. Only the
// audio chunk itself may run past the end, as it does in a recording cut
// short. Streams in other formats pass; their readers' results are bounded
// by the slot.
inline bool audioHeaderLooksSane (juce::InputStream& stream)
{
    const auto total = stream.getTotalLength();
    if (total < 0)
        return false;

    detail::ChunkReader file { stream, (juce::uint64) total };
    juce::uint8 header[12];
    if (!file.readAt (0, header, sizeof (header)))
        return true; // too short to be a container at all

    const bool riff = detail::isTag (header, "RIFF");
    const bool rf64 = detail::isTag (header, "RF64");
    if ((riff || rf64) && detail::isTag (header + 8, "WAVE"))
        return detail::riffChunksAreSane (file, rf64, juce::ByteOrder::littleEndianInt (header + 4));

    if (detail::isTag (header, "FORM") && (detail::isTag (header + 8, "AIFF") || detail::isTag (header + 8, "AIFC")))
        return detail::aiffChunksAreSane (file, (juce::int32) juce::ByteOrder::bigEndianInt (header + 4));

    return true;
}
} // namespace kv
