#pragma once

#include <QTreeWidgetItem>

#include "cpu/CPUTopology.h"
#include "hw/CPU.h"

class CPUTreeSelector;

// One item of the processor tree. It knows what it stands for (the topology for the root,
// else its package, node or CPU) and passes check-state changes on as the tree's rules say.
class CPUTreeSelectorItem : public QTreeWidgetItem {
public:
    enum Kind { Root = 0, NodeItem = 1, PackageItem = 2, CPUItem = 3 };
    // Tells these items apart from others in the same tree.
    static constexpr int kItemType = QTreeWidgetItem::UserType + 1;

    CPUTreeSelectorItem(CPUTreeSelector& tree, const QString& text, const CPUTopology* topology);
    CPUTreeSelectorItem(CPUTreeSelector& tree, const QString& text, const Package* package);
    CPUTreeSelectorItem(CPUTreeSelector& tree, const QString& text, const Node* node);
    CPUTreeSelectorItem(CPUTreeSelector& tree, const QString& text, const CPU* cpu);

    // The item as one of these, or null for an item of another kind of class.
    static CPUTreeSelectorItem* from(QTreeWidgetItem* item);

    Kind kind() const { return kind_; }
    const CPUTopology* topology() const { return topology_; }
    const Package* package() const { return package_; }
    const Node* node() const { return node_; }
    const CPU* cpu() const { return cpu_; }

    void setData(int column, int role, const QVariant& value) override;

private:
    CPUTreeSelectorItem(CPUTreeSelector& tree, const QString& text, Kind kind);
    void setCheckStateData(int column, Qt::CheckState state);

    CPUTreeSelector& tree_;
    Kind kind_;
    const CPUTopology* topology_ = nullptr;
    const Package* package_ = nullptr;
    const Node* node_ = nullptr;
    const CPU* cpu_ = nullptr;
    // While set, a check-state change of this item is not passed to its children: a child
    // that is being unticked unticks its parent this way without unticking its siblings.
    bool suppressDownward_ = false;
};
