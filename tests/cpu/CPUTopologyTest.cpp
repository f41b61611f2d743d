/*
 * Builds the topology of simulated machines and compares the whole tree with rows worked out by
 * hand. cpuRows, nodeRows and packageRows flatten the three lists into comparable values in list
 * order and check the back pointers on the way. The parameterised cases pair a machine description
 * with its expected rows and validity; two plain tests cover the APIC ID width and the absent
 * driver. The simulated machine has to be in place before CPUTopologyQVR is constructed, because
 * the constructor does the discovery.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "cpu/CPUTopology.h"
#include "support/OnMachine.h"
#include "support/TopologyMachine.h"

namespace {

// What the tree looks like, list by list, in list order.
struct CpuRow {
    int number;
    int apicId;
    // Counted inside the node, not the package: in the twelve-core case CPU 7 is core 1.
    int core;
    int node;
    bool operator==(const CpuRow&) const = default;
};
struct NodeRow {
    int number;
    // The node's place inside its package, by which a package orders its nodes.
    int internalNumber;
    int package;
    std::vector<int> apicIds;
    bool operator==(const NodeRow&) const = default;
};
struct PackageRow {
    int number;
    std::vector<int> nodes;
    bool operator==(const PackageRow&) const = default;
};

// gtest prints the rows with these operators when a list differs; without them it would show raw
// bytes.
std::ostream& operator<<(std::ostream& out, const CpuRow& row)
{
    return out << "{cpu " << row.number << " apic " << row.apicId << " core " << row.core << " node "
               << row.node << "}";
}
std::ostream& operator<<(std::ostream& out, const NodeRow& row)
{
    out << "{node " << row.number << " internal " << row.internalNumber << " package " << row.package
        << " apic";
    for (int id : row.apicIds) out << ' ' << id;
    return out << "}";
}
std::ostream& operator<<(std::ostream& out, const PackageRow& row)
{
    out << "{package " << row.number << " nodes";
    for (int id : row.nodes) out << ' ' << id;
    return out << "}";
}

// Keeps the order of topology.cpus, which the cases below expect to follow the APIC ID and not the
// processor number.
std::vector<CpuRow> cpuRows(const CPUTopology& topology)
{
    std::vector<CpuRow> rows;
    for (const CPU* cpu : topology.cpus)
        rows.push_back({cpu->number, cpu->apicId, cpu->core, cpu->node->number});
    return rows;
}
std::vector<NodeRow> nodeRows(const CPUTopology& topology)
{
    std::vector<NodeRow> rows;
    for (const Node* node : topology.nodes) {
        NodeRow row{node->number, node->internalNumber, node->package->number, {}};
        for (const CPU* cpu : node->cpus) {
            // A broken link is recorded without ending the loop, so the row comparison still
            // reports the whole tree.
            EXPECT_EQ(cpu->node, node)
                << "CPU " << cpu->apicId << " does not point back at node " << node->number;
            row.apicIds.push_back(cpu->apicId);
        }
        rows.push_back(row);
    }
    return rows;
}
std::vector<PackageRow> packageRows(const CPUTopology& topology)
{
    std::vector<PackageRow> rows;
    for (const Package* package : topology.packages) {
        PackageRow row{package->number, {}};
        for (const Node* node : package->nodes) {
            EXPECT_EQ(node->package, package) << "node " << node->number;
            row.nodes.push_back(node->number);
        }
        rows.push_back(row);
    }
    return rows;
}

// One machine with the tree expected from it. The lists are compared for an invalid topology too,
// so a false valid does not excuse them.
struct TopologyCase {
    // Ends up in the test name, so it must be unique and made of letters, digits and underscores.
    std::string name;
    TopologyMachine machine;
    std::vector<CpuRow> cpus;
    std::vector<NodeRow> nodes;
    std::vector<PackageRow> packages;
    bool valid;
};

// Capability bit 29 marks a package of two nodes; bits 31:30 give the node's number inside it.
constexpr std::uint32_t kMultiNode = 1u << 29;
constexpr std::uint32_t internalNode(std::uint32_t n)
{
    return n << 30;
}

std::vector<TopologyCase> topologyCases()
{
    // In addressSizesEcx, bits 7:0 are the core count less one and bits 15:12 the core-ID size,
    // called S below. 0x2003 means four cores and S = 2, 0x400B twelve cores and S = 4. A size of
    // zero with two cores, as in 0x01, is worked with as S = 1. The expected rows follow the
    // machine in the order CPUs, nodes, packages.
    std::vector<TopologyCase> cases;

    // S = 1 makes APIC ID bit 0 the core, so IDs 0 and 1 share node 0.
    cases.push_back({"Family11hSinglePackageTwoCores",
                     {.signature = kFamily11h, .addressSizesEcx = 0x1001, .processors = identity(2)},
                     {{0, 0, 0, 0}, {1, 1, 1, 0}},
                     {{0, 0, 0, {0, 1}}},
                     {{0, {0}}},
                     true});

    // Before revision F the MSR is not consulted: its clear low-core-bits flag would put the
    // two cores into nodes 0 and 1.
    cases.push_back({"Family0FhRevisionEDualCoreTakesLowCoreBitsAsSet",
                     {.signature = kFamily0FhRevisionE,
                      .addressSizesEcx = 0x01,
                      .processors = identity(2),
                      .lowCoreBits = false},
                     {{0, 0, 0, 0}, {1, 1, 1, 0}},
                     {{0, 0, 0, {0, 1}}},
                     {{0, {0}}},
                     true});

    // From revision F it is: W = 4, S = 1, core in APIC ID bit 3.
    cases.push_back({"Family0FhRevisionFReadsLowCoreBits",
                     {.signature = kFamily0FhRevisionF,
                      .addressSizesEcx = 0x01,
                      .processors = {{0, 0}, {1, 8}},
                      .lowCoreBits = false},
                     {{0, 0, 0, 0}, {1, 8, 1, 0}},
                     {{0, 0, 0, {0, 8}}},
                     {{0, {0}}},
                     true});

    // With S = 2 and the core in the low bits, APIC ID 5, 101b, is core 1 of node 1. Without the
    // multi-node flag a node is a package of its own.
    cases.push_back({"Family10hTwoSocketsLowCoreBits",
                     {.signature = kFamily10h,
                      .addressSizesEcx = 0x2003,
                      .processors = identity(8),
                      .lowCoreBits = true,
                      .wideApicIds = true},
                     {{0, 0, 0, 0},
                      {1, 1, 1, 0},
                      {2, 2, 2, 0},
                      {3, 3, 3, 0},
                      {4, 4, 0, 1},
                      {5, 5, 1, 1},
                      {6, 6, 2, 1},
                      {7, 7, 3, 1}},
                     {{0, 0, 0, {0, 1, 2, 3}}, {1, 0, 1, {4, 5, 6, 7}}},
                     {{0, {0}}, {1, {1}}},
                     true});

    // W = 4, S = 2: the core in APIC ID bits 3:2, the node in bits 1:0, so the APIC order
    // alternates between the nodes.
    cases.push_back({"Family10hTwoSocketsHighCoreBits",
                     {.signature = kFamily10h,
                      .addressSizesEcx = 0x2003,
                      .processors = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 1}, {5, 5}, {6, 9}, {7, 13}},
                      .lowCoreBits = false},
                     {{0, 0, 0, 0},
                      {4, 1, 0, 1},
                      {1, 4, 1, 0},
                      {5, 5, 1, 1},
                      {2, 8, 2, 0},
                      {6, 9, 2, 1},
                      {3, 12, 3, 0},
                      {7, 13, 3, 1}},
                     {{0, 0, 0, {0, 4, 8, 12}}, {1, 0, 1, {1, 5, 9, 13}}},
                     {{0, {0}}, {1, {1}}},
                     true});

    // Twelve cores, two nodes in one package. Node 0's northbridge says D = 1, so cores 0 to 5
    // land in node 1 (internal number 0) and cores 6 to 11 in node 0 (internal number 1); the
    // package lists its nodes by internal number.
    {
        // Twelve cores in two nodes make six the dividing line. APIC ID 3 is below it, keeps core
        // 3 and goes to node D = 1. APIC ID 7 is not, becomes core 7 - 6 = 1 and goes to the other
        // node, 0.
        TopologyCase multiNode{"Family10hMultiNodePackageTwelveCores",
                               {.signature = kFamily10h,
                                .addressSizesEcx = 0x400B,
                                .processors = identity(12),
                                .lowCoreBits = true,
                                .wideApicIds = true,
                                .capabilities = {{0, kMultiNode | internalNode(1)}, {1, kMultiNode}}},
                               {},
                               {{0, 1, 0, {6, 7, 8, 9, 10, 11}}, {1, 0, 0, {0, 1, 2, 3, 4, 5}}},
                               {{0, {1, 0}}},
                               true};
        // The core number restarts in the second half, hence i % 6; the first half belongs to node
        // 1.
        for (int i = 0; i < 12; ++i) multiNode.cpus.push_back({i, i, i % 6, i < 6 ? 1 : 0});
        cases.push_back(multiNode);
    }

    // Two multi-node packages of four cores. The second package (P = 1) takes its D from the
    // northbridge at 18h + 2 (D = 0 there, unlike 18h + 1) and pairs nodes 2 and 3.
    cases.push_back({"Family10hTwoMultiNodePackages",
                     {.signature = kFamily10h,
                      .addressSizesEcx = 0x2003,
                      .processors = identity(8),
                      .lowCoreBits = true,
                      .wideApicIds = true,
                      .capabilities = {{0, kMultiNode},
                                       {1, kMultiNode | internalNode(1)},
                                       {2, kMultiNode},
                                       {3, kMultiNode | internalNode(1)}}},
                     {{0, 0, 0, 0},
                      {1, 1, 1, 0},
                      {2, 2, 0, 1},
                      {3, 3, 1, 1},
                      {4, 4, 0, 2},
                      {5, 5, 1, 2},
                      {6, 6, 0, 3},
                      {7, 7, 1, 3}},
                     {{0, 0, 0, {0, 1}}, {1, 1, 0, {2, 3}}, {2, 0, 1, {4, 5}}, {3, 1, 1, {6, 7}}},
                     {{0, {0, 1}}, {1, {2, 3}}},
                     true});

    // One core: NC / 2 is zero. The core stays 0 and, being "at least zero", flips D.
    cases.push_back({"Family10hMultiNodeReportingOneCore",
                     {.signature = kFamily10h,
                      .addressSizesEcx = 0x0000,
                      .processors = identity(1),
                      .lowCoreBits = true,
                      .capabilities = {{0, kMultiNode}, {1, kMultiNode}}},
                     {{0, 0, 0, 1}},
                     {{1, 0, 0, {0}}},
                     {{0, {1}}},
                     true});

    // Processor 0 cannot be bound; the package still reports both cores.
    cases.push_back(
        {"AffinityExcludingProcessorZero",
         {.signature = kFamily11h, .addressSizesEcx = 0x1001, .processors = identity(2), .affinity = 0b10},
         {{1, 1, 1, 0}},
         {{0, 0, 0, {1}}},
         {{0, {0}}},
         true});

    // Rule A reads nothing through the driver, so an absent driver does not matter.
    cases.push_back({"Family06hEveryCpuItsOwnNodeAndPackage",
                     {.signature = kFamily06h,
                      .addressSizesEcx = 0,
                      .processors = {{0, 0}, {1, 2}},
                      .driverPresent = false},
                     {{0, 0, 0, 0}, {1, 2, 0, 2}},
                     {{0, 0, 0, {0}}, {2, 0, 2, {2}}},
                     {{0, {0}}, {2, {2}}},
                     true});

    // Rule E: a zero core-ID size with two cores reported counts as one bit.
    cases.push_back(
        {"UnclassifiedFamilyWidensCoreIdSize",
         {.signature = kFamily13h, .addressSizesEcx = 0x0001, .processors = identity(2), .lowCoreBits = true},
         {{0, 0, 0, 0}, {1, 1, 1, 0}},
         {{0, 0, 0, {0, 1}}},
         {{0, {0}}},
         true});

    // 0x1003 claims four cores while two processors exist. The tree is still built from the two,
    // and the shortfall shows in isValid().
    cases.push_back({"PackageReportingMoreCoresThanFoundIsInvalid",
                     {.signature = kFamily11h, .addressSizesEcx = 0x1003, .processors = identity(2)},
                     {{0, 0, 0, 0}, {1, 1, 1, 0}},
                     {{0, 0, 0, {0, 1}}},
                     {{0, {0}}},
                     false});

    // Nothing to start from: no first CPU.
    cases.push_back(
        {"NoProcessorReportedIsInvalid",
         {.signature = kFamily11h, .addressSizesEcx = 0x1001, .processors = identity(2), .reported = 0},
         {},
         {},
         {},
         false});

    return cases;
}

// gtest finds this when it describes a parameter, which keeps a failing case down to its name.
void PrintTo(const TopologyCase& topologyCase, std::ostream* out)
{
    *out << topologyCase.name;
}

// The instantiation below runs as Machines/TopologyDiscovery, which keeps it apart from the plain
// tests named TopologyDiscovery.
class TopologyDiscovery : public testing::TestWithParam<TopologyCase> {};

TEST_P(TopologyDiscovery, BuildsTheTree)
{
    const TopologyCase& expected = GetParam();
    // Has to precede the topology, whose constructor reads the machine, and outlives it because
    // locals are destroyed in reverse order.
    support::OnMachine simulated(expected.machine.build());
    CPUTopologyQVR topology;
    EXPECT_THAT(cpuRows(topology), testing::ElementsAreArray(expected.cpus));
    EXPECT_THAT(nodeRows(topology), testing::ElementsAreArray(expected.nodes));
    EXPECT_THAT(packageRows(topology), testing::ElementsAreArray(expected.packages));
    EXPECT_EQ(topology.isValid(), expected.valid);
}

INSTANTIATE_TEST_SUITE_P(Machines, TopologyDiscovery, testing::ValuesIn(topologyCases()),
                         [](const auto& info) { return info.param.name; });

// APIC IDs are 8 bits wide only when F3x68 bits 18 and 17 are both set. With 4-bit IDs,
// S = 2 and L clear, APIC ID 4 is core 1 of node 0; with 8-bit IDs it would be core 0 of node 4.
TEST(TopologyDiscovery, OneApicWidthBitLeavesFourBitIds)
{
    // Bit 17 and bit 18 are set alone in turn, so a decoder that looked at just one of them would
    // fail in one of the passes.
    for (std::uint32_t control : {std::uint32_t{1} << 17, std::uint32_t{1} << 18}) {
        // APIC ID 4 is 0100b: bits 3:2 hold core 1 and bits 1:0 node 0.
        TopologyMachine description{.signature = kFamily10h,
                                    .addressSizesEcx = 0x2001,
                                    .processors = {{0, 0}, {1, 4}},
                                    .lowCoreBits = false};
        sim::Machine machine = description.build();
        // Replaces the whole register in function 3 of node 0's northbridge after build(), so that
        // a single bit is set. at() throws if build() made no such function.
        base::storeLittle(machine.pci.at({0, 0x18, 3}).data(), 0x68, control);
        support::OnMachine simulated(machine);
        CPUTopologyQVR topology;
        EXPECT_THAT(cpuRows(topology), testing::ElementsAre(CpuRow{0, 0, 0, 0}, CpuRow{1, 4, 1, 0}))
            << std::hex << control;
    }
}

TEST(TopologyDiscovery, AbsentDriverFailsTheFamiliesThatNeedIt)
{
    // Family 06h is left out because it reads nothing through the driver, as its case above shows.
    for (std::uint32_t signature : {kFamily0FhRevisionE, kFamily10h, kFamily11h, kFamily13h}) {
        TopologyMachine machine{.signature = signature,
                                .addressSizesEcx = 0x1001,
                                .processors = identity(2),
                                .lowCoreBits = true,
                                .driverPresent = false};
        support::OnMachine simulated(machine.build());
        try {
            CPUTopologyQVR topology;
            // Reached when the constructor returns normally. An exception of an unrelated type
            // passes the handler, and gtest reports it as a failure.
            ADD_FAILURE() << std::hex << signature << ": no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "QVR Tools Driver failed to load.") << std::hex << signature;
        }
        // An object whose constructor throws gets no destructor call, so handles opened on the way
        // have to be released already.
        EXPECT_EQ(simulated.sim().openHandleCount(), 0u) << std::hex << signature;
    }
}

}  // namespace
