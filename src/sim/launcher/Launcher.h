#pragma once

#include <functional>
#include <ostream>

#include "sim/launcher/MachineCatalog.h"
#include "sim/model/Machine.h"
#include "sim/profile/FirmwareLayout.h"

namespace sim {

// The tool's entry point as the launcher calls it: argument count and vector, exit code.
using ToolEntryPoint = std::function<int(int argc, char* argv[])>;

// telquin-sim [--machine PROFILE] [--trace FILE] [--list-machines] [--describe] [--] [tool arguments]
// Takes its own options off the front of the command line, installs a simulated platform on
// the chosen machine and hands the rest (program name kept) to the tool unchanged. A bad
// option or profile is reported on err with a non-zero exit.
int runLauncher(int argc, char* argv[], const ToolEntryPoint& tool, const MachineCatalog& catalog,
                std::ostream& out, std::ostream& err);

// The summary --describe prints: processors with APIC IDs and the family, model and stepping
// their CPUID reports, present PCI functions, ACPI tables, the SMBIOS entry point.
void describeMachine(const Machine& machine, const FirmwareLayout& firmware, std::ostream& out);

}  // namespace sim
