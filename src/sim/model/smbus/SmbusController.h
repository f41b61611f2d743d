#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/model/PortDevice.h"
#include "sim/model/smbus/SmbusSegment.h"

namespace sim {

// What every simulated SMBus host controller shares, whatever its registers: the bus behind
// it, the fault it was given, and one transfer at a time that takes its bus time in virtual
// time. A started transfer shows busy until that time has passed; then the register layout
// takes the result (finish).
class SmbusController : public PortDevice {
public:
    SmbusController(std::string chip, std::uint16_t firstPort, unsigned portCount, SmbusSegment segment,
                    SmbusFault fault)
        : PortDevice(firstPort, portCount),
          chip_(std::move(chip)),
          segment_(std::move(segment)),
          fault_(fault)
    {
    }

    void elapse(std::uint64_t microseconds) override;
    std::string describe() const override;

    SmbusSegment& segment() { return segment_; }
    const SmbusSegment& segment() const { return segment_; }
    SmbusFault fault() const { return fault_; }
    void setFault(SmbusFault fault) { fault_ = fault; }

protected:
    SmbusController(const SmbusController&) = default;

    // Starts a transfer on the bus unless the controller is stuck busy or already transferring;
    // false when nothing started.
    bool start(const SmbusRequest& request);
    // Whether a transfer is under way, or the controller is stuck busy.
    bool busy() const { return stuck() || remaining_.has_value(); }
    bool stuck() const { return fault_ == SmbusFault::StuckBusy; }

    // The layout's name for describe(), e.g. "SMBus host controller".
    virtual const char* kind() const = 0;
    // The transfer has ended: the layout shows its result in its registers.
    virtual void finish(const SmbusResult& result) = 0;

private:
    std::string chip_;
    SmbusSegment segment_;
    SmbusFault fault_;
    std::optional<std::uint64_t> remaining_;  // microseconds left of the transfer under way
    SmbusResult pending_;
};

}  // namespace sim
