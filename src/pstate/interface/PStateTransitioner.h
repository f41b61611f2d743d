#pragma once

class PState;

// How a family's processors report their present operating point. One exists per run, made by
// the factory of the system's family. The destructor is virtual because the hub's caller owns
// and deletes the product through this base.
class PStateTransitioner {
public:
    virtual ~PStateTransitioner() = default;

    // Fills `state`, a current-state object of the transitioner's own family, with the codes
    // its CPU runs at now, read through the hub's accessors of that CPU at the time of the
    // call. False, with the state untouched, for a state of another family or when the
    // registers that name the present point cannot be read.
    virtual bool readCurrent(PState& state) const = 0;

protected:
    PStateTransitioner() = default;
    PStateTransitioner(const PStateTransitioner&) = default;
    PStateTransitioner& operator=(const PStateTransitioner&) = default;
};
