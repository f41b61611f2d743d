#include "pstate/tables/HardwarePStateTable.h"

#include "pstate/PStateReads.h"

using pstate_reads::code;
using regs::CofVidStatus;

HardwarePStateTable::HardwarePStateTable(SystemAccessor& hub, const CPU& cpu, int source)
    : PStateTable(hub, source)
{
    // A failed read is not told apart: its zeros are decoded as the limits.
    const std::uint64_t status = pstate_reads::readMsr(hub, cpu, CofVidStatus::kNumber).value_or(0);
    maxCofCode_ = code(status, CofVidStatus::kMaxCpuCof);
    maxVidCode_ = code(status, CofVidStatus::kMaxVid);
    minVidCode_ = code(status, CofVidStatus::kMinVid);
}

int HardwarePStateTable::registerSource(int source, const char* unknown)
{
    if (source != kMSR && source != kNorthbridge) throw PStateError(unknown);
    return source;
}
