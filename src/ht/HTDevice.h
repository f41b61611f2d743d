#pragma once

#include <cstdint>
#include <vector>

#include "hw/hub/PCIDeviceList.h"

class HTDevice;

// One active HyperTransport link of a device.
struct HTLink {
    std::uint8_t capabilityOffset = 0;  // the HyperTransport capability that holds the link
    std::uint8_t registerBase = 0;      // link control at base + 4: the capability, + 4 for link 1 of a slave
    bool slaveInterface = false;        // capability type 000b (slave/primary)
    const HTDevice* device = nullptr;   // never null; the device outlives its links
    int position = 0;                   // in the device's list of links

    // Processor links are numbered by capability (80h, A0h, C0h, E0h are links 0 to 3), the
    // links of other devices by their position.
    int index() const;
};

// One PCI function with at least one active link. Links point back at their device, so a
// device stays where it was made.
class HTDevice {
public:
    explicit HTDevice(const PCIDeviceList::Device& function)
        : bus(function.bus),
          device(function.device),
          function(function.function),
          deviceId(function.deviceId),
          vendorId(function.vendorId)
    {
    }
    HTDevice(const HTDevice&) = delete;
    HTDevice& operator=(const HTDevice&) = delete;

    // Bus 0, device 18h and up: a processor node's northbridge.
    bool isProcessor() const;
    // device - 18h for a processor device, -1 for any other.
    int nodeNumber() const;

    const std::vector<HTLink>& links() const { return links_; }
    void addLink(std::uint8_t capabilityOffset, std::uint8_t registerBase, bool slaveInterface);

    const std::uint8_t bus;
    const std::uint8_t device;
    const std::uint8_t function;
    const std::uint16_t deviceId;
    const std::uint16_t vendorId;

private:
    std::vector<HTLink> links_;
};
