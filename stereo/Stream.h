#pragma once
// Byte streams the reader works on: sequential reads that return fewer bytes
// at the end instead of failing, absolute seeks, and the current position.

#include <cstdint>
#include <vector>

class TStream {
public:
    virtual ~TStream() = default;

    // Copies up to Count bytes from the position into Buffer and advances by
    // the number copied, which it returns. The end of the stream and a failed
    // read give fewer bytes, never an error.
    virtual std::uint32_t Read(void* Buffer, std::uint32_t Count) = 0;

    // Seeks from the beginning. Positions past the end are allowed (reads
    // there give 0 bytes); a position outside 0..2^31-1 raises EStreamError.
    virtual void Seek(std::int64_t Position) = 0;

    virtual std::int64_t GetPosition() const = 0;

protected:
    static void CheckSeek(std::int64_t Position);
};

// A stream over bytes held in memory (tests, fuzzing).
class TMemoryStream : public TStream {
public:
    explicit TMemoryStream(std::vector<std::uint8_t> Bytes);

    std::uint32_t Read(void* Buffer, std::uint32_t Count) override;
    void Seek(std::int64_t Position) override;
    std::int64_t GetPosition() const override;

    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

private:
    std::vector<std::uint8_t> FBytes;
    std::int64_t FPosition = 0;
};
