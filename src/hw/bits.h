#pragma once

#include <concepts>
#include <cstdint>

namespace hw {

// Bits high..low of a register value, shifted down to bit 0; reads like a register
// description ("EAX[11:8]" is bits(eax, 11, 8)).
template <std::unsigned_integral T>
constexpr T bits(T value, unsigned high, unsigned low)
{
    constexpr unsigned width = sizeof(T) * 8;
    const unsigned count = high - low + 1;
    const T mask = count >= width ? static_cast<T>(~T{0}) : static_cast<T>((T{1} << count) - 1);
    return static_cast<T>((value >> low) & mask);
}

// A single bit as a flag.
template <std::unsigned_integral T>
constexpr bool bit(T value, unsigned position)
{
    return bits(value, position, position) != 0;
}

}  // namespace hw
