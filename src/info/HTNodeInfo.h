#pragma once

#include <cstdint>
#include <vector>

// One active HyperTransport link of a processor node, as the window shows it.
struct HTLinkInfo {
    std::int32_t widthIn = 0;                 // bits; -1 when reserved or unconnected
    std::int32_t widthOut = 0;                // bits; -1 when reserved or unconnected
    std::int32_t frequency = 0;               // MHz; -1 for a reserved code
    std::int32_t linkIndex = 0;               // 0 to 3
    bool ganged = false;                      // bit 0 of the link's extended control
    std::uint32_t linkControl = 0;            // link control (15:0) and configuration (31:16)
    std::uint32_t linkFrequencyRegister = 0;  // raw, frequency code in bits 11:8
    std::uint32_t extendedControl = 0;        // raw F0x170 + 4 × link; 0 when it cannot be read
    std::uint8_t capabilityOffset = 0;
    std::uint8_t registerBase = 0;
    bool slaveInterface = false;
};

// The active links of one processor node (northbridge 00:(18h + node number)).
struct HTNodeInfo {
    std::int32_t nodeNumber = 0;
    std::int32_t linkCount = 0;
    std::vector<HTLinkInfo> links;  // in the order of the node's capabilities
};
