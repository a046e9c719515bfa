#pragma once
// A read-only file stream for the request handler. The file is opened by its
// wide path with no sharing: while the stream lives, no other handle can open
// the file, and the open fails while any other handle on it exists.

#include "Errors.h"
#include "Stream.h"

#include <windows.h>

#include <string>

class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

class TFileStream : public TStream {
public:
    // Raises EFOpenError when the file cannot be opened.
    explicit TFileStream(const std::wstring& FileName);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::uint32_t Read(void* Buffer, std::uint32_t Count) override;
    void Seek(std::int64_t Position) override;
    std::int64_t GetPosition() const override;

private:
    HANDLE FHandle;
    std::int64_t FPosition = 0;
};
