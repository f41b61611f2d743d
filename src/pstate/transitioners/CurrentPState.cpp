/*
 * Finds the running P-state in two dependent reads: the status MSR gives the number, which selects
 * the MSR to read next.
 */
#include "pstate/transitioners/CurrentPState.h"

#include "hw/regs/msr.h"
#include "pstate/PStateReads.h"

using regs::PStateRegisters;
using regs::PStateStatus;

std::optional<CurrentPState> CurrentPState::read(SystemAccessor& hub, const CPU& cpu, unsigned count)
{
    const auto status = pstate_reads::readMsr(hub, cpu, PStateStatus::kNumber);
    if (!status) return std::nullopt;
    const std::uint8_t number = pstate_reads::code(*status, PStateStatus::kCurPstate);
    // With a count of 5, number 4 reads C001_0068h, while 5 to 7 stop here.
    if (number >= count) return std::nullopt;
    const auto value = pstate_reads::readMsr(hub, cpu, PStateRegisters::kFirst + number);
    if (!value) return std::nullopt;
    return CurrentPState{number, *value};
}
