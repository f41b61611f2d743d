#pragma once

#include <vector>

#include "pstate/tables/HardwarePStateTable.h"

// The P-states of a family 11h CPU: maximum frequency MaxCpuCof × 100 + 800 MHz, voltages from
// the 7-bit VID limits.
class PStateTableFam11 final : public HardwarePStateTable {
public:
    // The eight P-state registers of source kMSR or kNorthbridge; any other source throws
    // PStateError "PStateTableFam11: Unknown Source". States that cannot be built (disabled
    // without includeDisabled, unreadable) are left out.
    PStateTableFam11(SystemAccessor& hub, const CPU& cpu, int source, bool includeDisabled);
    // One state per firmware entry (source kPSS or kXPSS).
    PStateTableFam11(SystemAccessor& hub, const CPU& cpu, const std::vector<PSSEntry>& entries,
                     bool includeDisabled);
    PStateTableFam11(SystemAccessor& hub, const CPU& cpu, const std::vector<XPSSEntry>& entries,
                     bool includeDisabled);

    unsigned getMaxFrequency() const override;
    double getMaxVoltage() const override;
    double getMinVoltage() const override;
};
