#pragma once

#include "sim/model/smbus/SmbusController.h"

namespace sim {

// The later I/O hub's SMBus controller, reached through an index interface at its base:
//   base + 4 command port: 80h selects a register read, 81h a register write; reads back with
//            bit 1 set while the controller is busy
//   base + 0 data port: after a command, first the register index, then the value
// Registers: 0 protocol (4 send byte, 5 receive byte, 6 write byte, 7 read byte, 8 write word,
// 9 read word; writing it starts the transfer), 1 status (bit 7 done, bits 4:0 code), 2 slave
// address shifted left by one, 3 command (the byte itself for send byte), 4 data low, 5 data
// high.
// A transfer shows status 00h while it runs and ends with done and a code: 00h, 10h not
// acknowledged, 11h device error, 1Ah arbitration lost (19h for a protocol it does not know).
// Stuck busy reads 1Ah.
class VaskIndexController final : public SmbusController {
public:
    static constexpr unsigned kPortCount = 5;

    VaskIndexController(std::string chip, std::uint16_t base, SmbusSegment segment, SmbusFault fault)
        : SmbusController(std::move(chip), base, kPortCount, std::move(segment), fault)
    {
    }

    std::unique_ptr<PortDevice> clone() const override
    {
        return std::make_unique<VaskIndexController>(*this);
    }
    std::uint8_t read(unsigned offset) override;
    void write(unsigned offset, std::uint8_t value) override;

private:
    enum class Step { Idle, Index, Value };

    const char* kind() const override { return "SMBus controller (index interface)"; }
    void finish(const SmbusResult& result) override;
    std::uint8_t readRegister(unsigned index) const;
    void writeRegister(unsigned index, std::uint8_t value);

    std::uint8_t registers_[6]{};
    std::uint8_t command_ = 0;  // last command port write
    Step step_ = Step::Idle;
    unsigned index_ = 0;
    bool reading_ = false;  // the transfer under way reads
};

}  // namespace sim
