/*
 * Reaches six byte registers through a command port and a data port, and starts a transfer when
 * the protocol register is written. A command selects reading or writing, the data port then takes
 * an index, and one value read or written ends the sequence. Address, command and data must be in
 * place before the protocol write, which builds the request from them; the status register later
 * receives the outcome.
 */
#include "sim/model/smbus/VaskIndexController.h"

namespace sim {

namespace {

enum Register { kProtocol, kStatus, kAddress, kCommand, kDataLow, kDataHigh, kRegisterCount };

constexpr unsigned kDataPort = 0;
constexpr unsigned kCommandPort = 4;
constexpr std::uint8_t kSelectRead = 0x80;
constexpr std::uint8_t kSelectWrite = 0x81;
constexpr std::uint8_t kInterfaceBusy = 1 << 1;

constexpr std::uint8_t kDone = 0x80;
constexpr std::uint8_t kNotAcknowledged = 0x10;
constexpr std::uint8_t kDeviceError = 0x11;
constexpr std::uint8_t kUnsupportedProtocol = 0x19;
constexpr std::uint8_t kBusy = 0x1A;

struct ProtocolCode {
    std::uint8_t code;
    SmbusProtocol protocol;
    bool read;
};
constexpr ProtocolCode kProtocols[] = {
    {4, SmbusProtocol::Byte, false},     {5, SmbusProtocol::Byte, true},
    {6, SmbusProtocol::ByteData, false}, {7, SmbusProtocol::ByteData, true},
    {8, SmbusProtocol::WordData, false}, {9, SmbusProtocol::WordData, true},
};

}  // namespace

std::uint8_t VaskIndexController::read(unsigned offset)
{
    // The busy bit is worked out at each read: after command 80h the port reads 80h when idle and
    // 82h when busy.
    if (offset == kCommandPort) return busy() ? (command_ | kInterfaceBusy) : (command_ & ~kInterfaceBusy);
    // A read out of sequence gives FFh and leaves the step alone, so the sequence can still go on.
    if (offset != kDataPort || step_ != Step::Value || command_ != kSelectRead) return 0xFF;
    // One value per command: a second read gives FFh until the command port is written again.
    step_ = Step::Idle;
    return readRegister(index_);
}

void VaskIndexController::write(unsigned offset, std::uint8_t value)
{
    if (offset == kCommandPort) {
        command_ = value;
        // A new command restarts a sequence at any point, and another value abandons it.
        step_ = value == kSelectRead || value == kSelectWrite ? Step::Index : Step::Idle;
        return;
    }
    if (offset != kDataPort) return;
    if (step_ == Step::Index) {
        index_ = value;
        step_ = Step::Value;
    } else if (step_ == Step::Value && command_ == kSelectWrite) {
        step_ = Step::Idle;
        writeRegister(index_, value);
    }
}

std::uint8_t VaskIndexController::readRegister(unsigned index) const
{
    // The code is not stored, because a stuck controller accepts no register writes and runs no
    // transfer that could set it.
    if (index == kStatus && stuck()) return kBusy;
    return index < kRegisterCount ? registers_[index] : 0xFF;
}

void VaskIndexController::writeRegister(unsigned index, std::uint8_t value)
{
    // A write while busy is dropped, though the port sequence has already moved on. The registers
    // keep the request's values until the transfer ends.
    if (index >= kRegisterCount || busy()) return;
    registers_[index] = value;
    if (index != kProtocol) return;

    // Cleared before the start, so a poll cannot take the previous transfer's done bit for this
    // one's.
    registers_[kStatus] = 0;
    for (const ProtocolCode& code : kProtocols) {
        if (code.code != value) continue;
        SmbusRequest request;
        // A0h in the register addresses the device at 50h.
        request.address = static_cast<std::uint8_t>(registers_[kAddress] >> 1);
        request.read = code.read;
        request.protocol = code.protocol;
        request.command = registers_[kCommand];
        request.word = static_cast<std::uint16_t>(registers_[kDataLow] | registers_[kDataHigh] << 8);
        if (code.protocol != SmbusProtocol::WordData) request.word &= 0xFF;
        // Send byte sends the command register: the one byte after the address.
        if (code.protocol == SmbusProtocol::Byte) request.word = registers_[kCommand];
        // The result does not tell the direction, so it is kept here for finish() before the
        // transfer starts.
        reading_ = code.read;
        start(request);
        return;
    }
    registers_[kStatus] = kDone | kUnsupportedProtocol;
}

void VaskIndexController::finish(const SmbusResult& result)
{
    std::uint8_t code = 0;
    switch (result.outcome) {
        case SmbusOutcome::Done:
            if (reading_) {
                // After a byte read the EEPROM's word has a zero high byte, so data high becomes
                // 00h.
                registers_[kDataLow] = static_cast<std::uint8_t>(result.word);
                registers_[kDataHigh] = static_cast<std::uint8_t>(result.word >> 8);
            }
            break;
        case SmbusOutcome::NoAcknowledge:
            code = kNotAcknowledged;
            break;
        case SmbusOutcome::DeviceError:
            code = kDeviceError;
            break;
        case SmbusOutcome::Collision:
            code = kBusy;
            break;
    }
    // Replaces the whole status: an unacknowledged transfer reads 90h.
    registers_[kStatus] = kDone | code;
}

}  // namespace sim
