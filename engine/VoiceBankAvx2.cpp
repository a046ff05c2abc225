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

namespace kv
{
template void VoiceBank::renderLanes<VectorSet::avx2> (unsigned, int) noexcept;
template void VoiceBank::addToBuses<VectorSet::avx2> (unsigned, float*, float*, float*, float*, int) noexcept;
} // namespace kv
