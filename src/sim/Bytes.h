#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace sim {

// Request buffers are little-endian byte arrays with fields at fixed offsets; the simulated
// driver reads and writes them through these two helpers only.
static_assert(std::endian::native == std::endian::little, "the request layouts are little-endian");

template <typename T>
T load(const std::uint8_t* buffer, std::size_t offset)
{
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

template <typename T>
void store(std::uint8_t* buffer, std::size_t offset, T value)
{
    std::memcpy(buffer + offset, &value, sizeof value);
}

// Bits high..low of a register value, as register descriptions name them.
constexpr std::uint64_t bits(std::uint64_t value, unsigned high, unsigned low)
{
    const unsigned width = high - low + 1;
    const std::uint64_t mask = width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    return (value >> low) & mask;
}

}  // namespace sim
