#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "firmware/PSSEntry.h"
#include "hw/regs/msr.h"
#include "hw/regs/northbridge.h"
#include "pstate/HardwarePState.h"
#include "pstate/interface/PStateTable.h"

// What the tables of families 10h and 11h share: the limits of COFVID status (C001_0071h), read
// when the table is built, and the ways states are built from firmware entries or from the
// family's P-state registers. The families add their state class and the frequency rule.
class HardwarePStateTable : public PStateTable {
public:
    std::uint8_t getMaxCofCode() const { return maxCofCode_; }
    std::uint8_t getMaxVidCode() const { return maxVidCode_; }
    std::uint8_t getMinVidCode() const { return minVidCode_; }

protected:
    // Reads COFVID status of `cpu`; a failed read leaves the codes zero.
    HardwarePStateTable(SystemAccessor& hub, const CPU& cpu, int source);

    // One state per firmware entry, as the entry names it.
    template <class State, class Entry>
    void addEntries(SystemAccessor& hub, const CPU& cpu, const std::vector<Entry>& entries,
                    bool includeDisabled)
    {
        for (const Entry& entry : entries)
            addUnlessRefused([&] { return std::make_unique<State>(hub, cpu, entry, includeDisabled); });
    }

    // One state per P-state register of the family: the MSRs from C001_0064h (source kMSR) or
    // their northbridge copies from F4x1E0 (kNorthbridge).
    template <class State>
    void addRegisters(SystemAccessor& hub, const CPU& cpu, unsigned count, bool includeDisabled)
    {
        for (std::uint32_t k = 0; k < count; ++k) {
            if (getSource() == kMSR) {
                const PStateMsr msr{regs::PStateRegisters::kFirst + k};
                addUnlessRefused([&] { return std::make_unique<State>(hub, cpu, msr, includeDisabled); });
            } else {
                const NorthbridgePStateRegister reg{regs::F4x1E0::kOffset + regs::F4x1E0::kStride * k};
                addUnlessRefused([&] { return std::make_unique<State>(hub, cpu, reg, includeDisabled); });
            }
        }
    }

    // `source` when it names registers; otherwise PStateError with `unknown`, before anything
    // is read.
    static int registerSource(int source, const char* unknown);

private:
    std::uint8_t maxCofCode_ = 0;
    std::uint8_t maxVidCode_ = 0;
    std::uint8_t minVidCode_ = 0;
};
