/*
 * Builds a check-box tree from a topology and turns what happens in it into signals. rebuild
 * creates the items and fills three maps from topology objects to their items, which the setters
 * search for what to tick. A tick, by the user or a setter, runs through the item's setData, which
 * calls back into beginCheckChange, cpuTicked and endCheckChange. The topology is kept by pointer
 * and its objects' addresses are the map keys, so it has to stay alive until setTopology replaces
 * it.
 */
#include "gui/CPUTreeSelector.h"

#include <QHeaderView>
#include <QTreeWidgetItemIterator>

CPUTreeSelector::CPUTreeSelector(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->setSectionsMovable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setAccessibleName(tr("Processor selection"));
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CPUTreeSelector::onSelectionChanged);
}

// Null empties the tree. Ticks and selection are lost with each rebuild, since the items are made
// anew.
void CPUTreeSelector::setTopology(const CPUTopology* topology)
{
    topology_ = topology;
    rebuild();
}

void CPUTreeSelector::setLevelFlags(int flags)
{
    levelFlags_ = flags;
    if (topology_) rebuild();
}

void CPUTreeSelector::setCheckDepth(int depth)
{
    checkDepth_ = depth;
    if (topology_) rebuild();
}

CPUTreeSelectorItem* CPUTreeSelector::itemOf(const Node* node) const
{
    const auto it = nodeItems_.find(node);
    return it == nodeItems_.end() ? nullptr : it->second;
}

CPUTreeSelectorItem* CPUTreeSelector::itemOf(const Package* package) const
{
    const auto it = packageItems_.find(package);
    return it == packageItems_.end() ? nullptr : it->second;
}

CPUTreeSelectorItem* CPUTreeSelector::itemOf(const CPU* cpu) const
{
    const auto it = cpuItems_.find(cpu);
    return it == cpuItems_.end() ? nullptr : it->second;
}

void CPUTreeSelector::rebuild()
{
    clear();
    // The cleared tree has deleted its items, so the pointers to them go too. The ticked set must
    // be empty before the first box is made, because making a box ends a check change and may
    // report the count.
    checkedCPUs_.clear();
    packageItems_.clear();
    nodeItems_.clear();
    cpuItems_.clear();
    root_ = nullptr;
    current_ = nullptr;
    if (!topology_) return;

    // The check box is made before the item hangs in the tree: made unticked, it would
    // otherwise untick the items above it and give each of them a box.
    const auto attach = [this](CPUTreeSelectorItem* item, QTreeWidgetItem* parent, int checkableFrom) {
        // With depth 3, packages (2) and nodes (3) get a box and CPUs (4) get none.
        if (checkDepth_ >= checkableFrom) item->setCheckState(0, Qt::Unchecked);
        parent->addChild(item);
    };

    root_ = new CPUTreeSelectorItem(*this, tr("All"), topology_);
    addTopLevelItem(root_);
    // A hidden level hangs its children one level higher. With flags 4, only packages stand above
    // the cores: CPUs sit under their package and are labelled with apicId instead of core. With
    // flags 2, nodes sit under "All" and show number instead of internalNumber.
    for (const Package* package : topology_->packages) {
        CPUTreeSelectorItem* packageParent = root_;
        if (shows(kPackageLevel)) {
            auto* item = new CPUTreeSelectorItem(*this, tr("Package %1").arg(package->number), package);
            attach(item, packageParent, 2);
            packageItems_[package] = item;
            packageParent = item;
        }
        for (const Node* node : package->nodes) {
            CPUTreeSelectorItem* nodeParent = packageParent;
            if (shows(kNodeLevel)) {
                const int number = shows(kPackageLevel) ? node->internalNumber : node->number;
                auto* item = new CPUTreeSelectorItem(*this, tr("Processor %1").arg(number), node);
                attach(item, nodeParent, 3);
                if (!current_) {
                    // Current first, so that selecting it reports nothing.
                    current_ = item;
                    item->setSelected(true);
                }
                nodeItems_[node] = item;
                nodeParent = item;
            }
            for (const CPU* cpu : node->cpus) {
                const int number = shows(kNodeLevel) ? cpu->core : cpu->apicId;
                auto* item = new CPUTreeSelectorItem(*this, tr("Core %1").arg(number), cpu);
                attach(item, nodeParent, 4);
                cpuItems_[cpu] = item;
            }
        }
    }
    expandAll();
}

// Matches with == rather than by address and unselects the other CPU items. Selecting a match
// leads to onSelectionChanged and so to cpuSelected, unless it is already current.
void CPUTreeSelector::selectCPU(CPU cpu)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        CPUTreeSelectorItem* item = CPUTreeSelectorItem::from(*it);
        if (item && item->kind() == CPUTreeSelectorItem::CPUItem) item->setSelected(*item->cpu() == cpu);
    }
}

void CPUTreeSelector::setAll(Qt::CheckState state)
{
    if (topLevelItemCount() > 0 && checkDepth_ >= 1) topLevelItem(0)->setCheckState(0, state);
}

void CPUTreeSelector::setCPU(const CPU& cpu, Qt::CheckState state)
{
    // Below depth 4 the CPU items have no box, and storing a state would give them one. setNode
    // and setPackage guard their levels the same way.
    if (checkDepth_ < 4) return;
    for (const auto& [shown, item] : cpuItems_)
        if (*shown == cpu) item->setCheckState(0, state);
}

void CPUTreeSelector::setNode(const Node& node, Qt::CheckState state)
{
    if (checkDepth_ < 3) return;
    for (const auto& [shown, item] : nodeItems_)
        if (*shown == node) item->setCheckState(0, state);
}

void CPUTreeSelector::setPackage(const Package& package, Qt::CheckState state)
{
    if (checkDepth_ < 2) return;
    for (const auto& [shown, item] : packageItems_)
        if (*shown == package) item->setCheckState(0, state);
}

void CPUTreeSelector::setCPUs(const CPUTopology::CPUs& cpus, Qt::CheckState state)
{
    if (checkDepth_ < 4) return;
    // Holds back the count until all are set: ticking three CPUs from none sends CPUEnabled three
    // times but checkedCPUCountChanged(3) once.
    batch_ = true;
    for (const CPU* cpu : cpus) setCPU(*cpu, state);
    batch_ = false;
    reportCheckedCount();
}

void CPUTreeSelector::checkAll()
{
    setAll(Qt::Checked);
}
void CPUTreeSelector::uncheckAll()
{
    setAll(Qt::Unchecked);
}
void CPUTreeSelector::check(CPU cpu)
{
    setCPU(cpu, Qt::Checked);
}
void CPUTreeSelector::check(Node node)
{
    setNode(node, Qt::Checked);
}
void CPUTreeSelector::check(Package package)
{
    setPackage(package, Qt::Checked);
}
void CPUTreeSelector::check(CPUTopology::CPUs cpus)
{
    setCPUs(cpus, Qt::Checked);
}
void CPUTreeSelector::uncheck(CPU cpu)
{
    setCPU(cpu, Qt::Unchecked);
}
void CPUTreeSelector::uncheck(Node node)
{
    setNode(node, Qt::Unchecked);
}
void CPUTreeSelector::uncheck(Package package)
{
    setPackage(package, Qt::Unchecked);
}
void CPUTreeSelector::uncheck(CPUTopology::CPUs cpus)
{
    setCPUs(cpus, Qt::Unchecked);
}

void CPUTreeSelector::onSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // An emptied selection keeps current_, so picking the same item again reports nothing.
    if (selected.isEmpty()) return;
    CPUTreeSelectorItem* item = CPUTreeSelectorItem::from(selected.first());
    if (!item) return;
    if (item->kind() == CPUTreeSelectorItem::Root) {
        // The root reports nothing but becomes current, so going back to the former item is
        // reported again.
        current_ = item;
        return;
    }
    if (item == current_) return;
    current_ = item;
    switch (item->kind()) {
        case CPUTreeSelectorItem::CPUItem:
            emit cpuSelected(item->cpu());
            break;
        case CPUTreeSelectorItem::NodeItem:
            emit nodeSelected(item->node());
            break;
        case CPUTreeSelectorItem::PackageItem:
            emit packageSelected(item->package());
            break;
        case CPUTreeSelectorItem::Root:
            break;
    }
}

void CPUTreeSelector::endCheckChange()
{
    // Item changes nest: unticking a core passes through its node, its package and the root,
    // taking nesting_ to 4. Only the outermost end brings it back to 0 and reports.
    if (--nesting_ == 0 && !batch_) reportCheckedCount();
}

void CPUTreeSelector::cpuTicked(const CPU& cpu, bool ticked)
{
    // The set is updated before the signal, so a receiver that reads checkedCPUs() sees the new
    // state.
    if (ticked)
        checkedCPUs_.insert(cpu);
    else
        checkedCPUs_.erase(cpu);
    emit CPUEnabled(cpu, ticked);
}

void CPUTreeSelector::reportCheckedCount()
{
    const int count = static_cast<int>(checkedCPUs_.size());
    if (count == checkedCount_) return;
    checkedCount_ = count;
    emit checkedCPUCountChanged(count);
}
