#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QSignalSpy>
#include <QTreeWidgetItemIterator>
#include <memory>
#include <string>
#include <vector>

#include "cpu/CPUTopology.h"
#include "gui/CPUTreeSelWgt.h"
#include "gui/CPUTreeSelector.h"
#include "sim/launcher/MachineCatalog.h"
#include "support/OnMachine.h"
#include "support/Presets.h"
#include "support/TopologyMachine.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// --- Machines -----------------------------------------------------------------------------------

// One node of two cores.
sim::Machine oneNode()
{
    return presets::family11h(2).build();
}

// Two single-node packages of four cores, APIC IDs 4 to 7 and 12 to 15: with 8-bit APIC IDs,
// low core bits and a 2-bit core ID the nodes (and packages) are numbered 1 and 3.
sim::Machine twoSingleNodePackages()
{
    return TopologyMachine{.signature = kFamily10h,
                           .addressSizesEcx = 0x2003,
                           .processors = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 12}, {5, 13}, {6, 14}, {7, 15}},
                           .lowCoreBits = true,
                           .wideApicIds = true}
        .build();
}

// Two packages of two nodes of two cores: nodes 0 and 1 (internal numbers 0 and 1) in
// package 0, nodes 2 and 3 in package 1; APIC IDs 0 to 7.
sim::Machine twoMultiNodePackages()
{
    return presets::multiNode(2, 2).build();
}

// The shipped machine with unusual numbering: APIC IDs 4 to 7 in node and package 1, processor 0
// (APIC ID 4) outside the affinity mask, so cores 1 to 3 are found.
sim::Machine numbering()
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR})
        .load("family-10h-numbering")
        .machine;
}

std::unique_ptr<CPUTopology> discover(sim::Machine machine)
{
    support::OnMachine on(std::move(machine));
    auto topology = std::make_unique<CPUTopologyQVR>();
    EXPECT_TRUE(topology->isValid());
    return topology;
}

const Node* nodeNumbered(const CPUTopology& topology, int number)
{
    for (const Node* node : topology.nodes)
        if (node->number == number) return node;
    ADD_FAILURE() << "no node " << number;
    return nullptr;
}

const CPU* cpuWithApicId(const CPUTopology& topology, int apicId)
{
    for (const CPU* cpu : topology.cpus)
        if (cpu->apicId == apicId) return cpu;
    ADD_FAILURE() << "no CPU with APIC ID " << apicId;
    return nullptr;
}

// --- Reading the tree ---------------------------------------------------------------------------

// One line per item in tree order: two blanks per level, the text, the check box ("[ ]" or
// "[x]", nothing without one) and "*" when selected.
std::vector<std::string> shown(const CPUTreeSelector& selector)
{
    std::vector<std::string> lines;
    for (QTreeWidgetItemIterator it(const_cast<CPUTreeSelector*>(&selector)); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        int depth = 0;
        for (const QTreeWidgetItem* up = item->parent(); up; up = up->parent()) ++depth;
        std::string line(static_cast<std::size_t>(2 * depth), ' ');
        line += item->text(0).toStdString();
        if (item->data(0, Qt::CheckStateRole).isValid())
            line += item->checkState(0) == Qt::Checked ? " [x]" : " [ ]";
        if (item->isSelected()) line += " *";
        lines.push_back(line);
    }
    return lines;
}

std::vector<const Node*> nodesOf(const QSignalSpy& spy)
{
    std::vector<const Node*> nodes;
    for (const QList<QVariant>& arguments : spy) nodes.push_back(arguments.at(0).value<const Node*>());
    return nodes;
}

struct Selector {
    explicit Selector(sim::Machine machine, int levelFlags = 6, int checkDepth = 3)
        : topology(discover(std::move(machine)))
    {
        selector.setLevelFlags(levelFlags);
        selector.setCheckDepth(checkDepth);
        selector.setTopology(topology.get());
    }
    std::unique_ptr<CPUTopology> topology;
    CPUTreeSelector selector;
};

// --- Building -----------------------------------------------------------------------------------

struct BuildCase {
    const char* name;
    sim::Machine (*machine)();
    int levelFlags;
    int checkDepth;
    std::vector<std::string> tree;
};

class SelectorBuild : public testing::TestWithParam<BuildCase> {};

TEST_P(SelectorBuild, ShowsTheLevelsAsked)
{
    const BuildCase& c = GetParam();
    const Selector s(c.machine(), c.levelFlags, c.checkDepth);
    EXPECT_THAT(shown(s.selector), ElementsAreArray(c.tree));
}

INSTANTIATE_TEST_SUITE_P(
    Topologies, SelectorBuild,
    testing::Values(
        // The window's set-up for one node per package: node level only; the first node is
        // selected.
        BuildCase{
            "OneNodeNodeLevel", oneNode, 2, 3, {"All", "  Processor 0 [ ] *", "    Core 0", "    Core 1"}},
        BuildCase{"OneNodeBothLevels",
                  oneNode,
                  6,
                  3,
                  {"All", "  Package 0 [ ]", "    Processor 0 [ ] *", "      Core 0", "      Core 1"}},
        // Without the package level a processor is numbered by its node number, which has gaps.
        BuildCase{"TwoSingleNodePackagesNodeLevel",
                  twoSingleNodePackages,
                  2,
                  3,
                  {"All", "  Processor 1 [ ] *", "    Core 0", "    Core 1", "    Core 2", "    Core 3",
                   "  Processor 3 [ ]", "    Core 0", "    Core 1", "    Core 2", "    Core 3"}},
        BuildCase{"ShippedNumberingMachine",
                  numbering,
                  2,
                  3,
                  {"All", "  Processor 1 [ ] *", "    Core 1", "    Core 2", "    Core 3"}},
        // With it, by its position inside its package.
        BuildCase{"TwoSingleNodePackagesBothLevels",
                  twoSingleNodePackages,
                  6,
                  3,
                  {"All", "  Package 1 [ ]", "    Processor 0 [ ] *", "      Core 0", "      Core 1",
                   "      Core 2", "      Core 3", "  Package 3 [ ]", "    Processor 0 [ ]", "      Core 0",
                   "      Core 1", "      Core 2", "      Core 3"}},
        BuildCase{
            "TwoMultiNodePackages",
            twoMultiNodePackages,
            6,
            3,
            {"All", "  Package 0 [ ]", "    Processor 0 [ ] *", "      Core 0", "      Core 1",
             "    Processor 1 [ ]", "      Core 0", "      Core 1", "  Package 1 [ ]", "    Processor 0 [ ]",
             "      Core 0", "      Core 1", "    Processor 1 [ ]", "      Core 0", "      Core 1"}},
        // Without the node level a core is numbered by its APIC ID; at depth 4 it carries a box,
        // and the root still has none.
        BuildCase{
            "PackageLevelOnlyCheckDepthFour",
            twoMultiNodePackages,
            4,
            4,
            {"All", "  Package 0 [ ]", "    Core 0 [ ]", "    Core 1 [ ]", "    Core 2 [ ]", "    Core 3 [ ]",
             "  Package 1 [ ]", "    Core 4 [ ]", "    Core 5 [ ]", "    Core 6 [ ]", "    Core 7 [ ]"}},
        BuildCase{"NoLevelsNoBoxes",
                  twoSingleNodePackages,
                  0,
                  0,
                  {"All", "  Core 4", "  Core 5", "  Core 6", "  Core 7", "  Core 12", "  Core 13",
                   "  Core 14", "  Core 15"}},
        // Depth 2: packages only carry boxes.
        BuildCase{"CheckDepthTwo",
                  oneNode,
                  6,
                  2,
                  {"All", "  Package 0 [ ]", "    Processor 0 *", "      Core 0", "      Core 1"}}),
    [](const auto& info) { return info.param.name; });

TEST(SelectorBuild, ItemsKnowWhatTheyStandFor)
{
    const Selector s(twoMultiNodePackages());
    const CPUTopology& topology = *s.topology;
    EXPECT_EQ(s.selector.rootItem()->kind(), CPUTreeSelectorItem::Root);
    EXPECT_EQ(s.selector.rootItem()->topology(), &topology);
    for (const Node* node : topology.nodes) {
        ASSERT_NE(s.selector.itemOf(node), nullptr);
        EXPECT_EQ(s.selector.itemOf(node)->node(), node);
        EXPECT_EQ(s.selector.itemOf(node)->parent(), s.selector.itemOf(node->package));
    }
    for (const CPU* cpu : topology.cpus)
        EXPECT_EQ(s.selector.itemOf(cpu)->parent(), s.selector.itemOf(cpu->node));

    // Rebuilt without the node level: no node items any more.
    Selector rebuilt(twoMultiNodePackages());
    rebuilt.selector.setLevelFlags(4);
    EXPECT_EQ(rebuilt.selector.itemOf(rebuilt.topology->nodes.front()), nullptr);
    EXPECT_EQ(rebuilt.selector.itemOf(rebuilt.topology->cpus.front())->parent(),
              rebuilt.selector.itemOf(rebuilt.topology->packages.front()));
}

// --- Ticking ------------------------------------------------------------------------------------

TEST(SelectorTicks, CheckAllTicksEveryProcessorOnceAtDepthThree)
{
    Selector s(twoMultiNodePackages());
    QSignalSpy nodeChecked(&s.selector, &CPUTreeSelector::NodeChecked);
    s.selector.checkAll();

    // Once per node, in tree order; cores stay without boxes.
    const auto& nodes = s.topology->nodes;
    EXPECT_THAT(nodesOf(nodeChecked), ElementsAreArray(nodes.begin(), nodes.end()));
    EXPECT_THAT(shown(s.selector),
                ElementsAre("All [x]", "  Package 0 [x]", "    Processor 0 [x] *", "      Core 0",
                            "      Core 1", "    Processor 1 [x]", "      Core 0", "      Core 1",
                            "  Package 1 [x]", "    Processor 0 [x]", "      Core 0", "      Core 1",
                            "    Processor 1 [x]", "      Core 0", "      Core 1"));

    // Ticking what is ticked reports nothing.
    nodeChecked.clear();
    s.selector.checkAll();
    s.selector.check(*nodeNumbered(*s.topology, 2));
    s.selector.itemOf(s.topology->packages.back())->setCheckState(0, Qt::Checked);
    EXPECT_EQ(nodeChecked.count(), 0);
}

TEST(SelectorTicks, UntickingAProcessorAtDepthThreeLeavesWhatHoldsItTicked)
{
    Selector s(twoSingleNodePackages(), 2);
    s.selector.checkAll();
    QSignalSpy nodeChecked(&s.selector, &CPUTreeSelector::NodeChecked);

    // Node 3 is found by its number, not by a position.
    const Node* node3 = nodeNumbered(*s.topology, 3);
    s.selector.uncheck(*node3);
    EXPECT_THAT(nodesOf(nodeChecked), ElementsAre(node3));
    EXPECT_THAT(shown(s.selector), ElementsAre("All [x]", "  Processor 1 [x] *", "    Core 0", "    Core 1",
                                               "    Core 2", "    Core 3", "  Processor 3 [ ]", "    Core 0",
                                               "    Core 1", "    Core 2", "    Core 3"));

    // The user's untick of the other reports it the same way; uncheckAll then reports nothing
    // (both are unticked) and checkAll both.
    nodeChecked.clear();
    const Node* node1 = nodeNumbered(*s.topology, 1);
    s.selector.itemOf(node1)->setCheckState(0, Qt::Unchecked);
    s.selector.uncheckAll();
    s.selector.checkAll();
    EXPECT_THAT(nodesOf(nodeChecked), ElementsAre(node1, node1, node3));
}

TEST(SelectorTicks, BelowDepthThreeNothingIsReported)
{
    Selector s(twoMultiNodePackages(), 6, 2);
    QSignalSpy nodeChecked(&s.selector, &CPUTreeSelector::NodeChecked);
    s.selector.checkAll();
    s.selector.check(*nodeNumbered(*s.topology, 0));  // no box at this depth: ignored
    EXPECT_EQ(nodeChecked.count(), 0);
    EXPECT_EQ(s.selector.itemOf(s.topology->packages.front())->checkState(0), Qt::Checked);

    // Depth 0: even the root cannot be ticked.
    Selector none(oneNode(), 6, 0);
    none.selector.checkAll();
    EXPECT_FALSE(none.selector.rootItem()->data(0, Qt::CheckStateRole).isValid());
}

TEST(SelectorTicks, UntickingACoreAtDepthFourUnticksUpwardOnly)
{
    Selector s(twoMultiNodePackages(), 6, 4);
    const CPUTopology& topology = *s.topology;
    QSignalSpy nodeChecked(&s.selector, &CPUTreeSelector::NodeChecked);
    QSignalSpy enabled(&s.selector, &CPUTreeSelector::CPUEnabled);
    QSignalSpy count(&s.selector, &CPUTreeSelector::checkedCPUCountChanged);

    // Ticking the root does not tick cores; they are ticked one by one or as a list, and the
    // count is reported once per list.
    s.selector.checkAll();
    EXPECT_EQ(enabled.count(), 0);
    s.selector.check(topology.cpus);
    EXPECT_EQ(enabled.count(), 8);
    EXPECT_EQ(count.count(), 1);
    EXPECT_EQ(count.at(0).at(0).toInt(), 8);
    EXPECT_EQ(s.selector.checkedCPUs().size(), 8u);
    nodeChecked.clear();
    enabled.clear();
    count.clear();

    // Unticking APIC ID 2 (core 0 of node 1) unticks node 1, package 0 and the root, but not
    // core 1 of node 1 nor node 0.
    const CPU* cpu2 = cpuWithApicId(topology, 2);
    s.selector.uncheck(*cpu2);
    EXPECT_THAT(nodesOf(nodeChecked), ElementsAre(cpu2->node));
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_EQ(enabled.at(0).at(0).value<CPU>().apicId, 2);
    EXPECT_FALSE(enabled.at(0).at(1).toBool());
    ASSERT_EQ(count.count(), 1);
    EXPECT_EQ(count.at(0).at(0).toInt(), 7);
    EXPECT_THAT(shown(s.selector),
                ElementsAre("All [ ]", "  Package 0 [ ]", "    Processor 0 [x] *", "      Core 0 [x]",
                            "      Core 1 [x]", "    Processor 1 [ ]", "      Core 0 [ ]", "      Core 1 [x]",
                            "  Package 1 [x]", "    Processor 0 [x]", "      Core 0 [x]", "      Core 1 [x]",
                            "    Processor 1 [x]", "      Core 0 [x]", "      Core 1 [x]"));

    // Ticking a ticked core reports nothing.
    enabled.clear();
    count.clear();
    s.selector.check(*cpuWithApicId(topology, 3));
    EXPECT_EQ(enabled.count(), 0);
    EXPECT_EQ(count.count(), 0);
}

// --- Selecting ----------------------------------------------------------------------------------

TEST(SelectorSelection, ReportsEachNewSelectionOfAnItemOfItsOwn)
{
    Selector s(twoMultiNodePackages());
    const CPUTopology& topology = *s.topology;
    auto* foreign = new QTreeWidgetItem(QStringList{"System Information"});
    s.selector.addTopLevelItem(foreign);
    QSignalSpy cpus(&s.selector, &CPUTreeSelector::cpuSelected);
    QSignalSpy nodes(&s.selector, &CPUTreeSelector::nodeSelected);
    QSignalSpy packages(&s.selector, &CPUTreeSelector::packageSelected);

    const CPU* cpu5 = cpuWithApicId(topology, 5);
    s.selector.setCurrentItem(s.selector.itemOf(cpu5));
    s.selector.setCurrentItem(s.selector.itemOf(topology.packages.back()));
    s.selector.setCurrentItem(s.selector.itemOf(topology.nodes.back()));
    // Neither "All" nor the window's own item reports anything.
    s.selector.setCurrentItem(s.selector.rootItem());
    s.selector.setCurrentItem(foreign);
    ASSERT_EQ(cpus.count(), 1);
    EXPECT_EQ(cpus.at(0).at(0).value<const CPU*>(), cpu5);
    ASSERT_EQ(packages.count(), 1);
    EXPECT_EQ(packages.at(0).at(0).value<const Package*>(), topology.packages.back());
    ASSERT_EQ(nodes.count(), 1);
    EXPECT_EQ(nodes.at(0).at(0).value<const Node*>(), topology.nodes.back());

    // The first node, selected when the tree was built, was current: it reports only once
    // something else has been current.
    nodes.clear();
    s.selector.setCurrentItem(s.selector.itemOf(topology.nodes.front()));
    EXPECT_EQ(nodes.count(), 1);
}

TEST(SelectorSelection, SelectCPUSelectsTheCoreWithThatApicId)
{
    Selector s(twoSingleNodePackages());
    const CPU* cpu13 = cpuWithApicId(*s.topology, 13);
    s.selector.selectCPU(*cpu13);
    for (const CPU* cpu : s.topology->cpus) EXPECT_EQ(s.selector.itemOf(cpu)->isSelected(), cpu == cpu13);

    // An APIC ID that no core has deselects every core.
    CPU absent;
    absent.apicId = 9;
    s.selector.selectCPU(absent);
    for (const CPU* cpu : s.topology->cpus) EXPECT_FALSE(s.selector.itemOf(cpu)->isSelected()) << cpu->apicId;
}

// --- The host widget ----------------------------------------------------------------------------

TEST(CPUTreeSelWgt, HostsASelectorWithBoxesOnPackagesAndProcessors)
{
    CPUTreeSelector* selector = nullptr;
    CPUTreeSelWgt host(nullptr, selector);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(host.objectName(), "CpuTreeSelClass");
    EXPECT_EQ(host.windowTitle(), "CPUTreeSelWgt");
    EXPECT_EQ(host.size(), QSize(690, 507));
    EXPECT_EQ(selector->checkDepth(), 3);

    const auto* grid = host.findChild<QGridLayout*>("gridLayout_2");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(grid->verticalSpacing(), 6);
    const auto* inner = host.findChild<QWidget*>("widget");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(selector->parentWidget(), inner);
    EXPECT_EQ(inner->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(inner), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(rowSpan, 2);
    EXPECT_EQ(columnSpan, 1);

    const auto topology = discover(oneNode());
    selector->setTopology(topology.get());
    EXPECT_THAT(shown(*selector), ElementsAre("All", "  Package 0 [ ]", "    Processor 0 [ ] *",
                                              "      Core 0", "      Core 1"));
}

}  // namespace
