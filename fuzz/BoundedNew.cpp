// The fuzz target's operator new: during a request it refuses blocks above
// 16 MB with bad_alloc. The failure paths get exercised, and frame headers
// that claim huge sizes (whose cost claimed_size_tests measures) do not hold
// every run up for seconds. The sanitizer's own operator new cannot throw: it
// ends the process on a failed allocation.

#include "BoundedNew.h"

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t Limit = std::size_t{16} << 20;
thread_local bool bounded = false;

void* Allocate(std::size_t Size)
{
    void* p = !bounded || Size <= Limit ? std::malloc(Size == 0 ? 1 : Size) : nullptr;
    if (!p)
        throw std::bad_alloc();
    return p;
}

}  // namespace

TBoundedNew::TBoundedNew() { bounded = true; }
TBoundedNew::~TBoundedNew() { bounded = false; }

void* operator new(std::size_t Size) { return Allocate(Size); }
void* operator new[](std::size_t Size) { return Allocate(Size); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(Size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept
{
    return operator new(Size, Tag);
}
void operator delete(void* P, const std::nothrow_t&) noexcept { std::free(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { std::free(P); }
