#pragma once

#include <cstdint>
#include <vector>

#include "firmware/PSSEntry.h"
#include "pstate/interface/PStateTable.h"

struct CPU;

// The operating points of a family 0Fh CPU, with the limits of its FID/VID status
// (C001_0042h), read when the table is built: maximum and start frequency, maximum voltage
// (MaxVID) and minimum voltage (MaxRampVID; from revision F the lowest VID, 63).
class PStateTableFam0F final : public PStateTable {
public:
    // The fastest HyperTransport link of the CPU's node in MHz, 0 when it has none.
    struct LinkFrequency {
        int mhz;
    };

    // One state per firmware entry (source kPSS or kXPSS); entries that cannot be built are
    // left out.
    PStateTableFam0F(SystemAccessor& hub, const CPU& cpu, const std::vector<PSSEntry>& entries);
    PStateTableFam0F(SystemAccessor& hub, const CPU& cpu, const std::vector<XPSSEntry>& entries);
    // Source kComputed: from the maximum frequency (the start frequency when the maximum is
    // unfused) down in steps of 200 MHz to the link frequency + 800, six states at most, then
    // one at the link frequency; every state at the voltage of VID MaxVID + 2. No state
    // below 800 MHz, the lowest FID: without a link, or with one slower than that, the
    // link-frequency state is left out.
    PStateTableFam0F(SystemAccessor& hub, const CPU& cpu, LinkFrequency link);

    // 800 + 100 × MaxFID; 0 when MaxFID is 42 or more (unfused).
    unsigned getMaxFrequency() const override;
    double getMaxVoltage() const override;
    double getMinVoltage() const override;
    // 800 + 100 × StartFID.
    unsigned getStartFrequency() const;

    int getRevision() const { return revision_; }
    std::uint8_t getMaxFid() const { return maxFid_; }
    std::uint8_t getStartFid() const { return startFid_; }
    std::uint8_t getStartVid() const { return startVid_; }
    std::uint8_t getMaxVid() const { return maxVid_; }
    std::uint8_t getMaxRampVid() const { return maxRampVid_; }
    bool hasLowVoltageOffset() const { return lowVoltageOffset_; }

private:
    PStateTableFam0F(SystemAccessor& hub, const CPU& cpu, int source);
    void compute(SystemAccessor& hub, const CPU& cpu, int linkMhz);
    // The voltage of a VID limit: 6-bit codes from 32 on by the revision F rule, lower codes by
    // the early rule less the brand's low-voltage offset.
    double limitVoltage(std::uint8_t vid) const;

    int revision_ = -1;
    std::uint8_t maxFid_ = 0;
    std::uint8_t startFid_ = 0;
    std::uint8_t startVid_ = 0;
    std::uint8_t maxVid_ = 0;
    std::uint8_t maxRampVid_ = 0;
    bool lowVoltageOffset_ = false;
};
