/*
 * Runs the information catalogue, the processor layout and the report store on simulated machines
 * and compares their output with hand-derived rows, labels and report lines. Most tests build a
 * Catalogued, which starts the simulated machine, lays out its processors, builds the catalogue
 * and files the report, so a test can read results at once. Any change to a machine, such as a new
 * name, MSR value or affinity mask, has to be made before that object is constructed. Shared
 * expectations come from the expected_rows tables; two layout tests use ProviderRig and
 * ProcessorLayout directly because they need no rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "info/Catalogued.h"
#include "info/ExpectedRows.h"
#include "info/ItemTable.h"
#include "support/Presets.h"

// The catalogue's rows, labels and report lines, without widgets, on the shipped machines and on
// machines changed so that a value read on the wrong processor shows. Expected values are worked
// out from each machine's registers (machines/README.md decodes them).
namespace {

using namespace expected_rows;

// Returns a reference into the machine, so writes through it change that machine. The APIC ID must
// exist there, because the search result is dereferenced without a check.
sim::Processor& processorWithApicId(sim::Machine& machine, std::uint32_t apicId)
{
    return *std::find_if(machine.processors.begin(), machine.processors.end(),
                         [&](const sim::Processor& p) { return p.apicId == apicId; });
}

// CPUID 8000_0002h to 8000_0004h holding `name`, NUL-padded.
void setName(sim::Processor& processor, const std::string& name)
{
    // Three leaves of 16 bytes make 48. The zero fill supplies the padding, and a name of 48
    // characters or more is cut to 48 and has no terminating NUL.
    char bytes[48] = {};
    std::memcpy(bytes, name.data(), std::min(name.size(), sizeof bytes));
    for (std::uint32_t leaf = 0; leaf < 3; ++leaf) {
        platform::CpuidRegisters registers{};
        // The text is copied as raw bytes in register order: leaf 8000_0003h, for instance,
        // receives characters 16 to 31.
        std::memcpy(registers.data(), bytes + 16 * leaf, 16);
        processor.cpuid[0x80000002 + leaf] = registers;
    }
}

std::vector<QString> descriptions(const std::vector<ItemRow>& rows)
{
    std::vector<QString> out;
    for (const ItemRow& row : rows) out.push_back(row.description);
    return out;
}

// Takes the list by value, so the shared kRowsWithL3 stays unchanged for the next case. The row
// looked for must be in the list, since the search result is used directly.
std::vector<QString> replaced(std::vector<QString> rows, const QString& row, const QString& by)
{
    const auto found = std::find(rows.begin(), rows.end(), row);
    // A null string means removal. An empty string that is not null would replace the row, which
    // matters because "" is itself a valid entry, the place of the links.
    if (by.isNull())
        rows.erase(found);
    else
        *found = by;
    return rows;
}

TEST(InformationCatalogue, RowsFollowTheBuildOrder)
{
    std::vector<QString> withTlb = kRowsWithL3;
    // This lands after the "" entry, so the workaround row is expected behind even the
    // HyperTransport links.
    withTlb.push_back("TLB Workaround");
    const std::pair<std::string, std::vector<QString>> cases[] = {
        {"default", kRowsWithL3},
        // Family 10h model 6 has no L3 row at all.
        {"family-10h-no-l3", replaced(kRowsWithL3, "L3 Cache Size", QString())},
        // An FX part's nodes show the startup speed.
        {"family-0fh-rev-f", replaced(kRowsWithL3, "Max Speed", "Startup Speed")},
        // Model 2 has the TLB workaround rows, last.
        {"family-10h-two-socket", withTlb},
    };
    for (const auto& [machine, expected] : cases) {
        SCOPED_TRACE(machine);
        Catalogued c(machine);
        // Each node is compared with the full list, so a missing, extra or misplaced row on a
        // second socket fails too.
        for (const Node* node : c.layout.nodes()) EXPECT_EQ(descriptions(c.catalogue.rows(*node)), expected);
    }
}

TEST(InformationCatalogue, ValuesAndReportLinesOfEveryCoreOnTheShippedMachines)
{
    for (const MachineValues& expected : shippedMachineValues()) {
        SCOPED_TRACE(expected.machine);
        Catalogued c(expected.machine);
        for (const Node* node : c.layout.nodes()) {
            const std::vector<ItemRow>& rows = c.catalogue.rows(*node);
            // Rows without a tabulated value are counted so the rest can be matched in number. On
            // the default machine 34 rows less 3 (current speed, max speed, links) leave the 31
            // values of the table. Together with the lookup below, this catches a missing row as
            // well as an unexpected one.
            const auto perCore = std::count_if(
                rows.begin(), rows.end(), [](const ItemRow& row) { return isPerCoreRow(row.description); });
            ASSERT_EQ(rows.size() - static_cast<std::size_t>(perCore), expected.values.size());
            for (const ItemRow& row : rows) {
                if (isPerCoreRow(row.description)) continue;
                SCOPED_TRACE(row.description.toStdString());
                // Stops here with the row's name in the trace; otherwise at() on the next line
                // would throw for an unknown description.
                ASSERT_TRUE(expected.values.contains(row.description));
                const QString& value = expected.values.at(row.description);
                // The iterator below advances once for each core value, so equal sizes are what
                // keep it inside the node's CPU list.
                ASSERT_EQ(row.cores.size(), node->cpus.size());
                auto cpu = node->cpus.begin();
                for (const CoreValue& core : row.cores) {
                    // Cores must appear in the node's own order. The increment inside the macro is
                    // fine because googletest evaluates each argument once.
                    EXPECT_EQ(core.cpu, *cpu++);
                    EXPECT_EQ(core.value, value);
                    // Values that do not apply, and the SpeedTide row, write no report line.
                    const bool reported =
                        value != kNotAvailable && row.description != "QVR SpeedTide!(tm) Capable ";
                    // An empty value still counts as reported: family-10h-no-l3 has no name
                    // string, yet its "Processor Name" line is expected. A null QString compares
                    // equal to an empty one, so either form passes for an unreported row.
                    EXPECT_EQ(core.reportLine,
                              reported ? ReportStore::line(row.description, value) : QString());
                }
            }
        }
    }
}

TEST(InformationCatalogue, ReportTextOfEveryProcessorOfTheDefaultMachine)
{
    // Every applicable item, in build order; the max speed, SpeedTide and link rows are not
    // reported. The current speed is each core's own: P0, P1, P0, P2.
    const QString name = "Processor Name                  :\tQVR Quintar(tm) X4 8450 Processor\n";
    // The placeholder is filled before the pieces are joined, so arg() never scans the name or the
    // other lines.
    const QString speed = "Current Processor Speed         :\t%1 MHz (Current Processor Speed) \n";
    // Labels are padded to 32 columns, the length of "VecBurst!(tm) Extensions support", which
    // therefore meets its colon without a blank.
    const QString items =
        "Family.Model.Step               :\t0x 10.4.2\n"
        "Extended Family                 :\t0x 1\n"
        "64-bit support                  :\tyes\n"
        "DXG Support                     :\tyes\n"
        "DXG Enable                      :\tyes\n"
        "VecBurst!(tm) support           :\tyes\n"
        "VecBurst!(tm) Extensions support:\tyes\n"
        "MMX(tm) support                 :\tyes\n"
        "MMX(tm) Extensions support      :\tyes\n"
        "SSE support                     :\tyes\n"
        "SSE2 support                    :\tyes\n"
        "SSE3 support                    :\tyes\n"
        "SSE4A support                   :\tyes\n"
        "THERMTRIP support               :\tyes\n"
        "TSC Invariant                   :\tyes\n"
        "CMPXCHG16B support              :\tyes\n"
        "RDTSCP support                  :\tyes\n"
        "Secure Virtual Mode support     :\tyes\n"
        "Secure Virtual Mode Enable      :\tno\n"
        "Running Virtualized environment :\tno\n"
        "Nested Paging Support           :\tyes\n"
        "Extended APIC Space             :\tyes\n"
        "LOCK MOV CR0                    :\tyes\n"
        "L1 Data Cache Size              :\t64 KBytes\n"
        "L1 Instruction Cache Size       :\t64 KBytes\n"
        "L2 Cache Size                   :\t512 KBytes\n"
        "L3 Cache Size                   :\t2 MBytes\n"
        "DIMM ECC Enable                 :\tno\n"
        "Memory Bus Speed                :\t400 MHz\n";
    // Indexed by position in the topology's CPU list, not by APIC ID or processor number.
    const int speeds[] = {2300, 1800, 2300, 1400};
    Catalogued c("default");
    // Guards the four-entry speeds array, which the loop reads once per CPU.
    ASSERT_EQ(c.rig.topology().cpus.size(), 4u);
    int position = 0;
    for (const CPU* cpu : c.rig.topology().cpus)
        EXPECT_EQ(c.report.text(*cpu), name + speed.arg(speeds[position++]) + items)
            << "processor " << cpu->number;
}

TEST(InformationCatalogue, ReportLeavesOutItemsThatDoNotApply)
{
    // SSE4A, CMPXCHG16B, the virtualization items and the L3 size are among the lines left out
    // here. "TSC Invariant" stays with "no", since a negative answer is a value and differs from
    // an item that does not apply. One text serves both processors because each runs at 2000 MHz.
    const QString expected =
        "Processor Name                  :\tQVR Varnel(tm) 64 X2 Dual Core Processor 4400+\n"
        "Current Processor Speed         :\t2000 MHz (Current Processor Speed) \n"
        "Family.Model.Step               :\t0x F.2B.1\n"
        "Extended Family                 :\t0x 0\n"
        "64-bit support                  :\tyes\n"
        "DXG Support                     :\tyes\n"
        "DXG Enable                      :\tyes\n"
        "VecBurst!(tm) support           :\tyes\n"
        "VecBurst!(tm) Extensions support:\tyes\n"
        "MMX(tm) support                 :\tyes\n"
        "MMX(tm) Extensions support      :\tyes\n"
        "SSE support                     :\tyes\n"
        "SSE2 support                    :\tyes\n"
        "SSE3 support                    :\tyes\n"
        "THERMTRIP support               :\tyes\n"
        "TSC Invariant                   :\tno\n"
        "L1 Data Cache Size              :\t64 KBytes\n"
        "L1 Instruction Cache Size       :\t64 KBytes\n"
        "L2 Cache Size                   :\t1 MBytes\n"
        "DIMM ECC Enable                 :\tno\n"
        "Memory Bus Speed                :\t200 MHz\n";
    Catalogued c("family-0fh-rev-e");
    for (const CPU* cpu : c.rig.topology().cpus)
        EXPECT_EQ(c.report.text(*cpu), expected) << "processor " << cpu->number;
}

// The two-socket machine with operating-system numbers that alternate between the sockets, a
// name on each processor that says which one it is, and secure virtual mode enabled on APIC ID 5
// alone: every value must come from the processor its row names.
sim::Machine interleavedTwoSocket()
{
    sim::Machine machine = shipped("family-10h-two-socket");
    for (sim::Processor& p : machine.processors) {
        // APIC IDs 0 to 3 become 0, 2, 4, 6 and IDs 4 to 7 become 1, 3, 5, 7. ID 5, for example,
        // gives 2 × (5 - 4) + 1 = 3. Code that confuses the two numberings then reads a processor
        // on the other socket or at another position.
        p.number = p.apicId < 4 ? static_cast<int>(2 * p.apicId) : static_cast<int>(2 * (p.apicId - 4) + 1);
        setName(p, "Processor at APIC ID " + std::to_string(p.apicId));
        // The shipped machine has the bit set on its cores, so it is cleared throughout before one
        // core is singled out.
        p.msrs[0xC0000080] = 0x0D01;  // EFER, SVME clear
    }
    // Differs from the value above in bit 12 alone. It has to follow the loop, which would
    // overwrite it.
    processorWithApicId(machine, 5).msrs[0xC0000080] = 0x1D01;
    return machine;
}

TEST(InformationCatalogue, EveryValueComesFromTheProcessorItsRowNames)
{
    Catalogued c(interleavedTwoSocket());
    ASSERT_EQ(c.layout.nodes().size(), 2u);
    for (const Node* node : c.layout.nodes()) {
        for (const ItemRow& row : c.catalogue.rows(*node)) {
            // The link row describes the node and not its cores, so the four-core check does not
            // apply to it.
            if (row.placement == ItemRow::Placement::NodeLinks) continue;
            ASSERT_EQ(row.cores.size(), 4u);
            auto cpu = node->cpus.begin();
            for (const CoreValue& core : row.cores) {
                // Asserted rather than expected, because the comparisons below take their expected
                // value from this CPU's APIC ID.
                ASSERT_EQ(core.cpu, *cpu++);
                const QString apic = QString::number(core.cpu->apicId);
                if (row.description == "Processor Name") {
                    EXPECT_EQ(core.value, "Processor at APIC ID " + apic);
                }
                if (row.description == "Secure Virtual Mode Enable") {
                    // Exactly one core on the machine should say "yes", so a value read once and
                    // reused for the whole node would show.
                    EXPECT_EQ(core.value, core.cpu->apicId == 5 ? "yes" : "no")
                        << "APIC ID " << apic.toStdString();
                }
            }
        }
    }
    // Package 1's second core is APIC ID 5, operating-system number 3.
    const CoreValue& core = c.catalogue.rows(c.node(1))[0].cores[1];
    EXPECT_EQ(core.cpu->number, 3);
    // The label follows package and position within the node, while the operating-system number of
    // the same core is 3.
    EXPECT_EQ(core.consolidatedLabel, "Processor1 Core1");

    // The report is filed per processor, separately from the rows, so the same two values are
    // checked again through that path.
    for (const CPU* cpu : c.rig.topology().cpus) {
        const QString text = c.report.text(*cpu);
        EXPECT_TRUE(text.startsWith(
            ReportStore::line("Processor Name", "Processor at APIC ID " + QString::number(cpu->apicId))))
            << text.toStdString();
        EXPECT_TRUE(
            text.contains(ReportStore::line("Secure Virtual Mode Enable", cpu->apicId == 5 ? "yes" : "no")));
    }
}

TEST(InformationCatalogue, ProcessorsNumberedFromOneOutsideProcessorZero)
{
    // APIC IDs 5 to 7 (processors 1 to 3): package 1 with node 1, internal node 0, three cores.
    Catalogued c("family-10h-numbering");
    ASSERT_EQ(c.layout.nodes().size(), 1u);
    // The argument is a position in the layout's node list, so 0 selects the first node listed
    // even though its package is number 1.
    const Node& node = c.node(0);
    EXPECT_TRUE(c.layout.onePerPackage());
    EXPECT_TRUE(c.layout.multiCore());
    const ItemRow& name = c.catalogue.rows(node).front();
    ASSERT_EQ(name.cores.size(), 3u);
    for (int position = 0; position < 3; ++position) {
        const CoreValue& core = name.cores[static_cast<std::size_t>(position)];
        EXPECT_EQ(core.cpu->number, position + 1);
        // Labels count from 0 within the cores present: processor 1, with APIC ID 5, is "Core 0".
        // The consolidated label keeps the number 1 for the processor although this is the sole
        // node listed.
        EXPECT_EQ(core.label, QString("Core %1").arg(position));
        EXPECT_EQ(core.consolidatedLabel, QString("Processor1 Core%1").arg(position));
        EXPECT_TRUE(c.report.text(*core.cpu).startsWith(
            ReportStore::line("Processor Name", "QVR Solvex(tm) II X4 870 Processor")));
    }
}

TEST(ProcessorLayout, LabelsByPackageAndNode)
{
    struct Case {
        std::string machine;
        // When true, labels need no package prefix, as the expected texts below show.
        bool onePerPackage;
        bool multiCore;
        std::vector<QString> consolidatedFirstCores;  // the first core of each node in display order
    };
    // With two nodes in each package, the processor number restarts per package: the third node is
    // "Pkg1 Processor0", not "Processor2".
    const Case cases[] = {
        {"default", true, true, {"Processor0 Core0"}},
        {"family-10h-two-socket", true, true, {"Processor0 Core0", "Processor1 Core0"}},
        {"family-10h-multi-node",
         false,
         true,
         {"Pkg0 Processor0 Core0", "Pkg0 Processor1 Core0", "Pkg1 Processor0 Core0",
          "Pkg1 Processor1 Core0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        ProviderRig rig(shipped(c.machine));
        const ProcessorLayout layout(rig.topology());
        EXPECT_EQ(layout.onePerPackage(), c.onePerPackage);
        EXPECT_EQ(layout.multiCore(), c.multiCore);
        std::vector<QString> labels;
        for (const Node* node : layout.nodes()) labels.push_back(layout.consolidatedCoreLabel(*node, 0));
        EXPECT_EQ(labels, c.consolidatedFirstCores);
    }
}

TEST(ProcessorLayout, ThreeNodesInTwoPackagesAreNamedByPackageAndNode)
{
    // The multi-node machine without node 3's processors (18 to 23): packages of two and of one
    // node. Node count and package count differ, so every label names the package.
    sim::Machine machine = shipped("family-10h-multi-node");
    // Sets bits 0 to 17, which keeps 18 processors, six on each of the three remaining nodes.
    machine.affinityMask = (std::uint64_t{1} << 18) - 1;
    ProviderRig rig(std::move(machine));
    const ProcessorLayout layout(rig.topology());
    ASSERT_EQ(layout.nodes().size(), 3u);
    EXPECT_FALSE(layout.onePerPackage());
    std::vector<QString> labels;
    for (const Node* node : layout.nodes()) labels.push_back(layout.nodeLabel(*node));
    // Node labels end in a blank so that a core label such as "Core0" can follow directly. The
    // parentheses around the vector keep the preprocessor from splitting its commas into macro
    // arguments.
    EXPECT_EQ(labels, (std::vector<QString>{"Pkg0 Processor0 ", "Pkg0 Processor1 ", "Pkg1 Processor0 "}));
}

TEST(ProcessorLayout, ValuesArePerCoreWhenTheLargestNodeHasSeveral)
{
    // Two sockets holding processors 0 and 1, and 4: three processors on two nodes.
    sim::Machine machine = shipped("family-10h-two-socket");
    // 13h is binary 1 0011: bits 0, 1 and 4.
    machine.affinityMask = 0x13;
    Catalogued c(std::move(machine));
    ASSERT_EQ(c.layout.nodes().size(), 2u);
    // The second node has one core, so this holds because of the first node, and the answer
    // applies to the whole machine.
    EXPECT_TRUE(c.layout.multiCore());

    const std::vector<InfoRow> first = c.catalogue.nodeTree(c.node(0));
    ASSERT_EQ(first.front().children.size(), 2u);
    EXPECT_EQ(first.front().children[1].label, "Core 1");
    EXPECT_EQ(first.front().children[1].value, "QVR Quintar(tm) 2440 Quad-Core Processor");
    const std::vector<InfoRow> second = c.catalogue.nodeTree(c.node(1));
    // The single core still gets its own child row, since the machine as a whole is shown per
    // core.
    ASSERT_EQ(second.front().children.size(), 1u);
    EXPECT_EQ(second.front().children[0].label, "Core 0");

    const std::vector<InfoRow> tree = c.catalogue.consolidatedTree();
    std::vector<QString> consolidated;
    for (const InfoRow& core : tree.front().children) consolidated.push_back(core.label);
    // Cores are listed node by node, and the core number restarts at 0 for the second processor.
    EXPECT_EQ(consolidated,
              (std::vector<QString>{"Processor0 Core0", "Processor0 Core1", "Processor1 Core0"}));
}

TEST(InformationCatalogue, OneCorePerNodeShowsTheValueInTheItemRow)
{
    Catalogued c(presets::family10h(1).build());
    ASSERT_FALSE(c.layout.multiCore());
    // The preset's northbridge has no HyperTransport capability: no link rows in the node's tree,
    // and nothing beneath the node's row in the consolidated tree.
    const std::vector<InfoRow> tree = c.catalogue.nodeTree(c.node(0));
    // The "" entry for the links disappears from the node's tree, leaving 33 of 34 rows. The
    // consolidated tree below keeps all 34, with the link row shown under its own label.
    ASSERT_EQ(tree.size(), kRowsWithL3.size() - 1);
    for (const InfoRow& row : tree) EXPECT_TRUE(row.children.empty()) << row.label.toStdString();
    EXPECT_EQ(tree[0].label, "Processor Name");
    EXPECT_EQ(tree[0].value, "QVR Quintar(tm) Processor");  // the preset's name
    const std::vector<InfoRow> consolidated = c.catalogue.consolidatedTree();
    ASSERT_EQ(consolidated.size(), kRowsWithL3.size());
    for (const InfoRow& row : consolidated) {
        // The consolidated tree puts values in the child rows even with one core, unlike the
        // node's tree above, where the item row carries the value.
        EXPECT_TRUE(row.value.isEmpty());
        if (row.label == "Processor0 HT Information") {
            EXPECT_TRUE(row.children.empty());
            continue;
        }
        ASSERT_EQ(row.children.size(), 1u);
        // A lone core is labelled "CPU0" here, where machines with several cores per node use
        // "Core0".
        EXPECT_EQ(row.children[0].label, "Processor0 CPU0");
    }
}

TEST(InformationCatalogue, ControlCharactersOfTheNameShowAsDots)
{
    sim::Machine machine = presets::family10h(2).build();
    // Holds three control characters: a tab, 7Fh and 1Bh.
    for (sim::Processor& p : machine.processors) setName(p, std::string("  QVR\tName\x7f") + "\x1b[0m");
    Catalogued c(std::move(machine));
    const CoreValue& core = c.catalogue.rows(c.node(0)).front().cores.front();
    // Each control character becomes one dot, so the adjacent 7Fh and 1Bh give two. The "[0m"
    // after them is printable and stays.
    EXPECT_EQ(core.value, "  QVR.Name..[0m");  // leading blanks kept
    // The report must carry the substituted text as well; a raw tab would look like the one that
    // separates label and value.
    EXPECT_TRUE(c.report.text(*core.cpu).startsWith(ReportStore::line("Processor Name", "  QVR.Name..[0m")));
}

TEST(ItemTable, CacheSizesInWholeMBytesFrom1024KBytes)
{
    // 1023 and 1024 pin the point where the unit changes. 1536 KBytes gives 1, not 1.5 or 2,
    // because the division drops the remainder.
    const std::pair<unsigned, const char*> cases[] = {
        {0, "0 KBytes"},    {64, "64 KBytes"},  {512, "512 KBytes"}, {1023, "1023 KBytes"},
        {1024, "1 MBytes"}, {1536, "1 MBytes"}, {6144, "6 MBytes"},
    };
    for (const auto& [kbytes, text] : cases) EXPECT_EQ(cacheSizeText(kbytes), text) << kbytes;
}

}  // namespace
