/*
 * Presents 16-bit registers through byte-wide ports and turns a start bit into a bus transfer.
 * Address, command and data must be written before the low control byte that starts it; the base
 * class then runs the transfer and calls back with the result, which becomes status bits and read
 * data. The busy bits are not stored but worked out from the base class's state at each status
 * read.
 */
#include "sim/model/smbus/VaskController.h"

#include "base/Bits.h"

namespace sim {

namespace {

enum Register { kStatus, kControl, kAddress, kData, kCommand };

constexpr std::uint16_t kCollision = 1 << 1;
constexpr std::uint16_t kProtocolError = 1 << 2;
constexpr std::uint16_t kHostBusy = 1 << 3;
constexpr std::uint16_t kCycleComplete = 1 << 4;
constexpr std::uint16_t kSmbusBusy = 1 << 11;
constexpr std::uint16_t kClearable = kCollision | kProtocolError | kCycleComplete;
constexpr unsigned kStartBit = 3;

}  // namespace

std::uint16_t VaskController::status() const
{
    std::uint16_t value = registers_[kStatus];
    // Tested first because busy() is also true when stuck, and a stuck controller must not show
    // the host busy bit.
    if (stuck())
        value |= kSmbusBusy;
    else if (busy())
        value |= kHostBusy | kSmbusBusy;
    return value;
}

std::uint8_t VaskController::read(unsigned offset)
{
    // Even offsets give the low byte and odd ones the high byte. The offset must be below 10, as
    // the array has five registers.
    const std::uint16_t value = offset / 2 == kStatus ? status() : registers_[offset / 2];
    return static_cast<std::uint8_t>(offset % 2 ? value >> 8 : value);
}

void VaskController::write(unsigned offset, std::uint8_t value)
{
    const unsigned index = offset / 2;
    const unsigned shift = offset % 2 ? 8 : 0;
    if (index == kStatus) {
        // Writing 10h to offset 0 clears only bit 4. The high byte holds no clearable bit, so
        // writing it changes nothing.
        registers_[kStatus] &= static_cast<std::uint16_t>(~((value << shift) & kClearable));
        return;
    }
    // Only the addressed half changes: 12h written at offset 7 turns 0034h into 1234h.
    registers_[index] = static_cast<std::uint16_t>((registers_[index] & ~(0xFF << shift)) | value << shift);
    if (index == kControl && shift == 0) startIfAsked();
}

void VaskController::startIfAsked()
{
    std::uint16_t& control = registers_[kControl];
    if (!base::bit(control, kStartBit)) return;
    // Cleared before the busy check, so a start during a transfer is dropped, not kept for later.
    control = static_cast<std::uint16_t>(control & ~(1u << kStartBit));  // the start bit reads back 0
    if (busy()) return;

    SmbusRequest request;
    // A register value of A1h means address 50h and a read.
    request.address = static_cast<std::uint8_t>(base::bits(registers_[kAddress], 7, 1));
    request.read = base::bit(registers_[kAddress], 0);
    request.command = static_cast<std::uint8_t>(registers_[kCommand]);
    request.word = registers_[kData];
    switch (base::bits(control, 2, 0)) {
        case 1:
            request.protocol = SmbusProtocol::Byte;
            break;
        case 2:
            request.protocol = SmbusProtocol::ByteData;
            request.word &= 0xFF;
            break;
        case 3:
            request.protocol = SmbusProtocol::WordData;
            break;
        default:  // a protocol this model does not carry
            // Ends at once without using the bus, so the busy bits do not show.
            registers_[kStatus] |= kProtocolError | kCycleComplete;
            return;
    }
    start(request);
}

void VaskController::finish(const SmbusResult& result)
{
    switch (result.outcome) {
        case SmbusOutcome::Done:
            // A write leaves the data register as software set it.
            if (base::bit(registers_[kAddress], 0)) registers_[kData] = result.word;
            registers_[kStatus] |= kCycleComplete;
            break;
        case SmbusOutcome::NoAcknowledge:
        case SmbusOutcome::DeviceError:
            registers_[kStatus] |= kProtocolError | kCycleComplete;
            break;
        case SmbusOutcome::Collision:
            registers_[kStatus] |= kCollision | kCycleComplete;
            break;
    }
}

}  // namespace sim
