#pragma once
// What the test process has used so far: its peak and current memory, read
// from the operating system (resident pages on Linux, committed private bytes
// on Windows).

#include <cstdint>

struct TProcessMemory {
    std::uint64_t Current = 0;
    std::uint64_t Peak = 0;
};

TProcessMemory ProcessMemory();
