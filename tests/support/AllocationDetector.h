#pragma once

#include <cstdint>

namespace kvtest
{
// Counts heap allocations, frees and mutex locks made on the calling thread
// while an instance is alive. Used to prove the audio thread stays clean.
// Under a sanitizer (which owns malloc), and outside Linux, the counts stay 0
// and available() is false.
class AudioThreadGuard
{
public:
    AudioThreadGuard() noexcept;
    ~AudioThreadGuard() noexcept;

    std::uint64_t allocations() const noexcept;
    std::uint64_t frees() const noexcept;
    std::uint64_t locks() const noexcept;

    static bool available() noexcept;
};
} // namespace kvtest
