/*
 * Probes bus, device and function numbers through the PCI accessor, records the functions that
 * answer and sorts the records by identification. The binary search in find() depends on that
 * order, so a change to devices_ outside scan() would have to sort again.
 */
#include "hw/hub/PCIDeviceList.h"

#include <algorithm>

#include "hw/accessors.h"

namespace {

constexpr std::uint32_t kBuses = 256;
constexpr std::uint32_t kDevices = 32;
constexpr std::uint32_t kFunctions = 8;

constexpr std::uint32_t kIdentification = 0x00;
constexpr std::uint32_t kHeaderType = 0x0E;
constexpr std::uint8_t kMultiFunction = 0x80;  // header type bit 7

// A read of an empty slot gives all ones; zero is taken as absent as well.
bool answers(std::uint32_t id)
{
    return id != 0 && id != 0xFFFFFFFF;
}

}  // namespace

PCIDeviceList::PCIDeviceList(PCI& pci)
{
    scan(pci);
}

void PCIDeviceList::scan(PCI& pci)
{
    devices_.clear();
    for (std::uint32_t bus = 0; bus < kBuses; ++bus) {
        for (std::uint32_t device = 0; device < kDevices; ++device) {
            for (std::uint32_t function = 0; function < kFunctions; ++function) {
                std::uint32_t id = 0;
                // A failed read counts as an absent function and does not end the scan.
                if (!pci.read32(bus, device, function, kIdentification, id) || !answers(id)) continue;
                devices_.push_back(
                    Device{id, static_cast<std::uint8_t>(bus), static_cast<std::uint8_t>(device),
                           static_cast<std::uint8_t>(function), static_cast<std::uint16_t>(id >> 16),
                           static_cast<std::uint16_t>(id)});
                // Only a present function 0 can say the device has no other functions; when it
                // is absent, the others are still probed.
                std::uint8_t headerType = 0;
                // Header type 0x00 on function 0 skips functions 1 to 7, while 0x80 goes on to
                // them. If the header type cannot be read, they are probed too.
                if (function == 0 && pci.read8(bus, device, function, kHeaderType, headerType) &&
                    !(headerType & kMultiFunction))
                    break;
            }
        }
    }
    // Stable, so that equal identifications stay in scan order.
    std::stable_sort(devices_.begin(), devices_.end(),
                     [](const Device& a, const Device& b) { return a.id < b.id; });
}

PCIDeviceList::const_iterator PCIDeviceList::find(std::uint16_t vendorId, std::uint16_t deviceId) const
{
    // Vendor 0x1234 and device 0x5678 give 0x56781234, the same layout as Device::id.
    const std::uint32_t id = (std::uint32_t{deviceId} << 16) | vendorId;
    const auto it = std::lower_bound(devices_.begin(), devices_.end(), id,
                                     [](const Device& d, std::uint32_t wanted) { return d.id < wanted; });
    // lower_bound stops at the first entry not below the wanted id, which may be a larger one,
    // hence the equality check.
    return it != devices_.end() && it->id == id ? it : devices_.end();
}
