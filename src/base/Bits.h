#pragma once

#include <concepts>
#include <cstdint>

namespace base {

// A field of a register: bits high..low, as a register description writes it ("EAX[11:8]").
struct BitField {
    unsigned high;
    unsigned low;
};

// Bits high..low of a register value, shifted down to bit 0; reads like a register
// description ("EAX[11:8]" is bits(eax, 11, 8)). Bits beyond the value's width read as zero.
template <std::unsigned_integral T>
constexpr T bits(T value, unsigned high, unsigned low)
{
    constexpr unsigned width = sizeof(T) * 8;
    if (low >= width || high < low) return 0;
    const unsigned count = high - low + 1;
    const T mask = count >= width ? static_cast<T>(~T{0}) : static_cast<T>((T{1} << count) - 1);
    return static_cast<T>((value >> low) & mask);
}

template <std::unsigned_integral T>
constexpr T bits(T value, BitField field)
{
    return bits(value, field.high, field.low);
}

// A single bit as a flag.
template <std::unsigned_integral T>
constexpr bool bit(T value, unsigned position)
{
    return bits(value, position, position) != 0;
}

// The value with one bit set.
template <std::unsigned_integral T>
constexpr T withBit(T value, unsigned position)
{
    return position < sizeof(T) * 8 ? static_cast<T>(value | (T{1} << position)) : value;
}

}  // namespace base
