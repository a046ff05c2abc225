// The drive's soft clip compiled for AVX2 (eight samples per vector), used
// only on CPUs that have it. Like the engine's other AVX2 objects it may
// define no symbol other objects share (tests/engine/wide-vectors-symbols.sh).

#include "engine/SoftClip.h"

namespace kv
{
template void softClip<VectorSet::avx2> (float*, int, float, float, float) noexcept;
} // namespace kv
