/*
 * Keeps one map from PCI identity to factory for the whole process: factory constructors fill it,
 * and createFor looks a chip up and leaves the making to the factory found.
 */
#include "smbus/SMBusFactory.h"

#include <map>
#include <stdexcept>

#include "cpu/CPUTopology.h"
#include "hw/hub/system_accessor.h"

namespace {

// Created by the first factory constructed, whatever order static objects are made in, and
// kept to the end of the process.
std::map<std::uint32_t, SMBusFactory*>*& registry()
{
    static std::map<std::uint32_t, SMBusFactory*>* instance = nullptr;
    return instance;
}

}  // namespace

SMBusFactory::SMBusFactory(std::initializer_list<std::span<const SMBusDeviceId>> identities)
{
    auto*& map = registry();
    if (!map) map = new std::map<std::uint32_t, SMBusFactory*>;
    // Stores a plain pointer, so the factory must outlive every lookup. Identity 1039:0964 gets
    // key 09641039h; an empty list registers nothing.
    for (const auto& list : identities)
        for (const SMBusDeviceId& id : list) (*map)[key(id.vendorId, id.deviceId)] = this;
}

std::unique_ptr<SMBus> SMBusFactory::createFor(SystemAccessor& hub, const PCIDeviceList& devices,
                                               std::uint16_t vendorId, std::uint16_t deviceId)
{
    const auto* map = registry();
    // Null until a first factory has been constructed.
    if (!map) return nullptr;
    const auto found = map->find(key(vendorId, deviceId));
    if (found == map->end()) return nullptr;
    return found->second->create(hub, devices);
}

SMBusFactory::Accessors SMBusFactory::accessors(SystemAccessor& hub)
{
    PCI* pci = hub.getPCI();
    if (!pci) throw std::runtime_error("System Accessor getPCI() failed.");
    const CPUTopology* topology = hub.getTopology();
    // The empty test must precede front(), which is undefined on an empty container.
    IO* io = topology && !topology->cpus.empty() ? hub.getIO(*topology->cpus.front()) : nullptr;
    if (!io) throw std::runtime_error("System Accessor getIO() failed.");
    return {*pci, *io};
}
