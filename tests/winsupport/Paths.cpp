/*
 * Turns a Unix path into a path on Wine's Z: drive, turning each slash into a backslash, so /tmp/a
 * becomes Z:\tmp\a.
 */
#include "WinTestSupport.h"

namespace wintest {

std::wstring WinePath(const std::string& UnixPath)
{
    std::wstring Path = L"Z:";
    for (const char C : UnixPath)
        Path += C == '/' ? L'\\' : static_cast<wchar_t>(C);
    return Path;
}

}  // namespace wintest
