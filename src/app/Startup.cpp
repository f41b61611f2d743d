#include "app/Startup.h"

#include <memory>
#include <stdexcept>

#include "cpu/CPUTopology.h"
#include "hw/PCI_win.h"
#include "hw/hub/PCI_gen.h"
#include "hw/hub/system_accessor.h"
#include "info/SystemInfoProvider.h"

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
};

SystemObjects& objects()
{
    static SystemObjects* const instance = new SystemObjects;
    return *instance;
}

}  // namespace

void InitializeSystem()
{
    // A start that ended on a failed check leaves its objects behind.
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
    // The provider borrows the hub's accessors, the PCI route and the topology, so it goes
    // before them.
    SystemInfoProvider::releaseInstance();
    SystemObjects& o = objects();
    o.hub.reset();
    o.rawPci.reset();
    o.pciStrategy.reset();
    o.topology.reset();
}

SystemInfoProvider& systemInfoProvider()
{
    // InitializeSystem succeeded, so the hub exists and the provider can be made.
    return *SystemInfoProvider::getInstance(objects().hub.get());
}
