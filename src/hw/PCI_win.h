#pragma once

#include <memory>

#include "hw/accessors.h"
#include "hw/tools_interface.h"

// Configuration space through the driver's own configuration requests. Never pinned: the
// space is the same from every processor.
class PCI_win : public PCI {
public:
    PCI_win();

    bool readConfig(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                    std::uint32_t& value) override;
    bool writeConfig(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                     std::uint32_t value) override;
    bool read8(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
               std::uint8_t& value) override;
    bool write8(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                std::uint8_t value) override;
    bool read16(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                std::uint16_t& value) override;
    bool write16(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                 std::uint16_t value) override;
    bool read32(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                std::uint32_t& value) override;
    bool write32(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                 std::uint32_t value) override;
    bool readExt8(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                  std::uint32_t offset, std::uint8_t& value) override;
    bool writeExt8(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                   std::uint32_t offset, std::uint8_t value) override;
    bool readExt16(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                   std::uint32_t offset, std::uint16_t& value) override;
    bool writeExt16(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                    std::uint32_t offset, std::uint16_t value) override;
    bool readExt32(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                   std::uint32_t offset, std::uint32_t& value) override;
    bool writeExt32(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                    std::uint32_t offset, std::uint32_t value) override;
    // True whenever the read of offset 0 goes through, even when an empty slot answers all ones.
    bool devicePresent(std::uint32_t bus, std::uint32_t device, std::uint32_t function) override;
    bool devicePresentExt(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                          std::uint32_t function) override;

private:
    bool readLegacy(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                    std::uint8_t width, std::uint32_t& value);
    bool writeLegacy(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                     std::uint8_t width, std::uint32_t value);
    bool readExtended(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                      std::uint32_t offset, std::uint8_t width, std::uint32_t& value);
    bool writeExtended(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                       std::uint32_t offset, std::uint8_t width, std::uint32_t value);

    std::unique_ptr<ToolsInterface> channel_;
};
