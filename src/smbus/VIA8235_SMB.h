#pragma once

#include "smbus/PolledHostSMB.h"

// The SMBus host controller of the VIA VT8235 and VT8237 south bridges: the common register
// set at the I/O base of configuration word D0h; the host is enabled by bit 0 of
// configuration byte D2h.
class VIA8235_SMB : public PolledHostSMB {
public:
    static constexpr SMBusDeviceId kDevices[] = {
        {0x1106, 0x3177, "VIA VT8235"},
        {0x1106, 0x3227, "VIA VT8237"},
    };

    // Throws std::runtime_error "Could not find VIA VT8235/VT8237 on this system." when the
    // chip is not in the list or its base is unusable.
    VIA8235_SMB(PCI& pci, IO& io, const PCIDeviceList& devices);

    std::string getStatusText() override;
};
