#pragma once

namespace kv
{
// Whether this CPU runs AVX2 instructions and the operating system saves the
// 256-bit registers across task switches (both must hold before any AVX2
// code may run). False on other architectures.
bool cpuRunsAvx2() noexcept;
} // namespace kv
