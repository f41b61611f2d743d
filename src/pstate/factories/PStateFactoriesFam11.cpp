// The family 11h products of the three family-keyed factories, registered before the entry
// point runs. Nothing names these objects: the library is linked whole so that they stay.

#include "hw/hub/system_accessor.h"
#include "pstate/PStateFam11.h"
#include "pstate/factories/ScalingCPUs.h"
#include "pstate/factories/TableSources.h"
#include "pstate/interface/factories.h"
#include "pstate/tables/PStateTableFam11.h"
#include "pstate/transitioners/PStateTransitionerFam11.h"

namespace {

class PStateListFactoryFam11 final : public PStateListFactory {
public:
    PStateListFactoryFam11() : PStateListFactory(CPUFeatures::Family11h) {}
    std::unique_ptr<PState::PStateList> create(SystemAccessor* hub) override
    {
        return hub ? pstate_factories::currentStates<PStateFam11>(*hub) : nullptr;
    }
};

// From _PSS, XPSS, the P-state MSRs or their northbridge copies, in that order of fall-back.
class PStateTableListFactoryFam11 final : public PStateTableListFactory {
public:
    PStateTableListFactoryFam11() : PStateTableListFactory(CPUFeatures::Family11h) {}
    std::unique_ptr<PStateTable::PStateTableList> create(PStateTableListFactoryParam* param) override
    {
        return param ? pstate_factories::hardwareTables<PStateTableFam11>(*param) : nullptr;
    }
};

class PStateTransitionerFactoryFam11 final : public PStateTransitionerFactory {
public:
    PStateTransitionerFactoryFam11() : PStateTransitionerFactory(CPUFeatures::Family11h) {}
    std::unique_ptr<PStateTransitioner> create(SystemAccessor* hub) override
    {
        return hub ? std::make_unique<PStateTransitionerFam11>(*hub) : nullptr;
    }
};

PStateListFactoryFam11 listFactory;
PStateTableListFactoryFam11 tableListFactory;
PStateTransitionerFactoryFam11 transitionerFactory;

}  // namespace
