/*
 * Builds the family 11h operating point from two sets of registers. The constructors that name a
 * P-state first load its core codes through the base class, then take the memory clock and
 * northbridge codes from the northbridge; the one without a P-state does only the second step. The
 * getters work out frequencies from the stored codes without touching the hardware again, so
 * values put in through the setters count at once.
 */
#include "pstate/PStateFam11.h"

#include "base/Bits.h"
#include "hw/hub/system_accessor.h"
#include "hw/regs/msr.h"
#include "hw/regs/northbridge.h"
#include "pstate/ExtendedConfigAccess.h"
#include "pstate/MemoryClockFam11.h"
#include "pstate/PStateReads.h"

using pstate_reads::code;
using regs::F2x94;
using regs::F3xD4;
using regs::F3xDC;
using regs::F4x1E0;
using regs::PStateRegisters;

PStateFam11::PStateFam11(SystemAccessor& hub, const CPU& cpu) : HardwarePState(cpu)
{
    readNorthbridge(hub);
}

PStateFam11::PStateFam11(SystemAccessor& hub, const CPU& cpu, const PSSEntry& entry, bool includeDisabled)
    : HardwarePState(cpu, entry, PStateRegisters::kCountFamily11h)
{
    loadPStateMsr(hub, PStateMsr{pstateMsr()}, includeDisabled);
    readNorthbridge(hub);
}

PStateFam11::PStateFam11(SystemAccessor& hub, const CPU& cpu, const XPSSEntry& entry, bool includeDisabled)
    : HardwarePState(cpu, entry, PStateRegisters::kCountFamily11h)
{
    loadPStateMsr(hub, PStateMsr{pstateMsr()}, includeDisabled);
    readNorthbridge(hub);
}

PStateFam11::PStateFam11(SystemAccessor& hub, const CPU& cpu, PStateMsr msr, bool includeDisabled)
    : HardwarePState(cpu, numberOf(msr))
{
    loadPStateMsr(hub, msr, includeDisabled);
    readNorthbridge(hub);
}

PStateFam11::PStateFam11(SystemAccessor& hub, const CPU& cpu, NorthbridgePStateRegister reg,
                         bool includeDisabled)
    : HardwarePState(cpu, numberOf(reg))
{
    std::optional<std::uint32_t> value;
    {
        // The block ends extended access as soon as the one read is done, before the value is
        // decoded and the legacy registers are read.
        const ExtendedConfigAccess open(hub.getMSR(cpu));
        value = pstate_reads::readNorthbridgeExt(hub, cpu, F4x1E0::kFunction, reg.offset);
    }
    loadNorthbridgePState(value, includeDisabled);
    readNorthbridge(hub);
}

void PStateFam11::readNorthbridge(SystemAccessor& hub)
{
    const CPU& cpu = getCPU();
    // A failed read arrives as zero, which clears the valid bit, so the northbridge frequency then
    // comes out as 0.
    const std::uint32_t dram = pstate_reads::readNorthbridge(hub, cpu, F2x94::kFunction, F2x94::kOffset);
    memClkFreq_ = code(dram, F2x94::kMemClkFreq);
    memClkFreqValid_ = base::bit(dram, F2x94::kMemClkFreqVal);
    const std::uint32_t clock = pstate_reads::readNorthbridge(hub, cpu, F3xD4::kFunction, F3xD4::kOffset);
    nbFid_ = code(clock, F3xD4::kNbFid);
    nbFidEnabled_ = base::bit(clock, F3xD4::kNbFidEn);
    const std::uint32_t control2 = pstate_reads::readNorthbridge(hub, cpu, F3xDC::kFunction, F3xDC::kOffset);
    nbVid_ = code(control2, F3xDC::kNbVid);
}

std::unique_ptr<PState> PStateFam11::clone() const
{
    return std::make_unique<PStateFam11>(*this);
}

unsigned PStateFam11::getFrequency() const
{
    // For example, FID 14 with divisor ID 1 gives (14 + 8) * 100 / 2 = 1100 MHz; the integer
    // division drops any fraction.
    return (getFid() + 8u) * 100u / (1u << getCpuDid());
}

unsigned PStateFam11::getNorthbridgeFrequency() const
{
    // The frequency ID picks a row only while its enable bit is set; otherwise the default row
    // applies, whatever nbFid_ holds.
    const unsigned row =
        nbFidEnabled_ ? nbFid_ + memory_clock_fam11::kRowOfNbFid : memory_clock_fam11::kDefaultRow;
    return memClkFreqValid_ ? memory_clock_fam11::lookup(row, memClkFreq_) : 0;
}
