/*
 * Writes and reads fields in a byte vector whose size is fixed beforehand: nothing here grows the
 * image, and an offset past its end throws std::out_of_range. Checksums go in last, since a later
 * write to a covered byte would spoil the sum.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace sim::image {

// Little-endian fields of firmware images under construction, bounds-checked, and the 8-bit
// sums firmware tables carry.

inline void put(std::vector<std::uint8_t>& image, std::size_t offset, std::uint64_t value, std::size_t width)
{
    // Lowest byte first: 0x1234 at width 2 stores 34h, then 12h. Width must not exceed 8, and
    // bytes stored before a throw remain.
    for (std::size_t i = 0; i < width; ++i) image.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void put16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value) { put(image, offset, value, 2); }
inline void put32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value) { put(image, offset, value, 4); }
inline void put64(std::vector<std::uint8_t>& image, std::size_t offset, std::uint64_t value) { put(image, offset, value, 8); }

inline void putText(std::vector<std::uint8_t>& image, std::size_t offset, std::string_view text)
{
    // Neither a terminator nor padding is written.
    for (std::size_t i = 0; i < text.size(); ++i) image.at(offset + i) = static_cast<std::uint8_t>(text[i]);
}

inline std::uint64_t get(const std::vector<std::uint8_t>& image, std::size_t offset, std::size_t width)
{
    std::uint64_t value = 0;
    // Widening before the shift keeps the bytes above bit 31.
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{image.at(offset + i)} << (8 * i);
    return value;
}

inline std::uint8_t sum(const std::vector<std::uint8_t>& image, std::size_t offset, std::size_t length)
{
    std::uint8_t total = 0;
    for (std::size_t i = 0; i < length; ++i) total = static_cast<std::uint8_t>(total + image.at(offset + i));
    return total;
}

// Sets the byte at checksumOffset so that the covered bytes add up to zero.
inline void fixChecksum(std::vector<std::uint8_t>& image, std::size_t offset, std::size_t length, std::size_t checksumOffset)
{
    // Cleared first so that the old checksum does not count; the byte must lie inside the covered
    // range.
    image.at(checksumOffset) = 0;
    // A sum of 34h stores CCh; a sum of 0 gives 100h, which the cast cuts to 0.
    image.at(checksumOffset) = static_cast<std::uint8_t>(0x100 - sum(image, offset, length));
}

}  // namespace sim::image
