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

#if XSIMD_WITH_AVX
// Eight vectors of eight floats turned the same way: pairs and quads
// interleaved within each 128-bit half, then the halves exchanged.
inline void transpose (std::array<xsimd::batch<float, xsimd::avx2>, 8>& rows) noexcept
{
    __m256 t[8], u[8];
    for (std::size_t k = 0; k < 8; k += 2)
    {
        t[k] = _mm256_unpacklo_ps (rows[k], rows[k + 1]);
        t[k + 1] = _mm256_unpackhi_ps (rows[k], rows[k + 1]);
    }
    for (std::size_t k = 0; k < 8; k += 4)
    {
        u[k] = _mm256_shuffle_ps (t[k], t[k + 2], 0x44);
        u[k + 1] = _mm256_shuffle_ps (t[k], t[k + 2], 0xEE);
        u[k + 2] = _mm256_shuffle_ps (t[k + 1], t[k + 3], 0x44);
        u[k + 3] = _mm256_shuffle_ps (t[k + 1], t[k + 3], 0xEE);
    }
    for (std::size_t k = 0; k < 4; ++k)
    {
        rows[k] = _mm256_permute2f128_ps (u[k], u[k + 4], 0x20);
        rows[k + 4] = _mm256_permute2f128_ps (u[k], u[k + 4], 0x31);
    }
}
#endif

// A height x width block of floats (both multiples of the vector width, rows
// `fromStride` floats apart, aligned for the vector) written turned: element
// (r, c) of `from` becomes element (c, r) of `to`, whose rows are `toStride`
// floats apart.
template <class Arch>
inline void transpose (const float* from, int fromStride, float* to, int toStride, int height, int width) noexcept
{
    using Floats = xsimd::batch<float, Arch>;
    constexpr int w = (int) Floats::size;
    for (int r = 0; r < height; r += w)
        for (int c = 0; c < width; c += w)
        {
            std::array<Floats, (std::size_t) w> block;
            for (int k = 0; k < w; ++k)
                block[(std::size_t) k] = Floats::load_aligned (from + (r + k) * fromStride + c);
            transpose (block);
            for (int k = 0; k < w; ++k)
                block[(std::size_t) k].store_aligned (to + (c + k) * toStride + r);
        }
}
} // namespace kv
