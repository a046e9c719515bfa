#include "ProcessUsage.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>

TProcessMemory ProcessMemory()
{
    PROCESS_MEMORY_COUNTERS_EX c{};
    c.cb = sizeof(c);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c),
                         sizeof(c));
    return {c.PrivateUsage, c.PeakPagefileUsage};
}

#else
#include <fstream>
#include <string>

TProcessMemory ProcessMemory()
{
    TProcessMemory m;
    std::ifstream status("/proc/self/status");
    std::string key;
    std::uint64_t kb = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> kb)
            m.Current = kb * 1024;
        else if (key == "VmHWM:" && status >> kb)
            m.Peak = kb * 1024;
    }
    return m;
}
#endif
