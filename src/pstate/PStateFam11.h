#pragma once

#include <cstdint>
#include <memory>

#include "pstate/HardwarePState.h"

// A P-state of a family 11h processor: core codes from a P-state MSR C001_0064h to
// C001_006Bh (or its northbridge copy), and the northbridge as the memory clock (F2x94 with
// the northbridge frequency ID of F3xD4) and the northbridge VID of F3xDC.
class PStateFam11 final : public HardwarePState {
public:
    // The current-state object that the transitioner fills; reads F2x94, F3xD4 and F3xDC.
    PStateFam11(SystemAccessor& hub, const CPU& cpu);
    // P-state `control` of the firmware entry. The others throw PStateError for a P-state
    // that is disabled (unless includeDisabled), cannot be read or does not exist.
    PStateFam11(SystemAccessor& hub, const CPU& cpu, const PSSEntry& entry, bool includeDisabled);
    // P-state of the low 32 bits of the entry's 8-byte control value.
    PStateFam11(SystemAccessor& hub, const CPU& cpu, const XPSSEntry& entry, bool includeDisabled);
    PStateFam11(SystemAccessor& hub, const CPU& cpu, PStateMsr msr, bool includeDisabled);
    // NB_CFG bit 33 is set around the read of the extended register.
    PStateFam11(SystemAccessor& hub, const CPU& cpu, NorthbridgePStateRegister reg, bool includeDisabled);

    std::unique_ptr<PState> clone() const override;
    unsigned getFrequency() const override;
    // The memory clock; 0 when it is not valid or has no entry in the clock table.
    unsigned getNorthbridgeFrequency() const override;
    double getNorthbridgeVoltage() const override { return vidVoltage(nbVid_); }

    std::uint8_t getNbFid() const { return nbFid_; }
    bool isNbFidEnabled() const { return nbFidEnabled_; }
    std::uint8_t getMemClkFreq() const { return memClkFreq_; }
    bool isMemClkFreqValid() const { return memClkFreqValid_; }
    std::uint8_t getNbVid() const { return nbVid_; }

    // For the transitioner.
    void setNbFid(std::uint8_t value) { nbFid_ = value; }
    void setNbFidEnabled(bool value) { nbFidEnabled_ = value; }
    void setMemClkFreq(std::uint8_t value) { memClkFreq_ = value; }
    void setMemClkFreqValid(bool value) { memClkFreqValid_ = value; }
    void setNbVid(std::uint8_t value) { nbVid_ = value; }

private:
    void readNorthbridge(SystemAccessor& hub);

    std::uint8_t nbFid_ = 0;
    bool nbFidEnabled_ = false;
    std::uint8_t memClkFreq_ = 0;
    bool memClkFreqValid_ = false;
    std::uint8_t nbVid_ = 0;
};
