/*
 * Builds the tree of packages, nodes and CPUs, and frees it. Each object sits in two lists: an
 * owning one that keeps it alive, and one of raw pointers that is searched and sorted. adopt()
 * takes ownership of a CPU, place() ties a CPU to its node and package, creating those on first
 * sight, and the sort methods put the lists in order once they are filled.
 */
#include "cpu/CPUTopology.h"

#include <algorithm>

CPUTopology::~CPUTopology()
{
    // CPUs first, then the nodes with their lists, then the packages.
    cpus.clear();
    ownedCpus.clear();
    nodes.clear();
    ownedNodes.clear();
    packages.clear();
    ownedPackages.clear();
}

CPU* CPUTopology::adopt(std::unique_ptr<CPU> cpu)
{
    // Taken before the move, which leaves cpu null.
    CPU* raw = cpu.get();
    ownedCpus.push_back(std::move(cpu));
    cpus.push_back(raw);
    return raw;
}

void CPUTopology::place(CPU& cpu, const Placement& placement)
{
    cpu.core = placement.core;
    Node* node = findOrAddNode(placement.node, placement.internalNode);
    Package* package = findOrAddPackage(placement.package);
    cpu.node = node;
    node->cpus.push_back(&cpu);
    // A node keeps the first package it was placed in; the search below stops later CPUs of the
    // same node from listing it twice.
    if (!node->package) node->package = package;
    if (std::find(package->nodes.begin(), package->nodes.end(), node) == package->nodes.end())
        package->nodes.push_back(node);
}

// Looked up among all nodes made so far, not just the last: when the core number sits in the
// high APIC ID bits, the APIC order alternates between nodes.
Node* CPUTopology::findOrAddNode(int number, int internalNumber)
{
    const auto found =
        std::find_if(nodes.begin(), nodes.end(), [&](const Node* n) { return n->number == number; });
    if (found != nodes.end()) return *found;
    auto node = std::make_unique<Node>();
    node->number = number;
    // Comes from the first CPU placed on the node; later placements do not change it.
    node->internalNumber = internalNumber;
    nodes.push_back(node.get());
    ownedNodes.push_back(std::move(node));
    return nodes.back();
}

Package* CPUTopology::findOrAddPackage(int number)
{
    const auto found =
        std::find_if(packages.begin(), packages.end(), [&](const Package* p) { return p->number == number; });
    if (found != packages.end()) return *found;
    auto package = std::make_unique<Package>();
    package->number = number;
    packages.push_back(package.get());
    ownedPackages.push_back(std::move(package));
    return packages.back();
}

void CPUTopology::sortCPUs()
{
    cpus.sort([](const CPU* a, const CPU* b) { return *a < *b; });
}

void CPUTopology::sortTree()
{
    nodes.sort([](const Node* a, const Node* b) { return *a < *b; });
    packages.sort([](const Package* a, const Package* b) { return *a < *b; });
    for (Node* node : nodes) node->cpus.sort([](const CPU* a, const CPU* b) { return *a < *b; });
    // Inside a package, nodes go by internal number, whereas the overall node list follows Node's
    // own operator<.
    for (Package* package : packages)
        package->nodes.sort(
            [](const Node* a, const Node* b) { return a->internalNumber < b->internalNumber; });
}
