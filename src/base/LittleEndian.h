#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace base {

// Fields of driver requests, of the device transport and of firmware images are little-endian
// and packed with no gaps. These read and write one such field at a byte offset, whatever the
// host byte order. They do not check bounds: callers keep offsets inside their buffers (fixed
// layouts), or read untrusted bytes through ByteReader.

template <std::unsigned_integral T>
void storeLittle(void* buffer, std::size_t offset, T value)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer) + offset;
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <std::unsigned_integral T>
T loadLittle(const void* buffer, std::size_t offset)
{
    const auto* bytes = static_cast<const std::uint8_t*>(buffer) + offset;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>(value | (T{bytes[i]} << (8 * i)));
    return value;
}

// Whether `length` bytes from `offset` lie inside a buffer of `size` bytes; never overflows.
constexpr bool fits(std::size_t size, std::size_t offset, std::size_t length)
{
    return offset <= size && size - offset >= length;
}

}  // namespace base
