#pragma once

#include <cstdint>
#include <optional>

struct CPU;

// Moves the calling thread onto one processor for the lifetime of one operation, and
// afterwards sets it to the process affinity mask (not to whatever it had before), on every
// path out of the operation. Without a processor the affinity is left alone.
class ProcessorPin {
public:
    // `processor` is an operating-system processor number.
    explicit ProcessorPin(std::optional<int> processor);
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

// Where a driver-backed accessor runs one operation: on its bound processor, or nowhere in
// particular when it is unbound or the operation is unpinned.
std::optional<int> pinTarget(const CPU* binding, bool unpinned);
