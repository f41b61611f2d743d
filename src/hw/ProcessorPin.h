#pragma once

#include <cstdint>

struct CPU;

// Moves the calling thread onto a bound accessor's processor for the lifetime of one
// operation, and afterwards sets it to the process affinity mask (not to whatever it had
// before), on every path out of the operation. Unbound accessors and unpinned operations
// leave the affinity alone.
class ProcessorPin {
public:
    ProcessorPin(const CPU* cpu, bool unpinned);
    ~ProcessorPin();
    ProcessorPin(const ProcessorPin&) = delete;
    ProcessorPin& operator=(const ProcessorPin&) = delete;

    // Pinning was asked for and the thread could not be moved.
    bool failed() const { return attempted_ && !pinned_; }
    // Leaves the thread's affinity as it is on destruction.
    void dismiss() { attempted_ = false; }

private:
    bool attempted_ = false;
    bool pinned_ = false;
    std::uint64_t processMask_ = 0;
};
