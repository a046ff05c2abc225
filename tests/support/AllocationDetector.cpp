#include "AllocationDetector.h"

#include <cstdlib>
#include <new>

// The replacements forward to glibc's own entry points, so the detector
// exists on Linux only (the Windows build of the tests runs without it).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__linux__)
#define KV_DETECTOR_ACTIVE 0
#else
#define KV_DETECTOR_ACTIVE 1
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace
{
thread_local bool armed = false;
thread_local std::uint64_t allocationCount = 0;
thread_local std::uint64_t freeCount = 0;
thread_local std::uint64_t lockCount = 0;

inline void noteAllocation() noexcept
{
    if (armed)
        ++allocationCount;
}
inline void noteFree (void* p) noexcept
{
    if (armed && p != nullptr)
        ++freeCount;
}
} // namespace

namespace kvtest
{
AudioThreadGuard::AudioThreadGuard() noexcept
{
    allocationCount = freeCount = lockCount = 0;
    armed = true;
}

AudioThreadGuard::~AudioThreadGuard() noexcept
{
    armed = false;
}

std::uint64_t AudioThreadGuard::allocations() const noexcept
{
    return allocationCount;
}
std::uint64_t AudioThreadGuard::frees() const noexcept
{
    return freeCount;
}
std::uint64_t AudioThreadGuard::locks() const noexcept
{
    return lockCount;
}
bool AudioThreadGuard::available() noexcept
{
    return KV_DETECTOR_ACTIVE != 0;
}
} // namespace kvtest

#if KV_DETECTOR_ACTIVE
// glibc's own entry points, so the replacements below can forward to them.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

extern "C" void* malloc (size_t n)
{
    noteAllocation();
    return __libc_malloc (n);
}
extern "C" void* calloc (size_t n, size_t s)
{
    noteAllocation();
    return __libc_calloc (n, s);
}
extern "C" void* realloc (void* p, size_t n)
{
    noteAllocation();
    return __libc_realloc (p, n);
}
extern "C" void free (void* p)
{
    noteFree (p);
    __libc_free (p);
}

extern "C" int posix_memalign (void** out, size_t alignment, size_t n)
{
    noteAllocation();
    *out = __libc_memalign (alignment, n);
    return *out != nullptr ? 0 : 12; // ENOMEM
}

extern "C" void* aligned_alloc (size_t alignment, size_t n)
{
    noteAllocation();
    return __libc_memalign (alignment, n);
}

void* operator new (size_t n)
{
    noteAllocation();
    if (auto* p = __libc_malloc (n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t n)
{
    noteAllocation();
    if (auto* p = __libc_malloc (n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new (size_t n, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (n ? n : 1);
}
void* operator new[] (size_t n, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (n ? n : 1);
}
void* operator new (size_t n, std::align_val_t a)
{
    noteAllocation();
    if (auto* p = __libc_memalign ((size_t) a, n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t n, std::align_val_t a)
{
    noteAllocation();
    if (auto* p = __libc_memalign ((size_t) a, n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete (void* p) noexcept
{
    noteFree (p);
    __libc_free (p);
}
void operator delete[] (void* p) noexcept
{
    noteFree (p);
    __libc_free (p);
}
void operator delete (void* p, size_t) noexcept
{
    noteFree (p);
    __libc_free (p);
}
void operator delete[] (void* p, size_t) noexcept
{
    noteFree (p);
    __libc_free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    noteFree (p);
    __libc_free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    noteFree (p);
    __libc_free (p);
}
void operator delete (void* p, size_t, std::align_val_t) noexcept
{
    noteFree (p);
    __libc_free (p);
}
void operator delete[] (void* p, size_t, std::align_val_t) noexcept
{
    noteFree (p);
    __libc_free (p);
}

namespace
{
using LockFn = int (*) (pthread_mutex_t*);
LockFn realLock = nullptr;
LockFn realTryLock = nullptr;

// Resolved before main so no lookup happens on a counted thread.
[[maybe_unused]] const bool resolved = [] {
    realLock = reinterpret_cast<LockFn> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    realTryLock = reinterpret_cast<LockFn> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
    return true;
}();
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    if (armed)
        ++lockCount;
    if (realLock == nullptr) // a static initialiser that runs before ours
        realLock = reinterpret_cast<LockFn> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    return realLock (m);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    if (armed)
        ++lockCount;
    if (realTryLock == nullptr)
        realTryLock = reinterpret_cast<LockFn> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
    return realTryLock (m);
}
#endif
