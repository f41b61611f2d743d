/*
 * Splits a port access into byte lanes and sends each to configuration space, a port device or
 * plain storage, in that order of precedence. A four-byte access to 0CF8h bypasses the lanes and
 * touches the latch, which decides where the data ports lead afterwards. A caller therefore writes
 * the latch before using the data ports. configTarget uses the same decoding to tell where an
 * access would land without performing it.
 */
#include "sim/model/IoPorts.h"

#include "base/Bits.h"

namespace sim {

namespace {
constexpr unsigned kEnableBit = 31;
constexpr std::uint8_t kUnclaimedPort = 0xFF;
}  // namespace

// With the latch at 80010048h, port 0CFEh leads to bus 1, device 0, function 0, offset 4Ah:
// register 48h plus lane 2.
std::optional<ConfigLocation> IoPorts::dataLane(std::uint16_t port, bool extendedRegisters) const
{
    if (port < kConfigData || port > kConfigData + 3 || !base::bit(latch_, kEnableBit)) return std::nullopt;
    // Latch layout: extended register 27:24, bus 23:16, device 15:11, function 10:8, register 7:2.
    unsigned reg = static_cast<unsigned>(base::bits(latch_, 7, 2) << 2);
    // The highest result is FFCh plus lane 3, FFFh, which stays within the 4096 bytes readConfig
    // and writeConfig require.
    if (extendedRegisters) reg |= static_cast<unsigned>(base::bits(latch_, 27, 24) << 8);
    return ConfigLocation{{static_cast<std::uint8_t>(base::bits(latch_, 23, 16)),
                           static_cast<std::uint8_t>(base::bits(latch_, 15, 11)),
                           static_cast<std::uint8_t>(base::bits(latch_, 10, 8))},
                          static_cast<std::uint16_t>(reg + (port - kConfigData))};
}

std::optional<ConfigLocation> IoPorts::configTarget(std::uint16_t port, unsigned width,
                                                    bool extendedRegisters) const
{
    // The first lane that decodes wins, so a four-byte access at 0CFAh reports the location of
    // port 0CFCh.
    for (unsigned lane = 0; lane < width; ++lane)
        if (auto location = dataLane(static_cast<std::uint16_t>(port + lane), extendedRegisters))
            return location;
    return std::nullopt;
}

std::uint32_t IoPorts::read(std::uint16_t port, unsigned width, bool extendedRegisters)
{
    if (isLatch(port, width)) return latch_;
    std::uint32_t value = 0;
    for (unsigned lane = 0; lane < width; ++lane) {
        // The cast wraps a lane past port FFFFh round to port 0000h.
        const auto lanePort = static_cast<std::uint16_t>(port + lane);
        std::uint8_t byte = kUnclaimedPort;
        // While the enable bit is clear, the data ports fall through to devices and storage like
        // other ports.
        if (const auto location = dataLane(lanePort, extendedRegisters)) {
            readConfig(machine_, location->function, location->offset, &byte, 1);
        } else if (PortDevice* device = machine_.portDevices.at(lanePort)) {
            byte = device->read(static_cast<unsigned>(lanePort - device->firstPort()));
        } else if (const auto it = machine_.ioPorts.find(lanePort); it != machine_.ioPorts.end()) {
            byte = it->second;
        }
        value |= std::uint32_t{byte} << (8 * lane);
    }
    return value;
}

void IoPorts::write(std::uint16_t port, unsigned width, std::uint32_t value, bool extendedRegisters)
{
    if (isLatch(port, width)) {
        latch_ = value;
        return;
    }
    for (unsigned lane = 0; lane < width; ++lane) {
        const auto lanePort = static_cast<std::uint16_t>(port + lane);
        const auto byte = static_cast<std::uint8_t>(value >> (8 * lane));
        if (const auto location = dataLane(lanePort, extendedRegisters))
            writeConfig(machine_, location->function, location->offset, &byte, 1);
        else if (PortDevice* device = machine_.portDevices.at(lanePort))
            device->write(static_cast<unsigned>(lanePort - device->firstPort()), byte);
        else
            machine_.ioPorts[lanePort] = byte;
    }
}

}  // namespace sim
