#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/ProviderRig.h"
#include "sim/launcher/MachineCatalog.h"

// The provider's texts on the shipped machines, worked out from each machine's registers
// (machines/README.md decodes them register by register).
namespace {

sim::Machine shipped(const std::string& name)
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR}).load(name).machine;
}

struct MemoryCase {
    std::string machine;
    int nodes;          // northbridges 18h to 18h + nodes - 1, all set up alike
    const char* ecc;    // F2x90 bit 19
    const char* clock;  // F2x94 MemClk by the family's table
    bool ddr3;          // F2x94 bit 8 on family 10h
};

TEST(ShippedMachines, MemoryTextsOfEveryNode)
{
    const MemoryCase cases[] = {
        {"default", 1, "no", "400 MHz", false},                 // MemClk 3, DDR2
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
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.machine);
        ProviderRig rig(shipped(c.machine));
        SystemInfoProvider& p = rig.provider();
        for (int node = 0; node < c.nodes; ++node) {
            EXPECT_EQ(p.dimmEccText(node), QString::fromLatin1(c.ecc)) << "node " << node;
            EXPECT_EQ(p.memoryClockText(node), QString::fromLatin1(c.clock)) << "node " << node;
        }
        EXPECT_EQ(p.ddr3Detected, c.ddr3);
    }
}

}  // namespace
