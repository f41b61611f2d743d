/*
 * Flattens a topology into one list of nodes and names nodes and cores for display. The
 * constructor fixes the list and two flags; position searches the list by address, and the naming
 * methods combine the flags with the numbers the nodes carry. Nodes added to the topology later
 * are not picked up.
 */
#include "info/ProcessorLayout.h"

#include <algorithm>

#include "cpu/CPUTopology.h"

ProcessorLayout::ProcessorLayout(const CPUTopology& topology)
{
    for (const Package* package : topology.packages)
        for (const Node* node : package->nodes) nodes_.push_back(node);
    onePerPackage_ = topology.nodes.size() == topology.packages.size();
    // Decided by the largest node, so that a node with a processor more than another keeps it.
    multiCore_ =
        std::any_of(nodes_.begin(), nodes_.end(), [](const Node* node) { return node->cpus.size() > 1; });
}

int ProcessorLayout::position(const Node& node) const
{
    const auto found = std::find(nodes_.begin(), nodes_.end(), &node);
    return found == nodes_.end() ? -1 : static_cast<int>(found - nodes_.begin());
}

QString ProcessorLayout::nodeName(const Node& node, const QString& packageWord) const
{
    // A node without a package counts as package 0. With one node per package the two numbers are
    // added, so package 1 with node 0 gives "Processor1".
    const int package = node.package ? node.package->number : 0;
    if (onePerPackage_) return QStringLiteral("Processor%1").arg(package + node.internalNumber);
    return QStringLiteral("%1%2 Processor%3").arg(packageWord).arg(package).arg(node.internalNumber);
}

QString ProcessorLayout::nodeLabel(const Node& node) const
{
    return nodeName(node, QStringLiteral("Pkg")) + QLatin1Char(' ');
}

QString ProcessorLayout::coreLabel(int position)
{
    return QStringLiteral("Core %1").arg(position);
}

QString ProcessorLayout::consolidatedCoreLabel(const Node& node, int position) const
{
    return nodeLabel(node) + (multiCore_ ? QStringLiteral("Core%1") : QStringLiteral("CPU%1")).arg(position);
}
