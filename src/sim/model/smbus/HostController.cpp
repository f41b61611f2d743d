/*
 * Runs several register layouts through one implementation, with a Layout table telling which
 * offset and bits play each role. Software fills in address, command and data, then writes control
 * with the start bit; startIfAsked turns the registers into a request and hands it to the base
 * class. When the transfer's time has elapsed, finish sets the status bits and stores what was
 * read. reading_ carries the direction from the start to the finish.
 */
#include "sim/model/smbus/HostController.h"

#include <algorithm>

namespace sim {

namespace {

using P = SmbusProtocol;

// The values follow the field order of Layout. Status and busy share offset 0, so the busy bit
// appears within the status register. Not acknowledged and device error both set 04h, so software
// cannot tell them apart here.
const HostController::Layout kProtocolBits4To2{
    0,
    8,
    0,
    0,
    2,
    3,
    4,
    5,
    7,
    0x01,
    {4, 2},
    6,
    {std::nullopt, P::Byte, P::ByteData, P::WordData, std::nullopt, P::Block, P::BlockProcessCall},
    0x02,
    0x04,
    0x04,
    0x08,
    0x10};

// The four-bit field can select all 16 protocol entries. Those not listed are empty, so value 6,
// the process call of the layout above, ends as failed.
const HostController::Layout kProtocolBits5To2{
    0,
    8,
    0,
    0,
    2,
    3,
    4,
    5,
    7,
    0x01,
    {5, 2},
    6,
    {std::nullopt, P::Byte, P::ByteData, P::WordData, std::nullopt, P::Block},
    0x02,
    0x04,
    0x04,
    0x08,
    0x10};

// Offsets count from the first claimed port, so busy at 2 is base + E2h. Each ending sets bit 0,
// and the other bits tell which one it was.
const HostController::Layout kRegistersAtE0{0xE0,
                                            10,
                                            0,
                                            2,
                                            3,
                                            5,
                                            4,
                                            8,
                                            std::nullopt,
                                            0x01,
                                            {2, 0},
                                            4,
                                            {std::nullopt, P::Byte, P::ByteData, P::WordData},
                                            0x09,
                                            0x03,
                                            0x03,
                                            0x05,
                                            0x03};

}  // namespace

// The reference is to a constant that lives as long as the program, so controllers and their
// clones can keep a pointer to it.
const HostController::Layout& HostController::layout(Variant variant)
{
    switch (variant) {
        case Variant::ProtocolBits5To2:
            return kProtocolBits5To2;
        case Variant::RegistersAtE0:
            return kRegistersAtE0;
        case Variant::ProtocolBits4To2:
            break;
    }
    return kProtocolBits4To2;
}

// The base class is built before layout_ is set, so its arguments call layout() directly.
// RegistersAtE0 at base 5000h claims 50E0h to 50E9h.
HostController::HostController(std::string chip, Variant variant, std::uint16_t base, SmbusSegment segment,
                               SmbusFault fault)
    : SmbusController(std::move(chip), static_cast<std::uint16_t>(base + layout(variant).registerOffset),
                      layout(variant).portCount, std::move(segment), fault),
      layout_(&layout(variant))
{
}

std::uint8_t HostController::read(unsigned offset)
{
    const Layout& l = *layout_;
    // Each access moves to the next block byte; past the end, reads give 0 and writes are dropped.
    if (l.block && offset == *l.block)
        return blockIndex_ < block_.size() ? block_[blockIndex_++] : std::uint8_t{0};
    if (offset == l.control) blockIndex_ = 0;
    std::uint8_t value = registers_[offset];
    // Busy is added to the returned copy and not stored, so it needs no clearing when the transfer
    // ends.
    if (offset == l.busy && busy()) value |= l.busyBits;
    return value;
}

void HostController::write(unsigned offset, std::uint8_t value)
{
    const Layout& l = *layout_;
    if (l.block && offset == *l.block) {
        if (blockIndex_ < block_.size()) block_[blockIndex_++] = value;
    } else if (offset == l.status) {
        // Writing 02h to a status of 06h leaves 04h.
        registers_[offset] &= static_cast<std::uint8_t>(~value);
    } else {
        registers_[offset] = value;
        // The value must be stored first, since startIfAsked takes the start bit and protocol from
        // the register.
        if (offset == l.control) startIfAsked();
    }
}

void HostController::startIfAsked()
{
    const Layout& l = *layout_;
    std::uint8_t& control = registers_[l.control];
    if (!base::bit(control, l.startBit)) return;
    // Clearing comes before the busy test, so a start requested during a transfer is dropped and
    // does not fire later.
    control = static_cast<std::uint8_t>(control & ~(1u << l.startBit));  // reads back 0
    if (busy()) return;

    // In ProtocolBits4To2, writing 48h leaves 08h once the start bit is cleared, and its field
    // value 2 selects ByteData.
    const auto protocol = l.protocols[base::bits(control, l.protocol)];
    SmbusRequest request;
    request.address = static_cast<std::uint8_t>(base::bits(registers_[l.address], 7, 1));
    request.read = base::bit(registers_[l.address], 0);
    request.command = registers_[l.command];
    request.word = static_cast<std::uint16_t>(registers_[l.data] | registers_[l.data + 1] << 8);
    const unsigned count = registers_[l.data];
    // These requests fail at once, with no transfer and no time passing. A block read is not
    // checked against the count register, because its length comes from the result.
    if (!protocol || (*protocol == P::Block && !request.read && count > block_.size()) ||
        (*protocol == P::BlockProcessCall && count > block_.size())) {
        registers_[l.status] |= l.failed;
        return;
    }
    request.protocol = *protocol;
    // Drops the high byte, which may be left over from an earlier word transfer.
    if (*protocol == P::Byte || *protocol == P::ByteData) request.word &= 0xFF;
    // Send byte sends the command register: the one byte after the address.
    if (*protocol == P::Byte) request.word = request.command;
    // A process call sends a block and reads one back, whatever the read bit says.
    if (*protocol == P::BlockProcessCall) request.read = true;
    if ((*protocol == P::Block && !request.read) || *protocol == P::BlockProcessCall)
        request.block.assign(block_.begin(), block_.begin() + count);
    // Recorded after the process call has been turned into a read, so that finish stores its
    // answer too.
    reading_ = request.read;
    start(request);
}

void HostController::finish(const SmbusResult& result)
{
    const Layout& l = *layout_;
    // Endings add their bits to the register, so earlier ones stay until software clears them.
    std::uint8_t& status = registers_[l.status];
    switch (result.outcome) {
        case SmbusOutcome::Done:
            status |= l.done;
            break;
        case SmbusOutcome::NoAcknowledge:
            status |= l.notAcknowledged;
            return;
        case SmbusOutcome::DeviceError:
            status |= l.deviceError;
            return;
        case SmbusOutcome::Collision:
            status |= l.collision;
            return;
    }
    // A write leaves the data registers as software set them; the failed outcomes above have
    // already returned.
    if (!reading_) return;
    // An empty block means the answer is in the word: 1234h puts 34h in the first data register
    // and 12h in the next. A longer block is cut to the buffer, and the count register shows the
    // bytes kept.
    if (!result.block.empty()) {
        const std::size_t count = std::min(result.block.size(), block_.size());
        registers_[l.data] = static_cast<std::uint8_t>(count);
        std::copy_n(result.block.begin(), count, block_.begin());
        blockIndex_ = 0;
    } else {
        registers_[l.data] = static_cast<std::uint8_t>(result.word);
        registers_[l.data + 1] = static_cast<std::uint8_t>(result.word >> 8);
    }
}

}  // namespace sim
