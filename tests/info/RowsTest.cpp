#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "info/Catalogued.h"
#include "info/ExpectedHardware.h"
#include "info/ExpectedRows.h"
#include "info/SpeedRows.h"

// The speed, memory, HyperTransport and TLB workaround rows of every node and core, without
// widgets. Expected values are worked out from each machine's registers (machines/README.md
// decodes them; ExpectedHardware.h and ExpectedRows.h hold them).
namespace {

using namespace expected_hardware;
using namespace expected_rows;

const ItemRow* findRow(const std::vector<ItemRow>& rows, const QString& description)
{
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const ItemRow& row) { return row.description == description; });
    return found == rows.end() ? nullptr : &*found;
}

const InfoRow* findRow(const std::vector<InfoRow>& rows, const QString& label)
{
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const InfoRow& row) { return row.label == label; });
    return found == rows.end() ? nullptr : &*found;
}

void setConfig(sim::Machine& machine, sim::PciAddress function, std::size_t offset, std::uint32_t value)
{
    base::storeLittle(machine.pci.at(function).data(), offset, value);
}

QString mhz(unsigned value)
{
    return QStringLiteral("%1 MHz").arg(value);
}

const QString kRemark = " Part is possibly overclocked!";

// Positions in the CPU list whose current speed is more than a tenth above their max speed: on
// the multi-node machine, package 1's cores in P0 run 2400 MHz against the 2100 MHz of COFVID.
const std::map<std::string, std::set<int>> kOverclocked = {
    {"family-10h-multi-node", {12, 13, 14, 17, 18, 20, 22, 23}},
};

TEST(SpeedRows, CurrentAndMaxSpeedOfEveryCoreOnTheShippedMachines)
{
    for (const SpeedCase& expected : shippedSpeeds()) {
        SCOPED_TRACE(expected.machine);
        Catalogued c(expected.machine);
        // Family 0Fh revision F is an FX part: its nodes show the startup speed, of StartFID.
        const bool fx = expected.machine == "family-0fh-rev-f";
        const std::set<int> overclocked =
            kOverclocked.contains(expected.machine) ? kOverclocked.at(expected.machine) : std::set<int>{};
        for (const Node* node : c.layout.nodes()) {
            const std::vector<ItemRow>& rows = c.catalogue.rows(*node);
            const ItemRow* current = findRow(rows, "Current Processor Speed");
            const ItemRow* max = findRow(rows, fx ? "Startup Speed" : "Max Speed");
            ASSERT_NE(current, nullptr);
            ASSERT_NE(max, nullptr);
            EXPECT_EQ(max->consolidatedText(), "Max Speed");
            ASSERT_EQ(current->cores.size(), node->cpus.size());
            ASSERT_EQ(max->cores.size(), node->cpus.size());
            for (std::size_t k = 0; k < current->cores.size(); ++k) {
                const CPU* cpu = current->cores[k].cpu;
                const int position = c.rig.provider().cpuIndex(*cpu);
                SCOPED_TRACE(position);
                const QString speed = mhz(expected.current.at(static_cast<std::size_t>(position)));
                EXPECT_EQ(current->cores[k].value, overclocked.contains(position) ? speed + kRemark : speed);
                // The report names the item after the speed and leaves the remark out.
                EXPECT_EQ(current->cores[k].reportLine,
                          "Current Processor Speed         :\t" + speed + " (Current Processor Speed) \n");
                const QString maxText =
                    fx ? mhz(*expected.start) : (expected.max == 0 ? "Unfused" : mhz(expected.max));
                EXPECT_EQ(max->cores[k].value, maxText);
                EXPECT_TRUE(max->cores[k].reportLine.isEmpty());
            }
        }
    }
}

TEST(SpeedRows, FxPartsNeverShowTheRemark)
{
    // Family 0Fh revision F ("FX-66") with the current FID raised to 18h: 800 + 100 × 24 =
    // 3200 MHz, 400 above its 2800 MHz startup speed.
    sim::Machine machine = shipped("family-0fh-rev-f");
    for (sim::Processor& p : machine.processors) p.msrs[0xC0010042] = 0x00060604002A1418;
    Catalogued c(std::move(machine));
    const std::vector<ItemRow>& rows = c.catalogue.rows(c.node(0));
    for (const CoreValue& core : findRow(rows, "Current Processor Speed")->cores)
        EXPECT_EQ(core.value, "3200 MHz");
    for (const CoreValue& core : findRow(rows, "Startup Speed")->cores) EXPECT_EQ(core.value, "2800 MHz");
    // The consolidated tree names the row "Max Speed" all the same.
    const std::vector<InfoRow> tree = c.catalogue.consolidatedTree();
    ASSERT_NE(findRow(tree, "Max Speed"), nullptr);
    EXPECT_EQ(findRow(tree, "Startup Speed"), nullptr);
    EXPECT_EQ(findRow(tree, "Max Speed")->children.at(1).value, "2800 MHz");
}

// The default machine whose first processor reports no frequency scaling (8000_0007h EDX bit 7
// clear), which the rows ask of the first processor alone; it has no P-state objects, so its
// speed reads 0. Processor 1's P1 is CpuFid 0Dh, CpuDid 3: (13 + 16) × 100 / 8 = 362 MHz, which
// rounds to the 366 mark.
sim::Machine withoutFrequencyScaling()
{
    sim::Machine machine = shipped("default");
    machine.processors.at(0).cpuid[0x80000007][3] &= ~0x80u;
    machine.processors.at(1).msrs[0xC0010065] = 0x800000453C0040CD;
    return machine;
}

TEST(SpeedRows, WithoutFrequencyScalingMaxSpeedIsTheRoundedCurrentSpeedAndNeverUnfused)
{
    Catalogued c(withoutFrequencyScaling());
    const std::vector<ItemRow>& rows = c.catalogue.rows(c.node(0));
    const std::vector<QString> expected = {"0 MHz", "366 MHz", "2300 MHz", "1400 MHz"};
    for (const char* description : {"Current Processor Speed", "Max Speed"}) {
        SCOPED_TRACE(description);
        const ItemRow* row = findRow(rows, description);
        ASSERT_NE(row, nullptr);
        std::vector<QString> values;
        for (const CoreValue& core : row->cores) values.push_back(core.value);
        EXPECT_EQ(values, expected);
    }
    EXPECT_EQ(findRow(rows, "Current Processor Speed")->cores.at(1).reportLine,
              "Current Processor Speed         :\t366 MHz (Current Processor Speed) \n");
}

TEST(SpeedRows, OneCorePerNodeHasNoRemarkAndReportsThePlainSpeed)
{
    // The multi-node machine with one processor of package 1 in P0 (2400 MHz) on each node:
    // affinity mask of processors 12 and 18.
    sim::Machine machine = shipped("family-10h-multi-node");
    machine.affinityMask = (std::uint64_t{1} << 12) | (std::uint64_t{1} << 18);
    Catalogued c(std::move(machine));
    ASSERT_FALSE(c.layout.multiCore());
    ASSERT_EQ(c.layout.nodes().size(), 2u);
    for (const Node* node : c.layout.nodes()) {
        const std::vector<ItemRow>& rows = c.catalogue.rows(*node);
        const CoreValue& current = findRow(rows, "Current Processor Speed")->cores.at(0);
        EXPECT_EQ(current.value, "2400 MHz");
        EXPECT_EQ(current.reportLine, "Current Processor Speed         :\t2400 MHz\n");
        EXPECT_EQ(findRow(rows, "Max Speed")->cores.at(0).value, "2100 MHz");
        const std::vector<InfoRow> tree = c.catalogue.nodeTree(*node);
        EXPECT_EQ(findRow(tree, "Current Processor Speed")->value, "2400 MHz");
    }
}

TEST(SpeedRows, SpeedsAreComparedAsWholeNumbers)
{
    const std::pair<const char*, int> numbers[] = {
        {"2990 MHz", 2990}, {"12000 MHz", 12000}, {" 800 MHz ", 800}, {"Unfused", 0}, {"", 0}, {"MHz 5", 0},
    };
    for (const auto& [text, number] : numbers) EXPECT_EQ(speed_rows::speedNumber(text), number) << text;

    // More than a tenth above the reference.
    EXPECT_FALSE(speed_rows::isPossiblyOverclocked(2860, 2600));
    EXPECT_TRUE(speed_rows::isPossiblyOverclocked(2861, 2600));
    EXPECT_FALSE(speed_rows::isPossiblyOverclocked(2000, 12000));  // a five-digit reference
    EXPECT_FALSE(speed_rows::isPossiblyOverclocked(0, 2300));
}

TEST(LinkRows, EveryNodesLinksOnTheShippedMachines)
{
    for (const auto& [machine, table] : kLinkTables) {
        SCOPED_TRACE(machine);
        Catalogued c(machine);
        const std::vector<InfoRow> consolidated = c.catalogue.consolidatedTree();
        int runningNode = 0;
        for (const Node* node : c.layout.nodes()) {
            SCOPED_TRACE(runningNode);
            // The node reading northbridge 18h + running node number shows that node's links;
            // a node without an entry shows none.
            const std::vector<Link> links =
                table.contains(runningNode) ? table.at(runningNode) : std::vector<Link>{};
            std::vector<InfoRow> rows;
            for (const InfoRow& row : c.catalogue.nodeTree(*node))
                if (row.label.startsWith("HT")) rows.push_back(row);
            ASSERT_EQ(rows.size(), links.size());
            for (std::size_t i = 0; i < links.size(); ++i) {
                const Link& link = links[i];
                const std::vector<InfoRow> expected = {
                    {"Width In", QString("%1 bits").arg(link.widthIn), {}},
                    {"Width Out", QString("%1 bits").arg(link.widthOut), {}},
                    {"Frequency", mhz(static_cast<unsigned>(link.frequency)), {}},
                    {"Link Ganged/Unganged", link.ganged ? "Ganged" : "Unganged", {}},
                };
                EXPECT_EQ(rows[i].label, QString("HT%1").arg(link.index));
                EXPECT_TRUE(rows[i].value.isEmpty());
                ASSERT_EQ(rows[i].children.size(), expected.size());
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    EXPECT_EQ(rows[i].children[k].label, expected[k].label);
                    EXPECT_EQ(rows[i].children[k].value, expected[k].value);
                }
            }
            // The consolidated tree holds the same link rows under the node's own row.
            const int package = node->package->number;
            const QString title =
                c.layout.onePerPackage()
                    ? QString("Processor%1 HT Information").arg(package + node->internalNumber)
                    : QString("Package%1 Processor%2 HT Information").arg(package).arg(node->internalNumber);
            const InfoRow* own = findRow(consolidated, title);
            ASSERT_NE(own, nullptr) << title.toStdString();
            ASSERT_EQ(own->children.size(), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(own->children[i].label, rows[i].label);
                EXPECT_EQ(own->children[i].children.size(), 4u);
            }
            ++runningNode;
        }
    }
}

TEST(LinkRows, MultiNodeMachineSpelledOut)
{
    Catalogued c("family-10h-multi-node");
    // Node 0, link 2: capability C0h, 8-bit sublink, code 2h with the extension bit.
    const std::vector<InfoRow> first = c.catalogue.nodeTree(c.node(0));
    const InfoRow* ht2 = findRow(first, "HT2");
    ASSERT_NE(ht2, nullptr);
    ASSERT_EQ(ht2->children.size(), 4u);
    EXPECT_EQ(ht2->children[0].value, "8 bits");
    EXPECT_EQ(ht2->children[1].value, "8 bits");
    EXPECT_EQ(ht2->children[2].value, "3000 MHz");
    EXPECT_EQ(ht2->children[3].value, "Unganged");
    // Node 1 has no active link: no link rows, and none under its consolidated row; node 2
    // (Pkg1 Processor0) shows its own links, not node 3's.
    const std::vector<InfoRow> second = c.catalogue.nodeTree(c.node(1));
    EXPECT_TRUE(std::none_of(second.begin(), second.end(),
                             [](const InfoRow& row) { return row.label.startsWith("HT"); }));
    const std::vector<InfoRow> consolidated = c.catalogue.consolidatedTree();
    ASSERT_NE(findRow(consolidated, "Package0 Processor1 HT Information"), nullptr);
    EXPECT_TRUE(findRow(consolidated, "Package0 Processor1 HT Information")->children.empty());
    const InfoRow* third = findRow(consolidated, "Package1 Processor0 HT Information");
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(third->children.size(), 2u);
    EXPECT_EQ(third->children[0].label, "HT0");
    EXPECT_EQ(third->children[0].children[3].value, "Ganged");
    EXPECT_EQ(third->children[1].label, "HT1");
    // The link rows come after the memory bus speed and before nothing else.
    const std::vector<InfoRow> tree = c.catalogue.nodeTree(c.node(0));
    EXPECT_EQ(tree.at(tree.size() - 4).label, "Memory Bus Speed");
    EXPECT_EQ(tree.back().label, "HT2");
}

TEST(LinkRows, ReservedWidthShowsMinusOneBits)
{
    // Default machine, link 0 configuration (84h bits 31:16): width in code 2 (bits 26:24), a
    // reserved code; width out stays 16 bits.
    sim::Machine machine = shipped("default");
    setConfig(machine, {0, 0x18, 0}, 0x84, 0x12110020);
    Catalogued c(std::move(machine));
    const std::vector<InfoRow> tree = c.catalogue.nodeTree(c.node(0));
    const InfoRow* ht0 = findRow(tree, "HT0");
    ASSERT_NE(ht0, nullptr);
    EXPECT_EQ(ht0->children[0].value, "-1 bits");
    EXPECT_EQ(ht0->children[1].value, "16 bits");
}

TEST(TlbWorkaroundRows, EveryCoreOfTheTwoSocketMachine)
{
    // HWCR bit 3 and BU_CFG bit 1 both set on processors 0 to 4 only.
    Catalogued c("family-10h-two-socket");
    const std::vector<QString> expected = {"Enabled", "Enabled",  "Enabled",  "Enabled",
                                           "Enabled", "Disabled", "Disabled", "Disabled"};
    std::vector<QString> values;
    for (const Node* node : c.layout.nodes()) {
        const std::vector<ItemRow>& rows = c.catalogue.rows(*node);
        ASSERT_EQ(rows.back().description, "TLB Workaround");
        for (const CoreValue& core : rows.back().cores) {
            values.push_back(core.value);
            EXPECT_TRUE(core.reportLine.isEmpty());
        }
    }
    EXPECT_EQ(values, expected);
    const std::vector<InfoRow> tree = c.catalogue.consolidatedTree();
    const InfoRow* consolidated = findRow(tree, "TLB Workaround");
    ASSERT_NE(consolidated, nullptr);
    ASSERT_EQ(consolidated->children.size(), 8u);
    EXPECT_EQ(consolidated->children[5].label, "Processor1 Core1");
    EXPECT_EQ(consolidated->children[5].value, "Disabled");
}

TEST(TlbWorkaroundRows, OneCorePerNodeStillHasCoreRows)
{
    // Processors 0 and 4 of the two-socket machine: one core on each node.
    sim::Machine machine = shipped("family-10h-two-socket");
    machine.affinityMask = 0x11;
    Catalogued c(std::move(machine));
    ASSERT_FALSE(c.layout.multiCore());
    const std::vector<InfoRow> nodeTree = c.catalogue.nodeTree(c.node(1));
    const InfoRow* node = findRow(nodeTree, "TLB Workaround");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->value.isEmpty());
    ASSERT_EQ(node->children.size(), 1u);
    EXPECT_EQ(node->children[0].label, "Core 0");
    EXPECT_EQ(node->children[0].value, "Enabled");
    const std::vector<InfoRow> tree = c.catalogue.consolidatedTree();
    const InfoRow* consolidated = findRow(tree, "TLB Workaround");
    ASSERT_NE(consolidated, nullptr);
    ASSERT_EQ(consolidated->children.size(), 2u);
    EXPECT_EQ(consolidated->children[1].label, "Processor1 Core0");
}

TEST(TlbWorkaroundRows, OnlyFamily10hWithAnEarlyModel)
{
    // Model 4 (default), model 8 (three-socket), model 9 (multi-node), family 0Fh and 11h.
    for (const char* machine :
         {"default", "family-10h-three-socket", "family-10h-multi-node", "family-0fh-rev-e", "family-11h"}) {
        Catalogued c(machine);
        EXPECT_EQ(findRow(c.catalogue.rows(c.node(0)), "TLB Workaround"), nullptr) << machine;
    }
    // The default machine's node reporting model 2 (CPUID 1 EAX 00100F22h on its first core).
    sim::Machine machine = shipped("default");
    machine.processors.at(0).cpuid[1][0] = 0x00100F22;
    machine.processors.at(0).cpuid[0x80000001][0] = 0x00100F22;
    Catalogued c(std::move(machine));
    const ItemRow* row = findRow(c.catalogue.rows(c.node(0)), "TLB Workaround");
    ASSERT_NE(row, nullptr);
    for (const CoreValue& core : row->cores) EXPECT_EQ(core.value, "Disabled");
}

TEST(MemoryRows, EveryCoreOfEveryNodeOnTheShippedMachines)
{
    for (const MemoryCase& expected : shippedMemory()) {
        SCOPED_TRACE(expected.machine);
        Catalogued c(expected.machine);
        ASSERT_EQ(c.layout.nodes().size(), static_cast<std::size_t>(expected.nodes));
        for (const Node* node : c.layout.nodes()) {
            const std::vector<ItemRow>& rows = c.catalogue.rows(*node);
            const std::pair<const char*, const char*> items[] = {{"DIMM ECC Enable", expected.ecc},
                                                                 {"Memory Bus Speed", expected.clock}};
            for (const auto& [description, value] : items) {
                const ItemRow* row = findRow(rows, description);
                ASSERT_NE(row, nullptr) << description;
                ASSERT_EQ(row->cores.size(), node->cpus.size());
                for (const CoreValue& core : row->cores) {
                    EXPECT_EQ(core.value, value) << description;
                    EXPECT_EQ(core.reportLine, ReportStore::line(description, value));
                }
            }
        }
        EXPECT_EQ(c.rig.provider().ddr3Detected, expected.ddr3);
    }
}

TEST(MemoryRows, NodeValuesReadOnEveryNodesNorthbridge)
{
    // The two-socket machine with node 1's memory changed: F2x90 without ECC, F2x94 MemClk 6 of
    // the DDR3 table (bit 8): 800 MHz.
    sim::Machine machine = shipped("family-10h-two-socket");
    setConfig(machine, {0, 0x19, 2}, 0x90, 0x00000800);
    setConfig(machine, {0, 0x19, 2}, 0x94, 0x0000010E);
    Catalogued c(std::move(machine));
    const std::pair<const char*, const char*> expected[] = {{"yes", "333 MHz"}, {"no", "800 MHz"}};
    for (std::size_t n = 0; n < 2; ++n) {
        const std::vector<ItemRow>& rows = c.catalogue.rows(c.node(n));
        for (const CoreValue& core : findRow(rows, "DIMM ECC Enable")->cores) {
            EXPECT_EQ(core.value, expected[n].first) << n;
            EXPECT_EQ(core.reportLine,
                      QString("DIMM ECC Enable                 :\t") + expected[n].first + "\n");
        }
        for (const CoreValue& core : findRow(rows, "Memory Bus Speed")->cores)
            EXPECT_EQ(core.value, expected[n].second) << n;
    }
    EXPECT_TRUE(c.rig.provider().ddr3Detected);
}

}  // namespace

namespace {

// The values of one row, every node and core in display order; for a link row ("HT0 Frequency")
// the value of that link row of every node that has it.
std::vector<QString> rowValues(const Catalogued& c, const QString& description)
{
    std::vector<QString> values;
    for (const Node* node : c.layout.nodes()) {
        const std::vector<InfoRow> tree = c.catalogue.nodeTree(*node);
        const QStringList path = description.split(' ');
        if (path.size() == 2 && path[0].startsWith("HT")) {
            if (const InfoRow* link = findRow(tree, path[0]))
                for (const InfoRow& child : link->children)
                    if (child.label.startsWith(path[1])) values.push_back(child.value);
            continue;
        }
        if (const ItemRow* row = findRow(c.catalogue.rows(*node), description))
            for (const CoreValue& core : row->cores) values.push_back(core.value);
    }
    return values;
}

std::vector<QString> repeatedText(const QString& text, std::size_t count)
{
    return std::vector<QString>(count, text);
}

struct FaultCase {
    const char* what;
    std::string machine;
    std::function<void(support::OnMachine&)> fault;  // made before the hardware objects
    QString row;
    std::vector<QString> values;
};

const sim::PciAddress kDramF2{0, 0x18, 2};
const sim::PciAddress kLinksF0{0, 0x18, 0};

TEST(DriverFaults, EveryReadOfTheRowsFallsBackToItsText)
{
    using sim::ConfigRoute;
    using sim::MsrAccess;
    const std::vector<FaultCase> cases = {
        // The P-state status (C001_0063) cannot be read: no current speed, no remark; the max
        // speed comes from COFVID with the table.
        {"status", "default", [](support::OnMachine& m) { m.driver().failMsr(0xC0010063); },
         "Current Processor Speed", repeatedText("0 MHz", 4)},
        {"status, max", "default", [](support::OnMachine& m) { m.driver().failMsr(0xC0010063); }, "Max Speed",
         repeatedText("2300 MHz", 4)},
        // Processor 3's current P-state register (C001_0066) cannot be read.
        {"current P-state",
         "default",
         [](support::OnMachine& m) { m.driver().failMsr(0xC0010066, MsrAccess::Read, 3); },
         "Current Processor Speed",
         {"2300 MHz", "1800 MHz", "2300 MHz", "0 MHz"}},
        // COFVID (C001_0071) cannot be read: the maximum is 0, "Unfused".
        {"COFVID", "default", [](support::OnMachine& m) { m.driver().failMsr(0xC0010071); }, "Max Speed",
         repeatedText("Unfused", 4)},
        // Family 0Fh FX: the FID/VID status (C001_0042) cannot be read: no current point, so no
        // startup speed either.
        {"FID/VID status", "family-0fh-rev-f", [](support::OnMachine& m) { m.driver().failMsr(0xC0010042); },
         "Startup Speed", repeatedText("Unfused", 2)},
        {"FID/VID status, current", "family-0fh-rev-f",
         [](support::OnMachine& m) { m.driver().failMsr(0xC0010042); }, "Current Processor Speed",
         repeatedText("0 MHz", 2)},
        // F2x90 of node 0 cannot be read: "no" on node 0, node 1 still has ECC.
        {"DRAM configuration low",
         "family-10h-two-socket",
         [](support::OnMachine& m) { m.driver().failConfigRead(kDramF2, 0x90, ConfigRoute::All); },
         "DIMM ECC Enable",
         {"no", "no", "no", "no", "yes", "yes", "yes", "yes"}},
        // F2x94 of node 0 cannot be read: a zero register, MemClk 0 of the DDR2 table.
        {"DRAM configuration high",
         "family-10h-two-socket",
         [](support::OnMachine& m) { m.driver().failConfigRead(kDramF2, 0x94, ConfigRoute::All); },
         "Memory Bus Speed",
         {"200 MHz", "200 MHz", "200 MHz", "200 MHz", "333 MHz", "333 MHz", "333 MHz", "333 MHz"}},
        // Family 11h F3xD4 cannot be read: the 1600 MHz default PLL, row 16, MemClk 2: 320 MHz.
        {"clock control", "family-11h",
         [](support::OnMachine& m) {
             m.driver().failConfigRead({0, 0x18, 3}, 0xD4, ConfigRoute::All);
         },
         "Memory Bus Speed", repeatedText("320 MHz", 2)},
        // Link 0's extended control (F0x170) cannot be read: unganged.
        {"extended link control",
         "default",
         [](support::OnMachine& m) { m.driver().failConfigRead(kLinksF0, 0x170, ConfigRoute::All); },
         "HT0 Link",
         {"Unganged"}},
        // Link 0's frequency register (capability + 8) cannot be read: code 0, 200 MHz.
        {"link frequency",
         "default",
         [](support::OnMachine& m) { m.driver().failConfigRead(kLinksF0, 0x88, ConfigRoute::All); },
         "HT0 Frequency",
         {"200 MHz"}},
        // HWCR on processor 0, BU_CFG on processor 2, cannot be read.
        {"HWCR",
         "family-10h-two-socket",
         [](support::OnMachine& m) { m.driver().failMsr(0xC0010015, MsrAccess::Read, 0); },
         "TLB Workaround",
         {"Disabled", "Enabled", "Enabled", "Enabled", "Enabled", "Disabled", "Disabled", "Disabled"}},
        {"BU_CFG",
         "family-10h-two-socket",
         [](support::OnMachine& m) { m.driver().failMsr(0xC0011023, MsrAccess::Read, 2); },
         "TLB Workaround",
         {"Enabled", "Enabled", "Disabled", "Enabled", "Enabled", "Disabled", "Disabled", "Disabled"}},
    };
    for (const FaultCase& fault : cases) {
        SCOPED_TRACE(fault.what);
        Catalogued c(shipped(fault.machine), fault.fault);
        EXPECT_EQ(rowValues(c, fault.row), fault.values);
    }
}

TEST(MemoryRows, ReservedCodesOfFamily11h)
{
    // MemClk 5 names no nominal clock; NbFid 25 (F3xD4 59h, NbFidEn set) gives a PLL of
    // (25 + 8) × 100 = 3300 MHz, above the table.
    const std::pair<std::uint16_t, std::uint32_t> cases[] = {{0x94, 0x0000000D}, {0xD4, 0x00000059}};
    for (const auto& [offset, value] : cases) {
        sim::Machine machine = shipped("family-11h");
        setConfig(machine, {0, 0x18, static_cast<std::uint8_t>(offset == 0x94 ? 2 : 3)}, offset, value);
        Catalogued c(std::move(machine));
        EXPECT_EQ(rowValues(c, "Memory Bus Speed"), repeatedText("reserved", 2)) << offset;
    }
}

}  // namespace
