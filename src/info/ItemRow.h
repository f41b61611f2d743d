#pragma once

#include <QString>
#include <vector>

struct CPU;

// One core's value of an item, read on that core.
struct CoreValue {
    const CPU* cpu = nullptr;   // the processor the value was read on; one of its node's CPUs
    QString label;              // the row's label in the node's tree: "Core 0", "Core 1", ...
    QString consolidatedLabel;  // the row's label in the consolidated tree: "Processor0 Core1", ...
    QString value;
    QString reportLine;  // the line for the processor's report; empty when the value is not reported
};

// One item of one node: its description and the value of each of the node's cores, in the
// node's order.
struct ItemRow {
    // Rows that are not numbered items (the processor name, the SpeedTide row).
    static constexpr int kUnnumbered = -1;

    int item = kUnnumbered;  // an InfoItem number
    QString description;
    std::vector<CoreValue> cores;
};
