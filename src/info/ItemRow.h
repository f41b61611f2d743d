#pragma once

#include <QString>
#include <vector>

#include "info/InfoRow.h"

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
// node's order; or, for the HyperTransport item, the node's link rows.
struct ItemRow {
    // Rows that are not numbered items (the processor name, the speeds, SpeedTide, TLB workaround).
    static constexpr int kUnnumbered = -1;

    // How the trees place the row.
    enum class Placement {
        // Values in "Core %d" rows when nodes have several cores, otherwise in the item row.
        General,
        // Values in "Core %d" rows whatever the number of cores.
        CoreRows,
        // The node's links as top-level rows of its tree, and one row of its own in the
        // consolidated tree (`consolidatedDescription`) holding them.
        NodeLinks,
    };

    int item = kUnnumbered;  // an InfoItem number
    QString description;
    // The description of the item's row in the consolidated tree when it differs ("Max Speed"
    // where nodes say "Startup Speed"); the title of the node's row for NodeLinks.
    QString consolidatedDescription;
    Placement placement = Placement::General;
    std::vector<CoreValue> cores;
    std::vector<InfoRow> links;  // NodeLinks only: "HT0" ... with their four rows each

    const QString& consolidatedText() const
    {
        return consolidatedDescription.isEmpty() ? description : consolidatedDescription;
    }
};
