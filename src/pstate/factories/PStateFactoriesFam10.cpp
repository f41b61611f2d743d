// The family 10h products of the three family-keyed factories, registered before the entry
// point runs. Nothing names these objects: the library is linked whole so that they stay.

#include "hw/hub/system_accessor.h"
#include "pstate/PStateFam10.h"
#include "pstate/factories/ScalingCPUs.h"
#include "pstate/factories/TableSources.h"
#include "pstate/interface/factories.h"
#include "pstate/tables/PStateTableFam10.h"
#include "pstate/transitioners/PStateTransitionerFam10.h"

namespace {

class PStateListFactoryFam10 final : public PStateListFactory {
public:
    PStateListFactoryFam10() : PStateListFactory(CPUFeatures::Family10h) {}
    std::unique_ptr<PState::PStateList> create(SystemAccessor* hub) override
    {
        return hub ? pstate_factories::currentStates<PStateFam10>(*hub) : nullptr;
    }
};

// From _PSS, XPSS, the P-state MSRs or their northbridge copies, in that order of fall-back.
class PStateTableListFactoryFam10 final : public PStateTableListFactory {
public:
    PStateTableListFactoryFam10() : PStateTableListFactory(CPUFeatures::Family10h) {}
    std::unique_ptr<PStateTable::PStateTableList> create(PStateTableListFactoryParam* param) override
    {
        return param ? pstate_factories::hardwareTables<PStateTableFam10>(*param) : nullptr;
    }
};

class PStateTransitionerFactoryFam10 final : public PStateTransitionerFactory {
public:
    PStateTransitionerFactoryFam10() : PStateTransitionerFactory(CPUFeatures::Family10h) {}
    std::unique_ptr<PStateTransitioner> create(SystemAccessor* hub) override
    {
        return hub ? std::make_unique<PStateTransitionerFam10>(*hub) : nullptr;
    }
};

PStateListFactoryFam10 listFactory;
PStateTableListFactoryFam10 tableListFactory;
PStateTransitionerFactoryFam10 transitionerFactory;

}  // namespace
