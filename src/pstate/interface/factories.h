#pragma once

// The family-keyed factories and the P-state products they make, as the hub hands them out
// (SystemAccessor::createPStateList and the others). These interfaces sit below the hub and
// include nothing of it; the family models, tables and transitioners in pstate/ build on the
// hub and register here. Products are owned through std::unique_ptr, and a product's clone
// operation returns one too (as MSR::clone does).

#include "pstate/interface/Factory.h"
#include "pstate/interface/PState.h"
#include "pstate/interface/PStateTable.h"
#include "pstate/interface/PStateTransitioner.h"

class SystemAccessor;

// What a P-state table list factory needs.
struct PStateTableListFactoryParam {
    SystemAccessor* accessor = nullptr;  // the hub through which tables are read
    int source = 0;                      // family-specific source code; 6 means no table
    bool sourceOnly = false;             // no fall-back to the other sources
    bool includeDisabled = false;        // keep P-states whose enable bit is clear
};

// The three instantiations the family P-state code registers in.
using PStateListFactory = FamilyFactory<PState::PStateList, SystemAccessor>;
using PStateTableListFactory = FamilyFactory<PStateTable::PStateTableList, PStateTableListFactoryParam>;
using PStateTransitionerFactory = FamilyFactory<PStateTransitioner, SystemAccessor>;
