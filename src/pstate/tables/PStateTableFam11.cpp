/*
 * Builds a family 11h table in its constructors, from registers or firmware entries, and converts
 * the limit codes stored by the base on request.
 */
#include "pstate/tables/PStateTableFam11.h"

#include "pstate/PStateFam11.h"

PStateTableFam11::PStateTableFam11(SystemAccessor& hub, const CPU& cpu, int source, bool includeDisabled)
    : HardwarePStateTable(hub, cpu, registerSource(source, "PStateTableFam11: Unknown Source"))
{
    addRegisters<PStateFam11>(hub, cpu, regs::PStateRegisters::kCountFamily11h, includeDisabled);
}

PStateTableFam11::PStateTableFam11(SystemAccessor& hub, const CPU& cpu, const std::vector<PSSEntry>& entries,
                                   bool includeDisabled)
    : HardwarePStateTable(hub, cpu, kPSS)
{
    addEntries<PStateFam11>(hub, cpu, entries, includeDisabled);
}

PStateTableFam11::PStateTableFam11(SystemAccessor& hub, const CPU& cpu, const std::vector<XPSSEntry>& entries,
                                   bool includeDisabled)
    : HardwarePStateTable(hub, cpu, kXPSS)
{
    addEntries<PStateFam11>(hub, cpu, entries, includeDisabled);
}

unsigned PStateTableFam11::getMaxFrequency() const
{
    // The code counts 100 MHz steps above 800: 14 gives 1400 + 800 = 2200 MHz, and 0 gives 800.
    return getMaxCofCode() * 100u + 800u;
}

double PStateTableFam11::getMaxVoltage() const
{
    // A code of 0 is converted like any other, whereas the family 10h table reports 0 V for it.
    return HardwarePState::vidVoltage(getMaxVidCode());
}

double PStateTableFam11::getMinVoltage() const
{
    return HardwarePState::vidVoltage(getMinVidCode());
}
