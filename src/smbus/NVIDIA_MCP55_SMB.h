#pragma once

#include "smbus/SMBusController.h"

// The SMBus controller of the NVIDIA MCP55 and CrushFam0F-04 chips: the protocol-register
// layout on two ports, at the I/O bases of configuration words 20h and 24h.
class NVIDIA_MCP55_SMB : public SMBusController {
public:
    static constexpr SMBusDeviceId kDevices[] = {
        {0x10DE, 0x0368, "NVIDIA MCP55 Media & Communications Processor"},
        {0x10DE, 0x0052, "CrushFam0F-04 Media and Communications Processor"},
    };

    // Throws std::runtime_error "Could not find NVIDIA MCP55 / CrushFam0F-04 on this system."
    // when the chip is not in the list or a base is unusable.
    NVIDIA_MCP55_SMB(PCI& pci, IO& io, const PCIDeviceList& devices);

    std::string getName() override { return name_; }
    std::string getStatusText() override;
    int getPortCount() override { return 2; }
    int getCurrentPort() override { return onSecond_ ? 1 : 0; }
    bool selectPort(int port) override;

private:
    bool transfer(Operation operation, std::uint8_t address, std::uint8_t command, std::uint16_t data,
                  std::uint16_t& result) override;

    std::string name_;
    std::uint16_t bases_[2] = {};
    bool onSecond_ = false;
};
