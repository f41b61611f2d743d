/*
 * Starts each listed preset on the simulated platform and compares what the production classes
 * detect with the expected values in a table. Every round of the loop installs one machine, builds
 * the topology from it and checks its nodes and cores, then the CPU family. That same topology
 * then goes to the accessor hub, through which the northbridges are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/CPUFeatures.h"
#include "cpu/CPUTopology.h"
#include "hw/CPUID_win.h"
#include "hw/PCI_win.h"
#include "hw/hub/PCI_gen.h"
#include "hw/hub/system_accessor.h"
#include "support/OnMachine.h"
#include "support/Presets.h"

namespace {

// Every preset is a machine start-up accepts: the topology the preset describes, valid, and a
// PCI route to every node's northbridge.
TEST(Presets, StartUpFindsTheTopologyTheyDescribe)
{
    struct Case {
        std::string name;
        sim::Machine machine;
        CPUFeatures::Family family;
        int revision;  // -1: not asked
        // One entry per node in node order, so its length is also the expected node count.
        std::vector<int> coresPerNode;
        std::size_t packages;
    };
    const Case cases[] = {
        {"default machine", presets::defaultMachine(), CPUFeatures::Family10h, -1, {4}, 1},
        {"family 10h, 4 cores", presets::family10h().build(), CPUFeatures::Family10h, -1, {4}, 1},
        {"family 10h, 3 cores", presets::family10h(3).build(), CPUFeatures::Family10h, -1, {3}, 1},
        {"family 11h, 2 cores", presets::family11h().build(), CPUFeatures::Family11h, -1, {2}, 1},
        {"family 11h, 1 core", presets::family11h(1).build(), CPUFeatures::Family11h, -1, {1}, 1},
        // Revision index 4 is revision E, 5 revision F (extended models 2 and 4).
        {"family 0Fh revision E",
         presets::family0Fh(presets::Revision::E).build(),
         CPUFeatures::Family0Fh,
         4,
         {2},
         1},
        {"family 0Fh revision F",
         presets::family0Fh(presets::Revision::F).build(),
         CPUFeatures::Family0Fh,
         5,
         {2},
         1},
        {"two packages of two nodes",
         presets::multiNode().build(),
         CPUFeatures::Family10h,
         -1,
         {2, 2, 2, 2},
         2},
        {"one package of two nodes", presets::multiNode(1, 4).build(), CPUFeatures::Family10h, -1, {4, 4}, 1},
    };
    for (const Case& c : cases) {
        // Names the preset in any failure, as all of them share one test.
        SCOPED_TRACE(c.name);
        // Must come before the topology, which is detected on whatever platform is installed. The
        // table entry is const, so the machine is copied.
        support::OnMachine m(c.machine);
        CPUTopologyQVR topology;
        EXPECT_TRUE(topology.isValid());
        std::vector<int> coresPerNode;
        // CPU numbers run on across nodes while core numbers restart in each: with four nodes of 2
        // cores, node 3 holds CPUs 6 and 7 as cores 0 and 1.
        int expectedNumber = 0;
        for (const Node* node : topology.nodes) {
            EXPECT_EQ(node->number, static_cast<int>(coresPerNode.size()));
            coresPerNode.push_back(static_cast<int>(node->cpus.size()));
            int core = 0;
            for (const CPU* cpu : node->cpus) {
                EXPECT_EQ(cpu->number, expectedNumber++);
                EXPECT_EQ(cpu->core, core++);
            }
        }
        // Catches missing nodes or cores, which the loops above would pass over silently.
        EXPECT_EQ(coresPerNode, c.coresPerNode);
        EXPECT_EQ(topology.packages.size(), c.packages);

        CPUID_win cpuid;
        const CPUFeatures features(cpuid);
        EXPECT_TRUE(features.isQVR());
        EXPECT_EQ(features.getFamilyId(), c.family);
        if (c.revision >= 0) {
            EXPECT_EQ(features.getRevision(), c.revision);
        }

        SystemAccessor hub(&topology);
        hub.createCPUIDAccessors();
        hub.createIOAccessors();
        hub.createMemoryAccessors();
        hub.createMMIOAccessors();
        hub.createMSRAccessors();
        PCI_win driver;
        PCI_gen pci(hub, &driver);
        for (const Node* node : topology.nodes) {
            std::uint32_t id = 0;
            // Node n answers as device 0x18 + n. A failed read ends the whole test, later presets
            // included, because id would mean nothing.
            ASSERT_TRUE(pci.read32(0, 0x18 + static_cast<std::uint32_t>(node->number), 3, 0, id));
            // Only the vendor half is compared, since the device half differs between families.
            EXPECT_EQ(id & 0xFFFF, 0x1022u) << "node " << node->number;
        }
    }
}

}  // namespace
