/*
 * Checks the bit-field, half-word and little-endian helpers on constants whose expected parts can
 * be read off in hexadecimal, including fields and offsets that reach past the value or the
 * buffer.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/Bits.h"
#include "base/Halves.h"
#include "base/LittleEndian.h"

namespace {

TEST(Bits, FieldsReadLikeTheRegisterDescription)
{
    // 0x00100F42: family bits 11:8 = Fh, extended family 27:20 = 01h, model 7:4 = 4, stepping 3:0 = 2.
    constexpr std::uint32_t eax = 0x00100F42;
    EXPECT_EQ(base::bits(eax, 11, 8), 0xFu);
    EXPECT_EQ(base::bits(eax, 27, 20), 0x01u);
    EXPECT_EQ(base::bits(eax, base::BitField{7, 4}), 0x4u);
    EXPECT_EQ(base::bits(eax, 3, 0), 0x2u);

    // The whole width, the top bit, and fields past the width.
    constexpr std::uint64_t value = 0x8000'0000'0000'0001ull;
    EXPECT_EQ(base::bits(value, 63, 0), value);
    EXPECT_TRUE(base::bit(value, 63));
    EXPECT_FALSE(base::bit(value, 62));
    EXPECT_EQ(base::bits(value, 70, 64), 0u);
    // The byte ends at bit 7, so field 9:4 yields bits 7:4 with zeros above: 0xF0 gives 0x0F.
    EXPECT_EQ(base::bits(std::uint8_t{0xF0}, 9, 4), 0x0Fu);

    EXPECT_EQ(base::withBit(std::uint64_t{0}, 46), std::uint64_t{1} << 46);
    EXPECT_EQ(base::withBit(std::uint32_t{5}, 2), 5u);
    // Bit 32 lies outside the type and leaves the value alone; a plain shift by 32 would be
    // undefined.
    EXPECT_EQ(base::withBit(std::uint32_t{5}, 32), 5u);
}

TEST(Halves, SplitAndJoinAreInverse)
{
    constexpr std::uint64_t value = 0x0000'00FF'E000'0021ull;
    EXPECT_EQ(base::highHalf(value), 0x000000FFu);
    EXPECT_EQ(base::lowHalf(value), 0xE0000021u);
    EXPECT_EQ(base::joinHalves(0x000000FF, 0xE0000021), value);
}

TEST(LittleEndian, FieldsAreLowByteFirstAtAnyOffset)
{
    std::uint8_t buffer[7] = {};
    base::storeLittle<std::uint32_t>(buffer, 3, 0xC0010064);
    const std::uint8_t expected[7] = {0, 0, 0, 0x64, 0x00, 0x01, 0xC0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(buffer[i], expected[i]) << "byte " << i;
    EXPECT_EQ(base::loadLittle<std::uint16_t>(buffer, 4), 0x0100u);

    EXPECT_TRUE(base::fits(8, 4, 4));
    EXPECT_FALSE(base::fits(8, 5, 4));
    // An offset past the end fails even for a length of zero.
    EXPECT_FALSE(base::fits(8, 9, 0));
    // A plain sum would wrap, SIZE_MAX + 4 to 3, and pass as within 8.
    EXPECT_FALSE(base::fits(8, SIZE_MAX, 4));
    EXPECT_FALSE(base::fits(8, 4, SIZE_MAX));
}

}  // namespace
