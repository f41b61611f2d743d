#pragma once

#include <memory>
#include <vector>

// One operating point of a processor. The family models add the operations; clone among them
// returns std::unique_ptr<PState>, the caller owning the copy.
class PState {
public:
    // The current-state object of every CPU that supports frequency/voltage scaling; owns them.
    using PStateList = std::vector<std::unique_ptr<PState>>;

    virtual ~PState() = default;
};
