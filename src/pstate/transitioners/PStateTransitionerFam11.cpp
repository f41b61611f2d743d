/*
 * Reads three northbridge registers and the running P-state's MSR for the CPU named by the state,
 * then fills the state in one go. The core codes come from the MSR, the memory clock, northbridge
 * FID and northbridge VID from the northbridge registers.
 */
#include "pstate/transitioners/PStateTransitionerFam11.h"

#include "hw/regs/msr.h"
#include "hw/regs/northbridge.h"
#include "pstate/PStateFam11.h"
#include "pstate/PStateReads.h"
#include "pstate/transitioners/CurrentPState.h"

using pstate_reads::code;
using regs::F2x94;
using regs::F3xD4;
using regs::F3xDC;
using regs::PStateRegisters;

bool PStateTransitionerFam11::readCurrent(PState& state) const
{
    auto* current = dynamic_cast<PStateFam11*>(&state);
    if (!current) return false;
    const CPU& cpu = current->getCPU();
    const std::uint32_t dram = pstate_reads::readNorthbridge(hub_, cpu, F2x94::kFunction, F2x94::kOffset);
    const std::uint32_t clock = pstate_reads::readNorthbridge(hub_, cpu, F3xD4::kFunction, F3xD4::kOffset);
    const std::uint32_t control2 = pstate_reads::readNorthbridge(hub_, cpu, F3xDC::kFunction, F3xDC::kOffset);
    const auto pstate = CurrentPState::read(hub_, cpu, PStateRegisters::kCountFamily11h);
    // The last exit before the setters: a failure here must not leave the state half filled.
    if (!pstate) return false;

    current->setMemClkFreq(code(dram, F2x94::kMemClkFreq));
    current->setMemClkFreqValid(base::bit(dram, F2x94::kMemClkFreqVal));
    current->setNbFid(code(clock, F3xD4::kNbFid));
    current->setNbFidEnabled(base::bit(clock, F3xD4::kNbFidEn));
    // The northbridge VID is taken from F3xDC, not from the P-state MSR as in family 10h.
    current->setNbVid(code(control2, F3xDC::kNbVid));
    const std::uint64_t value = pstate->value;
    current->setCpuDid(code(value, PStateRegisters::kCpuDid));
    current->setCpuFid(code(value, PStateRegisters::kCpuFid));
    current->setCpuVid(code(value, PStateRegisters::kCpuVid));
    current->setNumber(pstate->number);
    return true;
}
