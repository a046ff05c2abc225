// The voices' lanes, and their adding into the buses, compiled for AVX2
// (eight voices per vector). This file alone is built with AVX2 enabled, and
// its code runs only on CPUs that have it. Any inline function it emits under
// a name other files also emit could be the copy the linker keeps for
// everyone, putting AVX2 instructions in the path of older CPUs; so it
// defines nothing but its instantiations and templates of AVX2 vector types,
// and the vector library's two plain inline
// helpers (the large-argument reduction behind sin) are renamed for this
// file. tests/engine/wide-vectors-symbols.sh holds the object to that.
#define __kernel_rem_pio2 kv_wide_lanes_kernel_rem_pio2
#define __ieee754_rem_pio2 kv_wide_lanes_ieee754_rem_pio2

#include "engine/VoiceLanes.h"

#include <immintrin.h>

namespace kv
{
namespace
{
// The low 64 bits of a * b, lane by lane: AVX2 multiplies only 32-bit
// halves, so the product is put together from three partial products.
__m256i multiplyLow (__m256i a, std::uint64_t b) noexcept
{
    const __m256i low = _mm256_set1_epi64x ((long long) (b & 0xFFFFFFFFull));
    const __m256i high = _mm256_set1_epi64x ((long long) (b >> 32));
    const __m256i cross =
        _mm256_add_epi64 (_mm256_mul_epu32 (_mm256_srli_epi64 (a, 32), low), _mm256_mul_epu32 (a, high));
    return _mm256_add_epi64 (_mm256_mul_epu32 (a, low), _mm256_slli_epi64 (cross, 32));
}

__m256i xorShift (__m256i z, int bits) noexcept
{
    return _mm256_xor_si256 (z, _mm256_srli_epi64 (z, bits));
}
} // namespace

// Four consecutive draws of the stream side by side: splitMix of state + k
// gamma, its top 24 bits as a float (exact, < 2^24), then 2u - 1, each step
// the scalar code's own operation.
void VoiceBank::fillNoiseAvx2 (float* to, std::uint64_t& state, int n) noexcept
{
    __m256i z0 = _mm256_set_epi64x ((long long) (state + 4 * kGoldenGamma), (long long) (state + 3 * kGoldenGamma),
                                    (long long) (state + 2 * kGoldenGamma), (long long) (state + kGoldenGamma));
    const __m256i step = _mm256_set1_epi64x ((long long) (4 * kGoldenGamma));
    const __m256i pickLow = _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6);
    const __m128 scale = _mm_set1_ps (1.0f / 16777216.0f), two = _mm_set1_ps (2.0f), one = _mm_set1_ps (1.0f);
    alignas (16) float values[4];
    for (int t = 0; t < n; t += 4)
    {
        __m256i z = multiplyLow (xorShift (z0, 30), 0xBF58476D1CE4E5B9ull);
        z = multiplyLow (xorShift (z, 27), 0x94D049BB133111EBull);
        z = _mm256_srli_epi64 (xorShift (z, 31), 40);
        const __m128i top = _mm256_castsi256_si128 (_mm256_permutevar8x32_epi32 (z, pickLow));
        const __m128 unit = _mm_mul_ps (_mm_cvtepi32_ps (top), scale);
        _mm_store_ps (values, _mm_sub_ps (_mm_mul_ps (two, unit), one));
        for (int k = 0; k < 4 && t + k < n; ++k)
            to[(t + k) * kNumVoices] = values[k];
        z0 = _mm256_add_epi64 (z0, step);
    }
    state += (std::uint64_t) n * kGoldenGamma;
}

template void VoiceBank::renderLanes<VectorSet::avx2> (unsigned, int) noexcept;
template void VoiceBank::addToBuses<VectorSet::avx2> (unsigned, float*, float*, float*, float*, int) noexcept;
} // namespace kv
