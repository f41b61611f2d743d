#pragma once

#include <vector>

#include "firmware/PSSEntry.h"
#include "hw/CPU.h"

// The firmware's XPSS performance states of each processor: the maker's extended form of
// _PSS, whose control and status values are byte buffers.
class XPSS {
public:
    virtual ~XPSS() = default;

    // 0 and the processor's states in `entries` (replacing what it held); -1 and `entries`
    // untouched when the firmware has no package for that processor.
    virtual int getEntries(const CPU& cpu, std::vector<XPSSEntry>& entries) const = 0;
};
