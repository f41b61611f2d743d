/*
 * Reads one sixteen-byte table in sequence, at fixed offsets and through bounded parts, and checks
 * that a refused read, skip or seek leaves the position unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/ByteReader.h"

namespace {

const std::vector<std::uint8_t> kBytes = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xEF,
                                          0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01, 0xFF};

TEST(ByteReader, ReadsFieldsInOrderUpToTheEnd)
{
    base::ByteReader reader(kBytes);
    EXPECT_EQ(reader.u8(), 0x01u);
    EXPECT_EQ(reader.u16(), 0x1234u);
    EXPECT_EQ(reader.u32(), 0x12345678u);
    EXPECT_EQ(reader.position(), 7u);
    EXPECT_EQ(reader.u64(), 0x0123456789ABCDEFull);
    EXPECT_EQ(reader.u8(), 0xFFu);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(reader.u8(), std::nullopt);
}

TEST(ByteReader, AFieldPastTheEndFailsAndLeavesThePosition)
{
    base::ByteReader reader(kBytes);
    ASSERT_TRUE(reader.skip(13));
    EXPECT_EQ(reader.u32(), std::nullopt);  // three bytes left
    EXPECT_EQ(reader.position(), 13u);
    // The refused read took nothing, so bytes 13 and 14, 23 01, still come next.
    EXPECT_EQ(reader.u16(), 0x0123u);

    EXPECT_FALSE(reader.skip(2));
    // From position 15 a wrapping sum would land on 14 and look valid.
    EXPECT_FALSE(reader.skip(SIZE_MAX));
    EXPECT_EQ(reader.position(), 15u);
    EXPECT_FALSE(reader.seek(17));
    // Position 16 equals the size and is a legal end; 17 is beyond it.
    EXPECT_TRUE(reader.seek(16));
    EXPECT_TRUE(reader.atEnd());

    EXPECT_EQ(base::ByteReader().u8(), std::nullopt);
}

TEST(ByteReader, FieldsAtAnOffsetStayInsideWithoutMoving)
{
    const base::ByteReader reader(kBytes);
    EXPECT_EQ(reader.at<std::uint32_t>(3), 0x12345678u);
    EXPECT_EQ(reader.at<std::uint8_t>(15), 0xFFu);
    EXPECT_EQ(reader.at<std::uint16_t>(15), std::nullopt);
    EXPECT_EQ(reader.at<std::uint64_t>(9), std::nullopt);
    EXPECT_EQ(reader.at<std::uint8_t>(SIZE_MAX), std::nullopt);
    // With a plain sum the end would wrap to 4: SIZE_MAX - 3 + 8.
    EXPECT_EQ(reader.at<std::uint64_t>(SIZE_MAX - 3), std::nullopt);
    EXPECT_EQ(reader.position(), 0u);
}

TEST(ByteReader, SubspanIsBoundedByItsOwnLength)
{
    base::ByteReader reader(kBytes);
    ASSERT_TRUE(reader.skip(1));
    auto part = reader.subspan(4);
    ASSERT_TRUE(part);
    EXPECT_EQ(reader.position(), 5u);
    EXPECT_EQ(part->size(), 4u);
    EXPECT_EQ(part->u16(), 0x1234u);
    EXPECT_EQ(part->u32(), std::nullopt);  // the parent's bytes beyond the part are out of reach
    EXPECT_EQ(part->u16(), 0x5678u);

    // Position 5 leaves 11 bytes, so a part of 12 is refused whole rather than shortened.
    EXPECT_EQ(reader.subspan(12), std::nullopt);
    EXPECT_EQ(reader.position(), 5u);
    EXPECT_EQ(reader.rest().size(), 11u);
}

}  // namespace
