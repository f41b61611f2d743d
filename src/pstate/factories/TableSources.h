#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "firmware/PSSEntry.h"
#include "pstate/interface/factories.h"

// How the table list factories build their lists: the choice of source with its fall-back, and
// the list of one source, one table per CPU that scales frequency and voltage.
namespace pstate_factories {

using TableList = PStateTable::PStateTableList;
// The list of one source, or none when the source gave no table.
using BuildList = std::function<std::unique_ptr<TableList>(int source)>;

// The list of the source `param` asks for when it is one of the family's `sources` and gives
// tables. Otherwise, unless `param.sourceOnly`, the first source of the family, in order,
// that gives tables (the one asked for is tried again in its turn). None at once for
// kNoSource; none when nothing gives tables.
std::unique_ptr<TableList> chooseSource(const PStateTableListFactoryParam& param,
                                        std::initializer_list<int> sources, const BuildList& build);

// One table per scaling CPU, made by `make`. A table without states is left out, and no
// table at all gives none; with `keepEmpty` every table is kept and the list is given even
// when it is empty.
using MakeTable = std::function<std::unique_ptr<PStateTable>(const CPU& cpu)>;
std::unique_ptr<TableList> tablePerCPU(SystemAccessor& hub, const MakeTable& make, bool keepEmpty = false);

// One table per scaling CPU for which the firmware's _PSS (or XPSS) packages, read from the
// ACPI tables through the first CPU's memory accessor, hold entries; kept when it has states.
// A broken pointer among the ACPI tables ends the walk with the tables made so far. None when
// no table was kept.
template <class Entry>
using MakeFirmwareTable =
    std::function<std::unique_ptr<PStateTable>(const CPU& cpu, const std::vector<Entry>&)>;
std::unique_ptr<TableList> tablesFromPSS(SystemAccessor& hub, const MakeFirmwareTable<PSSEntry>& make);
std::unique_ptr<TableList> tablesFromXPSS(SystemAccessor& hub, const MakeFirmwareTable<XPSSEntry>& make);

// The table list of families 10h and 11h, whose Table is built from _PSS or XPSS entries, or
// from the P-state MSRs or their northbridge copies, passing on param.includeDisabled.
template <class Table>
std::unique_ptr<TableList> hardwareTables(const PStateTableListFactoryParam& param)
{
    if (!param.accessor) return nullptr;
    SystemAccessor& hub = *param.accessor;
    const bool includeDisabled = param.includeDisabled;
    const auto firmwareTable = [&](const CPU& cpu, const auto& entries) -> std::unique_ptr<PStateTable> {
        return std::make_unique<Table>(hub, cpu, entries, includeDisabled);
    };
    return chooseSource(param,
                        {PStateTable::kPSS, PStateTable::kXPSS, PStateTable::kMSR, PStateTable::kNorthbridge},
                        [&](int source) -> std::unique_ptr<TableList> {
                            if (source == PStateTable::kPSS) return tablesFromPSS(hub, firmwareTable);
                            if (source == PStateTable::kXPSS) return tablesFromXPSS(hub, firmwareTable);
                            return tablePerCPU(hub, [&](const CPU& cpu) -> std::unique_ptr<PStateTable> {
                                return std::make_unique<Table>(hub, cpu, source, includeDisabled);
                            });
                        });
}

}  // namespace pstate_factories
