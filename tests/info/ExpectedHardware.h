#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The speeds and HyperTransport links of the shipped machines, worked out by hand from each
// machine's registers (machines/README.md decodes them register by register).
namespace expected_hardware {

struct MemoryCase {
    std::string machine;
    int nodes;          // northbridges 18h to 18h + nodes - 1, all set up alike
    const char* ecc;    // F2x90 bit 19
    const char* clock;  // F2x94 MemClk by the family's table
    bool ddr3;          // F2x94 bit 8 on family 10h
};

// The memory controller of every node: DIMM ECC and memory clock.
inline std::vector<MemoryCase> shippedMemory()
{
    return {
        {"default", 1, "no", "400 MHz", false},          // MemClk 3, DDR2
        {"family-10h-vask", 1, "no", "400 MHz", false},  // the default machine's northbridge
        {"family-10h-vask20", 1, "no", "400 MHz", false},
        {"family-10h-hx40", 1, "no", "400 MHz", false},
        {"family-10h-mcp55", 1, "no", "400 MHz", false},
        {"family-0fh-rev-e", 1, "no", "200 MHz", false},        // MemClk 0, family 0Fh table
        {"family-0fh-rev-f", 1, "no", "400 MHz", false},        // MemClk 3
        {"family-11h", 1, "no", "314 MHz", false},              // MemClk 2 (333), F3xD4 NbFid 0Eh: row 22
        {"family-10h-two-socket", 2, "yes", "333 MHz", false},  // MemClk 2, DDR2
        {"family-10h-three-socket", 3, "yes", "400 MHz", false},
        {"family-10h-multi-node", 4, "yes", "667 MHz", true},  // MemClk 5, DDR3
        {"family-10h-eight-node", 8, "yes", "533 MHz", true},  // MemClk 4, DDR3
        {"family-10h-numbering", 1, "no", "533 MHz", false},   // MemClk 4, DDR2
        {"family-10h-no-l3", 1, "no", "533 MHz", true},        // MemClk 4, DDR3
    };
}

struct SpeedCase {
    std::string machine;
    unsigned max;                   // MHz: MaxCpuCof of COFVID (C001_0071), or MaxFID on family 0Fh
    std::optional<unsigned> start;  // family 0Fh: StartFID; the others report the current speed
    std::vector<unsigned> current;  // MHz, by position in the CPU list
};

inline std::vector<unsigned> repeated(unsigned mhz, std::size_t count)
{
    return std::vector<unsigned>(count, mhz);
}

// Speeds of every CPU: the current P-state of C001_0063 decoded from its P-state MSR (family 0Fh:
// the current FID of C001_0042), the maximum from each CPU's table.
inline std::vector<SpeedCase> shippedSpeeds()
{
    return {
        {"default", 2300, std::nullopt, {2300, 1800, 2300, 1400}},
        {"family-10h-vask", 2300, std::nullopt, {2300, 1800, 2300, 1400}},
        {"family-10h-vask20", 2300, std::nullopt, {2300, 1800, 2300, 1400}},
        {"family-10h-hx40", 2300, std::nullopt, {2300, 1800, 2300, 1400}},
        {"family-10h-mcp55", 2300, std::nullopt, {2300, 1800, 2300, 1400}},
        {"family-0fh-rev-e", 2200, 800, {2000, 2000}},  // FID 0Ch; MaxFID 0Eh, StartFID 0
        {"family-0fh-rev-f", 0, 2800, {3000, 3000}},    // MaxFID 2Ah: unfused; StartFID 14h
        {"family-11h", 2200, std::nullopt, {2200, 550}},
        {"family-10h-two-socket", 2000, std::nullopt, {2000, 1700, 1000, 2000, 1400, 2000, 2000, 1700}},
        {"family-10h-three-socket",
         2600,
         std::nullopt,
         {2600, 800, 2100, 2600, 1700, 1300, 2600, 2600, 2600, 2600, 2600, 2600, 1300, 1300, 800, 800, 2600,
          2100}},
        // Package 1's P0 runs above the 2100 MHz every core's COFVID reports.
        {"family-10h-multi-node", 2100, std::nullopt, {2100, 1300, 1700, 800,  2100, 2100, 2100, 2100,
                                                       1700, 1700, 1300, 800,  2400, 2400, 2400, 1700,
                                                       800,  2400, 2400, 1700, 2400, 1300, 2400, 2400}},
        {"family-10h-eight-node", 2400, std::nullopt, repeated(2400, 32)},
        // The first CPU is processor 1, in P3.
        {"family-10h-numbering", 3000, std::nullopt, {800, 2300, 3000}},
        {"family-10h-no-l3", 3000, std::nullopt, {2300, 800}},
    };
}

struct Link {
    int index;
    int capability;
    int widthIn, widthOut;  // bits
    int frequency;          // MHz
    bool ganged;            // F0x170 + 4 × index, bit 0
};
using LinkTable = std::map<int, std::vector<Link>>;  // by node number
inline constexpr bool G = true;                      // ganged
inline constexpr bool U = false;                     // unganged

// The processor links of each machine's design sheet: link index = (capability - 80h) / 20h,
// widths from link configuration bits 26:24 and 30:28, frequency from the code in bits 11:8 at
// capability + 8 and the extension bit at capability + 1Ch.
inline const std::vector<Link> kOneLink2000 = {{0, 0x80, 16, 16, 2000, G}};
inline const std::vector<Link> kOneLink1000Unganged = {{0, 0x80, 16, 16, 1000, U}};
inline const std::vector<Link> kThreeSocketOuter = {{1, 0xA0, 16, 16, 2400, G}, {2, 0xC0, 16, 16, 2400, G}};
inline const std::vector<Link> kEightNodeInner = {
    {0, 0x80, 8, 8, 2600, U}, {1, 0xA0, 16, 16, 3200, G}, {2, 0xC0, 8, 8, 3200, U}, {3, 0xE0, 8, 8, 3200, U}};

inline const std::map<std::string, LinkTable> kLinkTables = {
    {"default", {{0, kOneLink2000}}},
    {"family-10h-vask", {{0, kOneLink2000}}},
    {"family-10h-vask20", {{0, kOneLink2000}}},
    {"family-10h-hx40", {{0, kOneLink2000}}},
    {"family-10h-mcp55", {{0, kOneLink2000}}},
    // Family 0Fh has no extended control register: unganged.
    {"family-0fh-rev-e", {{0, kOneLink1000Unganged}}},
    {"family-0fh-rev-f", {{0, kOneLink1000Unganged}}},
    {"family-11h", {{0, {{0, 0x80, 16, 16, 2600, G}}}}},
    // The chipset tunnel's two links are not processor links.
    {"family-10h-two-socket",
     {{0, {{0, 0x80, 16, 16, 1000, G}, {1, 0xA0, 16, 16, 2000, G}}}, {1, {{0, 0x80, 16, 16, 2000, G}}}}},
    {"family-10h-three-socket",
     {{0, {{0, 0x80, 16, 8, 2600, G}, {1, 0xA0, 16, 16, 2400, G}, {2, 0xC0, 16, 16, 2400, G}}},
      {1, kThreeSocketOuter},
      {2, kThreeSocketOuter}}},
    // Node 1 has no active link, so it has no entry; 3000 and 3200 MHz need the extension bit.
    {"family-10h-multi-node",
     {{0, {{0, 0x80, 16, 16, 2600, G}, {1, 0xA0, 8, 8, 3200, U}, {2, 0xC0, 8, 8, 3000, U}}},
      {2, {{0, 0x80, 16, 16, 3200, G}, {1, 0xA0, 8, 8, 3200, U}}},
      {3, {{0, 0x80, 16, 16, 3200, G}, {2, 0xC0, 8, 8, 3000, U}}}}},
    {"family-10h-eight-node",
     {{0,
       {{0, 0x80, 16, 16, 2600, G},
        {1, 0xA0, 16, 16, 3200, G},
        {2, 0xC0, 8, 8, 3200, U},
        {3, 0xE0, 8, 8, 3200, U}}},
      {1, kEightNodeInner},
      {2, kEightNodeInner},
      {3, kEightNodeInner},
      {4, {{1, 0xA0, 16, 16, 3200, G}, {2, 0xC0, 8, 8, 3200, U}, {3, 0xE0, 8, 8, 3200, U}}},
      {5, kEightNodeInner},
      {6, kEightNodeInner},
      {7, kEightNodeInner}}},
    // The link table is keyed by the northbridge's device, 18h: node 0, whatever the topology
    // numbers the node.
    {"family-10h-numbering", {{0, kOneLink2000}}},
    {"family-10h-no-l3", {{0, kOneLink2000}}},
};

}  // namespace expected_hardware
