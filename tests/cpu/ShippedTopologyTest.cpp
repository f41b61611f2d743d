#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cpu/CPUTopology.h"
#include "sim/launcher/MachineCatalog.h"
#include "support/OnMachine.h"

// Every shipped machine walked through the real topology discovery. The expected trees are
// worked out from each machine's design (APIC IDs, core-ID size, northbridge capability
// registers), not taken from the discovery.
namespace {

struct ExpectedNode {
    int number;
    int internalNumber;
    int package;
    std::vector<int> processors;  // operating-system numbers, in APIC ID order
    std::vector<int> apicIds;
    std::vector<int> cores;
    bool operator==(const ExpectedNode&) const = default;
};

std::ostream& operator<<(std::ostream& out, const std::vector<int>& values)
{
    for (int v : values) out << ' ' << v;
    return out;
}
std::ostream& operator<<(std::ostream& out, const ExpectedNode& node)
{
    return out << "{node " << node.number << " internal " << node.internalNumber << " package "
               << node.package << " processors" << node.processors << " apic" << node.apicIds << " cores"
               << node.cores << "}";
}

std::vector<int> run(int first, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(first + i);
    return values;
}

// A node of `count` cores numbered from 0, whose processors and APIC IDs are consecutive.
ExpectedNode node(int number, int internal, int package, int firstProcessor, int firstApicId, int count)
{
    return {number, internal, package, run(firstProcessor, count), run(firstApicId, count), run(0, count)};
}

struct ExpectedTopology {
    std::vector<ExpectedNode> nodes;           // in node-number order
    std::map<int, std::vector<int>> packages;  // package number -> node numbers by internal number
};

std::map<std::string, ExpectedTopology> expectedTopologies()
{
    std::map<std::string, ExpectedTopology> expected;
    expected["default"] = {{node(0, 0, 0, 0, 0, 4)}, {{0, {0}}}};
    expected["family-0fh-rev-e"] = {{node(0, 0, 0, 0, 0, 2)}, {{0, {0}}}};
    expected["family-0fh-rev-f"] = {{node(0, 0, 0, 0, 0, 2)}, {{0, {0}}}};
    expected["family-11h"] = {{node(0, 0, 0, 0, 0, 2)}, {{0, {0}}}};
    expected["family-10h-no-l3"] = {{node(0, 0, 0, 0, 0, 2)}, {{0, {0}}}};
    // The default machine's processors on each SMBus south bridge.
    expected["family-10h-vask"] = expected["default"];
    expected["family-10h-vask20"] = expected["default"];
    expected["family-10h-hx40"] = expected["default"];
    expected["family-10h-mcp55"] = expected["default"];
    expected["family-10h-two-socket"] = {{node(0, 0, 0, 0, 0, 4), node(1, 0, 1, 4, 4, 4)},
                                         {{0, {0}}, {1, {1}}}};
    // Six cores per die, core-ID size 3: each socket's APIC IDs start at a multiple of 8.
    expected["family-10h-three-socket"] = {
        {node(0, 0, 0, 0, 0, 6), node(1, 0, 1, 6, 8, 6), node(2, 0, 2, 12, 16, 6)},
        {{0, {0}}, {1, {1}}, {2, {2}}}};
    // Twelve cores per package, core-ID size 4: package p has APIC IDs 16p to 16p + 11; the
    // cores from NC / 2 = 6 on belong to the package's second die and count from 0 again.
    expected["family-10h-multi-node"] = {
        {node(0, 0, 0, 0, 0, 6), node(1, 1, 0, 6, 6, 6), node(2, 0, 1, 12, 16, 6), node(3, 1, 1, 18, 22, 6)},
        {{0, {0, 1}}, {1, {2, 3}}}};
    ExpectedTopology eight;
    for (int n = 0; n < 8; ++n)
        eight.nodes.push_back(node(n, n % 2, n / 2, 4 * n, 16 * (n / 2) + 4 * (n % 2), 4));
    for (int p = 0; p < 4; ++p) eight.packages[p] = {2 * p, 2 * p + 1};
    expected["family-10h-eight-node"] = eight;
    // APIC IDs 4 to 7 with core-ID size 2 decode as node and package 1; processor 0 (APIC
    // ID 4) is outside the affinity mask, so cores 1 to 3 are found.
    expected["family-10h-numbering"] = {{{1, 0, 1, {1, 2, 3}, {5, 6, 7}, {1, 2, 3}}}, {{1, {1}}}};
    return expected;
}

// The machines the tool refuses at start-up, before or while discovering the topology.
const std::vector<std::string> kRefusals = {"family-13h", "no-driver", "other-vendor"};

sim::MachineCatalog catalog()
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR});
}

TEST(ShippedTopology, EveryMachineThatStartsHasAnExpectedTree)
{
    const auto expected = expectedTopologies();
    for (const auto& entry : catalog().list()) {
        const bool refused = std::find(kRefusals.begin(), kRefusals.end(), entry.name) != kRefusals.end();
        EXPECT_NE(refused, expected.contains(entry.name))
            << entry.name << " needs a row in the expected table";
    }
}

TEST(ShippedTopology, DiscoveryFindsThePackagesNodesAndCoresOfTheDesign)
{
    for (const auto& [name, want] : expectedTopologies()) {
        SCOPED_TRACE(name);
        const support::OnMachine machine(catalog().load(name).machine);
        const CPUTopologyQVR topology;
        EXPECT_TRUE(topology.isValid());
        std::vector<ExpectedNode> nodes;
        for (const Node* n : topology.nodes) {
            ExpectedNode found{n->number, n->internalNumber, n->package->number, {}, {}, {}};
            for (const CPU* cpu : n->cpus) {
                found.processors.push_back(cpu->number);
                found.apicIds.push_back(cpu->apicId);
                found.cores.push_back(cpu->core);
            }
            nodes.push_back(found);
        }
        EXPECT_EQ(nodes, want.nodes);
        std::map<int, std::vector<int>> packages;
        for (const Package* p : topology.packages)
            for (const Node* n : p->nodes) packages[p->number].push_back(n->number);
        EXPECT_EQ(packages, want.packages);
        ASSERT_FALSE(topology.cpus.empty());
        EXPECT_EQ(topology.cpus.front()->number, want.nodes.front().processors.front()) << "the first CPU";
    }
}

}  // namespace
