/*
 * Checks the processor views built over simulated machines: the rows and values of the trees, the
 * tab and header texts, and what hiding, switching, linking, menus, copying and tool tips do.
 * Views puts a ProviderRig, a ReportStore and the ProcessorGridWgt together, and the tests find
 * the grid's parts by object name. The grid has one tree per node, which moves between a frame in
 * the linear view and a page in the tab view, and beside them one consolidated tree. Tests that
 * click, type or need real geometry call show() first; the others read the widgets unshown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <memory>
#include <string>
#include <vector>

#include "gui/ProcessorGridWgt.h"
#include "gui/ProcessorInfoWgt.h"
#include "info/ExpectedRows.h"
#include "info/ProviderRig.h"
#include "info/ReportStore.h"
#include "sim/launcher/MachineCatalog.h"
#include "support/Presets.h"

// The processor views on real widgets on the offscreen platform, over the shipped machines.
// Expected values are worked out from each machine's registers (machines/README.md).
namespace {

using namespace expected_rows;

sim::Machine shipped(const std::string& name)
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR}).load(name).machine;
}

// The views over a machine, as the main window makes them.
struct Views {
    // rig and report are ready when the body runs, so the grid can be given both. The grid has no
    // parent to lay it out here, so it gets a size directly.
    explicit Views(sim::Machine machine) : rig(std::move(machine))
    {
        grid = std::make_unique<ProcessorGridWgt>(rig.provider(), report);
        grid->resize(800, 600);
    }
    explicit Views(const std::string& name) : Views(shipped(name)) {}

    // Package by package, then node by node. The tests rely on this being the display order: a
    // position in this list is compared with tab indexes and displayOrder().
    std::vector<const Node*> nodes() const
    {
        std::vector<const Node*> out;
        for (const Package* package : rig.topology().packages)
            for (const Node* node : package->nodes) out.push_back(node);
        return out;
    }
    QStackedWidget* stacked() const { return grid->findChild<QStackedWidget*>("ProcessorViews"); }
    QTabWidget* tabs() const { return grid->findChild<QTabWidget*>("TabView"); }
    QWidget* shown() const { return stacked()->currentWidget(); }
    std::vector<QString> tabTexts() const
    {
        std::vector<QString> texts;
        for (int i = 0; i < tabs()->count(); ++i) texts.push_back(tabs()->tabText(i));
        return texts;
    }
    std::vector<QString> tabToolTips() const
    {
        std::vector<QString> tips;
        for (int i = 0; i < tabs()->count(); ++i) tips.push_back(tabs()->tabToolTip(i));
        return tips;
    }
    // Only widgets named "ProcessorFrame" are asked, so the consolidated view's header, which sits
    // under "ConsolidatedView", is not in the list.
    std::vector<QString> headerTitles() const
    {
        std::vector<QString> titles;
        for (const QWidget* frame : grid->findChildren<QWidget*>("ProcessorFrame"))
            titles.push_back(frame->findChild<QLabel*>("HeaderLabel")->text());
        return titles;
    }

    // mutable lets nodes(), a const method, use the rig as a non-const object. Like report it is
    // declared ahead of grid, so both outlive the widgets that were built on them.
    mutable ProviderRig rig;
    ReportStore report;
    std::unique_ptr<ProcessorGridWgt> grid;
};

std::vector<QString> childLabels(const QTreeWidgetItem* item)
{
    std::vector<QString> labels;
    for (int i = 0; i < item->childCount(); ++i) labels.push_back(item->child(i)->text(0));
    return labels;
}

bool everyRowExpanded(QTreeWidget* tree, bool expanded)
{
    // Rows without children are passed over, as they have nothing to open. A tree made up of such
    // rows gives true for either value of expanded.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->childCount() > 0 && tree->topLevelItem(i)->isExpanded() != expanded)
            return false;
    return true;
}

TEST(ProcessorViews, EveryTreeShowsEachCoresValueUnderItsItem)
{
    // Needs machines whose nodes have more than one core: a one-core node has no child items, and
    // its child count of 0 would not match its one CPU. The next test covers that case.
    for (const MachineValues& expected : shippedMachineValues()) {
        SCOPED_TRACE(expected.machine);
        Views v(expected.machine);
        // The expected rows in display order: the full list of descriptions, less those the
        // machine has no expected value for.
        std::vector<QString> order;
        for (const QString& description : kRowsWithL3)
            if (expected.values.contains(description)) order.push_back(description);

        // The rows whose value is the same on every core (the others have tests of their own).
        const auto sameOnEveryCore = [&](QTreeWidget* tree) {
            // Filters a tree the same way as order was filtered, so that a position in one list
            // belongs to the same position in the other; a row that is out of place then shows up
            // as a wrong description.
            std::vector<const QTreeWidgetItem*> items;
            for (int row = 0; row < tree->topLevelItemCount(); ++row)
                if (expected.values.contains(tree->topLevelItem(row)->text(0)))
                    items.push_back(tree->topLevelItem(row));
            return items;
        };
        int cores = 0;
        for (const Node* node : v.nodes()) {
            ProcessorInfoWgt* tree = v.grid->nodeTree(*node);
            ASSERT_NE(tree, nullptr);
            const std::vector<const QTreeWidgetItem*> items = sameOnEveryCore(tree);
            ASSERT_EQ(items.size(), order.size());
            for (std::size_t row = 0; row < items.size(); ++row) {
                const QTreeWidgetItem* item = items[row];
                EXPECT_EQ(item->text(0), order[row]);
                EXPECT_TRUE(item->text(1).isEmpty());
                ASSERT_EQ(item->childCount(), static_cast<int>(node->cpus.size()));
                for (int core = 0; core < item->childCount(); ++core) {
                    EXPECT_EQ(item->child(core)->text(0), QString("Core %1").arg(core));
                    EXPECT_EQ(item->child(core)->text(1), expected.values.at(item->text(0)));
                }
            }
            // Adds up the cores of the nodes for the consolidated tree, which lists them together
            // under each row: two nodes of four cores give 8 children.
            cores += static_cast<int>(node->cpus.size());
        }

        const std::vector<const QTreeWidgetItem*> consolidated = sameOnEveryCore(v.grid->consolidatedTree());
        ASSERT_EQ(consolidated.size(), order.size());
        for (std::size_t row = 0; row < consolidated.size(); ++row) {
            const QTreeWidgetItem* item = consolidated[row];
            EXPECT_EQ(item->text(0), order[row]);
            ASSERT_EQ(item->childCount(), cores);
            for (int core = 0; core < cores; ++core)
                EXPECT_EQ(item->child(core)->text(1), expected.values.at(item->text(0)));
        }
    }
}

TEST(ProcessorViews, OneCoreNodesHoldTheValueInTheItemRow)
{
    Views v(presets::family10h(1).build());
    ProcessorInfoWgt* tree = v.grid->nodeTree(*v.nodes().front());
    // The preset has no HyperTransport links: every row but theirs.
    ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(kRowsWithL3.size()) - 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Processor Name");
    EXPECT_EQ(tree->topLevelItem(0)->text(1), "QVR Quintar(tm) Processor");  // the preset's name
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        EXPECT_EQ(tree->topLevelItem(row)->childCount(), 0);
    // The consolidated tree keeps a child row even for a single core, and names it CPU instead of
    // Core.
    EXPECT_EQ(childLabels(v.grid->consolidatedTree()->topLevelItem(1)),
              std::vector<QString>{"Processor0 CPU0"});
}

TEST(ProcessorViews, ConsolidatedLabelsNameEveryCore)
{
    struct Case {
        std::string machine;
        std::vector<QString> labels;
    };
    // The loops give 2 * 2 * 6 = 24 labels, from "Pkg0 Processor0 Core0" to "Pkg1 Processor1
    // Core5", with the core number running fastest.
    std::vector<QString> multiNode;
    for (int package = 0; package < 2; ++package)
        for (int node = 0; node < 2; ++node)
            for (int core = 0; core < 6; ++core)
                multiNode.push_back(QString("Pkg%1 Processor%2 Core%3").arg(package).arg(node).arg(core));
    const Case cases[] = {
        {"default", {"Processor0 Core0", "Processor0 Core1", "Processor0 Core2", "Processor0 Core3"}},
        {"family-10h-two-socket",
         {"Processor0 Core0", "Processor0 Core1", "Processor0 Core2", "Processor0 Core3", "Processor1 Core0",
          "Processor1 Core1", "Processor1 Core2", "Processor1 Core3"}},
        {"family-10h-multi-node", multiNode},
        // Package 1, internal node 0, cores at positions 0 to 2.
        {"family-10h-numbering", {"Processor1 Core0", "Processor1 Core1", "Processor1 Core2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        Views v(c.machine);
        ProcessorInfoWgt* consolidated = v.grid->consolidatedTree();
        for (int row = 0; row < consolidated->topLevelItemCount(); ++row) {
            // Each node's links have a row of their own.
            if (consolidated->topLevelItem(row)->text(0).endsWith(" HT Information")) continue;
            EXPECT_EQ(childLabels(consolidated->topLevelItem(row)), c.labels) << row;
        }
    }
}

TEST(ProcessorViews, TabsHeadersAndFirstArrangement)
{
    struct Case {
        std::string machine;
        std::vector<QString> tabs;
        std::vector<QString> headers;
        // True just for the machine of eight nodes; the others have four at most and start in the
        // linear view.
        bool tabView;
    };
    const Case cases[] = {
        {"default", {"Processor - 0"}, {"Processor 0 Information"}, false},
        {"family-10h-two-socket",
         {"Processor - 0", "Processor - 1"},
         {"Processor 0 Information", "Processor 1 Information"},
         false},
        {"family-10h-multi-node",
         {"Pkg - 0 Processor - 0", "Pkg - 0 Processor - 1", "Pkg - 1 Processor - 0", "Pkg - 1 Processor - 1"},
         {"Package 0 Processor 0 Information", "Package 0 Processor 1 Information",
          "Package 1 Processor 0 Information", "Package 1 Processor 1 Information"},
         false},
        {"family-10h-eight-node",
         {"Pkg - 0 Processor - 0", "Pkg - 0 Processor - 1", "Pkg - 1 Processor - 0", "Pkg - 1 Processor - 1",
          "Pkg - 2 Processor - 0", "Pkg - 2 Processor - 1", "Pkg - 3 Processor - 0", "Pkg - 3 Processor - 1"},
         {"Package 0 Processor 0 Information", "Package 0 Processor 1 Information",
          "Package 1 Processor 0 Information", "Package 1 Processor 1 Information",
          "Package 2 Processor 0 Information", "Package 2 Processor 1 Information",
          "Package 3 Processor 0 Information", "Package 3 Processor 1 Information"},
         true},
        {"family-10h-numbering", {"Processor - 1"}, {"Processor 1 Information"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        Views v(c.machine);
        EXPECT_EQ(v.tabTexts(), c.tabs);
        std::vector<QString> tips;
        // A tip is the tab's text with " Information" added, such as "Processor - 0 Information";
        // the same strings are expected on the trees further down.
        for (const QString& tab : c.tabs) tips.push_back(tab + " Information");
        EXPECT_EQ(v.tabToolTips(), tips);
        EXPECT_EQ(v.headerTitles(), c.headers);
        EXPECT_EQ(v.grid->isTabView(), c.tabView);
        EXPECT_EQ(v.shown()->objectName(), c.tabView ? "TabView" : "LinearView");

        const std::vector<const Node*> nodes = v.nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            ProcessorInfoWgt* tree = v.grid->nodeTree(*nodes[i]);
            // The order is counted over the whole machine and not per package: with two nodes to a
            // package, node 0 of package 1 has display order 2.
            EXPECT_EQ(tree->displayOrder(), static_cast<int>(i));
            EXPECT_EQ(tree->toolTip(), tips[i]);
            EXPECT_EQ(tree->columnCount(), 2);
            EXPECT_EQ(tree->headerItem()->text(0), "Description");
            EXPECT_EQ(tree->headerItem()->text(1), "Decoded Value");
            EXPECT_EQ(tree->columnWidth(0), 170);
            EXPECT_EQ(tree->columnWidth(1), 170);
            // In tab view each tree sits in its tab page, in linear view in its frame.
            EXPECT_EQ(tree->parentWidget() == v.tabs()->widget(static_cast<int>(i)), c.tabView);
        }
        EXPECT_EQ(v.grid->consolidatedTree()->columnCount(), 2);
        EXPECT_EQ(v.grid->findChild<QWidget*>("ConsolidatedView")->findChild<QLabel*>("HeaderLabel")->text(),
                  "Consolidated Information");
    }
}

TEST(ProcessorViews, HiddenNodesComeBackInDisplayOrder)
{
    Views v("family-10h-eight-node");
    const std::vector<const Node*> nodes = v.nodes();
    // Positions 1, 6 and 3 are hidden out of order, which leaves 0, 2, 4, 5 and 7 as tabs.
    v.grid->ShowProcessorView(false, nodes[1]);
    v.grid->ShowProcessorView(false, nodes[6]);
    v.grid->ShowProcessorView(false, nodes[3]);
    EXPECT_EQ(v.tabTexts(),
              (std::vector<QString>{"Pkg - 0 Processor - 0", "Pkg - 1 Processor - 0", "Pkg - 2 Processor - 0",
                                    "Pkg - 2 Processor - 1", "Pkg - 3 Processor - 1"}));

    // Node 6 comes back first, between 5 and 7 at tab index 4; node 1 then takes index 1 and
    // pushes it to 5, where its tool tip is looked up below.
    v.grid->ShowProcessorView(true, nodes[6]);
    v.grid->ShowProcessorView(true, nodes[1]);
    // Showing a node that is shown changes nothing.
    v.grid->ShowProcessorView(true, nodes[0]);
    EXPECT_EQ(v.tabTexts(),
              (std::vector<QString>{"Pkg - 0 Processor - 0", "Pkg - 0 Processor - 1", "Pkg - 1 Processor - 0",
                                    "Pkg - 2 Processor - 0", "Pkg - 2 Processor - 1", "Pkg - 3 Processor - 0",
                                    "Pkg - 3 Processor - 1"}));
    EXPECT_EQ(v.tabToolTips()[1], "Pkg - 0 Processor - 1 Information");
    EXPECT_EQ(v.tabToolTips()[5], "Pkg - 3 Processor - 0 Information");

    // With the last hidden node back, tab index and node position agree again, so each page can be
    // checked for its node's tree. That works because eight nodes open in the tab view, where the
    // trees sit in the pages.
    v.grid->ShowProcessorView(true, nodes[3]);
    for (int i = 0; i < v.tabs()->count(); ++i)
        EXPECT_EQ(v.tabs()->widget(i)->findChild<ProcessorInfoWgt*>(),
                  v.grid->nodeTree(*nodes[static_cast<std::size_t>(i)]));
}

TEST(ProcessorViews, HidingANodeHidesItsFrameInTheLinearView)
{
    Views v("family-10h-three-socket");
    const std::vector<const Node*> nodes = v.nodes();
    // Holds in the linear view alone, where a tree's parent is its frame; the assertion below
    // makes sure of it before the frames are used.
    auto frameOf = [&](std::size_t i) { return v.grid->nodeTree(*nodes[i])->parentWidget(); };
    ASSERT_EQ(frameOf(1)->objectName(), "ProcessorFrame");

    v.grid->ShowProcessorView(false, nodes[1]);
    // isHidden() is asked and not isVisible(): the grid is never shown in this test, so
    // isVisible() would be false for each frame, hidden or not.
    EXPECT_TRUE(frameOf(1)->isHidden());
    EXPECT_FALSE(frameOf(0)->isHidden());
    EXPECT_EQ(v.tabTexts(), (std::vector<QString>{"Processor - 0", "Processor - 2"}));

    v.grid->ShowProcessorView(true, nodes[1]);
    EXPECT_FALSE(frameOf(1)->isHidden());
    EXPECT_EQ(v.tabTexts(), (std::vector<QString>{"Processor - 0", "Processor - 1", "Processor - 2"}));
    EXPECT_EQ(v.tabToolTips()[1], "Processor - 1 Information");

    // A node still hidden when the views go is freed with them (the test run checks for leaks).
    v.grid->ShowProcessorView(false, nodes[2]);
    EXPECT_EQ(v.tabs()->count(), 2);
}

TEST(ProcessorViews, NodesNumberedFromOneAreShownAndHiddenByNode)
{
    // One package numbered 1 whose node is numbered 1: tables by package or node number would
    // reach past their ends.
    Views v("family-10h-numbering");
    const Node* node = v.nodes().front();
    // Confirms that the machine has the numbering this test is about; with numbers from 0 the rest
    // would prove little.
    ASSERT_EQ(node->package->number, 1);
    v.grid->ShowProcessorView(false, node);
    // The grid lets its only node go; it is in the main window that hiding the last one is refused
    // with a warning.
    EXPECT_EQ(v.tabs()->count(), 0);
    v.grid->ShowProcessorView(true, node);
    EXPECT_EQ(v.tabTexts(), std::vector<QString>{"Processor - 1"});

    // Every processor's report text, under the processor itself.
    for (const CPU* cpu : v.rig.topology().cpus)
        EXPECT_TRUE(v.report.text(*cpu).startsWith(
            ReportStore::line("Processor Name", "QVR Solvex(tm) II X4 870 Processor")))
            << "processor " << cpu->number;
}

TEST(ProcessorViews, ToggleViewChoosesTheArrangement)
{
    Views v("family-10h-two-socket");
    const Node* second = v.nodes()[1];
    ProcessorInfoWgt* tree = v.grid->nodeTree(*second);
    // Taken while the linear view is up, to see later that the tree returns to this very frame and
    // not to a new one.
    QWidget* frame = tree->parentWidget();
    ASSERT_EQ(v.shown()->objectName(), "LinearView");

    // Choosing the view already shown keeps it.
    v.grid->ToggleView(false);
    EXPECT_EQ(v.shown()->objectName(), "LinearView");
    EXPECT_EQ(tree->parentWidget(), frame);

    v.grid->ToggleView(true);
    EXPECT_TRUE(v.grid->isTabView());
    EXPECT_EQ(v.shown()->objectName(), "TabView");
    EXPECT_EQ(tree->parentWidget(), v.tabs()->widget(1));
    v.grid->ToggleView(true);
    EXPECT_EQ(v.shown()->objectName(), "TabView");
    EXPECT_EQ(tree->parentWidget(), v.tabs()->widget(1));

    v.grid->ToggleView(false);
    EXPECT_EQ(v.shown()->objectName(), "LinearView");
    EXPECT_EQ(tree->parentWidget(), frame);
}

TEST(ProcessorViews, LinkingShowsTheConsolidatedTree)
{
    Views v("family-10h-two-socket");
    v.grid->OnLinkCpuSelection(true);
    EXPECT_EQ(v.shown()->objectName(), "ConsolidatedView");
    v.grid->OnLinkCpuSelection(false);
    EXPECT_EQ(v.shown()->objectName(), "LinearView");

    // The second round starts from the tab view, so that unlinking cannot pass by going back to
    // the linear view each time.
    v.grid->ToggleView(true);
    v.grid->OnLinkCpuSelection(true);
    EXPECT_EQ(v.shown()->objectName(), "ConsolidatedView");
    v.grid->OnLinkCpuSelection(false);
    EXPECT_EQ(v.shown()->objectName(), "TabView");
}

TEST(ProcessorViews, HeaderBarButtonsExpandAndCollapseTheirTree)
{
    Views v("default");
    v.grid->show();
    ProcessorInfoWgt* tree = v.grid->nodeTree(*v.nodes().front());
    QWidget* frame = tree->parentWidget();
    // Looked up below this tree's frame, because the consolidated view has buttons of the same
    // names.
    auto* expand = frame->findChild<QRadioButton*>("ExpandAll");
    auto* collapse = frame->findChild<QRadioButton*>("CollapseAll");
    EXPECT_TRUE(collapse->isChecked());
    EXPECT_TRUE(everyRowExpanded(tree, false));

    QTest::mouseClick(expand, Qt::LeftButton);
    EXPECT_TRUE(expand->isChecked());
    EXPECT_FALSE(collapse->isChecked());
    EXPECT_TRUE(everyRowExpanded(tree, true));
    // The other trees stay as they were.
    EXPECT_TRUE(everyRowExpanded(v.grid->consolidatedTree(), false));

    QTest::mouseClick(collapse, Qt::LeftButton);
    EXPECT_TRUE(everyRowExpanded(tree, false));
}

// Right-clicks the tree and chooses the context menu's entry with that text.
void chooseFromContextMenu(ProcessorInfoWgt* tree, const QString& entry)
{
    // Stays false when no menu came up or no entry matched, as a failed ASSERT_NE leaves just the
    // lambda; the last line then reports the entry by name.
    bool chosen = false;
    // Queued before the click, because the menu runs its own event loop and the click does not
    // return until it closes. The timer fires inside that loop, where the menu is the active
    // popup.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        std::vector<QString> entries;
        for (QAction* action : menu->actions()) entries.push_back(action->text());
        EXPECT_EQ(entries, (std::vector<QString>{"E&xpand All", "C&ollapse All"}));
        for (QAction* action : menu->actions())
            if (action->text() == entry) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
            }
    });
    // On a description, away from the branch arrows.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, QPoint(100, 5));
    EXPECT_TRUE(chosen) << entry.toStdString();
}

TEST(ProcessorViews, ContextMenuExpandsCollapsesAndMovesTheHeaderButtons)
{
    Views v("family-10h-two-socket");
    v.grid->show();
    ProcessorInfoWgt* tree = v.grid->nodeTree(*v.nodes()[1]);
    QWidget* frame = tree->parentWidget();
    auto* expand = frame->findChild<QRadioButton*>("ExpandAll");
    auto* collapse = frame->findChild<QRadioButton*>("CollapseAll");

    chooseFromContextMenu(tree, "E&xpand All");
    EXPECT_TRUE(everyRowExpanded(tree, true));
    EXPECT_TRUE(expand->isChecked());
    EXPECT_FALSE(collapse->isChecked());

    chooseFromContextMenu(tree, "C&ollapse All");
    EXPECT_TRUE(everyRowExpanded(tree, false));
    EXPECT_TRUE(collapse->isChecked());

    // The consolidated tree has a bar of its own.
    v.grid->OnLinkCpuSelection(true);
    // Linking has brought this tree to the front, so the right click meets a visible widget. The
    // node's own tree, now behind, must stay collapsed.
    ProcessorInfoWgt* consolidated = v.grid->consolidatedTree();
    chooseFromContextMenu(consolidated, "E&xpand All");
    EXPECT_TRUE(everyRowExpanded(consolidated, true));
    EXPECT_TRUE(consolidated->parentWidget()->findChild<QRadioButton*>("ExpandAll")->isChecked());
    EXPECT_TRUE(everyRowExpanded(tree, false));
}

TEST(ProcessorViews, CtrlCCopiesTheSelectedRows)
{
    Views v("default");
    v.grid->show();
    ProcessorInfoWgt* tree = v.grid->nodeTree(*v.nodes().front());
    tree->expandAll();
    QTreeWidgetItem* name = tree->topLevelItem(0);
    QTreeWidgetItem* family = tree->topLevelItem(3);  // after the current and max speeds
    // Selected in reverse, the family row before the name row above it, to tell tree order from
    // selection order.
    family->child(2)->setSelected(true);
    name->child(0)->setSelected(true);
    // Selected rows become lines of label, tab and value, joined by a line feed with none after
    // the last. child(0) and child(2) are cores 0 and 2.
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    // In tree order, whatever order they were selected in.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Core 0\tQVR Quintar(tm) X4 8450 Processor\n"
              "Core 2\t0x 10.4.2");
}

TEST(ProcessorViews, AValueWiderThanItsColumnShowsInAToolTip)
{
    Views v("default");
    v.grid->show();
    ProcessorInfoWgt* tree = v.grid->nodeTree(*v.nodes().front());
    tree->expandAll();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.grid.get()));
    // Lets pending layout work finish so that the viewport width read next is up to date.
    QApplication::processEvents();
    // The value column, the last, takes what the description column leaves.
    tree->setColumnWidth(0, tree->viewport()->width() - 60);
    QTreeWidgetItem* name = tree->topLevelItem(0)->child(0);
    QTreeWidgetItem* family = tree->topLevelItem(3)->child(0);

    auto toolTipAt = [&](QTreeWidgetItem* item) {
        // A tip left from the call before could otherwise be read as this one's.
        QToolTip::hideText();
        // A point in viewport coordinates, 5 pixels into the value column and 5 below the row's
        // top edge. With the first column at 170 and no scrolling, it lies 175 to the right of the
        // item's rectangle.
        const QPoint at =
            tree->visualItemRect(item).topLeft() + QPoint(tree->columnViewportPosition(1) + 5, 5);
        // Sent to the viewport, which is where item views receive tool tip events; the event
        // carries the spot both in the viewport's own and in screen coordinates.
        QHelpEvent event(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(toolTipAt(name), "QVR Quintar(tm) X4 8450 Processor");
    tree->setColumnWidth(0, 170);
    // Compared for "not equal" instead of "empty": a value that fits may still bring up the tree's
    // own tool tip, the tab's text with " Information".
    EXPECT_NE(toolTipAt(name), "QVR Quintar(tm) X4 8450 Processor");
    EXPECT_NE(toolTipAt(family), "0x 10.4.2");
}

TEST(ProcessorViews, HeaderBarsAreAsHighAsTheirFontNeeds)
{
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPixelSize(40);
    // The large font is in force while the views are built and taken back straight after, before
    // the first expectation, so that later tests start with the usual font.
    QApplication::setFont(large);
    Views v("default");
    QApplication::setFont(before);
    auto* bar = v.grid->findChild<QGroupBox*>("HeaderBar");
    EXPECT_GT(bar->maximumHeight(), 33);
    EXPECT_GE(bar->maximumHeight(), bar->findChild<QRadioButton*>("ExpandAll")->sizeHint().height());

    Views normal("default");
    auto* normalBar = normal.grid->findChild<QGroupBox*>("HeaderBar");
    // With the usual font 33 is the lower bound; the check with the large font shows that the
    // height can grow beyond it.
    EXPECT_GE(normalBar->maximumHeight(), 33);
    EXPECT_GE(normalBar->maximumHeight(), normalBar->minimumSizeHint().height());
}

}  // namespace
