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
} // namespace kv
