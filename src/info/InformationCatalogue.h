#pragma once

#include <QString>
#include <map>
#include <vector>

#include "info/InfoRow.h"
#include "info/ItemRow.h"

class ProcessorLayout;
class ReportStore;
class SystemInfoProvider;
struct CPU;
struct ItemSpec;
struct Node;

// Every information row the window shows about the processors, and each processor's report
// lines: which rows exist, in which order, and each core's value read on that core. Built once,
// at construction, through the provider; the views only place the rows.
//
// Each node's rows carry the node's own processors; a value is read on the processor its row
// names (queries take that processor's position in the topology's CPU list), and its report
// line belongs to that processor.
class InformationCatalogue {
public:
    // Neither the provider nor the layout is owned; the layout must be of the provider's topology.
    InformationCatalogue(SystemInfoProvider& provider, const ProcessorLayout& layout);

    // The node's rows in build order; none for a node of another topology.
    const std::vector<ItemRow>& rows(const Node& node) const;

    // The node's tree: one row per item, holding the value itself when values are not shown per
    // core, otherwise one "Core %d" row per core.
    std::vector<InfoRow> nodeTree(const Node& node) const;
    // The consolidated tree: one row per item, with one row per core of every node.
    std::vector<InfoRow> consolidatedTree() const;

    // Appends each reported value's line to its processor's text, in build order.
    void fileReport(ReportStore& report) const;

private:
    std::vector<ItemRow> buildRows(const Node& node, int runningNode);

    ItemRow processorNameRow(const Node& node) const;
    ItemRow numberedItemRow(const Node& node, int runningNode, const ItemSpec& item);
    ItemRow speedTideRow(const Node& node) const;
    // The max (or startup) speed of every core, and each core's reference speed for the
    // overclock remark when nodes have several cores and the speed is fused.
    ItemRow maxSpeedRow(const Node& node, std::map<const CPU*, int>& references);
    ItemRow currentSpeedRow(const Node& node, const std::map<const CPU*, int>& references);
    // The speed of the CPU as read on it; rounded when the processor does not scale its speed.
    QString currentSpeed(const CPU& cpu);
    ItemRow hyperTransportRow(const Node& node, int runningNode) const;
    ItemRow tlbWorkaroundRow(const Node& node) const;
    // The row with a core entry per processor of the node, labelled, with no values yet.
    ItemRow emptyRow(const Node& node, int item, const char* description) const;
    bool hasL3Row() const;
    bool hasMemoryBusSpeedRow() const;
    bool hasTlbWorkaroundRows() const;

    SystemInfoProvider& provider_;
    const ProcessorLayout& layout_;
    // Decided once, before the rows are built: scaling and brand of the first processor, the
    // TLB rows of the first core of every node.
    bool frequencyScaling_ = false;
    bool startupSpeedBrand_ = false;  // an "FX" part: startup speed, no overclock remark
    bool tlbWorkaroundRows_ = false;
    std::vector<std::vector<ItemRow>> rows_;  // by display position
};
