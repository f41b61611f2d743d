/*
 * Shows the information rows of each node in three pages of a stack: a scrolled column of frames,
 * tabs, and one consolidated tree. The constructor builds a NodeView per node, then the
 * consolidated page, and fills the trees from one catalogue at the end. A node has a single tree
 * that ToggleView moves between its frame and its tab page, so tabView_ must tell where the trees
 * are. ShowProcessorView hides and restores single nodes in both places.
 */
#include "gui/ProcessorGridWgt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <algorithm>

#include "gui/ProcessorInfoWgt.h"
#include "info/InformationCatalogue.h"
#include "info/SystemInfoProvider.h"

namespace {

constexpr int kColumnWidth = 170;
constexpr int kFrameMinimumHeight = 250;
constexpr int kHeaderBarHeight = 33;
constexpr int kLinearMargin = 5;
constexpr int kMostNodesInLinearView = 4;

void noMargins(QWidget* widget)
{
    widget->setContentsMargins(0, 0, 0, 0);
}

void noMargins(QLayout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
}

}  // namespace

// provider.topology is dereferenced at once and must not be null.
ProcessorGridWgt::ProcessorGridWgt(SystemInfoProvider& provider, ReportStore& report, QWidget* parent)
    : QWidget(parent), provider_(provider), layout_(*provider.topology)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    stacked_ = new QStackedWidget(this);
    stacked_->setObjectName(QStringLiteral("ProcessorViews"));
    layout->addWidget(stacked_, 0, 0);

    linearContainer_ = new QWidget;
    linearLayout_ = new QGridLayout(linearContainer_);
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("TabView"));

    int displayOrder = 0;
    // addNodeView puts its widgets into linearLayout_ and tabs_, so both exist by now. The count
    // gives the grid row and the tab position.
    for (const Node* node : layout_.nodes()) addNodeView(*node, displayOrder++);

    linearLayout_->setContentsMargins(kLinearMargin, kLinearMargin, kLinearMargin, kLinearMargin);
    linearLayout_->setSizeConstraint(QLayout::SetMinimumSize);
    scrollArea_ = new QScrollArea;
    scrollArea_->setObjectName(QStringLiteral("LinearView"));
    scrollArea_->setWidget(linearContainer_);
    // The container grows with the view but, through SetMinimumSize, not below what its frames
    // need: three nodes take at least 3 * 250 = 750 pixels in height, and a lower view scrolls.
    scrollArea_->setWidgetResizable(true);
    noMargins(scrollArea_);

    buildConsolidatedPage();
    stacked_->addWidget(scrollArea_);
    stacked_->addWidget(tabs_);
    stacked_->addWidget(consolidatedPage_);
    stacked_->setCurrentWidget(scrollArea_);

    // Four nodes stay in the linear view, five open in tabs. The pages must be in the stack before
    // the switch.
    if (static_cast<int>(views_.size()) > kMostNodesInLinearView) ToggleView(true);

    FillInformation(report);
}

ProcessorGridWgt::~ProcessorGridWgt() = default;

void ProcessorGridWgt::addNodeView(const Node& node, int displayOrder)
{
    NodeView view;
    view.node = &node;
    view.tabText = tabText(node);
    const QString toolTip = view.tabText + tr(" Information");

    const int packageNumber = node.package ? node.package->number : 0;
    view.tree = new ProcessorInfoWgt(packageNumber, node.internalNumber);
    view.tree->setObjectName(QStringLiteral("ProcessorTree"));
    view.tabPage = new QWidget;
    view.tabLayout = new QGridLayout(view.tabPage);
    view.frame = new QWidget;
    view.frame->setObjectName(QStringLiteral("ProcessorFrame"));
    view.frameLayout = new QGridLayout(view.frame);

    view.frameLayout->addWidget(headerBar(headerTitle(node), view.tree, view.frame), 0, 0);
    // The tree starts in the frame; its tab page stays empty until ToggleView moves the tree
    // there.
    view.frameLayout->addWidget(view.tree, 1, 0);
    linearLayout_->addWidget(view.frame, displayOrder, 0);
    view.frame->setMinimumHeight(kFrameMinimumHeight);

    noMargins(view.frameLayout);
    noMargins(view.tree);
    noMargins(view.frame);
    noMargins(view.tabPage);
    noMargins(view.tabLayout);

    view.tree->showDescriptionAndValue();
    view.tree->setMinimumHeight(0);
    view.tree->setColumnWidth(0, kColumnWidth);
    view.tree->setColumnWidth(1, kColumnWidth);
    view.tree->setDisplayOrder(displayOrder);
    view.tree->setToolTip(toolTip);
    view.tree->setAccessibleName(toolTip);
    // ShowProcessorView looks up the page of each tab with at(), so a page has to be entered here.
    pageTrees_[view.tabPage] = view.tree;

    tabs_->insertTab(displayOrder, view.tabPage, view.tabText);
    tabs_->setTabToolTip(tabs_->indexOf(view.tabPage), toolTip);
    views_.push_back(view);
}

void ProcessorGridWgt::buildConsolidatedPage()
{
    consolidatedPage_ = new QWidget;
    consolidatedPage_->setObjectName(QStringLiteral("ConsolidatedView"));
    auto* layout = new QGridLayout(consolidatedPage_);
    consolidatedTree_ = new ProcessorInfoWgt(consolidatedPage_);
    consolidatedTree_->setObjectName(QStringLiteral("ConsolidatedTree"));
    consolidatedTree_->setAccessibleName(tr("Consolidated Information"));
    layout->addWidget(headerBar(tr("Consolidated Information"), consolidatedTree_, consolidatedPage_), 0, 0);
    layout->addWidget(consolidatedTree_, 1, 0);
    consolidatedTree_->showDescriptionAndValue();
}

QGroupBox* ProcessorGridWgt::headerBar(const QString& title, ProcessorInfoWgt* tree, QWidget* parent)
{
    auto* bar = new QGroupBox(parent);
    bar->setObjectName(QStringLiteral("HeaderBar"));
    auto* layout = new QGridLayout(bar);
    auto* label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("HeaderLabel"));
    auto* expand = new QRadioButton(tr("&Expand All"), bar);
    expand->setObjectName(QStringLiteral("ExpandAll"));
    auto* collapse = new QRadioButton(tr("&Collapse All"), bar);
    collapse->setObjectName(QStringLiteral("CollapseAll"));
    // Ticked before the connections are made, so the tree gets no call for it.
    collapse->setChecked(true);
    layout->addWidget(label, 0, 0, Qt::AlignLeft);
    layout->addWidget(expand, 0, 1, Qt::AlignRight);
    layout->addWidget(collapse, 0, 2, Qt::AlignLeft);
    // The bar's height, unless the font needs more.
    bar->setMaximumHeight(std::max(kHeaderBarHeight, bar->sizeHint().height()));

    // The two buttons share a parent and so exclude each other. Choosing Collapse All unticks this
    // one, and its toggled signal reaches the slot with false; one connection serves both.
    connect(expand, &QRadioButton::toggled, tree, &ProcessorInfoWgt::ExpandCollapseSlot);
    // Back from the tree to the buttons. Ticking a button that is already ticked emits nothing,
    // which ends the round.
    connect(tree, &ProcessorInfoWgt::ExpandedAll, expand, &QRadioButton::setChecked);
    connect(tree, &ProcessorInfoWgt::CollapsedAll, collapse, &QRadioButton::setChecked);
    return bar;
}

void ProcessorGridWgt::FillInformation(ReportStore& report)
{
    const InformationCatalogue catalogue(provider_, layout_);
    for (const NodeView& view : views_) view.tree->addRows(catalogue.nodeTree(*view.node));
    consolidatedTree_->addRows(catalogue.consolidatedTree());
    catalogue.fileReport(report);
}

QString ProcessorGridWgt::tabText(const Node& node) const
{
    const int package = node.package ? node.package->number : 0;
    // For package 1 and internalNumber 0 the tab reads "Processor - 1" when onePerPackage() holds,
    // else "Pkg - 1 Processor - 0". headerTitle follows the same numbers.
    if (layout_.onePerPackage()) return tr("Processor - %1").arg(package + node.internalNumber);
    return tr("Pkg - %1 Processor - %2").arg(package).arg(node.internalNumber);
}

QString ProcessorGridWgt::headerTitle(const Node& node) const
{
    const int package = node.package ? node.package->number : 0;
    if (layout_.onePerPackage()) return tr("Processor %1 Information").arg(package + node.internalNumber);
    return tr("Package %1 Processor %2 Information").arg(package).arg(node.internalNumber);
}

// Compares addresses, so an equal copy of a node is not found. The result points into views_.
const ProcessorGridWgt::NodeView* ProcessorGridWgt::viewOf(const Node* node) const
{
    const auto found =
        std::find_if(views_.begin(), views_.end(), [&](const NodeView& v) { return v.node == node; });
    return found == views_.end() ? nullptr : &*found;
}

ProcessorInfoWgt* ProcessorGridWgt::nodeTree(const Node& node) const
{
    const NodeView* view = viewOf(&node);
    return view ? view->tree : nullptr;
}

void ProcessorGridWgt::ToggleView(bool tabView)
{
    // A repeated call must not move the trees again; it also leaves the consolidated page in front
    // if that is shown.
    if (tabView == tabView_) return;
    tabView_ = tabView;
    if (tabView_) {
        stacked_->setCurrentWidget(tabs_);
        for (const NodeView& view : views_) {
            view.frameLayout->removeWidget(view.tree);
            view.tabLayout->addWidget(view.tree, 0, 0);
        }
    } else {
        stacked_->setCurrentWidget(scrollArea_);
        for (const NodeView& view : views_) {
            view.tabLayout->removeWidget(view.tree);
            view.frameLayout->addWidget(view.tree, 1, 0);
        }
    }
}

void ProcessorGridWgt::OnLinkCpuSelection(bool linked)
{
    // tabView_ stays untouched, so unlinking returns to the view used before.
    if (linked)
        stacked_->setCurrentWidget(consolidatedPage_);
    else
        stacked_->setCurrentWidget(tabView_ ? static_cast<QWidget*>(tabs_) : scrollArea_);
}

void ProcessorGridWgt::ShowProcessorView(bool visible, const Node* node)
{
    const NodeView* view = viewOf(node);
    if (!view) return;
    view->frame->setVisible(visible);
    if (!visible) {
        const int index = tabs_->indexOf(view->tabPage);
        // removeTab does not delete the page, so the view can be shown again later. A node already
        // hidden has index -1.
        if (index >= 0) tabs_->removeTab(index);
        return;
    }
    if (tabs_->indexOf(view->tabPage) >= 0) return;
    // Finds the place by display order, as tab positions shift while nodes are hidden: with orders
    // 0, 2 and 3 shown, order 1 stops at index 1.
    int index = 0;
    while (index < tabs_->count() &&
           pageTrees_.at(tabs_->widget(index))->displayOrder() < view->tree->displayOrder())
        ++index;
    tabs_->insertTab(index, view->tabPage, view->tabText);
    // The tool tip went with the removed tab; the tree still has it.
    tabs_->setTabToolTip(index, view->tree->toolTip());
}
