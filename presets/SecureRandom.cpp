#include "presets/SecureRandom.h"

#include <stdexcept>

#if defined(__linux__)
#include <cerrno>
#include <sys/random.h>
#elif defined(_WIN32)
#include <algorithm>
#include <windows.h>
#include <bcrypt.h>
#else
#error "fillSecureRandom has no operating-system generator for this platform yet"
#endif

namespace kv
{
void fillSecureRandom (std::uint8_t* dest, std::size_t size)
{
#if defined(__linux__)
    // getrandom blocks only until the kernel pool is first seeded, and may be
    // interrupted by a signal or return fewer bytes than asked; both simply
    // mean "ask again for the rest".
    std::size_t filled = 0;
    while (filled < size)
    {
        const auto got = ::getrandom (dest + filled, size - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) // zero bytes for a non-empty request would never finish
            throw std::runtime_error ("getrandom failed");
        filled += (std::size_t) got;
    }
#elif defined(_WIN32)
    // The system-preferred generator needs no algorithm handle. The count is
    // a ULONG, so a request beyond its range is served in pieces.
    while (size > 0)
    {
        const auto chunk = (ULONG) std::min<std::size_t> (size, 0xffffffffu);
        if (!BCRYPT_SUCCESS (::BCryptGenRandom (nullptr, dest, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            throw std::runtime_error ("BCryptGenRandom failed");
        dest += chunk;
        size -= chunk;
    }
#endif
}
} // namespace kv
