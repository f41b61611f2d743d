#pragma once

#include <QString>
#include <vector>

class CPUTopology;
struct CPU;
struct Node;

// How the window and the report arrange and name the processors of a topology. Labels keep the
// numbers the processors carry (package number, internal node number, core position); lookups
// go by the node itself, never by those numbers, which can have gaps.
class ProcessorLayout {
public:
    // The topology is not owned and must outlive the layout.
    explicit ProcessorLayout(const CPUTopology& topology);

    // Every node in display order: packages in order, each package's nodes in order.
    const std::vector<const Node*>& nodes() const { return nodes_; }
    // The node's position in display order (its running node number); -1 for a node of another
    // topology.
    int position(const Node& node) const;

    // Every package holds one node: there are as many nodes as packages.
    bool onePerPackage() const { return onePerPackage_; }
    // Values are shown per core: the largest node has more than one processor.
    bool multiCore() const { return multiCore_; }

    // "Processor1" (package number plus node number) when every package holds one node,
    // otherwise `packageWord` with the package number, a blank and "Processor" with the node
    // number within the package ("Pkg1 Processor0", "Package1 Processor0").
    QString nodeName(const Node& node, const QString& packageWord) const;
    // The node's name in the trees, with a trailing blank: "Processor1 ", "Pkg1 Processor0 ".
    QString nodeLabel(const Node& node) const;
    // "Core 2" for the core at that position in its node.
    static QString coreLabel(int position);
    // The node label followed by "Core2" on multi-core nodes, "CPU0" otherwise.
    QString consolidatedCoreLabel(const Node& node, int position) const;

private:
    std::vector<const Node*> nodes_;
    bool onePerPackage_ = false;
    bool multiCore_ = false;
};
