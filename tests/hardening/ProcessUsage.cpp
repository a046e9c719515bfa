/*
 * Reads the process's current and peak memory from the system: the page-file counters of
 * GetProcessMemoryInfo on Windows, elsewhere the VmRSS and VmHWM lines of /proc/self/status.
 */
#include "ProcessUsage.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>

TProcessMemory ProcessMemory()
{
    // The page-file figures are the committed private bytes (Wine leaves
    // PrivateUsage at 0).
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof(c);
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof(c));
    return {c.PagefileUsage, c.PeakPagefileUsage};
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
        // The file gives kB, so 2048 kB yields 2097152 bytes.
        if (key == "VmRSS:" && status >> kb)
            m.Current = kb * 1024;
        else if (key == "VmHWM:" && status >> kb)
            m.Peak = kb * 1024;
    }
    return m;
}
#endif
