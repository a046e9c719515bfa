#pragma once
// The process's heap in use and its peak, counted at malloc and free, so that
// operator new and libjpeg's own allocations are both seen. Linux (glibc) only.

#include <cstddef>

namespace heap {

std::size_t InUse();
// The peak since the last ResetPeak, in bytes above what was in use then.
std::size_t PeakSinceReset();
void ResetPeak();

}  // namespace heap
