#pragma once

#include <cstdint>
#include <optional>

#include "sim/model/Machine.h"
#include "sim/model/PhysicalSpace.h"

namespace sim {

// The machine's I/O port space. Ports 0CF8h/0CFCh are configuration mechanism #1: a 32-bit
// write to 0CF8h latches an address, and 0CFCh to 0CFFh are the byte lanes of the addressed
// register while the latch's enable bit is set. The machine's port devices (SMBus controllers,
// index/data pairs) answer their own ports. Every other port is a byte of storage that reads
// FFh until written or given by the machine.
class IoPorts {
public:
    static constexpr std::uint16_t kConfigAddress = 0x0CF8;
    static constexpr std::uint16_t kConfigData = 0x0CFC;

    explicit IoPorts(Machine& machine) : machine_(machine) {}

    // `extendedRegisters` says whether the accessing processor lets bits 27:24 of the latched
    // address select registers above FFh. Width is 1, 2 or 4.
    // A device may change state when read, so reading is not const.
    std::uint32_t read(std::uint16_t port, unsigned width, bool extendedRegisters);
    void write(std::uint16_t port, unsigned width, std::uint32_t value, bool extendedRegisters);
    // Virtual time passes for the port devices.
    void elapse(std::uint64_t microseconds) { machine_.portDevices.elapse(microseconds); }

    // The configuration register an access reaches through the data port, if any.
    std::optional<ConfigLocation> configTarget(std::uint16_t port, unsigned width,
                                               bool extendedRegisters) const;

private:
    static bool isLatch(std::uint16_t port, unsigned width) { return port == kConfigAddress && width == 4; }
    // Where one byte-wide port of the data lanes leads under the current latch.
    std::optional<ConfigLocation> dataLane(std::uint16_t port, bool extendedRegisters) const;

    Machine& machine_;
    std::uint32_t latch_ = 0;
};

}  // namespace sim
