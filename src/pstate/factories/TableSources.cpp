/*
 * Turns P-state sources into table lists and picks among them. chooseSource calls the family's
 * build callback, which comes back here for firmware tables or for one table per CPU. A null list
 * is the signal that a source gave nothing and the next may be tried.
 */
#include "pstate/factories/TableSources.h"

#include <algorithm>

#include "cpu/CPUTopology.h"
#include "firmware/ACPITables.h"
#include "firmware/PSS_generic.h"
#include "firmware/XPSS_generic.h"
#include "hw/hub/system_accessor.h"
#include "pstate/factories/ScalingCPUs.h"

namespace pstate_factories {

namespace {

template <class Reader, class Entry>
std::unique_ptr<TableList> tablesFromFirmware(SystemAccessor& hub, const MakeFirmwareTable<Entry>& make)
{
    const CPUTopology* topology = hub.getTopology();
    if (!topology || topology->cpus.empty()) return nullptr;
    Memory* memory = hub.getMemory(*topology->cpus.front());
    if (!memory) return nullptr;

    auto tables = std::make_unique<TableList>();
    try {
        const ACPITables acpi(*memory);
        const Reader reader(acpi);
        for (const CPU* cpu : scalingCPUs(hub)) {
            std::vector<Entry> entries;
            // A CPU whose entries cannot be read or are missing is skipped, and the others still
            // get their tables.
            if (reader.getEntries(*cpu, entries) != 0 || entries.empty()) continue;
            auto table = make(*cpu, entries);
            if (!table->empty()) tables->push_back(std::move(table));
        }
    } catch (const ACPIException&) {
        // The walk ends here; the tables made so far stand.
    }
    if (tables->empty()) return nullptr;
    return tables;
}

}  // namespace

std::unique_ptr<TableList> chooseSource(const PStateTableListFactoryParam& param,
                                        std::initializer_list<int> sources, const BuildList& build)
{
    if (param.source == PStateTable::kNoSource) return nullptr;
    // A source outside the family's list is never built: asking for 3 where the list is 1, 2, 5
    // goes straight to the fall-back, or to null with sourceOnly.
    if (std::find(sources.begin(), sources.end(), param.source) != sources.end())
        if (auto tables = build(param.source)) return tables;
    if (param.sourceOnly) return nullptr;
    for (int source : sources)
        if (auto tables = build(source)) return tables;
    return nullptr;
}

std::unique_ptr<TableList> tablePerCPU(SystemAccessor& hub, const MakeTable& make, bool keepEmpty)
{
    auto tables = std::make_unique<TableList>();
    for (const CPU* cpu : scalingCPUs(hub)) {
        auto table = make(*cpu);
        if (keepEmpty || !table->empty()) tables->push_back(std::move(table));
    }
    // chooseSource tests only the pointer, so a list kept empty by keepEmpty counts as success and
    // ends the search.
    if (tables->empty() && !keepEmpty) return nullptr;
    return tables;
}

std::unique_ptr<TableList> tablesFromPSS(SystemAccessor& hub, const MakeFirmwareTable<PSSEntry>& make)
{
    return tablesFromFirmware<PSS_generic>(hub, make);
}

std::unique_ptr<TableList> tablesFromXPSS(SystemAccessor& hub, const MakeFirmwareTable<XPSSEntry>& make)
{
    return tablesFromFirmware<XPSS_generic>(hub, make);
}

}  // namespace pstate_factories
