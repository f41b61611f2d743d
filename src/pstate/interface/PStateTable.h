#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "pstate/interface/PState.h"

class SystemAccessor;

// The P-states of one CPU, in the order their source gave them, with the processor's own
// limits. The family tables read the limits and build the states; the table owns its states.
class PStateTable {
public:
    // One table per CPU that scales frequency and voltage; owns them.
    using PStateTableList = std::vector<std::unique_ptr<PStateTable>>;
    using States = std::vector<std::unique_ptr<PState>>;

    // Where states come from, as PStateTableListFactoryParam::source names them. Which of
    // them a family has is the family's own.
    enum Source : int {
        kPSS = 1,          // the firmware's _PSS packages
        kXPSS = 2,         // the firmware's XPSS packages
        kMSR = 3,          // the P-state MSRs
        kNorthbridge = 4,  // the northbridge copies of the P-state MSRs
        kComputed = 5,     // family 0Fh: worked out from the FID/VID status and the links
        kNoSource = 6,     // asked for no table
    };

    virtual ~PStateTable() = default;
    PStateTable(const PStateTable&) = delete;
    PStateTable& operator=(const PStateTable&) = delete;

    virtual unsigned getMaxFrequency() const = 0;  // MHz
    virtual double getMaxVoltage() const = 0;      // volts
    virtual double getMinVoltage() const = 0;      // volts

    int getSource() const { return source_; }
    SystemAccessor* getHub() const { return hub_; }

    const States& getStates() const { return states_; }
    bool empty() const { return states_.empty(); }
    std::size_t size() const { return states_.size(); }
    const PState& operator[](std::size_t index) const { return *states_[index]; }
    States::const_iterator begin() const { return states_.begin(); }
    States::const_iterator end() const { return states_.end(); }

protected:
    PStateTable(SystemAccessor& hub, int source) : hub_(&hub), source_(source) {}

    // Appends the state that `build` makes; a state it cannot build (PStateError) is left out.
    template <class Build>
    void addUnlessRefused(Build&& build)
    {
        try {
            states_.push_back(std::forward<Build>(build)());
        } catch (const PStateError&) {
        }
    }

private:
    SystemAccessor* hub_;
    int source_;
    States states_;
};

// The first table that holds states and whose first state applies to `cpu`; null when none.
inline PStateTable* findTable(const PStateTable::PStateTableList& tables, const CPU& cpu)
{
    for (const auto& table : tables)
        if (!table->empty() && appliesTo((*table)[0], cpu)) return table.get();
    return nullptr;
}
