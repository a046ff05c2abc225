#pragma once

#include <cstddef>
#include <cstdint>

namespace kv
{
// Fills `dest` with bytes from the operating system's cryptographically secure
// generator. A generator that fails raises std::runtime_error whose message
// names the failed call; there is no fallback to a weaker source.
void fillSecureRandom (std::uint8_t* dest, std::size_t size);
} // namespace kv
