// The room's runs compiled for AVX2 (eight combs per vector), used only on
// CPUs that have it. Like the voices' AVX2 lanes, this object may define no
// symbol other objects share (tests/engine/wide-vectors-symbols.sh).

#include "engine/RoomRun.h"

namespace kv
{
template float RoomReverb::processRun<VectorSet::avx2> (float*, float*, int) noexcept;
} // namespace kv
