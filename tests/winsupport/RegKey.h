#pragma once
// An open registry key of the test support, closed on every path.

#include <windows.h>

namespace wintest {

class TKey {
public:
    TKey() = default;
    TKey(const TKey&) = delete;
    TKey& operator=(const TKey&) = delete;
    ~TKey()
    {
        if (Handle != nullptr)
            RegCloseKey(Handle);
    }
    HKEY Handle = nullptr;
};

}  // namespace wintest
