/*
 * Loads simulated machines by name, builds a provider over each and compares its memory, speed and
 * HyperTransport answers with expected values. Table-driven tests walk whole sets of machines,
 * while the others pin one rule on one or two named machines. Each machine gets a rig of its own,
 * so a register made to fail or a list of recorded requests stays with the test step that set it
 * up.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "info/ExpectedHardware.h"
#include "info/ProviderRig.h"
#include "sim/launcher/MachineCatalog.h"

// The provider's texts and HyperTransport table on the shipped machines, worked out from each machine's
// registers (machines/README.md decodes them register by register).
namespace {

using namespace expected_hardware;

sim::Machine shipped(const std::string& name)
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR}).load(name).machine;
}

TEST(ShippedMachines, MemoryTextsOfEveryNode)
{
    for (const MemoryCase& c : shippedMemory()) {
        SCOPED_TRACE(c.machine);
        ProviderRig rig(shipped(c.machine));
        SystemInfoProvider& p = rig.provider();
        // A case holds one ECC text and one clock text, so every node of the machine must give the
        // same pair.
        for (int node = 0; node < c.nodes; ++node) {
            EXPECT_EQ(p.dimmEccText(node), QString::fromLatin1(c.ecc)) << "node " << node;
            EXPECT_EQ(p.memoryClockText(node), QString::fromLatin1(c.clock)) << "node " << node;
        }
        EXPECT_EQ(p.ddr3Detected, c.ddr3);
    }
}

// Speeds of every CPU, read on that CPU.
TEST(ShippedMachines, SpeedTextsOfEveryCpu)
{
    const std::vector<SpeedCase> cases = shippedSpeeds();
    const auto mhz = [](unsigned value) { return QStringLiteral("%1 MHz").arg(value); };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.machine);
        ProviderRig rig(shipped(c.machine));
        SystemInfoProvider& p = rig.provider();
        // The loop indexes c.current by CPU position, so a provider that reported more CPUs than
        // the case lists would read past its end. The assertion stops the test before that.
        ASSERT_EQ(p.cpuCount(), static_cast<int>(c.current.size()));
        for (int cpu = 0; cpu < p.cpuCount(); ++cpu) {
            SCOPED_TRACE(cpu);
            const unsigned current = c.current[static_cast<std::size_t>(cpu)];
            EXPECT_EQ(p.currentSpeedText(cpu), mhz(current));
            EXPECT_EQ(p.maxSpeedText(cpu), mhz(c.max));
            // A case without a start value expects startup speed to equal this CPU's current
            // speed. A given start value holds for all CPUs of the machine.
            EXPECT_EQ(p.startupSpeedText(cpu), mhz(c.start.value_or(current)));
        }
        // The first CPU is the default.
        EXPECT_EQ(p.currentSpeedText(), mhz(c.current.front()));
        // Outside the CPU list there is nothing to read.
        EXPECT_EQ(p.currentSpeedText(p.cpuCount()), QStringLiteral("0 MHz"));
        EXPECT_EQ(p.maxSpeedText(-1), QStringLiteral("0 MHz"));
    }
}

// Each CPU's speed is read on that CPU, through the hub's accessors of it; nothing stays bound
// to the last CPU read.
TEST(ShippedMachines, SpeedsAreReadOnTheirOwnCpu)
{
    constexpr char kMsrRead[] = "0xFFF02804";
    ProviderRig rig(shipped("family-10h-two-socket"));
    SystemInfoProvider& p = rig.provider();
    // Position 6 comes before 0 so that a binding left over from 6 would show up as a wrong CPU
    // number in the second round.
    for (int cpu : {6, 0}) {
        // Drops the requests recorded while the rig was built and in the previous round, leaving
        // only those of the read below.
        rig.machine().clearRecords();
        p.currentSpeedText(cpu);
        const auto requests = rig.machine().requests();
        // Requests carry the CPU's number, not its position in the topology, so the position is
        // translated first. The machine needs at least seven CPUs for position 6 to exist.
        const int number = (*std::next(rig.topology().cpus.begin(), cpu))->number;
        // An empty record would let the loop below pass without checking a single request.
        EXPECT_FALSE(requests.empty());
        for (const auto& request : requests) {
            if (request.code != kMsrRead) continue;
            EXPECT_EQ(request.cpu, number) << "speed of position " << cpu;
        }
    }
}

// When the present point cannot be read, the speeds that depend on it read 0 MHz.
TEST(ShippedMachines, UnreadableStatusGivesZeroSpeeds)
{
    {
        ProviderRig rig(shipped("default"));
        // Set after the rig is built, so the failure cannot affect what was read during
        // construction.
        rig.machine().driver().failMsr(0xC0010063);  // P-state status
        EXPECT_EQ(rig.provider().currentSpeedText(), QStringLiteral("0 MHz"));
        EXPECT_EQ(rig.provider().startupSpeedText(), QStringLiteral("0 MHz"));
        EXPECT_EQ(rig.provider().maxSpeedText(), QStringLiteral("2300 MHz"));  // read with the table
    }
    // The same rule with a different status register: the current and startup speeds fall to zero,
    // while the maximum stays at 2200 MHz.
    ProviderRig rig(shipped("family-0fh-rev-e"));
    rig.machine().driver().failMsr(0xC0010042);  // FID/VID status
    EXPECT_EQ(rig.provider().currentSpeedText(), QStringLiteral("0 MHz"));
    EXPECT_EQ(rig.provider().startupSpeedText(), QStringLiteral("0 MHz"));
    EXPECT_EQ(rig.provider().maxSpeedText(), QStringLiteral("2200 MHz"));
}

TEST(ShippedMachines, HyperTransportTableHasAnEntryPerNodeWithLinksInNodeOrder)
{
    for (const auto& [machine, table] : kLinkTables) {
        SCOPED_TRACE(machine);
        ProviderRig rig(shipped(machine));
        const SystemInfoProvider& p = rig.provider();
        // The iterator below advances once per table row, so equal sizes keep it from running past
        // the last entry.
        ASSERT_EQ(p.htNodes.size(), table.size());
        auto entry = p.htNodes.begin();
        for (const auto& [nodeNumber, links] : table) {
            SCOPED_TRACE(nodeNumber);
            EXPECT_EQ(entry->nodeNumber, nodeNumber);
            // Compares addresses: the lookup must return the stored entry itself, not a copy.
            EXPECT_EQ(p.htNode(nodeNumber), &*entry);
            EXPECT_EQ(entry->linkCount, static_cast<int>(links.size()));
            ASSERT_EQ(entry->links.size(), links.size());
            for (std::size_t i = 0; i < links.size(); ++i) {
                const HTLinkInfo& actual = entry->links[i];
                const Link& expected = links[i];
                SCOPED_TRACE(expected.index);
                EXPECT_EQ(actual.linkIndex, expected.index);
                EXPECT_EQ(actual.capabilityOffset, expected.capability);
                EXPECT_EQ(actual.registerBase, expected.capability);  // link 0 of a host interface
                EXPECT_FALSE(actual.slaveInterface);
                EXPECT_EQ(actual.widthIn, expected.widthIn);
                EXPECT_EQ(actual.widthOut, expected.widthOut);
                EXPECT_EQ(actual.frequency, expected.frequency);
                EXPECT_EQ(actual.ganged, expected.ganged);
                // A ganged link is expected to hold 1 here and an unganged one 0, so this field
                // must agree with the ganged flag.
                EXPECT_EQ(actual.extendedControl, expected.ganged ? 1u : 0u);
            }
            ++entry;
        }
    }
}

// Node 1 has no entry, so in a list ordered by node the entry of node 2 lies at index 1 at the
// latest, and a lookup by position would miss it. Callers get a null pointer for a node without an
// entry and for a negative number.
TEST(ShippedMachines, NodesWithoutLinksAreLookedUpByNumberNotPosition)
{
    ProviderRig rig(shipped("family-10h-multi-node"));
    const SystemInfoProvider& p = rig.provider();
    EXPECT_EQ(p.htNode(1), nullptr);
    ASSERT_NE(p.htNode(2), nullptr);
    EXPECT_EQ(p.htNode(2)->nodeNumber, 2);
    EXPECT_EQ(p.htNode(2)->links.front().frequency, 3200);
    EXPECT_EQ(p.htNode(4), nullptr);
    EXPECT_EQ(p.htNode(-1), nullptr);
}

TEST(ShippedMachines, LinkRegistersAreKeptRaw)
{
    // Default machine, 00:18.0: link control at 84h, link frequency at 88h.
    ProviderRig rig(shipped("default"));
    const HTLinkInfo& link = rig.provider().htNodes.at(0).links.at(0);
    // Whole 32-bit values are compared, so clearing or shifting a set bit before storing would
    // fail here.
    EXPECT_EQ(link.linkControl, 0x11110020u);
    EXPECT_EQ(link.linkFrequencyRegister, 0x00350B60u);
}

}  // namespace
