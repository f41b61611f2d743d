/*
 * Runs the tool against a simulated machine instead of real hardware, steered by options taken off
 * the front of the command line. The options are parsed and cross-checked first, then a profile is
 * loaded and its machine handed to a simulated platform. Trace and injected failures are set on
 * that platform before it is installed, so they cover the tool's run from its first request. The
 * tool then runs directly or through the capture runner, and its exit code is passed on. Listing
 * and describing return early, without installing the platform or starting the tool.
 */
#include "sim/launcher/Launcher.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/Bits.h"
#include "base/LittleEndian.h"
#include "platform/Platform.h"
#include "sim/platform/SimPlatform.h"

namespace sim {

namespace {
using base::bits;

// Also the exit code for a profile that fails to load and a trace file that cannot be written; in
// each case the tool has not been started.
constexpr int kUsageError = 2;
constexpr const char* kUsage =
    "usage: telquin-sim [--machine PROFILE] [--trace FILE] [--fail-request N]... [--fail-code CODE]...\n"
    "                   [--screenshot FILE.png] [--window-text FILE] [--view linear|tab]\n"
    "                   [--list-machines] [--describe] [--] [tool arguments]";
// What an injected failure reports: the request failed in the hardware.
constexpr std::uint32_t kInjectedError = EIO;

// CPUID leaf 0 holds the vendor string in EBX, EDX and ECX; leaf 1 holds family, model and
// stepping in EAX.
constexpr std::uint32_t kVendorLeaf = 0x00000000;
constexpr std::uint32_t kSignatureLeaf = 0x00000001;

// The defaults are what a command line without options means: the built-in machine, no trace, no
// failures, and everything from argv[1] on for the tool.
struct Options {
    std::string machine = MachineCatalog::kDefaultName;
    std::optional<std::string> trace;
    std::vector<std::uint64_t> failRequests;  // numbers as the trace gives them
    std::vector<std::uint32_t> failCodes;
    WindowCapture capture;
    bool listMachines = false;
    bool describe = false;
    int toolArgumentsFrom = 1;  // index of the first argument that belongs to the tool
};

// A whole number in the given base (a hexadecimal one may start with 0x) that fits T.
template <typename T>
std::optional<T> number(std::string text, int base)
{
    // std::from_chars does not accept a 0x prefix, so it is removed first. A bare "0x" becomes
    // empty and is refused below.
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.erase(0, 2);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be used up: "12x" stops at the x and is refused. A value too large for T
    // sets the error, so "1FFFFFFFF" in base 16 does not fit 32 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Answers nothing (after saying why on err) when an option lacks its value or has a bad one.
std::optional<Options> parse(int argc, char* argv[], std::ostream& err)
{
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string argument = argv[i];
        // Accepts both "--trace=FILE" and "--trace FILE". The second form advances i past the
        // value, so this may be called only once for each option. "--trace=" yields an empty
        // string, which counts as a value.
        auto value = [&](const char* option) -> std::optional<std::string> {
            const std::string prefix = std::string(option) + "=";
            if (argument.starts_with(prefix)) return argument.substr(prefix.size());
            if (i + 1 >= argc) {
                err << "telquin-sim: " << option << " needs a value\n" << kUsage << "\n";
                return std::nullopt;
            }
            // The next argument is taken whatever it looks like: "--trace --describe" names a
            // trace file "--describe".
            return std::string(argv[++i]);
        };
        // The separator itself is dropped, and what follows goes to the tool even if it is spelled
        // like a launcher option.
        if (argument == "--") {
            ++i;
            break;
        }
        // Comparing the bare name and the name with "=" separately keeps a longer word such as
        // "--machinery" from matching; it ends the launcher's options instead.
        if (argument == "--machine" || argument.starts_with("--machine=")) {
            const auto machine = value("--machine");
            if (!machine) return std::nullopt;
            options.machine = *machine;
        } else if (argument == "--trace" || argument.starts_with("--trace=")) {
            options.trace = value("--trace");
            if (!options.trace) return std::nullopt;
        } else if (argument == "--fail-request" || argument.starts_with("--fail-request=")) {
            const auto text = value("--fail-request");
            if (!text) return std::nullopt;
            const auto n = number<std::uint64_t>(*text, 10);
            if (!n || *n == 0) {
                err << "telquin-sim: --fail-request needs a request number from 1, as the trace numbers "
                       "them, not \""
                    << *text << "\"\n";
                return std::nullopt;
            }
            options.failRequests.push_back(*n);
        } else if (argument == "--fail-code" || argument.starts_with("--fail-code=")) {
            const auto text = value("--fail-code");
            if (!text) return std::nullopt;
            // Read as hexadecimal with or without the prefix, so "10" means 16.
            const auto code = number<std::uint32_t>(*text, 16);
            if (!code) {
                err << "telquin-sim: --fail-code needs a hexadecimal control code such as 0xFFF02804, not \""
                    << *text << "\"\n";
                return std::nullopt;
            }
            options.failCodes.push_back(*code);
        } else if (argument == "--screenshot" || argument.starts_with("--screenshot=")) {
            options.capture.screenshot = value("--screenshot");
            if (!options.capture.screenshot) return std::nullopt;
        } else if (argument == "--window-text" || argument.starts_with("--window-text=")) {
            options.capture.windowText = value("--window-text");
            if (!options.capture.windowText) return std::nullopt;
        } else if (argument == "--view" || argument.starts_with("--view=")) {
            options.capture.view = value("--view");
            if (!options.capture.view) return std::nullopt;
            // The check belongs here because the capture code compares only with "tab" and takes
            // any other word for linear.
            if (*options.capture.view != "linear" && *options.capture.view != "tab") {
                err << "telquin-sim: --view is linear or tab, not \"" << *options.capture.view << "\"\n"
                    << kUsage << "\n";
                return std::nullopt;
            }
        } else if (argument == "--list-machines") {
            options.listMachines = true;
        } else if (argument == "--describe") {
            options.describe = true;
        } else {
            // An unknown word is not an error. In "info --trace x" all three words go to the tool,
            // because launcher options count only before the first foreign argument.
            break;  // the tool's arguments start here
        }
    }
    // When the launcher used up all arguments, this is not below argc, which means that the tool
    // gets none.
    options.toolArgumentsFrom = i;
    return options;
}

// The digit count is a minimum, padded with zeros: 0x5 with 2 digits gives "05", while 0x123 keeps
// its three. The buffer has room for the 16 digits of a full 64-bit value.
std::string hex(std::uint64_t value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string vendorOf(const Processor& processor)
{
    const auto leaf = processor.cpuid.find(kVendorLeaf);
    if (leaf == processor.cpuid.end()) return "(no vendor)";
    std::string vendor;
    // The array is in EAX, EBX, ECX, EDX order, but the vendor text runs EBX, EDX, ECX, hence
    // indices 1, 3, 2. Each register holds its first character in the low byte: 0x44434241 gives
    // "ABCD".
    for (std::uint32_t reg : {leaf->second[1], leaf->second[3], leaf->second[2]})
        for (int i = 0; i < 4; ++i) vendor.push_back(static_cast<char>(reg >> (8 * i)));
    return vendor;
}

}  // namespace

// Reads the model's data directly and makes no driver request, so it works before the platform is
// installed.
void describeMachine(const Machine& machine, const FirmwareLayout& firmware, std::ostream& out)
{
    out << "Machine: " << (machine.description.empty() ? "(no description)" : machine.description) << "\n";
    out << "Processors: " << machine.processors.size() << " listed, " << machine.reportedCount
        << " reported, affinity mask " << hex(machine.affinityMask, 16) << "\n";
    for (const Processor& processor : machine.processors) {
        const auto leaf = processor.cpuid.find(kSignatureLeaf);
        // A processor without this leaf is still listed, with family, model and stepping all zero.
        const std::uint64_t eax = leaf == processor.cpuid.end() ? 0 : leaf->second[0];
        // Composed as CPUID reports them: extended family added, extended model above the model.
        const auto family = bits(eax, 11, 8) + bits(eax, 27, 20);
        // For EAX 0x00A20F12 the family is 0xF + 0x0A = 19h, the model is 2 << 4 | 1 = 21h and the
        // stepping is 2.
        const auto model = bits(eax, 19, 16) << 4 | bits(eax, 7, 4);
        out << "  processor " << processor.number << ": APIC ID " << processor.apicId << ", "
            << vendorOf(processor) << " family " << hex(family, 2) << "h model " << hex(model, 2)
            << "h stepping " << bits(eax, 3, 0) << "\n";
    }
    out << "PCI functions: " << machine.pci.size() << "\n";
    for (const auto& [address, space] : machine.pci) {
        // The first four bytes of configuration space hold the vendor ID in the low half and the
        // device ID in the high half, so 0x56781234 prints as 1234:5678.
        const std::uint32_t id = base::loadLittle<std::uint32_t>(space.data(), 0);
        out << "  " << hex(address.bus, 2) << ":" << hex(address.device, 2) << "." << int{address.function}
            << "  " << hex(id & 0xFFFF, 4) << ":" << hex(id >> 16, 4) << "\n";
    }
    out << "Port devices:" << (machine.portDevices.empty() ? " none" : "") << "\n";
    for (const auto& device : machine.portDevices) out << "  " << device->describe() << "\n";
    if (machine.mmconfigBase)
        out << "Memory-mapped configuration space: " << hex(*machine.mmconfigBase, 8) << "\n";
    out << "ACPI tables:" << (firmware.acpiTables.empty() ? " none" : "") << "\n";
    // Signatures are padded to eight columns. The size test comes first because the subtraction is
    // unsigned and would wrap to a huge count for a longer signature.
    for (const PlacedTable& table : firmware.acpiTables)
        out << "  " << table.signature
            << (table.signature.size() < 8 ? std::string(8 - table.signature.size(), ' ') : "") << " at "
            << hex(table.address, 8) << ", " << table.length << " bytes\n";
    if (firmware.smbiosEntryPoint)
        out << "SMBIOS entry point: " << hex(*firmware.smbiosEntryPoint, 8) << " (version "
            << int{firmware.smbiosMajor} << "." << int{firmware.smbiosMinor} << ", "
            << firmware.smbiosStructureCount << " structures, table at " << hex(firmware.smbiosTable, 8)
            << ", " << firmware.smbiosTableLength << " bytes)\n";
    else
        out << "SMBIOS entry point: none\n";
    out << "QVR Tools Driver: " << (machine.driverPresent ? "present" : "absent") << "\n";
}

int runLauncher(int argc, char* argv[], const ToolEntryPoint& tool, const MachineCatalog& catalog,
                std::ostream& out, std::ostream& err, const WindowCaptureRunner& captureRunner)
{
    const auto options = parse(argc, argv, err);
    if (!options) return kUsageError;
    if (options->capture.wanted() && options->toolArgumentsFrom < argc) {
        // Any argument turns the tool into the console utility, which has no window.
        err << "telquin-sim: --screenshot and --window-text capture the window, which the tool shows "
               "only without arguments\n"
            << kUsage << "\n";
        return kUsageError;
    }
    if (options->capture.view && !options->capture.wanted()) {
        err << "telquin-sim: --view chooses the view of --screenshot and --window-text\n" << kUsage << "\n";
        return kUsageError;
    }
    // The runner is an empty function by default, and calling an empty std::function throws.
    if (options->capture.wanted() && !captureRunner) {
        err << "telquin-sim: this launcher cannot capture the window\n";
        return kUsageError;
    }

    // Handled before any profile is loaded, so a wrong --machine does not prevent the listing that
    // helps to correct it.
    if (options->listMachines) {
        const auto entries = catalog.list();
        // Descriptions start two columns after the longest name. With "default" and "ab" the width
        // is 7, so "ab" gets 7 - 2 + 2 = 7 spaces and both descriptions start after column 9.
        std::size_t width = 0;
        for (const auto& entry : entries) width = std::max(width, entry.name.size());
        for (const auto& entry : entries) {
            out << entry.name;
            if (!entry.description.empty())
                out << std::string(width - entry.name.size() + 2, ' ') << entry.description;
            out << "\n";
        }
        return 0;
    }

    // Declared outside the try block because it must live until the tool has ended. It is filled
    // inside, so that an exception from building the platform is reported just like one from
    // loading the profile.
    std::optional<SimPlatform> platform;
    FirmwareLayout firmware;
    try {
        Profile profile = catalog.load(options->machine);
        firmware = std::move(profile.firmware);
        platform.emplace(std::move(profile.machine));
    } catch (const std::exception& error) {
        err << "telquin-sim: " << error.what() << "\n";
        return kUsageError;
    }

    // Comes before the trace file is opened, so describing a machine writes no trace.
    if (options->describe) {
        describeMachine(platform->machine(), firmware, out);
        return 0;
    }
    if (options->trace && !platform->trace().writeToFile(*options->trace)) {
        err << "telquin-sim: cannot write the trace file \"" << *options->trace << "\"\n";
        return kUsageError;
    }
    for (const std::uint64_t n : options->failRequests)
        platform->driver().failRequestNumber(n, kInjectedError);
    for (const std::uint32_t code : options->failCodes) platform->driver().failRequest(code, kInjectedError);

    // For "telquin-sim --trace t.txt info" this becomes {"telquin-sim", "info", null} and the
    // count passed is 2. The strings still belong to argv; only the pointers are copied.
    std::vector<char*> toolArguments{argc > 0 ? argv[0] : nullptr};
    for (int i = options->toolArgumentsFrom; i < argc; ++i) toolArguments.push_back(argv[i]);
    toolArguments.push_back(nullptr);  // argv[argc] is null, as for main

    platform::Platform* previous = platform::install(&*platform);
    const int toolArgc = static_cast<int>(toolArguments.size() - 1);
    const int code = options->capture.wanted()
                         ? captureRunner(tool, toolArgc, toolArguments.data(), options->capture, err)
                         : tool(toolArgc, toolArguments.data());
    // The simulated platform is a local object that is destroyed on return, so it must not stay
    // installed beyond this point.
    platform::install(previous);
    platform->trace().writeTo(nullptr);
    return code;
}

}  // namespace sim
