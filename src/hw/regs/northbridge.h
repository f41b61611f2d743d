#pragma once

#include <cstdint>

#include "base/Bits.h"

// Configuration registers of the processor's northbridge that more than one part of the tool
// names. Node N's northbridge answers on bus 0, device 18h + N, functions 0 to 4; a register is
// named by function and offset as the register descriptions write it ("F3xE8" is offset E8h of
// function 3), with its fields beneath it. The simulator keeps its own names on purpose (see
// sim/driver/SimDriver.h).

namespace regs {

struct Northbridge {
    static constexpr std::uint32_t kBus = 0;
    static constexpr std::uint32_t kFirstDevice = 0x18;

    // The device number of node `node`'s northbridge.
    static constexpr std::uint32_t device(int node)
    {
        return kFirstDevice + static_cast<std::uint32_t>(node);
    }
};

// F3xE8: northbridge capabilities.
struct F3xE8 {
    static constexpr std::uint32_t kFunction = 3;
    static constexpr std::uint32_t kOffset = 0xE8;
    // Bits 13:12: cores of the node - 1 (0: one core, 1: two cores).
    static constexpr base::BitField kCoreCount{13, 12};
    // Bit 29: the package holds two nodes.
    static constexpr unsigned kMultiNode = 29;
    // Bits 31:30: the node's number inside its package.
    static constexpr base::BitField kInternalNode{31, 30};
};

}  // namespace regs
