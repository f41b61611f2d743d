/*
 * An APIC accessor that owns its driver channel but only borrows the processor record. The binding
 * is looked up on each access, so a rebind takes effect with the next one.
 */
#pragma once

#include <memory>

#include "hw/accessors.h"
#include "hw/tools_interface.h"

class APIC_win : public APIC {
public:
    APIC_win();
    explicit APIC_win(const CPU* cpu);

    void bindProcessor(const CPU* cpu) override { cpu_ = cpu; }
    bool read(std::uint16_t offset, std::uint32_t& value, bool unpinned = false) override;
    bool write(std::uint16_t offset, std::uint32_t value, bool unpinned = false) override;

private:
    std::unique_ptr<ToolsInterface> channel_;
    const CPU* cpu_ = nullptr;
};
