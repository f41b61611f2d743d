#pragma once

#include <array>
#include <optional>

#include "base/Bits.h"
#include "sim/model/smbus/SmbusController.h"

namespace sim {

// The common SMBus host-controller register set of the south bridges, in three variants:
//
//   ProtocolBits4To2 (from base): +0 status (0 host busy, 1 interrupt = done, 2 device error or
//     not acknowledged, 3 bus collision, 4 failed), +1 slave status, +2 control (protocol in
//     bits 4:2: 1 byte, 2 byte data, 3 word data, 5 block, 6 block process call; start bit 6),
//     +3 command (the byte itself for send byte), +4 address (7:1 slave address, 0 read),
//     +5/+6 data (block count in +5), +7 block data (reading control resets its index)
//   ProtocolBits5To2: the same with the protocol in bits 5:2 and no block process call
//   RegistersAtE0 (from base + E0h): E0h status (0 interrupt, 1 device error or not
//     acknowledged, 2 collision, 3 transaction complete), E2h busy (bit 0), E3h control
//     (protocol in bits 2:0, start bit 4), E4h address, E5h command, E8h/E9h data
//
// Status bits clear when written with 1. Busy shows while a transfer runs, and for ever when
// the controller is stuck busy.
class HostController final : public SmbusController {
public:
    enum class Variant { ProtocolBits4To2, ProtocolBits5To2, RegistersAtE0 };

    struct Layout {
        unsigned registerOffset;  // of the first port from the base
        unsigned portCount;
        unsigned status, busy, control, command, address, data;
        std::optional<unsigned> block;
        std::uint8_t busyBits;  // of the busy register
        base::BitField protocol;
        unsigned startBit;
        std::array<std::optional<SmbusProtocol>, 16> protocols;  // by protocol field value
        // Status bits each ending sets.
        std::uint8_t done, notAcknowledged, deviceError, collision, failed;
    };
    static const Layout& layout(Variant variant);

    HostController(std::string chip, Variant variant, std::uint16_t base, SmbusSegment segment,
                   SmbusFault fault);

    std::unique_ptr<PortDevice> clone() const override { return std::make_unique<HostController>(*this); }
    std::uint8_t read(unsigned offset) override;
    void write(unsigned offset, std::uint8_t value) override;

private:
    const char* kind() const override { return "SMBus host controller"; }
    void finish(const SmbusResult& result) override;
    void startIfAsked();

    const Layout* layout_;
    std::array<std::uint8_t, 16> registers_{};
    std::array<std::uint8_t, SmbusEeprom::kBlockLength> block_{};
    unsigned blockIndex_ = 0;
    bool reading_ = false;
};

}  // namespace sim
