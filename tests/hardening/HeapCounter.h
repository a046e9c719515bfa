#pragma once
// The peak of the process's heap in use, counted at malloc and free, so that
// operator new and libjpeg's own allocations are both seen, and a block counts
// whether or not anything touched its pages: glibc's allocator, the
// sanitizers' allocator under the sanitize preset, or msvcrt's on Windows.

#include <cstddef>

namespace heap {

// The peak since the last ResetPeak, in bytes above what was in use then.
std::size_t PeakSinceReset();
// The blocks handed out since the last ResetPeak: a count of the work done.
std::size_t AllocationsSinceReset();
void ResetPeak();

}  // namespace heap
