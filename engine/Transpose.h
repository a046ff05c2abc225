#pragma once

#include <xsimd/xsimd.hpp>

#include <array>

namespace kv
{
// Four vectors of four floats turned about their diagonal: lane k of row j
// becomes lane j of row k. Moves values only, so no rounding changes.
template <class Arch>
inline void transpose (std::array<xsimd::batch<float, Arch>, 4>& rows) noexcept
{
    using Floats = xsimd::batch<float, Arch>;
    using Pairs = xsimd::batch<double, Arch>;
    static_assert (Floats::size == 4, "a 4 x 4 turn");

    const auto pairs = [] (const Floats& x) { return xsimd::bitwise_cast<Pairs> (x); };
    const auto floats = [] (const Pairs& x) { return xsimd::bitwise_cast<Floats> (x); };
    const auto t0 = pairs (xsimd::zip_lo (rows[0], rows[1])), t1 = pairs (xsimd::zip_hi (rows[0], rows[1]));
    const auto t2 = pairs (xsimd::zip_lo (rows[2], rows[3])), t3 = pairs (xsimd::zip_hi (rows[2], rows[3]));
    rows = { floats (xsimd::zip_lo (t0, t2)), floats (xsimd::zip_hi (t0, t2)), floats (xsimd::zip_lo (t1, t3)),
             floats (xsimd::zip_hi (t1, t3)) };
}

// A height x width block of floats (both multiples of four, rows `fromStride`
// floats apart, 16-byte aligned) written turned: element (r, c) of `from`
// becomes element (c, r) of `to`, whose rows are `toStride` floats apart.
template <class Arch = xsimd::default_arch>
inline void transpose (const float* from, int fromStride, float* to, int toStride, int height, int width) noexcept
{
    using Floats = xsimd::batch<float, Arch>;
    for (int r = 0; r < height; r += 4)
        for (int c = 0; c < width; c += 4)
        {
            std::array<Floats, 4> block;
            for (int k = 0; k < 4; ++k)
                block[(std::size_t) k] = Floats::load_aligned (from + (r + k) * fromStride + c);
            transpose (block);
            for (int k = 0; k < 4; ++k)
                block[(std::size_t) k].store_aligned (to + (c + k) * toStride + r);
        }
}
} // namespace kv
