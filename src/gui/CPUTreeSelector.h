#pragma once

#include <QTreeWidget>
#include <map>
#include <set>

#include "cpu/CPUTopology.h"
#include "gui/CPUTreeSelectorItem.h"
#include "hw/CPU.h"

// The tree of packages, processors (nodes) and cores under "All", from which the user ticks
// the processors whose information is shown. Which levels get items and which carry a check
// box are settings; every tick change of a processor is reported with NodeChecked.
class CPUTreeSelector : public QTreeWidget {
    Q_OBJECT

public:
    // Level flags: which levels get items. Cores always do.
    static constexpr int kPackageLevel = 4;
    static constexpr int kNodeLevel = 2;

    explicit CPUTreeSelector(QWidget* parent = nullptr);

    void setTopology(const CPUTopology* topology);
    void setLevelFlags(int flags);
    // From which depth items carry check boxes: at least 1 the root (through checkAll and
    // uncheckAll), 2 packages, 3 nodes, 4 CPUs.
    void setCheckDepth(int depth);

    int levelFlags() const { return levelFlags_; }
    int checkDepth() const { return checkDepth_; }
    const CPUTopology* topology() const { return topology_; }
    CPUTreeSelectorItem* rootItem() const { return root_; }
    // The item that shows a node, package or CPU; null when its level has no items.
    CPUTreeSelectorItem* itemOf(const Node* node) const;
    CPUTreeSelectorItem* itemOf(const Package* package) const;
    CPUTreeSelectorItem* itemOf(const CPU* cpu) const;
    // The ticked CPUs, kept from check depth 4 on.
    const std::set<CPU>& checkedCPUs() const { return checkedCPUs_; }

signals:
    void cpuSelected(const CPU* cpu);
    void nodeSelected(const Node* node);
    void packageSelected(const Package* package);
    void NodeChecked(const Node* node);
    void checkedCPUCountChanged(int count);
    void CPUEnabled(CPU cpu, bool enabled);

public slots:
    void selectCPU(CPU cpu);
    void checkAll();
    void uncheckAll();
    void check(CPU cpu);
    void check(Node node);
    void check(Package package);
    void check(CPUTopology::CPUs cpus);
    void uncheck(CPU cpu);
    void uncheck(Node node);
    void uncheck(Package package);
    void uncheck(CPUTopology::CPUs cpus);
    void onSelectionChanged();

private:
    friend class CPUTreeSelectorItem;

    void rebuild();
    bool shows(int level) const { return (levelFlags_ & level) != 0; }
    void setAll(Qt::CheckState state);
    void setCPU(const CPU& cpu, Qt::CheckState state);
    void setNode(const Node& node, Qt::CheckState state);
    void setPackage(const Package& package, Qt::CheckState state);
    void setCPUs(const CPUTopology::CPUs& cpus, Qt::CheckState state);

    // Bookkeeping of the items' check-state changes.
    void beginCheckChange() { ++nesting_; }
    void endCheckChange();
    void cpuTicked(const CPU& cpu, bool ticked);
    void reportCheckedCount();

    int levelFlags_ = kPackageLevel | kNodeLevel;
    int checkDepth_ = 0;
    const CPUTopology* topology_ = nullptr;
    std::map<const Package*, CPUTreeSelectorItem*> packageItems_;
    std::map<const Node*, CPUTreeSelectorItem*> nodeItems_;
    std::map<const CPU*, CPUTreeSelectorItem*> cpuItems_;
    CPUTreeSelectorItem* root_ = nullptr;
    CPUTreeSelectorItem* current_ = nullptr;
    std::set<CPU> checkedCPUs_;
    int checkedCount_ = 0;
    bool batch_ = false;
    int nesting_ = 0;
};
