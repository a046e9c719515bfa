/*
 * Checks that TMemoryStream reads return how many bytes were copied, and that seeks are absolute,
 * may pass the end, and reject both negative positions and 2^31.
 */
#include "Errors.h"
#include "Stream.h"

#include <gtest/gtest.h>

TEST(MemoryStream, ReadsFewerBytesAtTheEndAndSeeksAbsolutely)
{
    TMemoryStream s({1, 2, 3, 4, 5});
    std::uint8_t buf[8] = {};
    EXPECT_EQ(s.Read(buf, 3), 3u);
    EXPECT_EQ(s.GetPosition(), 3);
    EXPECT_EQ(s.Read(buf, 8), 2u);
    EXPECT_EQ(buf[0], 4);
    EXPECT_EQ(s.Read(buf, 8), 0u);
    s.Seek(100);  // past the end: allowed, reads give nothing
    EXPECT_EQ(s.Read(buf, 1), 0u);
    s.Seek(1);
    EXPECT_EQ(s.Read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 2);
    EXPECT_THROW(s.Seek(-1), EStreamError);
    EXPECT_THROW(s.Seek(std::int64_t{1} << 31), EStreamError);
}
