#include "smbus/QVRVaskSMB20.h"

#include <stdexcept>

#include "base/Bits.h"
#include "hw/accessors.h"
#include "smbus/StatusText.h"

namespace {

constexpr char kNotFound[] = "Could not find QVR Vask on this system.";
constexpr std::uint32_t kBaseRegister = 0x10;
constexpr std::uint16_t kBaseMask = 0xFFE0;

// The index interface: the command port selects a register read or write, the data port takes
// the register index and then carries the value.
constexpr unsigned kDataPort = 0, kCommandPort = 4;
constexpr std::uint8_t kSelectRead = 0x80, kSelectWrite = 0x81;
constexpr unsigned kWriteRefused = 1;  // command port bit: no register write now

// Registers behind it.
constexpr std::uint8_t kProtocolRegister = 0, kStatusRegister = 1, kAddressRegister = 2, kCommandRegister = 3,
                       kDataLow = 4, kDataHigh = 5;
constexpr unsigned kDoneBit = 7;
constexpr std::uint8_t kBusy = 0x1A;
constexpr int kChecks = 101;

constexpr StatusCode kStatusTexts[] = {
    {0x00, "SMBus OK"},
    {0x10, "Slave address was not acknowledged"},
    {0x11, "Device error detected"},
    {0x18, "Timeout"},
    {0x19, "Host unsupported protocol"},
    {0x1A, "Busy or arbitration lost"},
    {0x1F, "Packet error Check occured"},
};

}  // namespace

QVRVaskSMB20::QVRVaskSMB20(PCI& pci, IO& io, const PCIDeviceList& devices) : SMBusController(io, 0)
{
    locate(pci, devices, kDevices, kBaseRegister, kBaseMask, kCommandPort, kNotFound);
}

bool QVRVaskSMB20::readRegister(std::uint8_t index, std::uint8_t& value)
{
    return out8(kCommandPort, kSelectRead) && out8(kDataPort, index) && in8(kDataPort, value);
}

bool QVRVaskSMB20::writeRegister(std::uint8_t index, std::uint8_t value)
{
    std::uint8_t command = 0;
    if (!in8(kCommandPort, command) || base::bit(command, kWriteRefused)) return false;
    return out8(kCommandPort, kSelectWrite) && out8(kDataPort, index) && out8(kDataPort, value);
}

bool QVRVaskSMB20::transfer(Operation operation, std::uint8_t address, std::uint8_t command,
                            std::uint16_t data, std::uint16_t& result)
{
    // Protocol codes by operation; writing one to the protocol register starts the transfer.
    static constexpr std::uint8_t kProtocols[] = {5, 4, 7, 6, 9, 8};
    const std::uint8_t protocol = kProtocols[static_cast<int>(operation)];
    std::uint8_t status = 0;
    const auto finish = [&](bool ok) {
        status_ = status;
        return ok;
    };
    if (!readRegister(kStatusRegister, status) || status == kBusy) return finish(false);

    // Send byte carries its byte in the command register.
    if (operation == Operation::SendByte) command = static_cast<std::uint8_t>(data);
    const bool word = operation == Operation::ReadWord || operation == Operation::WriteWord;
    if (!writeRegister(kAddressRegister, static_cast<std::uint8_t>(address << 1)) ||
        (operation != Operation::ReceiveByte && !writeRegister(kCommandRegister, command)) ||
        ((operation == Operation::WriteByte || operation == Operation::WriteWord) &&
         !writeRegister(kDataLow, static_cast<std::uint8_t>(data))) ||
        (operation == Operation::WriteWord &&
         !writeRegister(kDataHigh, static_cast<std::uint8_t>(data >> 8))) ||
        !writeRegister(kProtocolRegister, protocol))
        return finish(false);

    // A status code decides before the done bit: a transfer done with an error failed.
    const Poll done = poll(kChecks, [&] {
        if (!readRegister(kStatusRegister, status)) return Poll::Failed;
        if (base::bits(status, 4, 0) != 0) return Poll::Failed;
        return base::bit(status, kDoneBit) ? Poll::Done : Poll::Again;
    });
    if (done != Poll::Done) return finish(false);
    if (reads(operation)) {
        std::uint8_t low = 0, high = 0;
        if (!readRegister(kDataLow, low) || (word && !readRegister(kDataHigh, high))) return finish(false);
        result = static_cast<std::uint16_t>(high << 8 | low);
    }
    return finish(true);
}

// The text of the status code, whether or not the done bit is set with it.
std::string QVRVaskSMB20::getStatusText()
{
    const char* text = codeText(static_cast<std::uint8_t>(base::bits(status_, 4, 0)), kStatusTexts);
    return std::string(text ? text : "Unknown error") + ".";
}
