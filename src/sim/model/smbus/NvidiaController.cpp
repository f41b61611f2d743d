/*
 * Simulates a controller started by writing a code to its protocol register. Address, command and
 * data must already be in place, because startProtocol reads them at that moment. The base class
 * then times the transfer, and finish replaces the status and, after a successful read, the data.
 */
#include "sim/model/smbus/NvidiaController.h"

#include "base/Bits.h"

namespace sim {

namespace {

// The enumerators equal the port offsets, so they index registers_ directly.
enum Register { kProtocol, kStatus, kAddress, kCommand, kDataLow, kDataHigh };

constexpr std::uint8_t kDone = 0x80;
constexpr std::uint8_t kNotAcknowledged = 0x10;
constexpr std::uint8_t kDeviceError = 0x11;
constexpr std::uint8_t kUnsupportedProtocol = 0x19;
constexpr std::uint8_t kBusy = 0x1A;

}  // namespace

std::uint8_t NvidiaController::read(unsigned offset)
{
    if (offset == kStatus && stuck()) return kBusy;
    return registers_[offset];
}

void NvidiaController::write(unsigned offset, std::uint8_t value)
{
    if (offset == kStatus) {
        registers_[kStatus] &= static_cast<std::uint8_t>(~value);
        return;
    }
    registers_[offset] = value;
    // Bit 7 does not affect the code: 87h starts code 7 and stays in the register as 87h.
    if (offset == kProtocol) startProtocol(static_cast<std::uint8_t>(base::bits(value, 6, 0)));
}

void NvidiaController::startProtocol(std::uint8_t code)
{
    // Returning before the status is cleared leaves the last result readable when nothing starts.
    if (code == 0 || busy()) return;
    registers_[kStatus] = 0;
    // The error shows at once, without a transfer, so no time needs to pass.
    if (code < 4 || code > 9) {
        registers_[kStatus] = kUnsupportedProtocol;
        return;
    }
    SmbusRequest request;
    request.address = static_cast<std::uint8_t>(registers_[kAddress] >> 1);
    // Even codes write and odd ones read, in pairs per protocol: 7 is a ByteData read, 8 a
    // WordData write.
    request.read = code % 2 == 1;
    request.protocol = code < 6   ? SmbusProtocol::Byte
                       : code < 8 ? SmbusProtocol::ByteData
                                  : SmbusProtocol::WordData;
    request.command = registers_[kCommand];
    request.word = static_cast<std::uint16_t>(registers_[kDataLow] | registers_[kDataHigh] << 8);
    if (request.protocol != SmbusProtocol::WordData) request.word &= 0xFF;
    // Send byte sends the command register: the one byte after the address.
    if (request.protocol == SmbusProtocol::Byte) request.word = registers_[kCommand];
    reading_ = request.read;
    start(request);
}

void NvidiaController::finish(const SmbusResult& result)
{
    switch (result.outcome) {
        case SmbusOutcome::Done:
            registers_[kStatus] = kDone;
            // Both data registers are replaced even after a byte read; a write leaves them alone.
            if (reading_) {
                registers_[kDataLow] = static_cast<std::uint8_t>(result.word);
                registers_[kDataHigh] = static_cast<std::uint8_t>(result.word >> 8);
            }
            break;
        case SmbusOutcome::NoAcknowledge:
            registers_[kStatus] = kNotAcknowledged;
            break;
        case SmbusOutcome::DeviceError:
            registers_[kStatus] = kDeviceError;
            break;
        case SmbusOutcome::Collision:
            registers_[kStatus] = kBusy;
            break;
    }
}

}  // namespace sim
