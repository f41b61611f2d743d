#pragma once

#include <vector>

#include "firmware/PSSEntry.h"
#include "hw/CPU.h"

// The firmware's _PSS performance states of each processor.
class PSS {
public:
    virtual ~PSS() = default;

    // 0 and the processor's states in `entries` (replacing what it held); -1 and `entries`
    // untouched when the firmware has no package for that processor.
    virtual int getEntries(const CPU& cpu, std::vector<PSSEntry>& entries) const = 0;
};
