#pragma once

#include <cstdint>
#include <vector>

// One performance state of a firmware _PSS package, in the package's element order.
struct PSSEntry {
    std::uint32_t coreFrequency = 0;      // MHz
    std::uint32_t power = 0;              // mW
    std::uint32_t transitionLatency = 0;  // us
    std::uint32_t busMasterLatency = 0;   // us
    std::uint32_t control = 0;
    std::uint32_t status = 0;

    bool operator==(const PSSEntry&) const = default;
};

// One state of the maker's extended XPSS package: control and status are byte buffers of the
// length the firmware gave them, so a consumer can refuse a size it does not understand. The
// buffers are owned copies; copying an entry copies them.
struct XPSSEntry {
    using Buffer = std::vector<std::uint8_t>;

    std::uint32_t coreFrequency = 0;
    std::uint32_t power = 0;
    std::uint32_t transitionLatency = 0;
    std::uint32_t busMasterLatency = 0;
    Buffer control;
    Buffer status;
    Buffer controlMask;
    Buffer statusMask;

    bool operator==(const XPSSEntry&) const = default;
};
