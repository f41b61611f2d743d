#pragma once

#include <cstdint>

namespace base {

// MSR values and 64-bit physical addresses travel as two 32-bit halves: high (bits 63:32)
// and low (bits 31:0).

constexpr std::uint32_t highHalf(std::uint64_t value)
{
    return static_cast<std::uint32_t>(value >> 32);
}

constexpr std::uint32_t lowHalf(std::uint64_t value)
{
    return static_cast<std::uint32_t>(value);
}

constexpr std::uint64_t joinHalves(std::uint32_t high, std::uint32_t low)
{
    return (std::uint64_t{high} << 32) | low;
}

}  // namespace base
