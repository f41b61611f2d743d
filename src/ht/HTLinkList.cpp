#include "ht/HTLinkList.h"

#include <bitset>

#include "base/Bits.h"
#include "hw/accessors.h"
#include "hw/hub/PCIDeviceList.h"
#include "hw/regs/hypertransport.h"
#include "hw/regs/pci.h"

namespace {

using base::bits;
using regs::CapabilitiesPointer;
using regs::CapabilityHeader;
using regs::HTCapability;
using regs::HTLinkControl;

constexpr std::uint32_t kLastRegister = 0xFC;  // the last dword of the 256-byte space

// The furthest register a link's users read, from its capability: the frequency extension of
// a processor link, link 1's frequency register of a slave, a host's frequency register.
std::uint32_t furthestRegister(bool processor, bool slave)
{
    if (processor) return regs::HTLinkFrequencyExtension::kOffset;
    return slave ? HTCapability::kSecondLinkBase + regs::HTLinkFrequency::kSlaveOffset
                 : regs::HTLinkFrequency::kHostOffset;
}

}  // namespace

HTLinkList::HTLinkList(PCI& pci, const PCIDeviceList* functions) : pci_(pci)
{
    if (!functions) {
        ownFunctions_ = std::make_unique<PCIDeviceList>(pci_);
        functions = ownFunctions_.get();
    }
    discover(*functions);
}

HTLinkList::~HTLinkList() = default;

void HTLinkList::discover(const PCIDeviceList& functions)
{
    devices_.clear();
    for (const PCIDeviceList::Device& function : functions) {
        HTDevice& device = devices_.emplace_back(function);
        walkCapabilities(device);
        if (device.links().empty()) devices_.pop_back();
    }
}

void HTLinkList::walkCapabilities(HTDevice& device)
{
    std::uint8_t first = 0;  // a failed read leaves no list
    pci_.read8(device.bus, device.device, device.function, CapabilitiesPointer::kOffset, first);

    // Capabilities lie on dword boundaries above the 64-byte header (the low two bits of a
    // pointer are reserved); a pointer below is garbage and ends the walk. A list that loops
    // comes back to a capability already seen; with at most 48 places for a capability the
    // walk is bounded either way.
    std::bitset<256> seen;
    for (std::uint32_t pointer = first & CapabilitiesPointer::kDwordMask;
         pointer >= CapabilitiesPointer::kFirstCapability && !seen[pointer];) {
        seen[pointer] = true;
        const std::uint32_t header = read32(device, pointer);
        if (bits(header, CapabilityHeader::kId) == HTCapability::kId &&
            header < HTCapability::kLinkInterfaceLimit)
            addLinks(device, static_cast<std::uint8_t>(pointer), header);
        pointer = bits(header, CapabilityHeader::kNextPointer) & CapabilitiesPointer::kDwordMask;
    }
}

void HTLinkList::addLinks(HTDevice& device, std::uint8_t capability, std::uint32_t header)
{
    const bool slave = header < HTCapability::kSlaveInterfaceLimit;
    // Near the top of the space a link's registers would lie past FFh, where 8-bit offsets
    // wrap onto the header: such a capability is no link.
    if (capability + furthestRegister(device.isProcessor(), slave) > kLastRegister) return;

    if (active(device, capability + HTLinkControl::kOffset)) device.addLink(capability, capability, slave);
    const std::uint32_t secondBase = capability + HTCapability::kSecondLinkBase;
    if (slave && active(device, secondBase + HTLinkControl::kOffset))
        device.addLink(capability, static_cast<std::uint8_t>(secondBase), true);
}

bool HTLinkList::active(const HTDevice& device, std::uint32_t offset)
{
    return (read32(device, offset) & HTLinkControl::kInactive) == 0;
}

std::uint32_t HTLinkList::read32(const HTDevice& device, std::uint32_t offset)
{
    std::uint32_t value = 0;  // a failed read leaves zero
    pci_.read32(device.bus, device.device, device.function, offset, value);
    return value;
}
