#pragma once

#include "engine/Cpu.h"

#include <xsimd/xsimd.hpp>

#include <type_traits>

namespace kv
{
// The vector architecture each set's code is written for, named the same in
// every file (the compiler's default differs between the files built for the
// baseline and those built for AVX2). A set's code may be instantiated only
// where the compiler targets its instructions: ArchFor checks that.
#if defined(__x86_64__) || defined(_M_X64)
template <VectorSet set>
using VectorArch = std::conditional_t<set == VectorSet::avx2, xsimd::avx2, xsimd::sse2>;
#else
template <VectorSet set>
using VectorArch = xsimd::default_arch;
#endif

template <VectorSet set>
struct ArchFor
{
    using type = VectorArch<set>;
    static_assert (type::supported(), "vector code compiled without its instructions");
};
} // namespace kv
