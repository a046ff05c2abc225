#pragma once

// The drive's soft clip, written once and compiled for each vector set
// (MasterChain.cpp for the baseline, MasterChainAvx2.cpp for AVX2). Include
// only from those two files.

#include "engine/Cpu.h"

#include "engine/VectorArch.h"

#include <xsimd/xsimd.hpp>

namespace kv
{
// tanh(x * pre) * normaliser * mix + x * (1 - mix), in place. It has no
// memory, so a chunk is shaped a vector of samples at a time before the
// followers see it; tanh is the vector library's, rounding alike on every
// platform and for either vector set.
template <VectorSet set>
void softClip (float* x, int n, float preGain, float normaliser, float mix) noexcept
{
    using Arch = typename ArchFor<set>::type;
    using Vector = xsimd::batch<float, Arch>;
    constexpr int kWidth = (int) Vector::size;
    const Vector pre (preGain), norm (normaliser), wet (mix), dry (1.0f - mix);
    const auto shape = [&] (const Vector& v) { return xsimd::tanh (v * pre) * norm * wet + v * dry; };

    int i = 0;
    for (; i + kWidth <= n; i += kWidth)
        shape (Vector::load_unaligned (x + i)).store_unaligned (x + i);
    if (i < n)
    {
        // The last few samples through a padded vector (plain loops: this
        // may instantiate no library template over plain types).
        alignas (32) float rest[Vector::size] = {};
        for (int k = 0; k < n - i; ++k)
            rest[k] = x[i + k];
        shape (Vector::load_aligned (rest)).store_aligned (rest);
        for (int k = 0; k < n - i; ++k)
            x[i + k] = rest[k];
    }
}
} // namespace kv
