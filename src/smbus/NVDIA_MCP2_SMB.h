#pragma once

#include "smbus/SMBusController.h"

// The SMBus controller of the NVIDIA Crush, MCP2 and MCP3 chips: the protocol-register layout
// at the I/O base of configuration word 50h.
class NVDIA_MCP2_SMB : public SMBusController {
public:
    static constexpr SMBusDeviceId kDevices[] = {
        {0x10DE, 0x00D4, "NVIDIA Crush Chipset"},
        {0x10DE, 0x0064, "NVIDIA MCP2/MCP2a Media & Communications Processor"},
        {0x10DE, 0x00E4, "NVIDIA MCP3/MCP3a Media & Communications Processor"},
    };

    // Throws std::runtime_error "Could not find NVIDIA MCP2/MCP3 on this system." when the chip
    // is not in the list or its base is unusable.
    NVDIA_MCP2_SMB(PCI& pci, IO& io, const PCIDeviceList& devices);

    std::string getName() override { return name_; }
    std::string getStatusText() override;

private:
    bool transfer(Operation operation, std::uint8_t address, std::uint8_t command, std::uint16_t data,
                  std::uint16_t& result) override;

    std::string name_;
};
