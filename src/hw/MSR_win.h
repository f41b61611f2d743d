/*
 * An MSR accessor that owns its channel and borrows its processor binding. Code that holds only
 * the interface can duplicate it with clone and bind the copy to another processor without
 * disturbing the first.
 */
#pragma once

#include <memory>

#include "hw/accessors.h"
#include "hw/tools_interface.h"

class MSR_win : public MSR {
public:
    MSR_win();
    explicit MSR_win(const CPU* cpu);
    // Takes over the other accessor's binding and opens a channel of its own.
    MSR_win(const MSR_win& other);
    // With assignment deleted, an existing accessor changes processor through bindProcessor only.
    MSR_win& operator=(const MSR_win&) = delete;

    std::unique_ptr<MSR> clone() override;
    void bindProcessor(const CPU* cpu) override { cpu_ = cpu; }
    bool read(std::uint32_t msr, std::uint32_t& high, std::uint32_t& low, std::uint32_t aux1 = 0,
              std::uint32_t aux2 = 0, bool unpinned = false) override;
    bool write(std::uint32_t msr, std::uint32_t high, std::uint32_t low, std::uint32_t aux1 = 0,
               std::uint32_t aux2 = 0, bool unpinned = false) override;
    bool auxiliaryFlag() override { return false; }

private:
    std::unique_ptr<ToolsInterface> channel_;
    const CPU* cpu_ = nullptr;
};
