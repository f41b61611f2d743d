#pragma once

#include <list>

// The records of the processor tree. The topology owns them all; everyone else holds
// const pointers that stay valid for the whole run.

struct Node;
struct Package;

// One logical processor.
struct CPU {
    int number = 0;        // operating-system processor number (bit in the affinity mask)
    int apicId = 0;        // initial APIC ID as read on that processor
    int core = 0;          // core number within its node
    Node* node = nullptr;  // never null once discovery has finished

    bool operator<(const CPU& other) const { return apicId < other.apicId; }
    bool operator==(const CPU& other) const { return apicId == other.apicId; }
};

// One die with its own northbridge at PCI 00:(18h + number).
struct Node {
    int number = 0;
    int internalNumber = 0;  // position inside a multi-node package
    std::list<CPU*> cpus;    // ascending apicId
    Package* package = nullptr;

    bool operator<(const Node& other) const { return number < other.number; }
    bool operator==(const Node& other) const { return number == other.number; }
};

// One socket.
struct Package {
    int number = 0;
    std::list<Node*> nodes;  // ascending internalNumber

    bool operator<(const Package& other) const { return number < other.number; }
    bool operator==(const Package& other) const { return number == other.number; }
};
