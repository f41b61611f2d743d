#include "pstate/PStateFam11.h"

#include <array>

#include "base/Bits.h"
#include "hw/hub/system_accessor.h"
#include "hw/regs/msr.h"
#include "hw/regs/northbridge.h"
#include "pstate/ExtendedConfigAccess.h"
#include "pstate/PStateReads.h"

using pstate_reads::code;
using regs::F2x94;
using regs::F3xD4;
using regs::F3xDC;
using regs::F4x1E0;
using regs::PStateRegisters;

namespace {

// Memory clock in MHz by N (northbridge FID + 8, 8 to 32) and MemClkFreq (0 to 3).
constexpr unsigned kFirstClockRow = 8;
constexpr std::array<std::array<unsigned, 4>, 25> kMemoryClock = {{
    {200, 266, 320, 400},  // 8
    {200, 257, 300, 360},  // 9
    {200, 250, 333, 400},  // 10
    {200, 244, 314, 367},  // 11
    {200, 266, 300, 400},  // 12
    {200, 260, 325, 371},  // 13
    {200, 255, 311, 400},  // 14
    {200, 250, 333, 375},  // 15
    {200, 266, 320, 400},  // 16
    {200, 262, 309, 378},  // 17
    {200, 257, 327, 400},  // 18
    {200, 253, 317, 380},  // 19
    {200, 266, 333, 400},  // 20
    {200, 263, 323, 382},  // 21
    {200, 259, 314, 400},  // 22
    {200, 256, 329, 383},  // 23
    {200, 266, 320, 400},  // 24
    {200, 263, 333, 385},  // 25
    {200, 260, 325, 400},  // 26
    {200, 257, 318, 386},  // 27
    {200, 266, 329, 400},  // 28
    {200, 264, 322, 387},  // 29
    {200, 261, 333, 400},  // 30
    {200, 258, 326, 388},  // 31
    {200, 266, 320, 400},  // 32
}};

// N when the northbridge FID is not enabled.
constexpr unsigned kDefaultClockRow = 16;

}  // namespace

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
        const ExtendedConfigAccess open(hub.getMSR(cpu));
        value = pstate_reads::readNorthbridgeExt(hub, cpu, F4x1E0::kFunction, reg.offset);
    }
    loadNorthbridgePState(value, includeDisabled);
    readNorthbridge(hub);
}

void PStateFam11::readNorthbridge(SystemAccessor& hub)
{
    const CPU& cpu = getCPU();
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
    return (getFid() + 8u) * 100u / (1u << getCpuDid());
}

unsigned PStateFam11::getNorthbridgeFrequency() const
{
    const unsigned row = nbFidEnabled_ ? nbFid_ + kFirstClockRow : kDefaultClockRow;
    if (!memClkFreqValid_ || memClkFreq_ >= kMemoryClock[0].size() || row < kFirstClockRow ||
        row - kFirstClockRow >= kMemoryClock.size())
        return 0;
    return kMemoryClock[row - kFirstClockRow][memClkFreq_];
}
