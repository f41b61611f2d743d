#pragma once

#include <list>
#include <memory>
#include <vector>

#include "hw/CPU.h"

// The processor tree: packages hold nodes, nodes hold CPUs. Built once at start-up and read
// by everyone else through const pointers that stay valid for the topology's lifetime.
class CPUTopology {
public:
    using CPUs = std::list<CPU*>;

    // Where one CPU sits in the tree.
    struct Placement {
        int core = 0;
        int node = 0;
        int internalNode = 0;
        int package = 0;
    };

    CPUTopology(const CPUTopology&) = delete;
    CPUTopology& operator=(const CPUTopology&) = delete;
    virtual ~CPUTopology();

    // Whether the processor count cross-check succeeded.
    virtual bool isValid() const { return valid; }

    // Views over the records below, read directly by the other parts; the topology owns the
    // records themselves.
    CPUs cpus;                     // ascending apicId; the front is the first CPU
    std::list<Node*> nodes;        // ascending number
    std::list<Package*> packages;  // ascending number
    bool valid = false;

protected:
    CPUTopology() = default;

    // Takes ownership of a CPU record and appends it to `cpus`.
    CPU* adopt(std::unique_ptr<CPU> cpu);
    // Hangs a CPU into the tree, making its node and package on first sight.
    void place(CPU& cpu, const Placement& placement);
    // Orders `cpus` by ascending apicId.
    void sortCPUs();
    // Orders nodes and packages by number, each node's CPUs by apicId and each package's
    // nodes by internal number.
    void sortTree();

private:
    Node* findOrAddNode(int number, int internalNumber);
    Package* findOrAddPackage(int number);

    std::vector<std::unique_ptr<CPU>> ownedCpus;
    std::vector<std::unique_ptr<Node>> ownedNodes;
    std::vector<std::unique_ptr<Package>> ownedPackages;
};

// The topology of a QVR system, discovered in the constructor: every processor the process
// may run on, its APIC ID decoded by the rule of the processor family, and a cross-check of
// the cores the packages report against the processors the system reports.
class CPUTopologyQVR : public CPUTopology {
public:
    // Throws what the driver-backed accessors throw when they cannot be created; a failed
    // cross-check is reported by isValid only.
    CPUTopologyQVR();
};
