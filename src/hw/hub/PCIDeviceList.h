#pragma once

#include <cstdint>
#include <vector>

class PCI;

// Every PCI function present, found by one scan of all buses at construction and kept in
// ascending order of the identification register (device ID << 16 | vendor ID). Functions
// with the same identification keep the scan order: lower bus, device, function first.
class PCIDeviceList {
public:
    struct Device {
        std::uint32_t id = 0;  // configuration offset 0: device ID in bits 31:16, vendor ID in 15:0
        std::uint8_t bus = 0;
        std::uint8_t device = 0;
        std::uint8_t function = 0;
        std::uint16_t deviceId = 0;
        std::uint16_t vendorId = 0;
    };
    using const_iterator = std::vector<Device>::const_iterator;

    explicit PCIDeviceList(PCI& pci);
    // An empty list, for a system without a PCI accessor to scan with.
    PCIDeviceList() = default;

    const_iterator begin() const { return devices_.begin(); }
    const_iterator end() const { return devices_.end(); }
    std::size_t size() const { return devices_.size(); }

    // The first function (lowest bus, device, function) with that identification, or end().
    const_iterator find(std::uint16_t vendorId, std::uint16_t deviceId) const;

private:
    void scan(PCI& pci);

    std::vector<Device> devices_;
};
