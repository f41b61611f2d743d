#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace firmware {

// Little-endian field of N bytes at `offset`, or nothing when the field does not lie wholly
// inside the buffer. Firmware data is not trusted: every field read goes through here.
template <typename T>
std::optional<T> readField(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes[offset + i]) << (8 * i));
    return value;
}

}  // namespace firmware
