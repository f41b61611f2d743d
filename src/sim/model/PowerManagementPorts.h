#pragma once

#include <array>
#include <cstdint>

#include "sim/model/PortDevice.h"

namespace sim {

// The south bridge's power-management registers behind the index/data pair 0CD6h/0CD7h: the
// index port selects one of 256 byte registers, the data port reads and writes it.
class PowerManagementPorts final : public PortDevice {
public:
    static constexpr std::uint16_t kIndexPort = 0x0CD6;

    PowerManagementPorts() : PortDevice(kIndexPort, 2) {}

    std::unique_ptr<PortDevice> clone() const override
    {
        return std::make_unique<PowerManagementPorts>(*this);
    }
    std::string describe() const override
    {
        return "power-management index/data registers at ports 0CD6-0CD7";
    }

    std::uint8_t read(unsigned offset) override { return offset == 0 ? index_ : registers_[index_]; }
    void write(unsigned offset, std::uint8_t value) override
    {
        if (offset == 0)
            index_ = value;
        else
            registers_[index_] = value;
    }

    std::uint8_t& at(std::uint8_t index) { return registers_[index]; }
    std::uint8_t at(std::uint8_t index) const { return registers_[index]; }

private:
    std::array<std::uint8_t, 256> registers_{};
    std::uint8_t index_ = 0;
};

}  // namespace sim
