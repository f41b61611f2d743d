#include "hw/PCI_win.h"

#include "hw/accessor_channel.h"

namespace {
std::uint8_t byte(std::uint32_t value) { return static_cast<std::uint8_t>(value); }
std::uint16_t word(std::uint32_t value) { return static_cast<std::uint16_t>(value); }
}  // namespace

PCI_win::PCI_win() : channel_(openAccessorChannel()) {}

bool PCI_win::readLegacy(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                         std::uint8_t width, std::uint32_t& value)
{
    RequestResult result;
    std::uint32_t read = 0;
    if (!accepted(channel_->readPciConfig(byte(bus), byte(device), byte(function), byte(offset), width, read, &result),
                  result))
        return false;
    value = read;
    return true;
}

bool PCI_win::writeLegacy(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                          std::uint8_t width, std::uint32_t value)
{
    RequestResult result;
    return accepted(
        channel_->writePciConfig(byte(bus), byte(device), byte(function), byte(offset), width, value, &result),
        result);
}

bool PCI_win::readExtended(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                           std::uint32_t offset, std::uint8_t width, std::uint32_t& value)
{
    RequestResult result;
    std::uint32_t read = 0;
    if (!accepted(channel_->readPciConfigExt(byte(segment), byte(bus), byte(device), byte(function), word(offset),
                                             width, read, &result),
                  result))
        return false;
    value = read;
    return true;
}

bool PCI_win::writeExtended(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                            std::uint32_t offset, std::uint8_t width, std::uint32_t value)
{
    RequestResult result;
    return accepted(channel_->writePciConfigExt(byte(segment), byte(bus), byte(device), byte(function), word(offset),
                                                width, value, &result),
                    result);
}

bool PCI_win::readConfig(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                         std::uint32_t& value)
{
    return read32(bus, device, function, offset, value);
}

bool PCI_win::writeConfig(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                          std::uint32_t value)
{
    return write32(bus, device, function, offset, value);
}

bool PCI_win::read8(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                    std::uint8_t& value)
{
    std::uint32_t read = 0;
    if (!readLegacy(bus, device, function, offset, 1, read)) return false;
    value = byte(read);
    return true;
}

bool PCI_win::read16(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                     std::uint16_t& value)
{
    std::uint32_t read = 0;
    if (!readLegacy(bus, device, function, offset, 2, read)) return false;
    value = word(read);
    return true;
}

bool PCI_win::read32(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                     std::uint32_t& value)
{
    return readLegacy(bus, device, function, offset, 4, value);
}

bool PCI_win::write8(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                     std::uint8_t value)
{
    return writeLegacy(bus, device, function, offset, 1, value);
}

bool PCI_win::write16(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                      std::uint16_t value)
{
    return writeLegacy(bus, device, function, offset, 2, value);
}

bool PCI_win::write32(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                      std::uint32_t value)
{
    return writeLegacy(bus, device, function, offset, 4, value);
}

bool PCI_win::readExt8(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                       std::uint32_t offset, std::uint8_t& value)
{
    std::uint32_t read = 0;
    if (!readExtended(segment, bus, device, function, offset, 1, read)) return false;
    value = byte(read);
    return true;
}

bool PCI_win::readExt16(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                        std::uint32_t offset, std::uint16_t& value)
{
    std::uint32_t read = 0;
    if (!readExtended(segment, bus, device, function, offset, 2, read)) return false;
    value = word(read);
    return true;
}

bool PCI_win::readExt32(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                        std::uint32_t offset, std::uint32_t& value)
{
    return readExtended(segment, bus, device, function, offset, 4, value);
}

bool PCI_win::writeExt8(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                        std::uint32_t offset, std::uint8_t value)
{
    return writeExtended(segment, bus, device, function, offset, 1, value);
}

bool PCI_win::writeExt16(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                         std::uint32_t offset, std::uint16_t value)
{
    return writeExtended(segment, bus, device, function, offset, 2, value);
}

bool PCI_win::writeExt32(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                         std::uint32_t offset, std::uint32_t value)
{
    return writeExtended(segment, bus, device, function, offset, 4, value);
}

bool PCI_win::devicePresent(std::uint32_t bus, std::uint32_t device, std::uint32_t function)
{
    std::uint32_t unused = 0;
    return read32(bus, device, function, 0, unused);
}

bool PCI_win::devicePresentExt(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function)
{
    std::uint32_t unused = 0;
    return readExt32(segment, bus, device, function, 0, unused);
}
