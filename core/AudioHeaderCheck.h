#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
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

// The chunk walk, ours and the framework readers' alike, takes a step per
// chunk header. A file can be mostly zero-filled space (sparse on disk, a few
// kilobytes for a 2 GB file), and every 8 zero bytes there read as an empty
// chunk: hundreds of millions of steps. Real files have a handful of chunks,
// and cue lists a few thousand labels at most; a file of 60000 empty chunks
// still opens, walk and framework reader together, in well under 0.1 s.
constexpr int kMaxChunkSteps = 65536;

namespace detail
{
// Reads the header fields the walk needs through one block at a time, so a
// run of small chunks costs one system call per block, not one per chunk, and
// the whole walk reads a bounded number of bytes.
struct ChunkReader
{
    static constexpr int kBlockBytes = 4096;
    static constexpr juce::uint64 kMaxBytesRead = 8u << 20; // 2048 blocks, far more than any real walk

    juce::InputStream& in;
    juce::uint64 size;
    int stepsLeft = kMaxChunkSteps;
    juce::uint64 bytesRead = 0;
    juce::uint8 block[kBlockBytes] = {};
    juce::uint64 blockStart = 0;
    juce::uint64 blockLength = 0;

    ChunkReader (juce::InputStream& stream, juce::uint64 total) : in (stream), size (total) {}

    bool readAt (juce::uint64 position, void* destination, int bytes)
    {
        if (bytes > kBlockBytes || position + (juce::uint64) bytes > size)
            return false;
        if (position < blockStart || position + (juce::uint64) bytes > blockStart + blockLength)
        {
            const auto wanted = (int) std::min<juce::uint64> ((juce::uint64) kBlockBytes, size - position);
            bytesRead += (juce::uint64) wanted;
            if (bytesRead > kMaxBytesRead || !in.setPosition ((juce::int64) position))
                return false;
            const int got = in.read (block, wanted);
            blockStart = position;
            blockLength = (juce::uint64) std::max (0, got);
            if (got < bytes)
                return false;
        }
        std::memcpy (destination, block + (position - blockStart), (size_t) bytes);
        return true;
    }

    // One more step of the walk; false once the walk has taken too many, or
    // read too much, for any real file.
    bool step (int count = 1) noexcept
    {
        stepsLeft -= count;
        return stepsLeft >= 0 && withinBudget();
    }

    bool withinBudget() const noexcept { return bytesRead <= kMaxBytesRead; }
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

// The framework's reader walks inside two kinds of LIST as well: an
// associated-data list chunk by chunk, and an INFO list 8 bytes at a time
// where it meets a field it does not know. Both count against the steps.
inline bool listIsBounded (ChunkReader& file, juce::uint64 body, juce::uint64 length)
{
    juce::uint8 type[4];
    if (length < sizeof (type) || !file.readAt (body, type, sizeof (type)))
        return true;

    if (isTag (type, "INFO") || isTag (type, "info"))
        return file.step ((int) std::min<juce::uint64> (length / 8, (juce::uint64) kMaxChunkSteps + 1));

    if (!isTag (type, "adtl"))
        return true;

    const juce::uint64 end = body + length;
    juce::uint64 position = body + sizeof (type);
    juce::uint8 header[8];
    while (position < end && file.readAt (position, header, sizeof (header)))
    {
        if (!file.step())
            return false;
        const juce::uint64 subLength = juce::ByteOrder::littleEndianInt (header + 4);
        position += 8 + subLength + (subLength & 1);
    }
    return file.withinBudget();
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
        if (!file.step())
            return false;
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
            else if (isTag (header, "LIST") && !listIsBounded (file, body, length))
            {
                return false;
            }
        }

        position = body + length + (length & 1);
    }
    return file.withinBudget();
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
        if (!file.step())
            return false;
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
    return file.withinBudget();
}
} // namespace detail

// Walks the chunk headers of a WAV (RIFF, RF64) or AIFF file before the
// framework's readers see it, and refuses what they cannot survive: a
// metadata chunk claiming more bytes than the file holds (the readers
// allocate that much, or walk towards an end that never comes), and a format
// chunk with an implausible rate, channel count or (AIFF) bit depth. Only the
// audio chunk itself may run past the end, as it does in a recording cut
// short. A walk of more than kMaxChunkSteps steps is refused too: that many
// chunks is zero-filled space, not a recording. Streams in other formats
// pass; their readers' results are bounded by the slot.
inline bool audioHeaderLooksSane (juce::InputStream& stream)
{
    const auto total = stream.getTotalLength();
    if (total < 0)
        return false;

    detail::ChunkReader file (stream, (juce::uint64) total);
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

// FLAC keeps its length in STREAMINFO, the first metadata block, as 36 bits;
// 0 means unknown. The framework's reader keeps only the low 32 bits, and when
// they are 0 it decodes the whole stream on open just to count its frames: a
// few megabytes of silent frames stand for hours of audio. Returns the offset
// of the 8 bytes that hold rate, channels, bit depth and length when that
// would happen, or -1.
inline juce::int64 flacLengthFieldToBound (juce::InputStream& stream)
{
    constexpr int kMaxId3Tags = 8; // the decoder skips ID3v2 tags before "fLaC"
    constexpr juce::int64 kStreamInfoBytes = 34;
    juce::int64 position = 0;
    juce::uint8 header[10];
    for (int tag = 0; tag <= kMaxId3Tags; ++tag)
    {
        if (!stream.setPosition (position) || stream.read (header, 4) != 4)
            return -1;
        if (std::memcmp (header, "ID3", 3) != 0)
            break;
        if (stream.read (header + 4, 6) != 6)
            return -1;
        // Size: four 7-bit bytes, after the 10-byte header, plus a footer when flagged.
        const juce::int64 size = ((juce::int64) (header[6] & 0x7f) << 21) | ((header[7] & 0x7f) << 14)
                                 | ((header[8] & 0x7f) << 7) | (header[9] & 0x7f);
        position += 10 + size + ((header[5] & 0x10) != 0 ? 10 : 0);
    }

    juce::uint8 block[4 + 4 + 10 + 8]; // "fLaC", block header, STREAMINFO up to the length
    if (!stream.setPosition (position) || stream.read (block, (int) sizeof (block)) != (int) sizeof (block)
        || !detail::isTag (block, "fLaC") || (block[4] & 0x7f) != 0)
        return -1;
    const juce::int64 blockLength = (block[5] << 16) | (block[6] << 8) | block[7];
    if (blockLength < kStreamInfoBytes)
        return -1;
    const auto fields = (juce::uint64) juce::ByteOrder::bigEndianInt64 (block + 18);
    const auto rate = fields >> 44;
    const auto length = fields & ((juce::uint64 (1) << 36) - 1);
    if (rate == 0 || (length & 0xffffffffu) != 0)
        return -1;
    return position + 18;
}
} // namespace kv
