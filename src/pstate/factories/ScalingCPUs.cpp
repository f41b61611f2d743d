/*
 * Filters the topology's CPUs by their CPUID features. A hub without a topology gives an empty
 * list, not an error, so callers simply loop over nothing.
 */
#include "pstate/factories/ScalingCPUs.h"

#include "cpu/CPUFeatures.h"
#include "cpu/CPUTopology.h"
#include "hw/hub/system_accessor.h"

namespace pstate_factories {

std::vector<const CPU*> scalingCPUs(SystemAccessor& hub)
{
    std::vector<const CPU*> cpus;
    const CPUTopology* topology = hub.getTopology();
    if (!topology) return cpus;
    for (const CPU* cpu : topology->cpus) {
        CPUID* cpuid = hub.getCPUID(*cpu);
        if (cpuid && CPUFeatures(*cpuid, cpu, hub.getPCI()).isSpeedTideSupported()) cpus.push_back(cpu);
    }
    return cpus;
}

}  // namespace pstate_factories
