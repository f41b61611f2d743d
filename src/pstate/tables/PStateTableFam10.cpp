/*
 * Builds a family 10h table during construction, from P-state registers or firmware entries,
 * through the HardwarePStateTable templates. The base constructor has stored the limit codes by
 * then, so the limit getters only convert those codes and read no hardware.
 */
#include "pstate/tables/PStateTableFam10.h"

#include "pstate/PStateFam10.h"

namespace {

// A VID limit of 0 is not fused: no voltage.
double limitVoltage(std::uint8_t vid)
{
    return vid == 0 ? 0.0 : HardwarePState::vidVoltage(vid);
}

}  // namespace

// registerSource runs while the base's arguments are evaluated, so an unknown source throws before
// COFVID status is read.
PStateTableFam10::PStateTableFam10(SystemAccessor& hub, const CPU& cpu, int source, bool includeDisabled)
    : HardwarePStateTable(hub, cpu, registerSource(source, "PStateTableFam10: Unknown Source"))
{
    addRegisters<PStateFam10>(hub, cpu, regs::PStateRegisters::kCountFamily10h, includeDisabled);
}

PStateTableFam10::PStateTableFam10(SystemAccessor& hub, const CPU& cpu, const std::vector<PSSEntry>& entries,
                                   bool includeDisabled)
    : HardwarePStateTable(hub, cpu, kPSS)
{
    addEntries<PStateFam10>(hub, cpu, entries, includeDisabled);
}

PStateTableFam10::PStateTableFam10(SystemAccessor& hub, const CPU& cpu, const std::vector<XPSSEntry>& entries,
                                   bool includeDisabled)
    : HardwarePStateTable(hub, cpu, kXPSS)
{
    addEntries<PStateFam10>(hub, cpu, entries, includeDisabled);
}

unsigned PStateTableFam10::getMaxFrequency() const
{
    // A code of 30 gives 3000 MHz; 0, which a failed status read also leaves, gives 0.
    return getMaxCofCode() * 100u;
}

double PStateTableFam10::getMaxVoltage() const
{
    return limitVoltage(getMaxVidCode());
}

double PStateTableFam10::getMinVoltage() const
{
    return limitVoltage(getMinVidCode());
}
