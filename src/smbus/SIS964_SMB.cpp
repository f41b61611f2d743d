#include "smbus/SIS964_SMB.h"

#include <stdexcept>

#include "hw/accessors.h"
#include "smbus/StatusText.h"

namespace {

constexpr char kNotFound[] = "Could not find SIS 964 on this system.";
constexpr std::uint32_t kBaseRegister = 0x74;
constexpr std::uint16_t kBaseMask = 0xFF00;

// E0h status (errors in bits 2:1), E2h busy (bits 1:0), E3h control (protocol in bits 2:0:
// 2 byte data, 3 word data; start bit 4), E4h address, E5h command, E8h data (byte or word).
// Writing FEh clears the status; readByte clears it once more before it waits.
const PolledHostSMB::Registers kRegisters{.status = 0xE0,
                                          .busy = {{0xE2, 0x03}},
                                          .errors = 0x06,
                                          .control = 0xE3,
                                          .keptControlBits = 0xF8,
                                          .byteData = 0x02,
                                          .wordData = 0x03,
                                          .start = 0x10,
                                          .command = 0xE5,
                                          .address = 0xE4,
                                          .data = 0xE8,
                                          .writeBackStatus = false,
                                          .clear = 0xFE,
                                          .clearBeforeReadByte = true};
constexpr unsigned kLastRegister = 0xE9;

constexpr const char* kStatusTexts[] = {"SMBusInterrupt", "DeviceError", "BusCollision",
                                        "TransactionComplete"};

}  // namespace

SIS964_SMB::SIS964_SMB(PCI& pci, IO& io, const PCIDeviceList& devices) : PolledHostSMB(io, kRegisters)
{
    name_ = locate(pci, devices, kDevices, kBaseRegister, kBaseMask, kLastRegister, kNotFound).id->name;
}

std::string SIS964_SMB::getStatusText()
{
    return bitTexts(status_, kStatusTexts);
}
