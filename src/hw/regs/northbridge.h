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

// F0x170 + 4 × link: link extended control of a processor link.
struct F0x170 {
    static constexpr std::uint32_t kFunction = 0;
    static constexpr std::uint32_t kOffset = 0x170;
    static constexpr std::uint32_t kStride = 4;
    static constexpr unsigned kGanged = 0;

    static constexpr std::uint32_t offset(int link)
    {
        return kOffset + kStride * static_cast<std::uint32_t>(link);
    }
};

// F0x1A0: HyperTransport link initialisation status (extended configuration space).
struct F0x1A0 {
    static constexpr std::uint32_t kFunction = 0;
    static constexpr std::uint32_t kOffset = 0x1A0;
};

// F2x90: DRAM configuration low.
struct F2x90 {
    static constexpr std::uint32_t kFunction = 2;
    static constexpr std::uint32_t kOffset = 0x90;
    static constexpr unsigned kDimmEccEnable = 19;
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

// F2x94: DRAM configuration high.
struct F2x94 {
    static constexpr std::uint32_t kFunction = 2;
    static constexpr std::uint32_t kOffset = 0x94;
    // Bits 2:0: the memory clock code; bit 3: whether it is valid.
    static constexpr base::BitField kMemClkFreq{2, 0};
    static constexpr unsigned kMemClkFreqVal = 3;
    // Family 10h: bit 8 set for DDR3 memory.
    static constexpr unsigned kDdr3Mode = 8;
};

// F3xD4: clock power/timing control 0, with the northbridge PLL frequency ID.
struct F3xD4 {
    static constexpr std::uint32_t kFunction = 3;
    static constexpr std::uint32_t kOffset = 0xD4;
    // Family 10h: the main PLL frequency ID and whether it is in use.
    static constexpr base::BitField kMainPllOpFreqId{4, 0};
    static constexpr unsigned kMainPllOpFreqIdEn = 5;
    // Family 11h: the northbridge frequency ID and whether it is in use.
    static constexpr base::BitField kNbFid{5, 0};
    static constexpr unsigned kNbFidEn = 6;
};

// F3xDC: clock power/timing control 2.
struct F3xDC {
    static constexpr std::uint32_t kFunction = 3;
    static constexpr std::uint32_t kOffset = 0xDC;
    // Family 11h: the northbridge VID.
    static constexpr base::BitField kNbVid{18, 12};
};

// F4x1E0 + 4k: the northbridge copy of P-state k (extended configuration space), five on
// family 10h, eight on family 11h.
struct F4x1E0 {
    static constexpr std::uint32_t kFunction = 4;
    static constexpr std::uint32_t kOffset = 0x1E0;
    static constexpr std::uint32_t kStride = 4;

    static constexpr base::BitField kCpuFid{5, 0};
    static constexpr base::BitField kCpuDid{8, 6};
    static constexpr base::BitField kCpuVid{15, 9};
    static constexpr unsigned kNbDid = 16;  // family 10h
    static constexpr base::BitField kIddValue{24, 17};
    static constexpr base::BitField kIddDiv{26, 25};
    static constexpr unsigned kPstateEn = 27;
};

// F4x1F4 (family 10h): the northbridge VID of each northbridge divisor.
struct F4x1F4 {
    static constexpr std::uint32_t kFunction = 4;
    static constexpr std::uint32_t kOffset = 0x1F4;
    static constexpr base::BitField kNbVid0{6, 0};   // NbDid 0
    static constexpr base::BitField kNbVid1{13, 7};  // NbDid 1
};

}  // namespace regs
