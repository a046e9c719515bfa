#include "FileStream.h"

#include <string>

TFileStream::TFileStream(const std::wstring& FileName)
    : FHandle(CreateFileW(FileName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr))
{
    if (FHandle == INVALID_HANDLE_VALUE)
        throw EFOpenError("Cannot open file (error " + std::to_string(GetLastError()) + ")");
}

TFileStream::~TFileStream() { CloseHandle(FHandle); }

std::uint32_t TFileStream::Read(void* Buffer, std::uint32_t Count)
{
    // Each read names its offset, so the handle's own file pointer never has
    // to agree with the stream's position.
    OVERLAPPED At{};
    At.Offset = static_cast<DWORD>(FPosition);
    At.OffsetHigh = static_cast<DWORD>(FPosition >> 32);
    DWORD Done = 0;
    if (Count > 0 && !ReadFile(FHandle, Buffer, Count, &Done, &At))
        Done = 0;  // the end of the file or a failed read: fewer bytes, no error
    FPosition += Done;
    return Done;
}

void TFileStream::Seek(std::int64_t Position)
{
    CheckSeek(Position);
    FPosition = Position;
}

std::int64_t TFileStream::GetPosition() const { return FPosition; }
