#pragma once

#include "smbus/PolledHostSMB.h"

// The SMBus host controller of the SIS 964 south bridge: registers from the I/O base of
// configuration word 74h plus E0h.
class SIS964_SMB : public PolledHostSMB {
public:
    static constexpr SMBusDeviceId kDevices[] = {{0x1039, 0x0964, "SIS 964 MuTIOL Media IO"}};

    // Throws std::runtime_error "Could not find SIS 964 on this system." when the chip is not
    // in the list or its base is unusable.
    SIS964_SMB(PCI& pci, IO& io, const PCIDeviceList& devices);

    std::string getStatusText() override;
};
