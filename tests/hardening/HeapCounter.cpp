// Keeps account of every block the process's allocator hands out. The C
// allocator's entry points are replaced for the whole program and forward to
// the C library's own (glibc's, or on Windows msvcrt.dll's, which the code
// linked into the program calls by these names); the sanitizers bring an
// allocator of their own that may not be replaced, and report to hooks instead.

#include "HeapCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace {

std::atomic<std::int64_t> inUse{0};
std::atomic<std::int64_t> peak{0};
std::atomic<std::int64_t> base{0};
std::atomic<std::size_t> allocations{0};

void Added(std::int64_t Size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto now = inUse.fetch_add(Size) + Size;
    auto seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

void Removed(std::int64_t Size) { inUse.fetch_sub(Size); }

}  // namespace

namespace heap {

std::size_t PeakSinceReset()
{
    const auto p = peak.load() - base.load();
    return p > 0 ? static_cast<std::size_t>(p) : 0;
}

std::size_t AllocationsSinceReset() { return allocations.load(); }

void ResetPeak()
{
    base = inUse.load();
    peak = base.load();
    allocations = 0;
}

}  // namespace heap

#ifdef HEAP_COUNTER_SANITIZER_HOOKS
#include <sanitizer/allocator_interface.h>

extern "C" {

void __sanitizer_malloc_hook(const volatile void*, std::size_t Size)
{
    Added(static_cast<std::int64_t>(Size));
}

// Called before the block is released, while its size is still known.
void __sanitizer_free_hook(const volatile void* p)
{
    Removed(static_cast<std::int64_t>(__sanitizer_get_allocated_size(p)));
}

}  // extern "C"

#else
#ifdef _WIN32
#include <windows.h>

namespace {

// What msvcrt.dll allocates and frees inside itself is not seen. Each entry
// point is looked up at its first call, which may come before any static
// initialisation, and without a lock, which could allocate in its turn.
template <class F>
F Entry(std::atomic<F>& Slot, const char* Name)
{
    F entry = Slot.load();
    if (!entry) {
        entry = reinterpret_cast<F>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), Name)));
        Slot = entry;
    }
    return entry;
}

std::atomic<void* (*)(std::size_t)> crtMalloc{nullptr};
std::atomic<void* (*)(std::size_t, std::size_t)> crtCalloc{nullptr};
std::atomic<void* (*)(void*, std::size_t)> crtRealloc{nullptr};
std::atomic<void (*)(void*)> crtFree{nullptr};
std::atomic<std::size_t (*)(void*)> crtSize{nullptr};

void* RealMalloc(std::size_t n) { return Entry(crtMalloc, "malloc")(n); }
void* RealCalloc(std::size_t n, std::size_t size) { return Entry(crtCalloc, "calloc")(n, size); }
void* RealRealloc(void* p, std::size_t n) { return Entry(crtRealloc, "realloc")(p, n); }
void RealFree(void* p) { Entry(crtFree, "free")(p); }
std::size_t BlockSize(void* p) { return Entry(crtSize, "_msize")(p); }

}  // namespace

#else
#include <cerrno>
#include <malloc.h>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

void* RealMalloc(std::size_t n) { return __libc_malloc(n); }
void* RealCalloc(std::size_t n, std::size_t size) { return __libc_calloc(n, size); }
void* RealRealloc(void* p, std::size_t n) { return __libc_realloc(p, n); }
void RealFree(void* p) { __libc_free(p); }
std::size_t BlockSize(void* p) { return malloc_usable_size(p); }

}  // namespace
#endif

namespace {

std::int64_t UsableSize(void* p) { return p ? static_cast<std::int64_t>(BlockSize(p)) : 0; }

void* Counted(void* p)
{
    Added(UsableSize(p));
    return p;
}

}  // namespace

extern "C" {

void* malloc(std::size_t n) { return Counted(RealMalloc(n)); }

void* calloc(std::size_t n, std::size_t size) { return Counted(RealCalloc(n, size)); }

void* realloc(void* old, std::size_t n)
{
    const auto before = UsableSize(old);
    void* p = RealRealloc(old, n);
    if (p) {
        Removed(before);
        Added(UsableSize(p));
    } else if (n == 0) {
        Removed(before);  // realloc(p, 0) freed the block
    }
    return p;
}

void free(void* p)
{
    Removed(UsableSize(p));
    RealFree(p);
}

#ifndef _WIN32
void* memalign(std::size_t alignment, std::size_t n)
{
    return Counted(__libc_memalign(alignment, n));
}

void* aligned_alloc(std::size_t alignment, std::size_t n) { return memalign(alignment, n); }

int posix_memalign(void** out, std::size_t alignment, std::size_t n)
{
    void* p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
#endif

}  // extern "C"
#endif
