/*
 * Drives two protocol-register ports of one chip, each at its own I/O base. Port selection is pure
 * software: selectPort changes base_, and the next transfer runs against the base it names. A
 * transfer waits for a free bus, fills the registers, writes the protocol code to start, then
 * looks at the status at most twice. The last status seen stays in status_, from which
 * getStatusText builds its text.
 */
#include "smbus/NVIDIA_MCP55_SMB.h"

#include <stdexcept>

#include "hw/accessors.h"
#include "smbus/ProtocolRegisters.h"

using namespace protocol_registers;

namespace {

constexpr char kNotFound[] = "Could not find NVIDIA MCP55 / CrushFam0F-04 on this system.";
constexpr std::uint32_t kBaseRegisters[] = {0x20, 0x24};
constexpr std::uint16_t kBaseMask = 0xFFC0;
constexpr int kChecks = 10;

constexpr StatusCode kCodes[] = {
    {0x00, "STATUS_OK"},          {0x10, "STATUS_NACK"},       {0x18, "STATUS_TIMEOUT"},
    {0x19, "STATUS_UNSUP_PRTCL"}, {0x1A, "STATUS_SMBUS_BUSY"}, {0x1F, "STATUS_PEC_ERROR"},
};

}  // namespace

NVIDIA_MCP55_SMB::NVIDIA_MCP55_SMB(PCI& pci, IO& io, const PCIDeviceList& devices) : SMBusController(io, 0)
{
    const auto found = find(devices, kDevices);
    if (!found) throw std::runtime_error(kNotFound);
    const PCIDeviceList::Device& d = *found->device;
    for (int port = 0; port < 2; ++port) {
        const auto base = wordBase(pci, d, kBaseRegisters[port], kBaseMask, kLastRegister);
        // Both ports must resolve here, because selectPort later switches bases without checking
        // them again.
        if (!base) throw std::runtime_error(kNotFound);
        bases_[port] = *base;
    }
    base_ = bases_[0];
    name_ = found->id->name;
}

bool NVIDIA_MCP55_SMB::selectPort(int port)
{
    if (port != 0 && port != 1) return false;
    onSecond_ = port == 1;
    base_ = bases_[port];
    return true;
}

bool NVIDIA_MCP55_SMB::transfer(Operation operation, std::uint8_t address, std::uint8_t command,
                                std::uint16_t data, std::uint16_t& result)
{
    static constexpr Code kCodesByOperation[] = {kReceiveByte, kSendByte, kReadByte,
                                                 kWriteByte,   kReadWord, kWriteWord};
    // The table is indexed by the operation's numeric value, so its order must follow that of
    // Operation.
    const Code code = kCodesByOperation[static_cast<int>(operation)];
    const bool word = code == kReadWord || code == kWriteWord;

    std::uint8_t status = 0;
    const auto finish = [&](bool ok) {
        status_ = status;
        return ok;
    };
    const Poll free = poll(kChecks, [&] {
        if (!in8(kStatus, status)) return Poll::Failed;
        return status == kBusy ? Poll::Again : Poll::Done;
    });
    if (free != Poll::Done) return finish(false);

    // Send byte carries its byte in the command register.
    if (operation == Operation::SendByte) command = static_cast<std::uint8_t>(data);
    // The address goes in without a direction bit, 0x50 becoming 0xA0, because the code itself
    // tells reads (odd) from writes (even). The code must come last, since writing it starts the
    // transfer with whatever the other registers hold.
    if ((code != kReceiveByte && !out8(kCommand, command)) ||
        !out8(kAddress, static_cast<std::uint8_t>(address << 1)) ||
        (code == kWriteByte && !out8(kData, static_cast<std::uint8_t>(data))) ||
        (code == kWriteWord && !out16(kData, data)) || !out8(kProtocol, code))
        return finish(false);

    // Two looks at most: one wait, and another when the transfer has not ended yet.
    wait();
    if (!in8(kStatus, status)) return finish(false);
    if (status == 0) {
        wait();
        if (!in8(kStatus, status)) return finish(false);
    }
    // The whole byte must be 80h: done together with the alarm bit, C0h, fails too, as does a
    // status still 0 after the second look.
    if (status != kDone) return finish(false);
    if (code == kReadByte || code == kReadWord || code == kReceiveByte) {
        std::uint16_t value = 0;
        std::uint8_t byte = 0;
        if (!(word ? in16(kData, value) : in8(kData, byte))) return finish(false);
        result = word ? value : byte;
    }
    return finish(true);
}

std::string NVIDIA_MCP55_SMB::getStatusText()
{
    return statusText(static_cast<std::uint8_t>(status_), kCodes, "ALARM", "DONE_OK", "DONE_NOTOK");
}
