#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "pstate/interface/PState.h"

class SystemAccessor;

// An operating point of a family 0Fh processor: a pair of a frequency ID and a voltage ID,
// from a firmware entry, from MHz and volts, or (current state) filled by the transitioner.
// Family 0Fh states apply to every CPU of a node; there are no P-state numbers.
class PStateFam0F final : public PState {
public:
    // The revision index of revision F, the first with 6-bit VIDs.
    static constexpr int kRevisionF = 5;

    // How the processor moves to the state, as the firmware's control value gives it.
    struct TransitionParameters {
        std::uint32_t vst = 2;  // voltage stabilisation time
        std::uint32_t rvo = 2;  // ramp voltage offset
        std::uint32_t irt = 3;  // isochronous relief time
        std::uint32_t pllLockTime = 400;
        std::uint32_t mvs = 0;  // maximum voltage step
        std::uint32_t unused = 0;
        bool operator==(const TransitionParameters&) const = default;
    };

    // All codes zero; the transitioner fills them.
    PStateFam0F(SystemAccessor& hub, const CPU& cpu);
    // Decodes the entry's control and status values.
    PStateFam0F(SystemAccessor& hub, const CPU& cpu, const PSSEntry& entry);
    // The same from the entry's 4-byte control and status buffers; throws PStateError when
    // either has another size.
    PStateFam0F(SystemAccessor& hub, const CPU& cpu, const XPSSEntry& entry);
    // The codes of `mhz` (800 or more, else PStateError) and `volts`.
    PStateFam0F(SystemAccessor& hub, const CPU& cpu, int mhz, double volts);

    std::unique_ptr<PState> clone() const override;
    bool isEnabled() const override { return true; }
    int getNumber() const override { return -1; }
    unsigned getFrequency() const override;
    // Less 0.1 V on processors whose brand carries the low-voltage offset.
    double getVoltage() const override;
    std::uint8_t getFid() const override { return fid_; }
    std::uint8_t getVid() const override { return vid_; }
    const CPUs& getCPUs() const override { return cpus_; }
    unsigned getNorthbridgeFrequency() const override { return 0; }
    double getNorthbridgeVoltage() const override { return 0.0; }
    const PSSEntry* getPSS() const override { return pss_ ? &*pss_ : nullptr; }
    const XPSSEntry* getXPSS() const override { return xpss_ ? &*xpss_ : nullptr; }
    // Same CPU, same FID and VID.
    bool operator==(const PState& other) const override;
    // Lower FID first; at equal FID the larger VID (the lower voltage) first.
    bool operator<(const PState& other) const override;

    const CPU& getCPU() const { return *cpu_; }
    // Revision index of the processor, taken at construction.
    int getRevision() const { return revision_; }
    const TransitionParameters& getTransitionParameters() const { return transition_; }
    bool hasLowVoltageOffset() const { return lowVoltageOffset_; }

    // For the transitioner.
    void setFid(std::uint8_t value) { fid_ = value; }
    void setVid(std::uint8_t value) { vid_ = value; }

    // VID code to volts and back for a revision index: 6-bit VIDs from revision F on.
    static double vidVoltage(int revision, std::uint8_t vid);
    static std::uint8_t voltageVid(int revision, double volts);
    // Whether processors of an 8-bit brand identifier run 0.1 V below their VID voltage.
    static bool isLowVoltageBrand(std::uint8_t brandId8);

private:
    // Takes the revision index, the brand offset and the CPUs of the node.
    void identify(SystemAccessor& hub);
    void decode(std::uint32_t control, std::uint32_t status);

    const CPU* cpu_;
    int revision_ = -1;
    std::uint8_t fid_ = 0;
    std::uint8_t vid_ = 0;
    TransitionParameters transition_;
    CPUs cpus_;
    std::optional<PSSEntry> pss_;
    std::optional<XPSSEntry> xpss_;
    bool lowVoltageOffset_ = false;
};
