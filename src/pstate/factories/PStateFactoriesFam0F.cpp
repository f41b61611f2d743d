// The family 0Fh products of the three family-keyed factories, registered before the entry
// point runs. Nothing names these objects: the library is linked whole so that they stay.

#include "hw/hub/system_accessor.h"
#include "pstate/PStateFam0F.h"
#include "pstate/factories/NodeLinks.h"
#include "pstate/factories/ScalingCPUs.h"
#include "pstate/factories/TableSources.h"
#include "pstate/interface/factories.h"
#include "pstate/tables/PStateTableFam0F.h"
#include "pstate/transitioners/PStateTransitionerFam0F.h"

namespace {

class PStateListFactoryFam0F final : public PStateListFactory {
public:
    PStateListFactoryFam0F() : PStateListFactory(CPUFeatures::Family0Fh) {}
    std::unique_ptr<PState::PStateList> create(SystemAccessor* hub) override
    {
        return hub ? pstate_factories::currentStates<PStateFam0F>(*hub) : nullptr;
    }
};

// From _PSS, XPSS, or computed from the FID/VID status and the node's fastest link, in that
// order of fall-back. The computed list is given even when it holds no table.
class PStateTableListFactoryFam0F final : public PStateTableListFactory {
public:
    PStateTableListFactoryFam0F() : PStateTableListFactory(CPUFeatures::Family0Fh) {}
    std::unique_ptr<PStateTable::PStateTableList> create(PStateTableListFactoryParam* param) override
    {
        if (!param || !param->accessor) return nullptr;
        SystemAccessor& hub = *param->accessor;
        return pstate_factories::chooseSource(
            *param, {PStateTable::kPSS, PStateTable::kXPSS, PStateTable::kComputed},
            [&hub](int source) -> std::unique_ptr<PStateTable::PStateTableList> {
                const auto firmwareTable = [&hub](const CPU& cpu,
                                                  const auto& entries) -> std::unique_ptr<PStateTable> {
                    return std::make_unique<PStateTableFam0F>(hub, cpu, entries);
                };
                if (source == PStateTable::kPSS) return pstate_factories::tablesFromPSS(hub, firmwareTable);
                if (source == PStateTable::kXPSS) return pstate_factories::tablesFromXPSS(hub, firmwareTable);
                const pstate_factories::NodeLinks links(hub);
                return pstate_factories::tablePerCPU(
                    hub,
                    [&](const CPU& cpu) -> std::unique_ptr<PStateTable> {
                        return std::make_unique<PStateTableFam0F>(
                            hub, cpu, PStateTableFam0F::LinkFrequency{links.fastest(cpu)});
                    },
                    true);
            });
    }
};

class PStateTransitionerFactoryFam0F final : public PStateTransitionerFactory {
public:
    PStateTransitionerFactoryFam0F() : PStateTransitionerFactory(CPUFeatures::Family0Fh) {}
    std::unique_ptr<PStateTransitioner> create(SystemAccessor* hub) override
    {
        return hub ? std::make_unique<PStateTransitionerFam0F>(*hub) : nullptr;
    }
};

PStateListFactoryFam0F listFactory;
PStateTableListFactoryFam0F tableListFactory;
PStateTransitionerFactoryFam0F transitionerFactory;

}  // namespace
