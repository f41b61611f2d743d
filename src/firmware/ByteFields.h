#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/LittleEndian.h"

namespace firmware {

// Little-endian field at `offset`, or nothing when the field does not lie wholly inside the
// buffer. Firmware data is not trusted: every field read goes through here.
template <std::unsigned_integral T>
std::optional<T> readField(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
    return platform::loadLittle<T>(bytes.data(), offset);
}

}  // namespace firmware
