/*
 * Holds a machine's port devices and finds the one that answers a port. add enforces disjoint
 * ranges, which lets at stop at its first match.
 */
#include "sim/model/PortDevice.h"

#include <cstdio>
#include <stdexcept>

namespace sim {

namespace {

std::string range(const PortDevice& device)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04X-%04X", device.firstPort(), device.lastPort());
    return text;
}

}  // namespace

PortDevices& PortDevices::operator=(const PortDevices& other)
{
    if (this == &other) return *this;
    devices_.clear();
    // Cloning gives the copy its own device objects, so later accesses to one machine leave the
    // other's devices alone.
    for (const auto& device : other.devices_) devices_.push_back(device->clone());
    return *this;
}

void PortDevices::add(std::unique_ptr<PortDevice> device)
{
    // The zero count is tested first because lastPort would then lie before firstPort. Two ports
    // from FFFFh give lastPort 10000h and are refused.
    if (device->portCount() == 0 || device->lastPort() > 0xFFFF)
        throw std::invalid_argument("ports must lie within 0000 to FFFF");
    // Two inclusive ranges share a port exactly when each starts no later than the other ends.
    for (const auto& other : devices_)
        if (device->firstPort() <= other->lastPort() && other->firstPort() <= device->lastPort())
            throw std::invalid_argument("ports " + range(*device) + " overlap the ports " + range(*other) +
                                        " of the " + other->describe());
    devices_.push_back(std::move(device));
}

PortDevice* PortDevices::at(std::uint16_t port) const
{
    for (const auto& device : devices_)
        if (device->claims(port)) return device.get();
    return nullptr;
}

void PortDevices::elapse(std::uint64_t microseconds)
{
    for (const auto& device : devices_) device->elapse(microseconds);
}

}  // namespace sim
