/*
 * Performs byte and word transfers for chips described by a Registers table, so offsets, masks and
 * protocol values come from registers_ and not from constants here. A transfer waits for idle,
 * clears old status bits, loads address, protocol, command and data, starts, and polls to the end.
 * Both polls use look, and the last status it read is kept in status_.
 */
#include "smbus/PolledHostSMB.h"

namespace {
constexpr int kChecks = 101;
}

bool PolledHostSMB::look(std::uint8_t& status, bool& busy)
{
    if (!in8(registers_.status, status)) return false;
    busy = false;
    // Busy bits may be spread over several registers. The status itself is not read twice, so its
    // busy test and the caller's error test use the same value.
    for (const Busy& test : registers_.busy) {
        std::uint8_t value = status;
        if (test.offset != registers_.status && !in8(test.offset, value)) return false;
        busy = busy || (value & test.bits) != 0;
    }
    return true;
}

bool PolledHostSMB::clearStatus(std::uint8_t status)
{
    // With write-back, status 0x42 under mask 0x1E writes 0x02; otherwise the fixed value is
    // written whatever the status was.
    const auto value =
        registers_.writeBackStatus ? static_cast<std::uint8_t>(status & registers_.clear) : registers_.clear;
    return out8(registers_.status, value);
}

bool PolledHostSMB::transfer(Operation operation, std::uint8_t address, std::uint8_t command,
                             std::uint16_t data, std::uint16_t& result)
{
    if (operation == Operation::ReceiveByte || operation == Operation::SendByte) return false;
    const Registers& r = registers_;
    const bool read = reads(operation);
    const bool word = operation == Operation::ReadWord || operation == Operation::WriteWord;

    std::uint8_t status = 0;
    bool busy = false;
    const auto finish = [&](bool ok) {
        status_ = status;
        return ok;
    };
    if (operation == Operation::ReadByte && r.clearBeforeReadByte && !clearStatus(0)) return finish(false);

    // Wait for idle, giving up at once when a busy controller shows an error.
    const Poll idle = poll(kChecks, [&] {
        if (!look(status, busy)) return Poll::Failed;
        if (!busy) return Poll::Done;
        return (status & r.errors) ? Poll::Failed : Poll::Again;
    });
    if (idle != Poll::Done) return finish(false);

    std::uint8_t control = 0;
    // Error bits on an idle controller do not stop the transfer, so they must be cleared here: the
    // poll after the start fails on any error bit.
    if (!clearStatus(status) || !out8(r.address, static_cast<std::uint8_t>(address << 1 | (read ? 1 : 0))) ||
        !in8(r.control, control))
        return finish(false);
    control = static_cast<std::uint8_t>((control & r.keptControlBits) | (word ? r.wordData : r.byteData));
    // The start bit goes in last, once the registers it acts on are filled.
    if (!out8(r.control, control) || !out8(r.command, command) ||
        (!read && !(word ? out16(r.data, data) : out8(r.data, static_cast<std::uint8_t>(data)))) ||
        !out8(r.control, control | r.start))
        return finish(false);

    // An error bit decides before idleness, for writes as for reads.
    const Poll done = poll(kChecks, [&] {
        if (!look(status, busy) || (status & r.errors)) return Poll::Failed;
        return busy ? Poll::Again : Poll::Done;
    });
    if (done != Poll::Done) return finish(false);
    if (read) {
        std::uint16_t value = 0;
        std::uint8_t byte = 0;
        if (!(word ? in16(r.data, value) : in8(r.data, byte))) return finish(false);
        // The caller's result changes only when the data register was read successfully.
        result = word ? value : byte;
    }
    return finish(true);
}
