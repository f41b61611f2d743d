/*
 * Port input and output in three widths, all of which end in readWidth or writeWidth. Those two
 * set up the pin, send one request over the channel and judge it by its result. The sized methods
 * add the width in bytes and, for 8 and 16 bits, narrow the value read.
 */
#include "hw/IO_win.h"

#include "hw/ProcessorPin.h"
#include "hw/accessor_channel.h"

IO_win::IO_win() : IO_win(nullptr) {}

IO_win::IO_win(const CPU* cpu) : channel_(openAccessorChannel()), cpu_(cpu) {}

bool IO_win::readWidth(std::uint16_t port, std::uint16_t width, std::uint32_t& value, bool unpinned)
{
    // The pin is a local object, so it lasts until the request has been answered and judged.
    ProcessorPin pin(pinTarget(cpu_, unpinned));
    RequestResult result;
    std::uint32_t read = 0;
    if (!accepted(channel_->readPort(port, width, read, &result), result)) return false;
    // Reached only for an accepted request; a failed read leaves the caller's value as it was.
    value = read;
    return true;
}

bool IO_win::writeWidth(std::uint16_t port, std::uint16_t width, std::uint32_t value, bool unpinned)
{
    ProcessorPin pin(pinTarget(cpu_, unpinned));
    RequestResult result;
    return accepted(channel_->writePort(port, width, value, &result), result);
}

// The plain 32-bit pair never moves the thread, whatever the binding.
bool IO_win::read(std::uint16_t port, std::uint32_t& value)
{
    return read32(port, value, true);
}
bool IO_win::write(std::uint16_t port, std::uint32_t value)
{
    return write32(port, value, true);
}

bool IO_win::read8(std::uint16_t port, std::uint8_t& value, bool unpinned)
{
    // The channel answers in 32 bits whatever the width, so a local takes the reply and the caller
    // gets its low byte: 1234h would become 34h.
    std::uint32_t read = 0;
    if (!readWidth(port, 1, read, unpinned)) return false;
    value = static_cast<std::uint8_t>(read);
    return true;
}

bool IO_win::read16(std::uint16_t port, std::uint16_t& value, bool unpinned)
{
    // As in read8, but the low 16 bits are kept.
    std::uint32_t read = 0;
    if (!readWidth(port, 2, read, unpinned)) return false;
    value = static_cast<std::uint16_t>(read);
    return true;
}

bool IO_win::read32(std::uint16_t port, std::uint32_t& value, bool unpinned)
{
    return readWidth(port, 4, value, unpinned);
}

bool IO_win::write8(std::uint16_t port, std::uint8_t value, bool unpinned)
{
    return writeWidth(port, 1, value, unpinned);
}
bool IO_win::write16(std::uint16_t port, std::uint16_t value, bool unpinned)
{
    return writeWidth(port, 2, value, unpinned);
}
bool IO_win::write32(std::uint16_t port, std::uint32_t value, bool unpinned)
{
    return writeWidth(port, 4, value, unpinned);
}
