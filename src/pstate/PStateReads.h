#pragma once

#include <concepts>
#include <cstdint>
#include <optional>

#include "base/Bits.h"

class SystemAccessor;
struct CPU;

// Register reads of the P-state models through the hub, for one CPU, and the decoding of
// their code fields. A CPU without an accessor of the kind counts as a failed read.
namespace pstate_reads {

// The MSR of the CPU, or none when it cannot be read.
std::optional<std::uint64_t> readMsr(SystemAccessor& hub, const CPU& cpu, std::uint32_t msr);

// A legacy configuration register of the CPU's northbridge. A failed read is not told apart:
// it gives zero, and the caller decodes that.
std::uint32_t readNorthbridge(SystemAccessor& hub, const CPU& cpu, std::uint32_t function,
                              std::uint32_t offset);

// An extended configuration register (segment 0) of the CPU's northbridge, or none when it
// cannot be read.
std::optional<std::uint32_t> readNorthbridgeExt(SystemAccessor& hub, const CPU& cpu, std::uint32_t function,
                                                std::uint32_t offset);

// A code field (8 bits at most) of a register value.
template <std::unsigned_integral T>
constexpr std::uint8_t code(T value, base::BitField field)
{
    return static_cast<std::uint8_t>(base::bits(value, field));
}

}  // namespace pstate_reads
