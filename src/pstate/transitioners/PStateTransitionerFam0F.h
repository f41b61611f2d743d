#pragma once

#include "pstate/interface/PStateTransitioner.h"

class SystemAccessor;

// Reads the present operating point of family 0Fh CPUs from FID/VID status (C001_0042h).
class PStateTransitionerFam0F final : public PStateTransitioner {
public:
    explicit PStateTransitionerFam0F(SystemAccessor& hub) : hub_(hub) {}

    // Fills the FID and VID of a PStateFam0F (the VID one bit wider from revision F on); its
    // other fields stay as they are.
    bool readCurrent(PState& state) const override;

private:
    SystemAccessor& hub_;
};
