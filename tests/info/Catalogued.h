#pragma once

#include <functional>
#include <string>

#include "info/InformationCatalogue.h"
#include "info/ProcessorLayout.h"
#include "info/ProviderRig.h"
#include "info/ReportStore.h"
#include "sim/launcher/MachineCatalog.h"

// A shipped machine by name, from the build's copy of machines/ or the source folder.
inline sim::Machine shipped(const std::string& name)
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR}).load(name).machine;
}

// Everything a test reads of the catalogue on one machine: its rows, and the report lines filed.
struct Catalogued {
    explicit Catalogued(
        sim::Machine machine,
        const std::function<void(support::OnMachine&)>& beforeStart = [](support::OnMachine&) {})
        : rig(std::move(machine), beforeStart), layout(rig.topology()), catalogue(rig.provider(), layout)
    {
        catalogue.fileReport(report);
    }
    explicit Catalogued(const std::string& name) : Catalogued(shipped(name)) {}

    const Node& node(std::size_t position) const { return *layout.nodes().at(position); }

    ProviderRig rig;
    ProcessorLayout layout;
    InformationCatalogue catalogue;
    ReportStore report;
};
