#pragma once

#include <memory>
#include <vector>

#include "pstate/interface/PState.h"

class SystemAccessor;

namespace pstate_factories {

// The CPUs of the hub's topology whose processors scale frequency and voltage, in topology
// order. A CPU without a CPUID accessor cannot say so and is left out.
std::vector<const CPU*> scalingCPUs(SystemAccessor& hub);

// One empty current-state object of the family's class per scaling CPU, for the transitioner
// to fill; the list may be empty.
template <class State>
std::unique_ptr<PState::PStateList> currentStates(SystemAccessor& hub)
{
    auto states = std::make_unique<PState::PStateList>();
    for (const CPU* cpu : scalingCPUs(hub)) states->push_back(std::make_unique<State>(hub, *cpu));
    return states;
}

}  // namespace pstate_factories
