#pragma once

#include <memory>
#include <vector>

// The P-states of one CPU as a source reports them. The family tables add the operations.
class PStateTable {
public:
    // One table per CPU; owns them.
    using PStateTableList = std::vector<std::unique_ptr<PStateTable>>;

    virtual ~PStateTable() = default;
};
