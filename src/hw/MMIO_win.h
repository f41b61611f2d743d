#pragma once

#include <memory>

#include "hw/accessors.h"
#include "hw/tools_interface.h"

class MMIO_win : public MMIO {
public:
    MMIO_win();
    explicit MMIO_win(const CPU* cpu);

    void bindProcessor(const CPU* cpu) override { cpu_ = cpu; }
    std::uint16_t map(std::uint64_t physicalAddress, std::uint32_t length, std::uint64_t& virtualAddress,
                      std::uint64_t& handle, int mode) override;
    std::uint16_t unmap(std::uint64_t virtualAddress, std::uint64_t handle) override;
    bool read32(std::uint32_t addressHigh, std::uint32_t addressLow, std::uint32_t& value,
                bool unpinned = false) override;
    bool write32(std::uint32_t addressHigh, std::uint32_t addressLow, std::uint32_t value,
                 bool unpinned = false) override;

    // What map and unmap answer when the request never reached the driver.
    static constexpr std::uint16_t kNotSent = 0xFFFF;

private:
    // Maps the 4 bytes at the address, hands the mapped register to `access` and unmaps it with
    // the complete mapping reply. False, with nothing accessed, when the mapping fails.
    template <typename Access>
    bool withRegister(std::uint32_t addressHigh, std::uint32_t addressLow, bool unpinned, Access access);

    std::unique_ptr<ToolsInterface> channel_;
    const CPU* cpu_ = nullptr;
};
