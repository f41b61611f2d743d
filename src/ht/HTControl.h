#pragma once

#include <cstdint>

#include "ht/HTDevice.h"

class PCI;

// Reads the registers of one HyperTransport link, each as a 32-bit configuration read at the
// link's function. A read that fails gives 0.
class HTControl {
public:
    explicit HTControl(PCI& pci) : pci_(pci) {}
    virtual ~HTControl() = default;

    // Link control in bits 15:0, link configuration in bits 31:16.
    std::uint32_t readLinkControl(const HTLink& link) const;
    // The frequency code is in bits 11:8.
    std::uint32_t readLinkFrequency(const HTLink& link) const;
    // Bit 0 extends the frequency code of a processor link; 0 for the links of other devices.
    std::uint32_t readFrequencyExtension(const HTLink& link) const;

    // Registers only processors have. Given a link of another device, both throw
    // std::runtime_error.
    std::uint32_t readLinkType(const HTLink& link) const;
    // Function 0's link initialisation status, through extended configuration space.
    std::uint32_t readLinkInitStatus(const HTLink& link) const;

private:
    std::uint32_t read(const HTLink& link, std::uint32_t offset) const;
    static void requireProcessor(const HTLink& link);

    PCI& pci_;
};
