/*
 * Stores and loads integers in a byte vector, lowest byte first, and computes checksums over it.
 * The integer accessors call checkField before touching the raw data pointer, while text and sums
 * rely on at(). Nothing here grows the image, so it must have its full size first, and fixChecksum
 * must follow the last change to the bytes it covers.
 */
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/LittleEndian.h"

namespace sim::image {

// Little-endian fields of firmware images under construction, bounds-checked (a field outside the
// image throws std::out_of_range), and the 8-bit sums firmware tables carry.

inline void checkField(const std::vector<std::uint8_t>& image, std::size_t offset, std::size_t width)
{
    if (!base::fits(image.size(), offset, width)) throw std::out_of_range("field outside the firmware image");
}

template <std::unsigned_integral T>
void put(std::vector<std::uint8_t>& image, std::size_t offset, T value)
{
    checkField(image, offset, sizeof(T));
    base::storeLittle(image.data(), offset, value);
}
// Converts the argument first, so a plain int literal, which put refuses as signed, is written
// with the named width.
inline void put16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value)
{
    put(image, offset, value);
}
inline void put32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value)
{
    put(image, offset, value);
}
inline void put64(std::vector<std::uint8_t>& image, std::size_t offset, std::uint64_t value)
{
    put(image, offset, value);
}

inline void putText(std::vector<std::uint8_t>& image, std::size_t offset, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) image.at(offset + i) = static_cast<std::uint8_t>(text[i]);
}

template <std::unsigned_integral T>
T get(const std::vector<std::uint8_t>& image, std::size_t offset)
{
    checkField(image, offset, sizeof(T));
    return base::loadLittle<T>(image.data(), offset);
}

inline std::uint8_t sum(const std::vector<std::uint8_t>& image, std::size_t offset, std::size_t length)
{
    std::uint8_t total = 0;
    for (std::size_t i = 0; i < length; ++i) total = static_cast<std::uint8_t>(total + image.at(offset + i));
    return total;
}

// Sets the byte at checksumOffset so that the covered bytes add up to zero.
inline void fixChecksum(std::vector<std::uint8_t>& image, std::size_t offset, std::size_t length,
                        std::size_t checksumOffset)
{
    // The old checksum must not enter the sum. If the other bytes add up to 37h, the byte becomes
    // C9h; if they add up to 0, 100h is cut to 0.
    image.at(checksumOffset) = 0;
    image.at(checksumOffset) = static_cast<std::uint8_t>(0x100 - sum(image, offset, length));
}

}  // namespace sim::image
