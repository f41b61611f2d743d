#pragma once

#include "smbus/SMBusController.h"

// The SMBus controller of the QVR Vask I/O hub (1022:746B): 16-bit registers from the I/O
// base + E0h, the base in configuration word 58h.
class QVRVaskSMB : public SMBusController {
public:
    static constexpr SMBusDeviceId kDevices[] = {{0x1022, 0x746B, nullptr}};

    // Throws std::runtime_error "Could not find QVR Vask on this system." when the hub is not
    // in the list or its base is unusable.
    QVRVaskSMB(PCI& pci, IO& io, const PCIDeviceList& devices);

    std::string getName() override { return "QVR Vask SouthBridge"; }
    std::string getStatusText() override;
    // The status register as the last transaction left it.
    virtual std::uint16_t getStatus() { return status_; }

private:
    bool transfer(Operation operation, std::uint8_t address, std::uint8_t command, std::uint16_t data,
                  std::uint16_t& result) override;
};
