/*
 * Routes each check-state change of a tree item by its kind. A click or setCheckState ends in
 * setData, which unticks upward from depth 4 on, passes the state down to packages and nodes, and
 * stores it with setCheckStateData. The tree is told through beginCheckChange, cpuTicked and
 * endCheckChange, and NodeChecked is emitted on it.
 */
#include "gui/CPUTreeSelectorItem.h"

#include "gui/CPUTreeSelector.h"

CPUTreeSelectorItem::CPUTreeSelectorItem(CPUTreeSelector& tree, const QString& text, Kind kind)
    : QTreeWidgetItem(QStringList{text}, kItemType), tree_(tree), kind_(kind)
{
}

CPUTreeSelectorItem::CPUTreeSelectorItem(CPUTreeSelector& tree, const QString& text,
                                         const CPUTopology* topology)
    : CPUTreeSelectorItem(tree, text, Root)
{
    topology_ = topology;
}

CPUTreeSelectorItem::CPUTreeSelectorItem(CPUTreeSelector& tree, const QString& text, const Package* package)
    : CPUTreeSelectorItem(tree, text, PackageItem)
{
    package_ = package;
}

CPUTreeSelectorItem::CPUTreeSelectorItem(CPUTreeSelector& tree, const QString& text, const Node* node)
    : CPUTreeSelectorItem(tree, text, NodeItem)
{
    node_ = node;
}

CPUTreeSelectorItem::CPUTreeSelectorItem(CPUTreeSelector& tree, const QString& text, const CPU* cpu)
    : CPUTreeSelectorItem(tree, text, CPUItem)
{
    cpu_ = cpu;
}

CPUTreeSelectorItem* CPUTreeSelectorItem::from(QTreeWidgetItem* item)
{
    // A null item gives null, as when an item not yet in the tree asks for its parent.
    return item && item->type() == kItemType ? static_cast<CPUTreeSelectorItem*>(item) : nullptr;
}

void CPUTreeSelectorItem::setCheckStateData(int column, Qt::CheckState state)
{
    // Goes to the base class directly; setCheckState would enter setData again without end.
    QTreeWidgetItem::setData(column, Qt::CheckStateRole, static_cast<int>(state));
}

void CPUTreeSelectorItem::setData(int column, int role, const QVariant& value)
{
    if (role != Qt::CheckStateRole) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    const auto state = static_cast<Qt::CheckState>(value.toInt());
    const int depth = tree_.checkDepth();
    bool stored = false;
    tree_.beginCheckChange();

    // Unticking a CPU (and so anything below the root) unticks what holds it, without
    // unticking its siblings on the way.
    if (state == Qt::Unchecked && kind_ != Root && depth >= 4) {
        if (CPUTreeSelectorItem* parent = from(this->parent())) {
            parent->suppressDownward_ = true;
            parent->setCheckState(column, Qt::Unchecked);
            parent->suppressDownward_ = false;
        }
    }

    if (kind_ == CPUItem && depth >= 4) {
        if (state != checkState(column)) {
            setCheckStateData(column, state);
            stored = true;
            tree_.cpuTicked(*cpu_, state == Qt::Checked);
        }
    } else if (!suppressDownward_) {
        // CPU items are skipped: ticking a node leaves its cores as they are.
        for (int i = 0; i < childCount(); ++i) {
            const CPUTreeSelectorItem* item = from(child(i));
            if (!item || item->kind() != CPUItem) child(i)->setData(column, role, value);
        }
    }

    tree_.endCheckChange();

    // Only a real change is announced, and the state is stored first, so a receiver can read it
    // from the item.
    if (kind_ == NodeItem && state != checkState(column)) {
        setCheckStateData(column, state);
        stored = true;
        if (depth >= 3) emit tree_.NodeChecked(node_);
    }
    // An item without a state reads as unchecked, so making its first unticked box looks like no
    // change above; it is stored here, and only then does the box appear.
    if (!stored) setCheckStateData(column, state);
}
