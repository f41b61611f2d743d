#pragma once

#include <cstdint>

#include "base/Bits.h"

// The standard PCI configuration header registers the tool walks, with their fields.

namespace regs {

// Offset 34h: the first capability of a function's list (8 bits; the low two bits are
// reserved, capabilities lie on dword boundaries above the 64-byte header).
struct CapabilitiesPointer {
    static constexpr std::uint32_t kOffset = 0x34;
    static constexpr std::uint32_t kDwordMask = 0xFC;
    static constexpr std::uint32_t kFirstCapability = 0x40;
};

// The first dword of every capability.
struct CapabilityHeader {
    static constexpr base::BitField kId{7, 0};
    static constexpr base::BitField kNextPointer{15, 8};
};

}  // namespace regs
