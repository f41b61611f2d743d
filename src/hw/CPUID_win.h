#pragma once

#include "hw/accessors.h"

// Executes CPUID itself (it needs no privilege), on the bound processor.
class CPUID_win : public CPUID {
public:
    CPUID_win() = default;
    explicit CPUID_win(const CPU* cpu) : cpu_(cpu) {}

    void bindProcessor(const CPU* cpu) override { cpu_ = cpu; }
    bool isSupported() override { return true; }
    bool execute(std::uint32_t leaf, CPUIDResult& result, bool unpinned = false) override;

private:
    const CPU* cpu_ = nullptr;
};
