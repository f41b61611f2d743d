/*
 * Tells processor northbridges from other PCI functions by bus and device number alone. The
 * numbering of links follows from that: a processor's by capability offset, another device's by
 * the order in which addLink appended them.
 */
#include "ht/HTDevice.h"

#include "hw/regs/northbridge.h"

namespace {

constexpr int kFirstLinkCapability = 0x80;
constexpr int kLinkCapabilityStride = 0x20;

}  // namespace

int HTLink::index() const
{
    // Division truncates toward zero, as the processor's numbering of its capabilities does.
    if (device->isProcessor()) return (capabilityOffset - kFirstLinkCapability) / kLinkCapabilityStride;
    return position;
}

bool HTDevice::isProcessor() const
{
    return bus == regs::Northbridge::kBus && device >= regs::Northbridge::kFirstDevice;
}

int HTDevice::nodeNumber() const
{
    return isProcessor() ? device - static_cast<int>(regs::Northbridge::kFirstDevice) : -1;
}

void HTDevice::addLink(std::uint8_t capabilityOffset, std::uint8_t registerBase, bool slaveInterface)
{
    // The size is taken before the push, so the first link gets position 0 and the second 1.
    links_.push_back(
        HTLink{capabilityOffset, registerBase, slaveInterface, this, static_cast<int>(links_.size())});
}
