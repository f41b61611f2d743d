#include "cpu/CPUTopology.h"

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
    CPU* raw = cpu.get();
    ownedCpus.push_back(std::move(cpu));
    cpus.push_back(raw);
    return raw;
}

void CPUTopology::place(CPU& cpu, const Placement& placement)
{
    cpu.core = placement.core;
    if (nodes.empty() || nodes.back()->number != placement.node) {
        auto node = std::make_unique<Node>();
        node->number = placement.node;
        node->internalNumber = placement.internalNode;
        nodes.push_back(node.get());
        ownedNodes.push_back(std::move(node));
    }
    if (packages.empty() || packages.back()->number != placement.package) {
        auto package = std::make_unique<Package>();
        package->number = placement.package;
        packages.push_back(package.get());
        ownedPackages.push_back(std::move(package));
    }
    Node* node = nodes.back();
    Package* package = packages.back();
    cpu.node = node;
    node->cpus.push_back(&cpu);
    if (!node->package) node->package = package;
    if (package->nodes.empty() || package->nodes.back()->number != node->number) package->nodes.push_back(node);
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
    for (Package* package : packages)
        package->nodes.sort([](const Node* a, const Node* b) { return a->internalNumber < b->internalNumber; });
}
