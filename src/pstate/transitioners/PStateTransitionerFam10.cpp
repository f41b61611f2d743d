/*
 * Gathers the northbridge clock register and the running P-state's MSR first, then copies their
 * codes into the caller's state. The state also names the CPU to read.
 */
#include "pstate/transitioners/PStateTransitionerFam10.h"

#include "hw/regs/msr.h"
#include "hw/regs/northbridge.h"
#include "pstate/PStateFam10.h"
#include "pstate/PStateReads.h"
#include "pstate/transitioners/CurrentPState.h"

using pstate_reads::code;
using regs::F3xD4;
using regs::PStateRegisters;

bool PStateTransitionerFam10::readCurrent(PState& state) const
{
    auto* current = dynamic_cast<PStateFam10*>(&state);
    if (!current) return false;
    const CPU& cpu = current->getCPU();
    const std::uint32_t clock = pstate_reads::readNorthbridge(hub_, cpu, F3xD4::kFunction, F3xD4::kOffset);
    const auto pstate = CurrentPState::read(hub_, cpu, PStateRegisters::kCountFamily10h);
    // No setter has run yet, so this return leaves the state untouched; keep every read that can
    // fail above the setters.
    if (!pstate) return false;

    current->setMainPllFid(code(clock, F3xD4::kMainPllOpFreqId));
    current->setMainPllFidEnabled(base::bit(clock, F3xD4::kMainPllOpFreqIdEn));
    const std::uint64_t value = pstate->value;
    current->setCpuDid(code(value, PStateRegisters::kCpuDid));
    current->setCpuFid(code(value, PStateRegisters::kCpuFid));
    current->setCpuVid(code(value, PStateRegisters::kCpuVid));
    // The divisor is a single bit here, stored as the code 0 or 1.
    current->setNbDid(base::bit(value, PStateRegisters::kNbDid) ? 1 : 0);
    current->setNbVid(code(value, PStateRegisters::kNbVid));
    current->setNumber(pstate->number);
    return true;
}
