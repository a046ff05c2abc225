#pragma once

#include <cstdint>

namespace kv
{
// SplitMix64: every random value in the engine derives from a hit's hash
// through these two functions, never from a running generator, so what a hit
// sounds like cannot depend on render order or block size.
constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kSplitMixMultiplier1 = 0xBF58476D1CE4E5B9ull;
constexpr std::uint64_t kSplitMixMultiplier2 = 0x94D049BB133111EBull;

constexpr std::uint64_t splitMix (std::uint64_t z) noexcept
{
    z = (z ^ (z >> 30)) * kSplitMixMultiplier1;
    z = (z ^ (z >> 27)) * kSplitMixMultiplier2;
    return z ^ (z >> 31);
}

constexpr std::uint64_t splitMixNext (std::uint64_t s) noexcept
{
    return splitMix (s + kGoldenGamma);
}

// The top 24 bits of a mixed word as a uniform float on [0, 1): exact in
// single precision.
inline float unitFromMix (std::uint64_t mixed) noexcept
{
    return (float) (mixed >> 40) * (1.0f / 16777216.0f);
}
} // namespace kv
