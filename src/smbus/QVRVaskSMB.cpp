/*
 * Runs byte and word transfers through 16-bit registers at the I/O base of the chip. A transfer
 * polls until the bus is free, writes back old status bits, loads the registers and sets the start
 * bit, then polls for completion or an error. The last status read is kept in status_ for
 * getStatusText.
 */
#include "smbus/QVRVaskSMB.h"

#include <stdexcept>

#include "base/Bits.h"
#include "hw/accessors.h"
#include "smbus/StatusText.h"

namespace {

constexpr char kNotFound[] = "Could not find QVR Vask on this system.";
constexpr std::uint32_t kBaseRegister = 0x58;
constexpr std::uint16_t kBaseMask = 0xFFF0;

// Registers, 16 bits wide, from the base.
constexpr unsigned kStatus = 0xE0, kControl = 0xE2, kAddress = 0xE4, kData = 0xE6, kCommand = 0xE8;
// The registers are two bytes wide, so the last offset used is E9h, the second byte of the command
// register.
constexpr unsigned kLastRegister = kCommand + 1;

// Status bits.
constexpr unsigned kCollision = 1, kProtocolError = 2, kCycleComplete = 4, kSmbusBusy = 11;
constexpr std::uint16_t kErrors = 1 << kCollision | 1 << kProtocolError;
// Collision and protocol error make 0x06; cycle complete adds 0x10, giving 0x16.
constexpr std::uint16_t kClearable = kErrors | 1 << kCycleComplete;
constexpr unsigned kStartBit = 3;
constexpr int kChecks = 101;

constexpr const char* kStatusTexts[] = {"Host transfer abort",
                                        "Host collision",
                                        "Protocol error",
                                        "Host controller busy",
                                        "Host cycle complete",
                                        "Time out error",
                                        "Reserved",
                                        "Reserved",
                                        "Snoop address match",
                                        "Host-as-slave address match",
                                        "SMBALERT_L interrupt",
                                        "SMBus busy"};

}  // namespace

QVRVaskSMB::QVRVaskSMB(PCI& pci, IO& io, const PCIDeviceList& devices) : SMBusController(io, 0)
{
    locate(pci, devices, kDevices, kBaseRegister, kBaseMask, kLastRegister, kNotFound);
}

bool QVRVaskSMB::transfer(Operation operation, std::uint8_t address, std::uint8_t command, std::uint16_t data,
                          std::uint16_t& result)
{
    // Protocol codes of the control register: 1 byte, 2 byte data, 3 word data.
    static constexpr std::uint16_t kProtocols[] = {1, 1, 2, 2, 3, 3};
    // The operation's numeric value is the index, so the table must keep the order of Operation.
    const std::uint16_t protocol = kProtocols[static_cast<int>(operation)];
    const bool read = reads(operation);

    // Wait while the bus is busy, giving up at once on a collision or protocol error.
    std::uint16_t status = 0;
    const Poll idle = poll(kChecks, [&] {
        if (!in16(kStatus, status)) return Poll::Failed;
        // Errors count only while the bus is busy; on a free bus they are left to the write-back
        // below.
        if (!base::bit(status, kSmbusBusy)) return Poll::Done;
        return (status & kErrors) ? Poll::Failed : Poll::Again;
    });
    const auto finish = [&](bool ok) {
        status_ = status;
        return ok;
    };
    if (idle != Poll::Done) return finish(false);

    // Send byte sends its byte from the data register.
    const bool hasCommand = protocol != 1;
    // The write-back must precede the start: a completion bit left from an earlier cycle would end
    // the last poll too early, and an old error would fail it. The start bit comes last, with the
    // protocol repeated beside it: 3 for a word becomes 0x0B.
    if (!out16(kStatus, status & kClearable) ||
        !out16(kAddress, static_cast<std::uint16_t>(address << 1 | (read ? 1 : 0))) ||
        !out16(kControl, protocol) || (hasCommand && !out16(kCommand, command)) ||
        (!read && !out16(kData, data)) ||
        !out16(kControl, static_cast<std::uint16_t>(protocol | 1 << kStartBit)))
        return finish(false);

    // An error decides before completion: a cycle that completed with an error failed.
    const Poll done = poll(kChecks, [&] {
        if (!in16(kStatus, status)) return Poll::Failed;
        if (status & kErrors) return Poll::Failed;
        return base::bit(status, kCycleComplete) ? Poll::Done : Poll::Again;
    });
    if (done != Poll::Done) return finish(false);
    std::uint16_t value = 0;
    if (read && !in16(kData, value)) return finish(false);
    // A successful write sets result to 0, while a failure leaves it unchanged.
    result = value;
    return finish(true);
}

std::string QVRVaskSMB::getStatusText()
{
    return bitTexts(status_, kStatusTexts);
}
