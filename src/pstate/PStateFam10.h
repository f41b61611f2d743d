#pragma once

#include <cstdint>
#include <memory>

#include "pstate/HardwarePState.h"

// A P-state of a family 10h processor: core codes from a P-state MSR C001_0064h to
// C001_0068h (or its northbridge copy), and the northbridge clock from F3xD4 with the
// northbridge divisor and voltage of the P-state.
class PStateFam10 final : public HardwarePState {
public:
    // The current-state object that the transitioner fills; reads F3xD4.
    PStateFam10(SystemAccessor& hub, const CPU& cpu);
    // P-state `control` of the firmware entry. The others throw PStateError for a P-state
    // that is disabled (unless includeDisabled), cannot be read or does not exist.
    PStateFam10(SystemAccessor& hub, const CPU& cpu, const PSSEntry& entry, bool includeDisabled);
    // P-state of the low 32 bits of the entry's 8-byte control value.
    PStateFam10(SystemAccessor& hub, const CPU& cpu, const XPSSEntry& entry, bool includeDisabled);
    PStateFam10(SystemAccessor& hub, const CPU& cpu, PStateMsr msr, bool includeDisabled);
    // The northbridge divisor's VID comes from F4x1F4.
    PStateFam10(SystemAccessor& hub, const CPU& cpu, NorthbridgePStateRegister reg, bool includeDisabled);

    std::unique_ptr<PState> clone() const override;
    unsigned getFrequency() const override;
    unsigned getNorthbridgeFrequency() const override;
    double getNorthbridgeVoltage() const override { return vidVoltage(nbVid_); }

    bool isMainPllFidEnabled() const { return mainPllFidEnabled_; }
    std::uint8_t getMainPllFid() const { return mainPllFid_; }
    std::uint8_t getNbDid() const { return nbDid_; }
    std::uint8_t getNbVid() const { return nbVid_; }

    // For the transitioner.
    void setMainPllFid(std::uint8_t value) { mainPllFid_ = value; }
    void setMainPllFidEnabled(bool value) { mainPllFidEnabled_ = value; }
    void setNbDid(std::uint8_t value) { nbDid_ = value; }
    void setNbVid(std::uint8_t value) { nbVid_ = value; }

private:
    void loadFromMsr(SystemAccessor& hub, PStateMsr msr, bool includeDisabled);
    void readClock(SystemAccessor& hub);

    bool mainPllFidEnabled_ = false;
    std::uint8_t mainPllFid_ = 0;
    std::uint8_t nbDid_ = 0;
    std::uint8_t nbVid_ = 0;
};
