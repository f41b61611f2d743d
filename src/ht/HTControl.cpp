/*
 * Reads the registers of a HyperTransport link from the PCI configuration space of its device.
 * Most methods add a register offset to one of the link's two bases and pass the sum to read().
 * For a device that is not a processor, link type and init status throw, while the frequency
 * extension gives 0.
 */
#include "ht/HTControl.h"

#include <stdexcept>

#include "hw/accessors.h"
#include "hw/regs/hypertransport.h"
#include "hw/regs/northbridge.h"

std::uint32_t HTControl::read(const HTLink& link, std::uint32_t offset) const
{
    std::uint32_t value = 0;
    pci_.readConfig(link.device->bus, link.device->device, link.device->function, offset, value);
    return value;
}

void HTControl::requireProcessor(const HTLink& link)
{
    if (!link.device->isProcessor())
        throw std::runtime_error(
            "Attempted to access processor-specific register on a non-processor HyperTransport device.");
}

std::uint32_t HTControl::readLinkControl(const HTLink& link) const
{
    return read(link, link.registerBase + regs::HTLinkControl::kOffset);
}

std::uint32_t HTControl::readLinkFrequency(const HTLink& link) const
{
    // The slave offset counts from registerBase and the host offset from capabilityOffset, so base
    // and offset must change together.
    return link.slaveInterface ? read(link, link.registerBase + regs::HTLinkFrequency::kSlaveOffset)
                               : read(link, link.capabilityOffset + regs::HTLinkFrequency::kHostOffset);
}

std::uint32_t HTControl::readFrequencyExtension(const HTLink& link) const
{
    return link.device->isProcessor()
               ? read(link, link.capabilityOffset + regs::HTLinkFrequencyExtension::kOffset)
               : 0;
}

std::uint32_t HTControl::readLinkType(const HTLink& link) const
{
    requireProcessor(link);
    return read(link, link.capabilityOffset + regs::HTLinkType::kOffset);
}

std::uint32_t HTControl::readLinkInitStatus(const HTLink& link) const
{
    requireProcessor(link);
    std::uint32_t value = 0;
    // Function and offset are fixed here, so every link of one device reads the same register.
    pci_.readExt32(0, link.device->bus, link.device->device, regs::F0x1A0::kFunction, regs::F0x1A0::kOffset,
                   value);
    return value;
}
