/*
 * Adds the northbridge divisor, voltage and clock to the core codes of the base class. A
 * constructor that reads a P-state calls the base loader first, so a disabled or unreadable state
 * throws before any northbridge field is set. Each path ends in readClock, because the main PLL
 * setting comes from F3xD4 and not from the P-state register.
 */
#include "pstate/PStateFam10.h"

#include "base/Bits.h"
#include "hw/regs/msr.h"
#include "hw/regs/northbridge.h"
#include "pstate/PStateReads.h"

using pstate_reads::code;
using regs::F3xD4;
using regs::F4x1E0;
using regs::F4x1F4;
using regs::PStateRegisters;

PStateFam10::PStateFam10(SystemAccessor& hub, const CPU& cpu) : HardwarePState(cpu)
{
    // Only the PLL fields are read here; the core codes and the northbridge divisor and VID stay
    // zero until they are set.
    readClock(hub);
}

PStateFam10::PStateFam10(SystemAccessor& hub, const CPU& cpu, const PSSEntry& entry, bool includeDisabled)
    : HardwarePState(cpu, entry, PStateRegisters::kCountFamily10h)
{
    // The base constructor has already checked the number, so pstateMsr stays within the family's
    // P-state registers.
    loadFromMsr(hub, PStateMsr{pstateMsr()}, includeDisabled);
}

PStateFam10::PStateFam10(SystemAccessor& hub, const CPU& cpu, const XPSSEntry& entry, bool includeDisabled)
    : HardwarePState(cpu, entry, PStateRegisters::kCountFamily10h)
{
    loadFromMsr(hub, PStateMsr{pstateMsr()}, includeDisabled);
}

PStateFam10::PStateFam10(SystemAccessor& hub, const CPU& cpu, PStateMsr msr, bool includeDisabled)
    : HardwarePState(cpu, numberOf(msr))
{
    loadFromMsr(hub, msr, includeDisabled);
}

PStateFam10::PStateFam10(SystemAccessor& hub, const CPU& cpu, NorthbridgePStateRegister reg,
                         bool includeDisabled)
    : HardwarePState(cpu, numberOf(reg))
{
    const std::uint32_t value = loadNorthbridgePState(
        pstate_reads::readNorthbridgeExt(hub, cpu, F4x1E0::kFunction, reg.offset), includeDisabled);
    // The VID of each northbridge divisor is in F4x1F4; a failed read leaves zero, as it does
    // for every other northbridge register.
    const std::uint32_t vids =
        pstate_reads::readNorthbridgeExt(hub, cpu, F4x1F4::kFunction, F4x1F4::kOffset).value_or(0);
    nbDid_ = base::bit(value, F4x1E0::kNbDid) ? 1 : 0;
    // Needs nbDid_ from the line above, which selects one of the two VID fields.
    nbVid_ = code(vids, nbDid_ ? F4x1F4::kNbVid1 : F4x1F4::kNbVid0);
    readClock(hub);
}

void PStateFam10::loadFromMsr(SystemAccessor& hub, PStateMsr msr, bool includeDisabled)
{
    const std::uint64_t value = loadPStateMsr(hub, msr, includeDisabled);
    nbDid_ = base::bit(value, PStateRegisters::kNbDid) ? 1 : 0;
    nbVid_ = code(value, PStateRegisters::kNbVid);
    readClock(hub);
}

void PStateFam10::readClock(SystemAccessor& hub)
{
    const std::uint32_t clock =
        pstate_reads::readNorthbridge(hub, getCPU(), F3xD4::kFunction, F3xD4::kOffset);
    mainPllFid_ = code(clock, F3xD4::kMainPllOpFreqId);
    mainPllFidEnabled_ = base::bit(clock, F3xD4::kMainPllOpFreqIdEn);
}

std::unique_ptr<PState> PStateFam10::clone() const
{
    return std::make_unique<PStateFam10>(*this);
}

unsigned PStateFam10::getFrequency() const
{
    // FID 8 with DID 1 gives 24 × 100 / 2 = 1200 MHz. Multiplying first keeps the precision; the
    // division drops any fraction.
    return (getFid() + 16u) * 100u / (1u << getCpuDid());
}

unsigned PStateFam10::getNorthbridgeFrequency() const
{
    // While the PLL FID is not enabled, the stored FID and divisor are ignored.
    if (!mainPllFidEnabled_) return 800;
    // FID 6 with divisor code 1 gives 10 × 200 / 2 = 1000 MHz.
    return (mainPllFid_ + 4u) * 200u / (1u << nbDid_);
}
