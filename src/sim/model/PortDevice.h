#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// A device that answers a range of I/O ports, one byte at a time (wider accesses reach it lane
// by lane, lowest port first). Reads may have side effects, as on the hardware. The device sees
// time pass only when the platform sleeps: it lives in the machine's virtual time.
class PortDevice {
public:
    PortDevice(std::uint16_t firstPort, unsigned portCount) : firstPort_(firstPort), portCount_(portCount) {}
    virtual ~PortDevice() = default;

    virtual std::unique_ptr<PortDevice> clone() const = 0;
    // One line for a summary of the machine, e.g. "VT8237 SMBus host controller".
    virtual std::string describe() const = 0;

    // `offset` counts from the first port.
    virtual std::uint8_t read(unsigned offset) = 0;
    virtual void write(unsigned offset, std::uint8_t value) = 0;
    virtual void elapse(std::uint64_t /*microseconds*/) {}

    std::uint16_t firstPort() const { return firstPort_; }
    unsigned portCount() const { return portCount_; }
    unsigned lastPort() const { return firstPort_ + portCount_ - 1; }
    bool claims(std::uint16_t port) const
    {
        return port >= firstPort_ && unsigned{port} - firstPort_ < portCount_;
    }

protected:
    PortDevice(const PortDevice&) = default;
    PortDevice& operator=(const PortDevice&) = default;

private:
    std::uint16_t firstPort_;
    unsigned portCount_;
};

// The port devices of a machine. Copying the machine copies its devices with their state.
class PortDevices {
public:
    PortDevices() = default;
    PortDevices(const PortDevices& other) { *this = other; }
    PortDevices& operator=(const PortDevices& other);
    PortDevices(PortDevices&&) = default;
    PortDevices& operator=(PortDevices&&) = default;

    // Throws std::invalid_argument when the device has no ports, runs past port FFFFh or shares
    // a port with a device added before.
    void add(std::unique_ptr<PortDevice> device);
    // The device answering a port, or null.
    PortDevice* at(std::uint16_t port) const;
    void elapse(std::uint64_t microseconds);

    auto begin() const { return devices_.begin(); }
    auto end() const { return devices_.end(); }
    std::size_t size() const { return devices_.size(); }
    bool empty() const { return devices_.empty(); }

private:
    std::vector<std::unique_ptr<PortDevice>> devices_;
};

}  // namespace sim
