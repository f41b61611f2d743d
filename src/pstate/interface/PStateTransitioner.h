#pragma once

// How a family's processors report their present operating point. The family transitioners
// add the operations. The destructor is virtual because the hub's caller owns and deletes the
// product through this base.
class PStateTransitioner {
public:
    virtual ~PStateTransitioner() = default;
};
