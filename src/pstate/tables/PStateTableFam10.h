#pragma once

#include <vector>

#include "pstate/tables/HardwarePStateTable.h"

// The P-states of a family 10h CPU: maximum frequency MaxCpuCof × 100 MHz, voltages from the
// 7-bit VID limits (0 for a code of 0).
class PStateTableFam10 final : public HardwarePStateTable {
public:
    // The five P-state registers of source kMSR or kNorthbridge; any other source throws
    // PStateError "PStateTableFam10: Unknown Source". States that cannot be built (disabled
    // without includeDisabled, unreadable) are left out.
    PStateTableFam10(SystemAccessor& hub, const CPU& cpu, int source, bool includeDisabled);
    // One state per firmware entry (source kPSS or kXPSS).
    PStateTableFam10(SystemAccessor& hub, const CPU& cpu, const std::vector<PSSEntry>& entries,
                     bool includeDisabled);
    PStateTableFam10(SystemAccessor& hub, const CPU& cpu, const std::vector<XPSSEntry>& entries,
                     bool includeDisabled);

    unsigned getMaxFrequency() const override;
    double getMaxVoltage() const override;
    double getMinVoltage() const override;
};
