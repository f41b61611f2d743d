/*
 * Carries 8-, 16- and 32-bit configuration space accesses to the driver over a channel opened at
 * construction. Each access picks the extended or the legacy request from the address, narrows the
 * fields to the widths passed to it, and counts as done only when accepted() agrees.
 */
#include "hw/PCI_win.h"

#include "hw/accessor_channel.h"

namespace {
// Keeps the low 8 bits, so bus 0x101 goes to the driver as 0x01 instead of being refused.
std::uint8_t byte(std::uint32_t value)
{
    return static_cast<std::uint8_t>(value);
}
std::uint16_t word(std::uint32_t value)
{
    return static_cast<std::uint16_t>(value);
}
}  // namespace

// openAccessorChannel throws rather than answer null, so a constructed object starts with an open
// channel.
PCI_win::PCI_win() : channel_(openAccessorChannel()) {}

template <typename T>
bool PCI_win::read(const PCIAddress& a, T& value)
{
    RequestResult result;
    std::uint32_t read = 0;
    const bool sent =
        a.extended ? channel_->readPciConfigExt(byte(a.segment), byte(a.bus), byte(a.device),
                                                byte(a.function), word(a.offset), sizeof(T), read, &result)
                   : channel_->readPciConfig(byte(a.bus), byte(a.device), byte(a.function), byte(a.offset),
                                             sizeof(T), read, &result);
    if (!accepted(sent, result)) return false;
    // The reply arrives in a 32-bit variable whatever the width of T; the caller's value is
    // touched only here, after success.
    value = static_cast<T>(read);
    return true;
}

template <typename T>
bool PCI_win::write(const PCIAddress& a, T value)
{
    RequestResult result;
    const bool sent =
        a.extended ? channel_->writePciConfigExt(byte(a.segment), byte(a.bus), byte(a.device),
                                                 byte(a.function), word(a.offset), sizeof(T), value, &result)
                   : channel_->writePciConfig(byte(a.bus), byte(a.device), byte(a.function), byte(a.offset),
                                              sizeof(T), value, &result);
    return accepted(sent, result);
}

bool PCI_win::present(const PCIAddress& address)
{
    std::uint32_t unused = 0;
    return read(address, unused);
}

// The template bodies are visible in this source file only, so each width used elsewhere has to be
// instantiated here; a new one needs a read and a write line.
template bool PCI_win::read(const PCIAddress&, std::uint8_t&);
template bool PCI_win::read(const PCIAddress&, std::uint16_t&);
template bool PCI_win::read(const PCIAddress&, std::uint32_t&);
template bool PCI_win::write(const PCIAddress&, std::uint8_t);
template bool PCI_win::write(const PCIAddress&, std::uint16_t);
template bool PCI_win::write(const PCIAddress&, std::uint32_t);
