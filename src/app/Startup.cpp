#include "app/Startup.h"

#include <memory>
#include <stdexcept>

#include "app/FirstProcessor.h"
#include "cpu/CPUTopology.h"
#include "hw/PCI_win.h"
#include "hw/hub/PCI_gen.h"
#include "hw/hub/system_accessor.h"

namespace {

constexpr char kTopologyFailedMessage[] = "Topology creation is failed.";

// The objects start-up owns. They are reached through this function only, and are never
// destroyed at static exit: a start that ends on a failed check leaves them to the end of
// the process, by which time the platform they talk to may be gone.
struct SystemObjects {
    std::unique_ptr<SystemAccessor> hub;
    std::unique_ptr<CPUTopology> topology;
    std::unique_ptr<PCI> rawPci;
    std::unique_ptr<PCI> pciStrategy;
    std::unique_ptr<FirstProcessor> firstProcessor;
};

SystemObjects& objects()
{
    static SystemObjects* const instance = new SystemObjects;
    return *instance;
}

}  // namespace

void InitializeSystem()
{
    // A start that ended on a failed check leaves its objects behind; the first-processor
    // answers borrow the hub's accessor, so they go before the hub is replaced.
    ReleaseSystem();
    SystemObjects& o = objects();
    o.topology = std::make_unique<CPUTopologyQVR>();
    if (!o.topology->isValid()) throw std::runtime_error(kTopologyFailedMessage);

    o.hub = std::make_unique<SystemAccessor>(o.topology.get());
    o.hub->createAPICAccessors();
    o.hub->createCPUIDAccessors();
    o.hub->createIOAccessors();
    o.hub->createMemoryAccessors();
    o.hub->createMMIOAccessors();
    o.hub->createMSRAccessors();

    o.rawPci = std::make_unique<PCI_win>();

    o.pciStrategy = std::make_unique<PCI_gen>(*o.hub, o.rawPci.get());
    o.hub->setPCI(o.pciStrategy.get());
}

void ReleaseSystem()
{
    SystemObjects& o = objects();
    o.hub.reset();
    o.rawPci.reset();
    o.pciStrategy.reset();
    o.topology.reset();
    o.firstProcessor.reset();
}

FirstProcessor& firstProcessor()
{
    SystemObjects& o = objects();
    // A valid topology has a first CPU, and the hub has its CPUID accessor.
    if (!o.firstProcessor)
        o.firstProcessor = std::make_unique<FirstProcessor>(*o.hub->getCPUID(*o.topology->cpus.front()));
    return *o.firstProcessor;
}
