#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "sim/launcher/MachineCatalog.h"
#include "sim/model/Machine.h"
#include "sim/profile/FirmwareLayout.h"

namespace sim {

// The tool's entry point as the launcher calls it: argument count and vector, exit code.
using ToolEntryPoint = std::function<int(int argc, char* argv[])>;

// What --screenshot and --window-text ask for: the files to write once the window face has
// finished its set-up and shows its window.
struct WindowCapture {
    std::optional<std::string> screenshot;  // a PNG picture of the window
    std::optional<std::string> windowText;  // what the window shows, as text
    std::optional<std::string> view;        // "linear" or "tab": chosen in the View menu first

    bool wanted() const { return screenshot || windowText; }
};

// Runs the tool's window face (argc, argv as the tool gets them) and captures its window as
// asked: once the window shows, the files are written and the tool ends with 0, without asking
// the user anything. Answers the exit code; a capture that failed is said on err.
using WindowCaptureRunner = std::function<int(const ToolEntryPoint& tool, int argc, char* argv[],
                                              const WindowCapture& capture, std::ostream& err)>;

// telquin-sim [--machine PROFILE] [--trace FILE] [--fail-request N]... [--fail-code CODE]...
//             [--screenshot FILE.png] [--window-text FILE] [--view linear|tab]
//             [--list-machines] [--describe] [--] [tool arguments]
// Takes its own options off the front of the command line, installs a simulated platform on
// the chosen machine and hands the rest (program name kept) to the tool unchanged. A bad
// option or profile is reported on err with a non-zero exit. --screenshot and --window-text
// run the tool through `captureRunner`.
// --fail-request makes the driver request with that number fail (numbered from 1 as --trace
// numbers them, opening and closing the device included); --fail-code makes every request with
// that control code fail. Both fail with EIO and may be given more than once.
int runLauncher(int argc, char* argv[], const ToolEntryPoint& tool, const MachineCatalog& catalog,
                std::ostream& out, std::ostream& err, const WindowCaptureRunner& captureRunner = {});

// The summary --describe prints: processors with APIC IDs and the family, model and stepping
// their CPUID reports, present PCI functions, ACPI tables, the SMBIOS entry point.
void describeMachine(const Machine& machine, const FirmwareLayout& firmware, std::ostream& out);

}  // namespace sim
