#pragma once

#include "pstate/Factory.h"
#include "pstate/PState.h"
#include "pstate/PStateTable.h"
#include "pstate/PStateTransitioner.h"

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
