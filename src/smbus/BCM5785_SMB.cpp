/*
 * Carries out SMBus transfers on the HT-1000 through port registers at an I/O base located during
 * construction. Every operation takes the same path: wait until idle, load command, address and
 * data, start by writing the control register, wait again, then judge the status. The status seen
 * last is kept for getStatusText.
 */
#include "smbus/BCM5785_SMB.h"

#include <stdexcept>

#include "base/Bits.h"
#include "hw/accessors.h"
#include "smbus/StatusText.h"

namespace {

constexpr char kNotFound[] = "Could not find ServerWorks HT-1000 on this system.";
constexpr std::uint32_t kBaseRegister = 0x90;
constexpr std::uint16_t kBaseMask = 0xFFF0;

// Registers from the base.
constexpr unsigned kStatus = 0, kControl = 2, kCommand = 3, kAddress = 4, kData = 5;
// One past the data register, because a word transfer uses ports 5 and 6.
constexpr unsigned kLastRegister = kData + 1;
constexpr unsigned kBusyBit = 0;
// Host busy, device error, bus collision, failed: any of them and the transfer failed.
constexpr std::uint8_t kFailure = 0x1D;
constexpr int kChecks = 10;

// Control values, written whole: start with the protocol (byte, byte data, word data).
constexpr std::uint8_t kByte = 0x44, kByteData = 0x48, kWordData = 0x4C;

constexpr const char* kStatusTexts[] = {"Host Busy", "SMBus Interrupt", "Device Error", "BUS Collision",
                                        "Failed",    "Reserved",        "Reserved",     "Reserved"};

}  // namespace

BCM5785_SMB::BCM5785_SMB(PCI& pci, IO& io, const PCIDeviceList& devices) : SMBusController(io, 0)
{
    locate(pci, devices, kDevices, kBaseRegister, kBaseMask, kLastRegister, kNotFound);
}

// A failed port read ends the wait at once and also gives false.
bool BCM5785_SMB::settle(std::uint8_t& status)
{
    return poll(kChecks, [&] {
               if (!in8(kStatus, status)) return Poll::Failed;
               return base::bit(status, kBusyBit) ? Poll::Again : Poll::Done;
           }) == Poll::Done;
}

bool BCM5785_SMB::transfer(Operation operation, std::uint8_t address, std::uint8_t command,
                           std::uint16_t data, std::uint16_t& result)
{
    // Indexed by the value of Operation, so the order must match that enum. Neighbours share a
    // control value because the direction is sent in the address byte.
    static constexpr std::uint8_t kControls[] = {kByte, kByte, kByteData, kByteData, kWordData, kWordData};
    const std::uint8_t control = kControls[static_cast<int>(operation)];
    const bool read = reads(operation);
    const bool word = control == kWordData;

    std::uint8_t status = 0;
    // The exits below go through here, so status_ is updated after failures too.
    const auto finish = [&](bool ok) {
        status_ = status;
        return ok;
    };
    // Send byte carries its byte where the command goes.
    if (operation == Operation::SendByte) command = static_cast<std::uint8_t>(data);
    const bool hasCommand = operation != Operation::ReceiveByte;
    const bool writesData = operation == Operation::WriteByte || operation == Operation::WriteWord;
    // Stops at the first step that fails, so the transfer starts only once its registers are
    // loaded. Address 50h is sent as A1h for a read and A0h for a write.
    if (!settle(status) || (hasCommand && !out8(kCommand, command)) ||
        !out8(kAddress, static_cast<std::uint8_t>(address << 1 | (read ? 1 : 0))) ||
        (writesData && !(word ? out16(kData, data) : out8(kData, static_cast<std::uint8_t>(data)))) ||
        !settle(status) || !out8(kControl, control) || !settle(status))
        return finish(false);

    // The status decides first; the data register is read only after a success.
    if (!in8(kStatus, status)) return finish(false);
    // Writes the bits back to clear them, before the failure test so that a failed transfer is
    // acknowledged too. The local copy still decides.
    out8(kStatus, status);
    if (status & kFailure) return finish(false);
    if (read) {
        std::uint16_t value = 0;
        std::uint8_t byte = 0;
        // The result is set only after a good read; a byte is widened with zeros.
        if (!(word ? in16(kData, value) : in8(kData, byte))) return finish(false);
        result = word ? value : byte;
    }
    return finish(true);
}

std::string BCM5785_SMB::getStatusText()
{
    return bitTexts(status_, kStatusTexts);
}
