// Replaces the C allocator's entry points for the whole bench process and
// forwards to glibc's own, keeping account of the usable size of each block.

#include "HeapCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <malloc.h>

extern "C" {
// These are glibc's own allocator entry points. The replacements below forward to them, because
// calling malloc from inside malloc would recurse.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// inUse holds the bytes currently counted, peak the highest inUse seen, and base the value of
// inUse at the last ResetPeak.
std::atomic<std::int64_t> inUse{0};
std::atomic<std::int64_t> peak{0};
std::atomic<std::int64_t> base{0};

// The usable size is counted, not the requested one, so this adds exactly what Removed later
// subtracts for the same block. The peak rises by compare-exchange: a failed exchange reloads
// seen, and the loop stops once seen is at least now.
void Added(void* p)
{
    if (!p)
        return;
    const auto size = static_cast<std::int64_t>(malloc_usable_size(p));
    const auto now = inUse.fetch_add(size) + size;
    auto seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

void Removed(void* p)
{
    if (p)
        inUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
}

}  // namespace

namespace heap {

std::size_t InUse() { return static_cast<std::size_t>(inUse.load()); }

std::size_t PeakSinceReset()
{
    // ResetPeak sets peak to base, and peak only rises after that; the clamp keeps a negative
    // difference from wrapping when cast to size_t.
    const auto p = peak.load() - base.load();
    return p > 0 ? static_cast<std::size_t>(p) : 0;
}

void ResetPeak()
{
    base = inUse.load();
    peak = base.load();
}

}  // namespace heap

extern "C" {

void* malloc(std::size_t n)
{
    void* p = __libc_malloc(n);
    Added(p);
    return p;
}

void* calloc(std::size_t n, std::size_t size)
{
    void* p = __libc_calloc(n, size);
    Added(p);
    return p;
}

void* realloc(void* old, std::size_t n)
{
    // The old block's size must be read before the call, because once realloc moves or frees the
    // block the old pointer can no longer be asked.
    const auto before = old ? static_cast<std::int64_t>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, n);
    if (p) {
        inUse.fetch_sub(before);
        Added(p);
    } else if (n == 0) {
        inUse.fetch_sub(before);  // realloc(p, 0) freed the block
    }
    return p;
}

void free(void* p)
{
    Removed(p);
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t n)
{
    void* p = __libc_memalign(alignment, n);
    Added(p);
    return p;
}

// Both aligned entry points go through the counting memalign, so each block is added once.
void* aligned_alloc(std::size_t alignment, std::size_t n) { return memalign(alignment, n); }

int posix_memalign(void** out, std::size_t alignment, std::size_t n)
{
    void* p = memalign(alignment, n);
    // On failure only ENOMEM is returned, and *out is left as it was.
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"
