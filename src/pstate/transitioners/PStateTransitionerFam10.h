#pragma once

#include "pstate/interface/PStateTransitioner.h"

class SystemAccessor;

// Reads the present operating point of family 10h CPUs: the P-state named by P-state status
// with the codes of its MSR, and the northbridge PLL of F3xD4.
class PStateTransitionerFam10 final : public PStateTransitioner {
public:
    explicit PStateTransitionerFam10(SystemAccessor& hub) : hub_(hub) {}

    // Fills a PStateFam10: number, CpuFid, CpuDid, CpuVid, NbDid, NbVid, MainPllOpFreqId and
    // its enable. The enable bit and the current fields stay as they are.
    bool readCurrent(PState& state) const override;

private:
    SystemAccessor& hub_;
};
