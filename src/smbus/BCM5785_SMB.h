#pragma once

#include "smbus/SMBusController.h"

// The SMBus host controller of the ServerWorks HT-1000 I/O hub (1166:0205): the common
// register set at the I/O base of configuration word 90h, with short waits.
class BCM5785_SMB : public SMBusController {
public:
    static constexpr SMBusDeviceId kDevices[] = {{0x1166, 0x0205, nullptr}};

    // Throws std::runtime_error "Could not find ServerWorks HT-1000 on this system." when the
    // hub is not in the list or its base is unusable.
    BCM5785_SMB(PCI& pci, IO& io, const PCIDeviceList& devices);

    std::string getName() override { return "ServerWorks HT-1000 HyperTransport System I/O Hub"; }
    std::string getStatusText() override;

private:
    bool transfer(Operation operation, std::uint8_t address, std::uint8_t command, std::uint16_t data,
                  std::uint16_t& result) override;
    // Up to ten looks at the status, waiting after each busy one; false when still busy.
    bool settle(std::uint8_t& status);
};
