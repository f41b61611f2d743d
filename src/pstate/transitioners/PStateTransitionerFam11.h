#pragma once

#include "pstate/interface/PStateTransitioner.h"

class SystemAccessor;

// Reads the present operating point of family 11h CPUs: the P-state named by P-state status
// with the codes of its MSR, and the northbridge's memory clock (F2x94, F3xD4) and VID (F3xDC).
class PStateTransitionerFam11 final : public PStateTransitioner {
public:
    explicit PStateTransitionerFam11(SystemAccessor& hub) : hub_(hub) {}

    // Fills a PStateFam11: number, CpuFid, CpuDid, CpuVid and the northbridge fields. The
    // enable bit and the current fields stay as they are.
    bool readCurrent(PState& state) const override;

private:
    SystemAccessor& hub_;
};
