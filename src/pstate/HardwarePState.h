#pragma once

#include <cstdint>
#include <optional>

#include "pstate/interface/PState.h"

class SystemAccessor;

// The registers a state of families 10h and 11h can be read from: P-state MSR C001_0064h + k,
// or its northbridge copy at offset 1E0h + 4k of function 4.
struct PStateMsr {
    std::uint32_t msr;
};
struct NorthbridgePStateRegister {
    std::uint32_t offset;
};

// What families 10h and 11h share: numbered hardware P-states, each a P-state MSR (and a
// northbridge copy of it) with a core frequency ID, divisor ID and voltage ID, an enable bit
// and the current codes. A state applies to exactly one CPU. The families add the
// northbridge part and the frequency rule.
class HardwarePState : public PState {
public:
    // The number of a current-state object until the transitioner fills it.
    static constexpr std::uint8_t kNoNumber = 255;

    bool isEnabled() const override { return enabled_; }
    int getNumber() const override { return number_; }
    double getVoltage() const override { return vidVoltage(cpuVid_); }
    std::uint8_t getFid() const override { return cpuFid_; }
    std::uint8_t getVid() const override { return cpuVid_; }
    const CPUs& getCPUs() const override { return cpus_; }
    const PSSEntry* getPSS() const override { return pss_ ? &*pss_ : nullptr; }
    const XPSSEntry* getXPSS() const override { return xpss_ ? &*xpss_ : nullptr; }
    // Same CPU and the same core codes.
    bool operator==(const PState& other) const override;
    // Lower frequency first; at equal frequency the larger VID (the lower voltage) first.
    bool operator<(const PState& other) const override;

    const CPU& getCPU() const { return *cpu_; }
    std::uint8_t getCpuDid() const { return cpuDid_; }
    std::uint8_t getIddDiv() const { return iddDiv_; }
    std::uint8_t getIddValue() const { return iddValue_; }

    // For the transitioner, which fills a current-state object in place.
    void setCpuFid(std::uint8_t value) { cpuFid_ = value; }
    void setCpuDid(std::uint8_t value) { cpuDid_ = value; }
    void setCpuVid(std::uint8_t value) { cpuVid_ = value; }
    void setNumber(std::uint8_t value) { number_ = value; }

    // The voltage of a 7-bit VID code of these families.
    static double vidVoltage(std::uint8_t vid) { return 1.55 - 0.0125 * vid; }

protected:
    // A current-state object: all codes zero, no number.
    explicit HardwarePState(const CPU& cpu);
    // A state of P-state `number`, to be read by the family constructor.
    HardwarePState(const CPU& cpu, std::uint8_t number);
    // A state of the P-state a firmware entry names, one of the family's pstateCount; throws
    // PStateError when it names none, or when the XPSS control value is not 8 bytes.
    HardwarePState(const CPU& cpu, const PSSEntry& entry, unsigned pstateCount);
    HardwarePState(const CPU& cpu, const XPSSEntry& entry, unsigned pstateCount);
    HardwarePState(const HardwarePState&) = default;

    // Reads and decodes P-state MSR `msr`, and answers its value for the family's own
    // fields. Throws PStateError when it cannot be read, or when it is disabled and disabled
    // states are not wanted.
    std::uint64_t loadPStateMsr(SystemAccessor& hub, PStateMsr msr, bool includeDisabled);
    // Decodes the value read from a northbridge copy (none when the read failed), and answers
    // it for the family's own fields. Throws as above.
    std::uint32_t loadNorthbridgePState(std::optional<std::uint32_t> value, bool includeDisabled);
    // The P-state MSR of this state's number.
    std::uint32_t pstateMsr() const;

    // The P-state a register holds: k of C001_0064h + k and of 1E0h + 4k.
    static std::uint8_t numberOf(PStateMsr msr);
    static std::uint8_t numberOf(NorthbridgePStateRegister reg);

private:
    static std::uint8_t firmwareNumber(std::uint32_t control, unsigned pstateCount);
    static std::uint32_t xpssControl(const XPSSEntry& entry);

    const CPU* cpu_;
    bool enabled_ = false;
    std::uint8_t cpuFid_ = 0;
    std::uint8_t cpuVid_ = 0;
    std::uint8_t cpuDid_ = 0;
    std::uint8_t iddDiv_ = 0;
    std::uint8_t iddValue_ = 0;
    std::uint8_t number_ = kNoNumber;
    CPUs cpus_;
    std::optional<PSSEntry> pss_;
    std::optional<XPSSEntry> xpss_;
};
