#pragma once

#include <cstdint>

#include "base/Bits.h"

// Registers of a HyperTransport capability (capability ID 08h), as offsets from the
// capability or, where said, from a link's register base (the capability for link 0, four
// bytes above it for link 1 of a slave interface), with their fields beneath them.

namespace regs {

// The capability dword: ID 08h, the next pointer, the interface type in bits 31:29.
struct HTCapability {
    static constexpr std::uint8_t kId = 0x08;
    // The dword is below this for the two interface types that carry links: 000b slave/primary
    // and 001b host/secondary ...
    static constexpr std::uint32_t kLinkInterfaceLimit = 0x40000000;
    // ... and below this for a slave interface, which has two links.
    static constexpr std::uint32_t kSlaveInterfaceLimit = 0x20000000;
    // Link 1's register base, from the capability.
    static constexpr std::uint32_t kSecondLinkBase = 0x04;
};

// Link control (bits 15:0) and link configuration (31:16), at register base + 4.
struct HTLinkControl {
    static constexpr std::uint32_t kOffset = 0x04;
    // TransOff (bit 7), EndOfChain (6), LinkFail (4): any of them and the link is not in use.
    static constexpr std::uint32_t kInactive = 0xD0;
    static constexpr base::BitField kLinkWidthIn{26, 24};
    static constexpr base::BitField kLinkWidthOut{30, 28};
};

// Link frequency: a host interface's at the capability + 8, a slave interface's at register
// base + 0Ch.
struct HTLinkFrequency {
    static constexpr std::uint32_t kHostOffset = 0x08;
    static constexpr std::uint32_t kSlaveOffset = 0x0C;
    static constexpr base::BitField kFrequency{11, 8};
};

// Processor links only, from the capability.
struct HTLinkType {
    static constexpr std::uint32_t kOffset = 0x18;
};
struct HTLinkFrequencyExtension {
    static constexpr std::uint32_t kOffset = 0x1C;
    static constexpr unsigned kExtension = 0;  // bit 4 of the frequency code
};

}  // namespace regs
