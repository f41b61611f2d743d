#include "smbus/VIA8235_SMB.h"

#include <stdexcept>

#include "hw/accessors.h"
#include "smbus/StatusText.h"

namespace {

constexpr char kNotFound[] = "Could not find VIA VT8235/VT8237 on this system.";
constexpr std::uint32_t kBaseRegister = 0xD0;
constexpr std::uint16_t kBaseMask = 0xFFF0;
constexpr std::uint32_t kHostConfiguration = 0xD2;
constexpr std::uint8_t kHostEnable = 0x01;

// +0 status (errors in bits 4:2), +1 slave status (busy in bit 0 of both), +2 control
// (protocol in bits 5:2: 08h byte data, 0Ch word data; start bit 6), +3 command, +4 address,
// +5 data (a word at +5). The status clears by writing back its bits 4:1.
const PolledHostSMB::Registers kRegisters{.status = 0,
                                          .busy = {{0, 0x01}, {1, 0x01}},
                                          .errors = 0x1C,
                                          .control = 2,
                                          .keptControlBits = 0xC3,
                                          .byteData = 0x08,
                                          .wordData = 0x0C,
                                          .start = 0x40,
                                          .command = 3,
                                          .address = 4,
                                          .data = 5,
                                          .writeBackStatus = true,
                                          .clear = 0x1E,
                                          .clearBeforeReadByte = false};
constexpr unsigned kLastRegister = 6;

constexpr const char* kStatusTexts[] = {"HostBusy", "SMBusInterrupt", "DeviceError", "BusCollision",
                                        "FailedBusTransaction"};

}  // namespace

VIA8235_SMB::VIA8235_SMB(PCI& pci, IO& io, const PCIDeviceList& devices) : PolledHostSMB(io, kRegisters)
{
    const Found found = locate(pci, devices, kDevices, kBaseRegister, kBaseMask, kLastRegister, kNotFound);
    const PCIDeviceList::Device& d = *found.device;
    name_ = found.id->name;

    // Host enable; the rest of the byte stays as it is.
    std::uint8_t configuration = 0;
    if (pci.read8(d.bus, d.device, d.function, kHostConfiguration, configuration))
        pci.write8(d.bus, d.device, d.function, kHostConfiguration, configuration | kHostEnable);
}

std::string VIA8235_SMB::getStatusText()
{
    return bitTexts(status_, kStatusTexts);
}
