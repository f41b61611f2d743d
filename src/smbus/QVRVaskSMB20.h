#pragma once

#include "smbus/SMBusController.h"

// The SMBus controller of the later QVR Vask I/O hub (1022:746A), reached through an index
// interface at the I/O base of configuration word 10h.
class QVRVaskSMB20 : public SMBusController {
public:
    static constexpr SMBusDeviceId kDevices[] = {{0x1022, 0x746A, nullptr}};

    // Throws std::runtime_error "Could not find QVR Vask on this system." when the hub is not
    // in the list or its base is unusable.
    QVRVaskSMB20(PCI& pci, IO& io, const PCIDeviceList& devices);

    std::string getName() override { return "QVR Vask SouthBridge"; }
    std::string getStatusText() override;
    // The status register as the last transaction left it.
    virtual std::uint16_t getStatus() { return status_; }

private:
    bool readRegister(std::uint8_t index, std::uint8_t& value);
    bool writeRegister(std::uint8_t index, std::uint8_t value);
    bool transfer(Operation operation, std::uint8_t address, std::uint8_t command, std::uint16_t data,
                  std::uint16_t& result) override;
};
