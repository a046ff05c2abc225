#pragma once

// Building blocks for the hostile-input tests: byte assembly for lying file
// headers, a guard that turns a hang into a test failure, and FIFOs.
#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if !JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if JUCE_LINUX
#include <sys/inotify.h>
#endif

namespace kvtest
{
// Writes the bytes of a host state blob around any text, as a host hands it
// back: magic, length, text, zero.
inline juce::MemoryBlock blobFromText (const std::string& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return blob;
}

// `unit` written `times` times over: the body of a generated large input.
inline std::string repeated (const std::string& unit, int times)
{
    std::string s;
    s.reserve (unit.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

using ByteVector = std::vector<std::uint8_t>;

// Appends fields in either byte order; headers are written by hand so that
// they can claim whatever a test needs, whatever the file really holds.
struct ByteWriter
{
    ByteVector bytes;

    ByteWriter& tag (const char* fourCC)
    {
        bytes.insert (bytes.end(), fourCC, fourCC + 4);
        return *this;
    }
    ByteWriter& le16 (std::uint32_t v) { return le (v, 2); }
    ByteWriter& le32 (std::uint32_t v) { return le (v, 4); }
    ByteWriter& le64 (std::uint64_t v) { return le (v, 8); }
    ByteWriter& be16 (std::uint32_t v) { return be (v, 2); }
    ByteWriter& be32 (std::uint32_t v) { return be (v, 4); }
    ByteWriter& zeros (std::size_t n)
    {
        bytes.insert (bytes.end(), n, 0);
        return *this;
    }
    ByteWriter& append (const ByteVector& more)
    {
        bytes.insert (bytes.end(), more.begin(), more.end());
        return *this;
    }
    // AIFF's 80-bit extended float, for positive whole rates.
    ByteWriter& extended (double value)
    {
        int exponent = 0;
        const double fraction = std::frexp (value, &exponent); // value = fraction * 2^exponent, fraction in [0.5, 1)
        be (value == 0.0 ? 0u : (std::uint32_t) (16383 + exponent - 1), 2);
        return be ((std::uint64_t) std::ldexp (fraction, 64), 8);
    }

private:
    ByteWriter& le (std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes.push_back ((std::uint8_t) (v >> (8 * i)));
        return *this;
    }
    ByteWriter& be (std::uint64_t v, int n)
    {
        for (int i = n; --i >= 0;)
            bytes.push_back ((std::uint8_t) (v >> (8 * i)));
        return *this;
    }
};

inline bool writeFileBytes (const juce::File& file, const ByteVector& bytes)
{
    return file.replaceWithData (bytes.data(), bytes.size());
}

// A file of `totalBytes` whose first bytes are `head` and the rest zero,
// sparse where the file system allows: gigabytes that cost kilobytes.
inline bool writeSparseFile (const juce::File& file, const ByteVector& head, std::uintmax_t totalBytes)
{
    if (!writeFileBytes (file, head))
        return false;
    std::error_code error;
    std::filesystem::resize_file (file.getFullPathName().toStdString(), totalBytes, error);
    return !error;
}

// Ogg Vorbis bytes from the framework's writer: a decaying tone on every channel.
inline ByteVector oggVorbisBytes (int channels, int frames, double rate = 44100.0)
{
    juce::MemoryBlock block;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::OggVorbisAudioFormat().createWriterFor (
            new juce::MemoryOutputStream (block, false), rate, (unsigned int) channels, 16, {}, 5));
        if (writer == nullptr)
            return {};
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, 0.5f * std::exp (-0.001f * (float) i) * std::sin (0.05f * (float) i));
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }
    const auto* p = static_cast<const std::uint8_t*> (block.getData());
    return ByteVector (p, p + block.getSize());
}

// FLAC's checksums: CRC-8 (polynomial 0x07) over a frame header, CRC-16
// (polynomial 0x8005) over a whole frame, both most significant bit first,
// a byte at a time through a table.
struct FlacCrc
{
    int width;
    std::uint32_t table[256];

    FlacCrc (int bits, std::uint32_t polynomial) : width (bits)
    {
        const std::uint32_t top = 1u << (width - 1), mask = (1u << width) - 1u;
        for (std::uint32_t byte = 0; byte < 256; ++byte)
        {
            std::uint32_t crc = byte << (width - 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = ((crc & top) != 0 ? (crc << 1) ^ polynomial : crc << 1) & mask;
            table[byte] = crc;
        }
    }

    std::uint32_t operator() (const ByteVector& bytes, size_t from, size_t to) const
    {
        const std::uint32_t mask = (1u << width) - 1u;
        std::uint32_t crc = 0;
        for (size_t i = from; i < to; ++i)
            crc = ((crc << 8) ^ table[((crc >> (width - 8)) ^ bytes[i]) & 0xffu]) & mask;
        return crc;
    }
};

// A mono 16-bit 48 kHz FLAC stream of `frames` silent frames of 32768
// samples each (12 bytes a frame), whose STREAMINFO states `lengthField` as
// its length: 0 is "unknown".
inline ByteVector silentFlac (std::uint64_t lengthField, int frames)
{
    constexpr std::uint32_t kBlock = 32768, kRate = 48000;
    const FlacCrc crc8 (8, 0x07), crc16 (16, 0x8005);
    ByteWriter w;
    w.tag ("fLaC");
    w.bytes.push_back (0x80); // the last metadata block, STREAMINFO
    w.bytes.push_back (0);
    w.bytes.push_back (0);
    w.bytes.push_back (34);
    w.be16 (kBlock).be16 (kBlock).zeros (6); // block sizes, frame sizes unknown
    const std::uint64_t fields = ((std::uint64_t) kRate << 44) | ((std::uint64_t) 15 << 36)
                                 | (lengthField & ((std::uint64_t (1) << 36) - 1)); // 1 channel, 16 bits
    for (int i = 7; i >= 0; --i)
        w.bytes.push_back ((std::uint8_t) (fields >> (8 * i)));
    w.zeros (16); // no MD5

    for (int n = 0; n < frames; ++n)
    {
        const size_t start = w.bytes.size();
        // Sync, fixed block size; 32768 samples, rate from STREAMINFO; mono, 16 bits.
        w.bytes.insert (w.bytes.end(), { 0xff, 0xf8, 0xf0, 0x08 });
        const auto number = (std::uint32_t) n; // the frame number, UTF-8 coded
        if (number < 0x80)
            w.bytes.push_back ((std::uint8_t) number);
        else if (number < 0x800)
            w.bytes.insert (w.bytes.end(),
                            { (std::uint8_t) (0xc0 | (number >> 6)), (std::uint8_t) (0x80 | (number & 0x3f)) });
        else if (number < 0x10000)
            w.bytes.insert (w.bytes.end(),
                            { (std::uint8_t) (0xe0 | (number >> 12)), (std::uint8_t) (0x80 | ((number >> 6) & 0x3f)),
                              (std::uint8_t) (0x80 | (number & 0x3f)) });
        else
            w.bytes.insert (w.bytes.end(),
                            { (std::uint8_t) (0xf0 | (number >> 18)), (std::uint8_t) (0x80 | ((number >> 12) & 0x3f)),
                              (std::uint8_t) (0x80 | ((number >> 6) & 0x3f)),
                              (std::uint8_t) (0x80 | (number & 0x3f)) });
        w.bytes.push_back ((std::uint8_t) crc8 (w.bytes, start, w.bytes.size()));
        w.bytes.insert (w.bytes.end(), { 0x00, 0x00, 0x00 }); // a constant subframe of 0
        w.be16 (crc16 (w.bytes, start, w.bytes.size()));
    }
    return w.bytes;
}

// Some faults are hangs. A guarded call that has not returned after the
// given time is reported; then `rescue` may be run (again and again, until
// the call returns) to unstick it, and without one the process ends, since a
// stuck thread cannot be stopped. Either way the test fails instead of
// waiting for the test runner's time-out.
class HangGuard
{
public:
    explicit HangGuard (std::string what, double seconds = 30.0, std::function<void()> rescue = {})
        : watcher ([this, w = std::move (what), seconds, r = std::move (rescue)] {
              std::unique_lock<std::mutex> lock (mutex);
              if (wake.wait_for (lock, std::chrono::duration<double> (seconds), [this] { return done; }))
                  return;
              hung = true;
              std::fprintf (stderr, "HANG: %s did not return within %g s\n", w.c_str(), seconds);
              if (!r)
                  std::_Exit (3);
              while (!wake.wait_for (lock, std::chrono::milliseconds (10), [this] { return done; }))
                  r();
          })
    {
    }

    ~HangGuard()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        wake.notify_one();
        watcher.join();
    }

    // Read after the guarded call has returned.
    bool fired() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return hung;
    }

    HangGuard (const HangGuard&) = delete;
    HangGuard& operator= (const HangGuard&) = delete;

private:
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    bool hung = false;
    std::thread watcher;
};

#if !JUCE_WINDOWS
inline bool makeFifo (const juce::File& file)
{
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

// A reader blocked opening the FIFO gets a writer that closes at once, so it
// reads an empty stream and moves on. Does nothing when no reader waits.
inline void releaseFifoReaders (const juce::File& fifo)
{
    const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close (fd);
}
#endif

#if JUCE_LINUX
// Counts how often a file is opened while an instance lives, through the
// kernel's file events: no seam in the code under test is needed.
class OpenCounter
{
public:
    explicit OpenCounter (const juce::File& file)
        : fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC)),
          // Closes are watched too: the kernel merges an event with an
          // identical one still unread, so two opens in a row count as one.
          watch (fd < 0 ? -1 : inotify_add_watch (fd, file.getFullPathName().toRawUTF8(), IN_OPEN | IN_CLOSE))
    {
    }
    ~OpenCounter()
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool ok() const { return watch >= 0; }

    int opens() const
    {
        int count = 0;
        alignas (inotify_event) char buffer[4096];
        for (;;)
        {
            const auto got = ::read (fd, buffer, sizeof (buffer));
            if (got <= 0)
                return count;
            for (ssize_t at = 0; at < got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                count += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += (ssize_t) (sizeof (inotify_event) + event->len);
            }
        }
    }

    OpenCounter (const OpenCounter&) = delete;
    OpenCounter& operator= (const OpenCounter&) = delete;

private:
    int fd;
    int watch;
};
#endif
} // namespace kvtest
