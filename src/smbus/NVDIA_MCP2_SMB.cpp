#include "smbus/NVDIA_MCP2_SMB.h"

#include <stdexcept>

#include "base/Bits.h"
#include "hw/accessors.h"
#include "smbus/ProtocolRegisters.h"

using namespace protocol_registers;

namespace {

constexpr char kNotFound[] = "Could not find NVIDIA MCP2/MCP3 on this system.";
constexpr std::uint32_t kBaseRegister = 0x50;
constexpr std::uint16_t kBaseMask = 0xFFF0;
constexpr std::uint32_t kEnableRegister = 0xD2;
constexpr std::uint8_t kEnable = 0x01;
constexpr std::uint8_t kKeptProtocolBits = 0x80;
constexpr std::uint8_t kClearCode = 0x1F;
// One count of waits covers the wait for the bus and the wait for the transfer.
constexpr int kMaxWaits = 100;

constexpr StatusCode kCodes[] = {
    {0x00, "SMBus OK"},
    {0x07, "SMBus Unknown Failure"},
    {0x10, "SMBus Device Address Not Acknowledged"},
    {0x11, "SMBus Device Error Detected"},
    {0x12, "SMBus Device Command Access Denied"},
    {0x13, "SMBus Unknown Error"},
    {0x17, "SMBus Device Access Denied"},
    {0x18, "SMBus Timeout"},
    {0x19, "SMBus Host Unsupported Protocol"},
    {0x1A, "SMBus Busy"},
    {0x1F, "SMBus PEC (CRC-8) Error"},
};

}  // namespace

NVDIA_MCP2_SMB::NVDIA_MCP2_SMB(PCI& pci, IO& io, const PCIDeviceList& devices) : SMBusController(io, 0)
{
    const Found found = locate(pci, devices, kDevices, kBaseRegister, kBaseMask, kLastRegister, kNotFound);
    const PCIDeviceList::Device& d = *found.device;
    name_ = found.id->name;

    // The enable bit lives in configuration byte D2h; only that byte is written.
    std::uint8_t enable = 0;
    if (pci.read8(d.bus, d.device, d.function, kEnableRegister, enable))
        pci.write8(d.bus, d.device, d.function, kEnableRegister, enable | kEnable);
}

bool NVDIA_MCP2_SMB::transfer(Operation operation, std::uint8_t address, std::uint8_t command,
                              std::uint16_t data, std::uint16_t& result)
{
    if (operation == Operation::ReceiveByte || operation == Operation::SendByte) return false;
    static constexpr Code kCodesByOperation[] = {kReceiveByte, kSendByte, kReadByte,
                                                 kWriteByte,   kReadWord, kWriteWord};
    const Code code = kCodesByOperation[static_cast<int>(operation)];
    const bool word = code == kReadWord || code == kWriteWord;

    std::uint8_t status = 0;
    const auto finish = [&](bool ok) {
        status_ = status;
        return ok;
    };
    int waits = 0;
    // Wait for the bus: wait, then look, until it is not busy.
    do {
        if (waits == kMaxWaits) return finish(false);
        wait();
        ++waits;
        if (!in8(kStatus, status)) return finish(false);
    } while (status == kBusy);

    // The data goes in before the protocol code, whose writing starts the transfer.
    std::uint8_t protocol = 0;
    if (!out8(kProtocol, 0) || !out8(kStatus, 0) || !out8(kStatus, kClearCode) ||
        !out8(kAddress, static_cast<std::uint8_t>(address << 1)) || !out8(kCommand, command) ||
        (code == kWriteByte && !out8(kData, static_cast<std::uint8_t>(data))) ||
        (code == kWriteWord && !out16(kData, data)) || !in8(kProtocol, protocol) ||
        !out8(kProtocol, static_cast<std::uint8_t>((protocol & kKeptProtocolBits) | code)))
        return finish(false);

    // Done only when the controller says so: a status code fails, the count bounds the wait.
    for (;;) {
        if (waits == kMaxWaits) return finish(false);
        wait();
        ++waits;
        if (!in8(kStatus, status) || base::bits(status, 4, 0) != 0) return finish(false);
        if (base::bit(status, kDoneBit)) break;
    }
    if (code == kReadByte || code == kReadWord) {
        std::uint16_t value = 0;
        std::uint8_t byte = 0;
        if (!(word ? in16(kData, value) : in8(kData, byte))) return finish(false);
        result = word ? value : byte;
    }
    return finish(true);
}

std::string NVDIA_MCP2_SMB::getStatusText()
{
    return statusText(static_cast<std::uint8_t>(status_), kCodes, "ALRM", "DONE", nullptr);
}
