/*
 * Reads and writes APIC registers as requests over a driver channel. The pin is held across the
 * request because each processor has its own local APIC.
 */
#include "hw/APIC_win.h"

#include "hw/ProcessorPin.h"
#include "hw/accessor_channel.h"

APIC_win::APIC_win() : APIC_win(nullptr) {}

APIC_win::APIC_win(const CPU* cpu) : channel_(openAccessorChannel()), cpu_(cpu) {}

bool APIC_win::read(std::uint16_t offset, std::uint32_t& value, bool unpinned)
{
    ProcessorPin pin(pinTarget(cpu_, unpinned));
    RequestResult result;
    std::uint8_t unused = 0;
    std::uint32_t read = 0;
    // On a failure the method returns before the copy, so the caller's value keeps what it held.
    if (!accepted(channel_->readApic(offset, unused, read, &result), result)) return false;
    value = read;
    return true;
}

bool APIC_win::write(std::uint16_t offset, std::uint32_t value, bool unpinned)
{
    ProcessorPin pin(pinTarget(cpu_, unpinned));
    RequestResult result;
    return accepted(channel_->writeApic(offset, value, &result), result);
}
