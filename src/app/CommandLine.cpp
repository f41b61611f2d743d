/*
 * Answers the command line from a table of items, each tying a switch to a label and to a function
 * that reads the value from the shared provider. The constructor puts pointers to the usable items
 * into options_, and run goes over the arguments twice: first for the mode switches, then for the
 * work of the chosen mode. Item values are read in evaluate alone, so the option list and the help
 * texts query no feature values. The provider's features must be filled before a CommandLine is
 * constructed, because the constructor already reads the processor family.
 */
#include "app/CommandLine.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cctype>

#include "cpu/CPUFeatures.h"
#include "cpu/CPUTopology.h"
#include "info/SystemInfoProvider.h"
#include "platform/Platform.h"

using Provider = SystemInfoProvider;

// Value is a plain function pointer, so the lambdas in the table cannot capture anything and get
// all they need from the provider. Names must be lower case, because arguments are converted to
// lower case before the lookup.
struct CommandLine::Option {
    const char* name;
    const char* label;
    QString (*value)(const Provider&);
};

namespace {

// Every item describes the first processor of the topology.
constexpr int kFirstCpu = 0;

// This switch, -h and -? are compared exactly. "-B" is therefore taken for an item and answered
// with the invalid command text.
constexpr char kBriefSwitch[] = "-b";
constexpr char kOptionListSwitch[] = "-help";  // matched ignoring case
constexpr char kFullListingSwitch[] = "-all";  // matched ignoring case
constexpr char kHelpSwitch[] = "-h";
constexpr char kHelpSwitchAlternative[] = "-?";

// Widths in characters of the ruled lines and of the label column in each kind of output.
constexpr std::size_t kRuleWidth = 69;
constexpr int kItemLabelWidth = 35;
constexpr int kListingLabelWidth = 30;
constexpr int kOptionListLabelWidth = 31;
constexpr char kItemArrow[] = "  ==> ";
constexpr char kListingArrow[] = "==>    ";

constexpr char kInvalidCommand[] = "Invalid Command";
constexpr char kNotSupported[] = "Feature Not Supported";
constexpr char kBriefFormatLabel[] = "Brief Format";

// The raw family whose processors have the TLB workaround item.
constexpr unsigned kTlbWorkaroundFamily = 0x10;
// Named once because the constructor looks for this entry of the table in order to leave it out on
// other families.
constexpr char kTlbWorkaroundOption[] = "-tlbworkaround";

// Family 0Fh revision indices up to revision E lack the features guarded by revision F.
constexpr int kLastRevisionBeforeF = 4;
// Raw family 10h models without an L3 cache.
constexpr unsigned kModelsWithoutL3[] = {5, 6};

QString yesNo(bool value)
{
    return QString::fromLatin1(value ? "Yes" : "no");
}

QString notSupported()
{
    return QString::fromLatin1(kNotSupported);
}

const CPUFeatures& features(const Provider& p)
{
    // Start-up asked the provider's identification before any face runs.
    return *p.features;
}

// Relies on the Family values being ordered from older to newer, as does hasRevisionFFeatures.
bool familyAbove0Fh(const Provider& p)
{
    return p.getFamilyId() > CPUFeatures::Family0Fh;
}

// Family 0Fh before revision F, and anything older, lacks these features; nothing is read then.
bool hasRevisionFFeatures(const Provider& p)
{
    // The revision is looked at only for family 0Fh itself: index 4 gives false and 5 gives true,
    // while a newer family passes without that check.
    const CPUFeatures::Family family = p.getFamilyId();
    if (family < CPUFeatures::Family0Fh) return false;
    return family != CPUFeatures::Family0Fh || features(p).getRevision() > kLastRevisionBeforeF;
}

// Below a megabyte in KB, else in whole MB; the unit follows the number without a blank.
QString cacheSize(unsigned kilobytes)
{
    // Whole division drops the remainder: 512 gives "512KBytes", 6144 gives "6MBytes" and 1536
    // gives "1MBytes".
    const unsigned megabytes = kilobytes / 1024;
    return megabytes < 1 ? QStringLiteral("%1KBytes").arg(kilobytes)
                         : QStringLiteral("%1MBytes").arg(megabytes);
}

// Decides in steps. Families up to 0Fh have no item, raw families other than 10h have one whatever
// their model, and within 10h models 5 and 6 are left out, so model 4 has it.
bool hasL3Item(const Provider& p)
{
    if (!familyAbove0Fh(p)) return false;
    const CPUFeatures& f = features(p);
    if (f.getFamily() != kTlbWorkaroundFamily) return true;
    const unsigned model = f.getModel();
    return std::find(std::begin(kModelsWithoutL3), std::end(kModelsWithoutL3), model) ==
           std::end(kModelsWithoutL3);
}

// One line per core of every node of every package: the core's TLB workaround state, read on
// that core. Packages are numbered by their number, nodes by their number inside the package,
// cores by their position in the node.
QString tlbWorkaroundListing(const Provider& p)
{
    // With as many nodes as packages, the node needs no package prefix: package 1 with node 0 is
    // shown as "Processor1". Otherwise both numbers are printed, as in "Pkg1 Processor0 Core2".
    const bool onePerPackage = p.nodeCount() == p.packageCount();
    QString listing;
    for (const Package* package : p.topology->packages) {
        for (const Node* node : package->nodes) {
            // Starts again for each node, so core numbers are positions and not processor indices;
            // cpuIndex supplies the index for the query.
            int core = 0;
            for (const CPU* cpu : node->cpus) {
                const bool enabled = p.tlbWorkaroundEnabled(p.cpuIndex(*cpu));
                const QString state = QString::fromLatin1(enabled ? "Enabled" : "Disabled");
                // Both forms begin with a line break, so the listing starts on the line below the
                // item's label.
                if (onePerPackage)
                    listing += QStringLiteral("\n\t\tProcessor%1 Core%2: %3")
                                   .arg(package->number + node->internalNumber)
                                   .arg(core)
                                   .arg(state);
                else
                    listing += QStringLiteral("\n\t\tPkg%1 Processor%2 Core%3: %4")
                                   .arg(package->number)
                                   .arg(node->internalNumber)
                                   .arg(core)
                                   .arg(state);
                ++core;
            }
        }
    }
    return listing;
}

// The return type is deduced, so this definition has to stand before the table that uses it. The
// pointer is not checked and must be set before an item is evaluated.
const auto& queries(const Provider& p)
{
    return *p.featureQueries;
}

// The items, as entered; the listings order them by name.
const CommandLine::Option kOptions[] = {
    {"-procname", "Processor Name", [](const Provider& p) { return p.processorNameText(); }},
    {"-fms", "Family.Model.Step",
     [](const Provider& p) { return queries(p).familyModelStepping(kFirstCpu); }},
    {"-extfamily", "Extended Family",
     [](const Provider& p) { return QString::asprintf("0x %X", queries(p).extendedFamily(kFirstCpu)); }},
    {"-mmxsupp", "MMX(tm)Support", [](const Provider& p) { return yesNo(queries(p).hasMMX(kFirstCpu)); }},
    {"-mmxextsupp", "MMX(tm) Extensions Support",
     [](const Provider& p) { return yesNo(queries(p).hasMMXExt(kFirstCpu)); }},
    {"-vecburstsupp", "VecBurst!(tm) Support",
     [](const Provider& p) { return yesNo(queries(p).hasVecBurst(kFirstCpu)); }},
    {"-vecburstextsupp", "VecBurst!(tm) Extensions support",
     [](const Provider& p) { return yesNo(queries(p).hasVecBurstExt(kFirstCpu)); }},
    {"-is64bitsupp", "64 Bit Support",
     [](const Provider& p) { return yesNo(queries(p).hasLongMode(kFirstCpu)); }},
    {"-istscinvariant", "TSC Invariant",
     [](const Provider& p) { return yesNo(queries(p).hasInvariantTsc(kFirstCpu)); }},
    {"-issvmsupp", "Secure Virtual Mode support",
     [](const Provider& p) {
         // The condition comes first so that the query does not run on processors that fail it.
         // The other guarded items work the same way.
         return hasRevisionFFeatures(p) ? yesNo(queries(p).hasSVM(kFirstCpu)) : notSupported();
     }},
    {"-issvmenable", "Secure Virtual Mode Enable",
     [](const Provider& p) {
         return hasRevisionFFeatures(p) ? yesNo(queries(p).eferBit12(kFirstCpu)) : notSupported();
     }},
    {"-isdxgenable", "DXG Enable", [](const Provider& p) { return yesNo(queries(p).eferBit11(kFirstCpu)); }},
    {"-isdxgsupp", "DXG Support",
     [](const Provider& p) { return yesNo(queries(p).hasNoExecute(kFirstCpu)); }},
    {"-isnestedpaging", "Nested Paging Support",
     [](const Provider& p) {
         // A stricter guard than the one for revision F: family 0Fh is refused here whatever its
         // revision.
         return familyAbove0Fh(p) ? yesNo(queries(p).hasNestedPaging(kFirstCpu)) : notSupported();
     }},
    {"-ssesupp", "SSE support", [](const Provider& p) { return yesNo(queries(p).hasSSE(kFirstCpu)); }},
    {"-sse2supp", "SSE2 support", [](const Provider& p) { return yesNo(queries(p).hasSSE2(kFirstCpu)); }},
    {"-sse3supp", "SSE3 support", [](const Provider& p) { return yesNo(queries(p).hasSSE3(kFirstCpu)); }},
    {"-sse4asupp", "SSE4A support",
     [](const Provider& p) {
         return familyAbove0Fh(p) ? yesNo(queries(p).hasSSE4A(kFirstCpu)) : notSupported();
     }},
    {"-thermtripsupp", "THERMTRIP support",
     [](const Provider& p) { return yesNo(queries(p).hasThermTrip(kFirstCpu)); }},
    {"-extendedapicspace", "Extended APIC Space",
     [](const Provider& p) {
         return hasRevisionFFeatures(p) ? yesNo(queries(p).hasExtApicSpace(kFirstCpu)) : notSupported();
     }},
    {"-speedtidecapable", "QVR SpeedTide!(tm) Capable",
     [](const Provider& p) { return yesNo(features(p).isSpeedTideSupported()); }},
    {"-rdtscpsupp", "RDTSCP support",
     [](const Provider& p) {
         return hasRevisionFFeatures(p) ? yesNo(queries(p).hasRdtscp(kFirstCpu)) : notSupported();
     }},
    {"-cmpxchg16bsupp", "CMPXCHG16B support",
     [](const Provider& p) {
         return hasRevisionFFeatures(p) ? yesNo(queries(p).hasCmpxchg16b(kFirstCpu)) : notSupported();
     }},
    {"-l1datacachesize", "L1 Data Cache Size",
     [](const Provider& p) { return cacheSize(features(p).getL1DataCacheSize()); }},
    {"-l1instcachesize", "L1 Instruction Cache Size",
     [](const Provider& p) { return cacheSize(features(p).getL1InstructionCacheSize()); }},
    {"-l2cachesize", "L2 Cache Size",
     [](const Provider& p) { return cacheSize(features(p).getL2CacheSize()); }},
    {"-l3cachesize", "L3 Cache Size",
     [](const Provider& p) {
         // The size is fetched only if hasL3Item agrees; otherwise the text replaces it, so no
         // size of zero is shown for the models without this cache.
         return hasL3Item(p) ? cacheSize(features(p).getL3CacheSize()) : notSupported();
     }},
    {kTlbWorkaroundOption, "TLB Workaround", tlbWorkaroundListing},
    {"-isguestmode", "Running Virtualized environment",
     [](const Provider& p) {
         return familyAbove0Fh(p) ? yesNo(queries(p).msrC0011006Bit7(kFirstCpu)) : notSupported();
     }},
};

// The parameter is unsigned char because tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Left-aligned in a field of `width` characters; longer texts are kept whole.
std::string padded(const std::string& text, int width)
{
    // The check also protects the subtraction, which is unsigned and would wrap for longer texts.
    // "VecBurst!(tm) Extensions support" has 32 characters and passes a width of 30 unchanged.
    const auto size = static_cast<std::size_t>(width);
    return text.size() >= size ? text : text + std::string(size - text.size(), ' ');
}

// Converts to UTF-8, the form in which the output stream receives the values.
std::string bytes(const QString& text)
{
    return text.toStdString();
}

}  // namespace

CommandLine::CommandLine(std::ostream& out) : out_(out), provider_(SystemInfoProvider::getInstance())
{
    // Uses the raw family number, the same one hasL3Item compares, and not the Family value.
    const bool tlbFamily = features(*provider_).getFamily() == kTlbWorkaroundFamily;
    for (const Option& option : kOptions) {
        // Making a std::string compares the text and not the two pointers. An item skipped here is
        // unknown to every later lookup, so asking for it yields the invalid command text and not
        // the "not supported" one.
        if (option.name == std::string(kTlbWorkaroundOption) && !tlbFamily) continue;
        // The stored pointers refer to the static table, so they stay valid for the life of this
        // object.
        options_.emplace(option.name, &option);
    }
}

CommandLine::~CommandLine() = default;

// If several modes are given, the full listing wins over the option list, and that over the help;
// item names beside either listing are ignored. Without arguments only the banner and the closing
// line appear. The status is 0 for unknown options too, which show up in the output alone.
int CommandLine::run(int argc, char* argv[])
{
    bool brief = false;
    bool optionList = false;
    bool fullListing = false;
    bool optionHelp = false;
    // This pass only sets flags, so the place of a switch does not matter: "-l2cachesize -b" is as
    // brief as "-b -l2cachesize". Index 0 is skipped because it holds the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == kBriefSwitch)
            brief = true;
        else if (lowerCase(argument) == kOptionListSwitch)
            optionList = true;
        else if (lowerCase(argument) == kFullListingSwitch)
            fullListing = true;
        else if (argument == kHelpSwitch || argument == kHelpSwitchAlternative)
            optionHelp = true;
    }

    // Has to wait until all arguments are seen, since the brief switch may be the last one.
    if (!brief) printBanner();
    if (fullListing) {
        printAllItems(brief);
    } else if (optionList) {
        printOptionList(brief);
    } else if (optionHelp) {
        // Every argument that is not a switch for help or brevity gets its own help text; "-h"
        // alone prints none.
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            if (argument != kHelpSwitch && argument != kHelpSwitchAlternative && argument != kBriefSwitch)
                printOptionHelp(argument);
        }
    } else {
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            // The other switches cannot occur in this branch, because each of them would have
            // chosen another mode.
            if (argument != kBriefSwitch) printItem(argument, brief);
        }
    }
    if (!brief) printClosingLine();
    out_.flush();
    return 0;
}

// An empty label tells the caller that the option is unknown, so the labels in the table must not
// be empty.
CommandLine::Item CommandLine::evaluate(const std::string& option) const
{
    const auto found = options_.find(lowerCase(option));
    if (found == options_.end()) return {std::string(), kInvalidCommand};
    return {found->second->label, bytes(found->second->value(*provider_))};
}

void CommandLine::printBanner()
{
    const platform::ProductVersion version = platform::current().productVersion();
    out_ << "\n\n"
         << std::string(kRuleWidth, '=') << '\n'
         << "QVR Telquin Command Line Utility\n"
         << "Version " << version.major << '.' << version.minor << '.' << version.build << '\n'
         << std::string(kRuleWidth, '-') << '\n'
         << "\n\n";
}

void CommandLine::printClosingLine()
{
    out_ << std::string(kRuleWidth, '=') << '\n';
}

void CommandLine::printAllItems(bool brief)
{
    for (const auto& [name, option] : options_) {
        // Looks the name up a second time, which succeeds because the names in the table are lower
        // case already.
        const Item item = evaluate(name);
        out_ << padded(item.label, kListingLabelWidth) << (brief ? "" : kListingArrow) << item.value << '\n';
    }
}

void CommandLine::printOptionList(bool brief)
{
    const char* arrow = brief ? "" : kListingArrow;
    for (const auto& [name, option] : options_)
        out_ << padded(option->label, kOptionListLabelWidth) << arrow << name << '\n';
    // The brief switch is no item and is missing from options_, so its row is added by hand at the
    // end.
    out_ << padded(kBriefFormatLabel, kOptionListLabelWidth) << arrow << kBriefSwitch << '\n';
}

void CommandLine::printOptionHelp(const std::string& argument)
{
    // Only the lookup ignores case; the text repeats the argument as typed. "-L2CacheSize" finds
    // the L2 item and is shown with its capitals.
    const auto found = options_.find(lowerCase(argument));
    if (found == options_.end()) {
        out_ << argument << " is not a valid command\n";
        return;
    }
    out_ << argument << " is used to show " << found->second->label << " information\n"
         << "Syntax is \"Telquin " << argument << "\"\n";
}

void CommandLine::printItem(const std::string& argument, bool brief)
{
    const Item item = evaluate(argument);
    // Falls back to the argument for unknown options: "-foo" is padded to 35 characters and
    // followed by "Invalid Command". Both choices outlive the reference, so no copy is made.
    const std::string& label = item.label.empty() ? argument : item.label;
    out_ << padded(label, kItemLabelWidth) << (brief ? "" : kItemArrow) << item.value << '\n';
}
