#pragma once

#include "sim/model/smbus/SmbusController.h"

namespace sim {

// The SMBus controller of the media and communications processors, a protocol-register set:
//   +0 protocol (4 send byte, 5 receive byte, 6 write byte, 7 read byte, 8 write word, 9 read
//      word; bit 7 kept; writing a code starts the transfer, 0 starts nothing)
//   +1 status (bit 7 done, bit 6 alarm, bits 4:0 code; bits clear when written with 1)
//   +2 slave address shifted left by one, +3 command (the byte itself for send byte),
//   +4/+5 data
// A transfer shows status 00h while it runs. It ends with 80h (done, code 0) when it went
// through, otherwise with the code alone: 10h not acknowledged, 11h device error, 1Ah
// arbitration lost, 19h a protocol it does not know. Stuck busy reads 1Ah.
class NvidiaController final : public SmbusController {
public:
    static constexpr unsigned kPortCount = 6;

    NvidiaController(std::string chip, std::uint16_t base, SmbusSegment segment, SmbusFault fault)
        : SmbusController(std::move(chip), base, kPortCount, std::move(segment), fault)
    {
    }

    std::unique_ptr<PortDevice> clone() const override { return std::make_unique<NvidiaController>(*this); }
    std::uint8_t read(unsigned offset) override;
    void write(unsigned offset, std::uint8_t value) override;

private:
    const char* kind() const override { return "SMBus controller (protocol register)"; }
    void finish(const SmbusResult& result) override;
    void startProtocol(std::uint8_t code);

    std::uint8_t registers_[kPortCount]{};
    bool reading_ = false;
};

}  // namespace sim
