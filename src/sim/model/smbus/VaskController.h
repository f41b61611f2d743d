#pragma once

#include "sim/model/smbus/SmbusController.h"

namespace sim {

// The I/O hub's SMBus registers: 16-bit registers from base + E0h.
//   E0h status: 1 host collision, 2 protocol error, 3 host controller busy, 4 host cycle
//       complete, 11 SMBus busy; bits 1, 2 and 4 clear when written with 1
//   E2h control: 2:0 protocol (1 byte, 2 byte data, 3 word data), 3 start
//   E4h address: 7:1 slave address, 0 read
//   E6h data (also the byte of send byte), E8h command
// A transfer shows bits 3 and 11 while it runs; it ends with bit 4, together with bit 2 when
// the device did not acknowledge or reported an error, or bit 1 when arbitration was lost.
// Stuck busy shows bit 11 for ever.
class VaskController final : public SmbusController {
public:
    static constexpr unsigned kRegisterOffset = 0xE0;
    static constexpr unsigned kPortCount = 10;

    VaskController(std::string chip, std::uint16_t base, SmbusSegment segment, SmbusFault fault)
        : SmbusController(std::move(chip), static_cast<std::uint16_t>(base + kRegisterOffset), kPortCount,
                          std::move(segment), fault)
    {
    }

    std::unique_ptr<PortDevice> clone() const override { return std::make_unique<VaskController>(*this); }
    std::uint8_t read(unsigned offset) override;
    void write(unsigned offset, std::uint8_t value) override;

private:
    const char* kind() const override { return "SMBus controller (16-bit registers)"; }
    void finish(const SmbusResult& result) override;
    std::uint16_t status() const;
    void startIfAsked();

    // Registers by index (offset / 2): status, control, address, data, command.
    std::uint16_t registers_[5]{};
};

}  // namespace sim
