#pragma once
// While one lives, the fuzz target's operator new refuses blocks above 16 MB
// with bad_alloc, as a machine short of memory would.

class TBoundedNew {
public:
    TBoundedNew();
    ~TBoundedNew();
    TBoundedNew(const TBoundedNew&) = delete;
    TBoundedNew& operator=(const TBoundedNew&) = delete;
};
