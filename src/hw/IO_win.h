/*
 * A port accessor with its own driver channel and a borrowed processor binding, which may be null.
 * The sized methods can skip the pin call by call through `unpinned`.
 */
#pragma once

#include <memory>

#include "hw/accessors.h"
#include "hw/tools_interface.h"

class IO_win : public IO {
public:
    IO_win();
    explicit IO_win(const CPU* cpu);

    /* Changes only the pointer; the channel stays open and later accesses use the new binding. */
    void bindProcessor(const CPU* cpu) override { cpu_ = cpu; }
    bool read(std::uint16_t port, std::uint32_t& value) override;
    bool write(std::uint16_t port, std::uint32_t value) override;
    bool read8(std::uint16_t port, std::uint8_t& value, bool unpinned = false) override;
    bool write8(std::uint16_t port, std::uint8_t value, bool unpinned = false) override;
    bool read16(std::uint16_t port, std::uint16_t& value, bool unpinned = false) override;
    bool write16(std::uint16_t port, std::uint16_t value, bool unpinned = false) override;
    bool read32(std::uint16_t port, std::uint32_t& value, bool unpinned = false) override;
    bool write32(std::uint16_t port, std::uint32_t value, bool unpinned = false) override;

private:
    /* Both take the width in bytes (1, 2 or 4) and the value in 32 bits, so narrowing is the
       caller's part. */
    bool readWidth(std::uint16_t port, std::uint16_t width, std::uint32_t& value, bool unpinned);
    bool writeWidth(std::uint16_t port, std::uint16_t width, std::uint32_t value, bool unpinned);

    std::unique_ptr<ToolsInterface> channel_;
    const CPU* cpu_ = nullptr;
};
