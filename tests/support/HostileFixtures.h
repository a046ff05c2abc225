#pragma once

// Building blocks for the hostile-input tests: byte assembly for lying file
// headers, a guard that turns a hang into a test failure, and FIFOs.
#include <juce_core/juce_core.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

namespace kvtest
{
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
} // namespace kvtest
