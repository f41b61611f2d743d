#pragma once

#include <cstdint>
#include <optional>

class SystemAccessor;
struct CPU;

// The P-state a family 10h or 11h CPU runs now: the number in P-state status (C001_0063h) and
// the value of that P-state's MSR, read through the hub's MSR accessor of `cpu`. None when
// either MSR cannot be read, or when the status names a P-state beyond the family's `count`
// registers (status has three bits; family 10h has five P-states).
struct CurrentPState {
    std::uint8_t number;
    std::uint64_t value;

    static std::optional<CurrentPState> read(SystemAccessor& hub, const CPU& cpu, unsigned count);
};
