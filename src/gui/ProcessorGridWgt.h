#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "hw/CPU.h"
#include "info/ProcessorLayout.h"

class ProcessorInfoWgt;
class QGridLayout;
class QGroupBox;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class ReportStore;
class SystemInfoProvider;

// The processor information views: one information tree per node and one consolidated tree of
// every node and core, arranged one below the other in a scrolling area (linear view), one tab
// per node (tab view), or the consolidated tree alone. Nodes can be hidden and shown again;
// the trees are filled once, at construction, and never change.
//
// Everything is kept by node, never by package or internal node number, which can have gaps.
class ProcessorGridWgt : public QWidget {
    Q_OBJECT

public:
    // Builds and fills every tree, and appends each processor's report lines to `report`, which
    // is not kept. The provider is not owned. Starts in tab view when there are more than
    // four nodes, in linear view otherwise.
    ProcessorGridWgt(SystemInfoProvider& provider, ReportStore& report, QWidget* parent = nullptr);
    ~ProcessorGridWgt() override;

    bool isTabView() const { return tabView_; }
    // The node's tree; none for a node of another topology.
    ProcessorInfoWgt* nodeTree(const Node& node) const;
    ProcessorInfoWgt* consolidatedTree() const { return consolidatedTree_; }
    // The title of the node's header bar: "Processor 0 Information", "Package 0 Processor 1
    // Information".
    QString headerTitle(const Node& node) const;

public slots:
    // Arranges the node trees in tabs (true) or one below the other (false). Choosing the
    // arrangement already in use keeps it.
    void ToggleView(bool tabView);
    // true shows the consolidated tree; false the node trees in their arrangement.
    void OnLinkCpuSelection(bool linked);
    // Shows or hides one node's view: its frame in the linear view and its tab, which comes
    // back at its place in display order.
    void ShowProcessorView(bool visible, const Node* node);

private:
    // What the views hold of one node.
    struct NodeView {
        const Node* node = nullptr;
        ProcessorInfoWgt* tree = nullptr;
        QWidget* tabPage = nullptr;
        QGridLayout* tabLayout = nullptr;
        QWidget* frame = nullptr;
        QGridLayout* frameLayout = nullptr;
        QString tabText;
    };

    void addNodeView(const Node& node, int displayOrder);
    void buildConsolidatedPage();
    // A bar with the title and the "&Expand All" and "&Collapse All" buttons of its tree.
    QGroupBox* headerBar(const QString& title, ProcessorInfoWgt* tree, QWidget* parent);
    void FillInformation(ReportStore& report);
    const NodeView* viewOf(const Node* node) const;

    QString tabText(const Node& node) const;

    SystemInfoProvider& provider_;
    ProcessorLayout layout_;
    bool tabView_ = false;

    std::vector<NodeView> views_;  // in display order
    std::map<QWidget*, ProcessorInfoWgt*> pageTrees_;
    QStackedWidget* stacked_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QWidget* linearContainer_ = nullptr;
    QGridLayout* linearLayout_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* consolidatedPage_ = nullptr;
    ProcessorInfoWgt* consolidatedTree_ = nullptr;
};
