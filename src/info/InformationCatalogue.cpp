/*
 * Builds, once, the rows of processor information for each node and then reshapes them for three
 * readers: the tree of one node, the consolidated tree of all nodes, and the text report. The
 * constructor settles the choices that hold for the whole system, then buildRows asks the provider
 * and the CPUID accessors for each core's value and stores it with its labels and report line. The
 * later methods only read rows_, so they show the values as they were at construction. They rely
 * on two orders: rows_ follows the layout's nodes, and all nodes have the same rows at the same
 * indexes.
 */
#include "info/InformationCatalogue.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

#include "cpu/CPUFeatures.h"
#include "hw/CPU.h"
#include "hw/hub/system_accessor.h"
#include "info/ItemTable.h"
#include "info/LinkRows.h"
#include "info/PrintableText.h"
#include "info/ProcessorLayout.h"
#include "info/ReportStore.h"
#include "info/SpeedRows.h"
#include "info/SystemInfoProvider.h"

namespace {

// The identification, feature and cache items, in the order of their rows.
constexpr InfoItem kIdentificationFeatureAndCacheItems[] = {
    ItemFamilyModelStep,
    ItemExtendedFamily,
    Item64BitSupport,
    ItemDXGSupport,
    ItemDXGEnable,
    ItemVecBurst,
    ItemVecBurstExtensions,
    ItemMMX,
    ItemMMXExtensions,
    ItemSSE,
    ItemSSE2,
    ItemSSE3,
    ItemSSE4A,
    ItemThermTrip,
    ItemTSCInvariant,
    ItemCmpxchg16b,
    ItemRdtscp,
    ItemSVMSupport,
    ItemSVMEnable,
    ItemRunningVirtualized,
    ItemNestedPaging,
    ItemExtendedApicSpace,
    ItemLockMovCr0,
    ItemL1DataCache,
    ItemL1InstructionCache,
    ItemL2Cache,
};

// Family 10h models without an L3 cache, which have no L3 row at all.
constexpr unsigned kFamily10h = 0x10;
constexpr unsigned kModelsWithoutL3[] = {5, 6};
// Family 10h models up to this one have the TLB workaround.
constexpr unsigned kLastModelWithTlbWorkaround = 2;
// Families after this one have a memory bus speed row.
constexpr int kLastFamilyWithoutMemoryBusSpeed = 6;

// These texts are only marked for extraction here and stay untranslated until translated() is
// called, so they can be constants. Their context must match the one used there, or the lookup
// finds no translation.
const char kProcessorName[] = QT_TRANSLATE_NOOP("InformationCatalogue", "Processor Name");
const char kCurrentSpeed[] = QT_TRANSLATE_NOOP("InformationCatalogue", "Current Processor Speed");
const char kMaxSpeed[] = QT_TRANSLATE_NOOP("InformationCatalogue", "Max Speed");
const char kStartupSpeed[] = QT_TRANSLATE_NOOP("InformationCatalogue", "Startup Speed");
const char kUnfused[] = QT_TRANSLATE_NOOP("InformationCatalogue", "Unfused");
// The leading space separates the remark from the speed text it is appended to.
const char kOverclocked[] = QT_TRANSLATE_NOOP("InformationCatalogue", " Part is possibly overclocked!");
const char kSpeedTide[] = QT_TRANSLATE_NOOP("InformationCatalogue", "QVR SpeedTide!(tm) Capable ");
const char kTlbWorkaround[] = QT_TRANSLATE_NOOP("InformationCatalogue", "TLB Workaround");
const char kEnabled[] = QT_TRANSLATE_NOOP("InformationCatalogue", "Enabled");
const char kDisabled[] = QT_TRANSLATE_NOOP("InformationCatalogue", "Disabled");
const char kNotAvailable[] = QT_TRANSLATE_NOOP("InformationCatalogue", "Not Available");

// What the provider's speed texts read when there is no speed: a maximum or startup speed that
// is not fused.
const char kZeroSpeed[] = "0 MHz";
// Parts sold unlocked, whose nodes show the startup speed and never the overclock remark.
const char kStartupSpeedBrand[] = "FX";

QString translated(const char* text)
{
    return QCoreApplication::translate("InformationCatalogue", text);
}

}  // namespace

// The three flags are set before the loop because buildRows reads them. Rows are appended in the
// order of layout_.nodes(), which is what lets rows() use a layout position as an index.
InformationCatalogue::InformationCatalogue(SystemInfoProvider& provider, const ProcessorLayout& layout)
    : provider_(provider), layout_(layout)
{
    frequencyScaling_ = provider_.featureQueries && provider_.featureQueries->hasFrequencyScaling();
    // The match is case-sensitive and finds the text anywhere in the name, not just as a separate
    // word.
    startupSpeedBrand_ = provider_.processorNameText().contains(QLatin1String(kStartupSpeedBrand));
    tlbWorkaroundRows_ = hasTlbWorkaroundRows();
    int runningNode = 0;
    for (const Node* node : layout_.nodes()) rows_.push_back(buildRows(*node, runningNode++));
}

// The tests for optional rows look at the whole system, not at this node, so the row lists of all
// nodes stay in step. A test that differed per node would shift the indexes consolidatedTree()
// uses.
std::vector<ItemRow> InformationCatalogue::buildRows(const Node& node, int runningNode)
{
    std::vector<ItemRow> rows;
    rows.push_back(processorNameRow(node));
    // The current speed is held against each core's max speed, so that is read first; the rows
    // keep their order.
    std::map<const CPU*, int> references;
    // Fills references as a side effect, so it has to run before currentSpeedRow even though its
    // row is placed after that one.
    ItemRow maxSpeed = maxSpeedRow(node, references);
    rows.push_back(currentSpeedRow(node, references));
    rows.push_back(std::move(maxSpeed));
    // The result of itemSpec is dereferenced unchecked, so each number in this list needs an entry
    // in the item table.
    for (const InfoItem number : kIdentificationFeatureAndCacheItems)
        rows.push_back(numberedItemRow(node, runningNode, *itemSpec(number)));
    if (hasL3Row()) rows.push_back(numberedItemRow(node, runningNode, *itemSpec(ItemL3Cache)));
    rows.push_back(speedTideRow(node));
    rows.push_back(numberedItemRow(node, runningNode, *itemSpec(ItemDimmEcc)));
    if (hasMemoryBusSpeedRow())
        rows.push_back(numberedItemRow(node, runningNode, *itemSpec(ItemMemoryBusSpeed)));
    rows.push_back(hyperTransportRow(node, runningNode));
    if (tlbWorkaroundRows_) rows.push_back(tlbWorkaroundRow(node));
    return rows;
}

// Core entries follow node.cpus, and position restarts at 0 for each node. Only the CPU pointers
// are stored, so the topology's processors must outlive these rows. Values and report lines start
// empty, and an empty report line keeps a core's value out of the report.
ItemRow InformationCatalogue::emptyRow(const Node& node, int item, const char* description) const
{
    ItemRow row;
    row.item = item;
    row.description = translated(description);
    int position = 0;
    for (const CPU* cpu : node.cpus) {
        CoreValue& core = row.cores.emplace_back();
        core.cpu = cpu;
        core.label = ProcessorLayout::coreLabel(position);
        core.consolidatedLabel = layout_.consolidatedCoreLabel(node, position);
        ++position;
    }
    return row;
}

ItemRow InformationCatalogue::processorNameRow(const Node& node) const
{
    ItemRow row = emptyRow(node, ItemRow::kUnnumbered, kProcessorName);
    for (CoreValue& core : row.cores) {
        // The zeroed buffer is an empty string when the CPU has no CPUID accessor; the row and its
        // report line are still made.
        char name[CPUFeatures::kBrandStringBufferSize] = {};
        if (CPUID* cpuid = provider_.hub->getCPUID(*core.cpu)) CPUFeatures(*cpuid).getBrandString(name);
        core.value = printableText(name);
        core.reportLine = ReportStore::line(row.description, core.value);
    }
    return row;
}

ItemRow InformationCatalogue::numberedItemRow(const Node& node, int runningNode, const ItemSpec& item)
{
    ItemRow row = emptyRow(node, item.number, item.description);
    // Asked once per item, so the cores of a row are either all decoded or all marked as not
    // available.
    const bool applicable = provider_.isItemApplicable(item.number);
    for (CoreValue& core : row.cores) {
        if (!applicable) {
            core.value = translated(kNotAvailable);
            // Skipping the rest leaves the report line empty, so unavailable items appear in the
            // window but not in the report.
            continue;
        }
        // The decoder gets both keys: the processor's place in the topology's CPU list for
        // per-core reads, and the running node number for per-node ones.
        core.value = item.decode(provider_, {provider_.cpuIndex(*core.cpu), runningNode});
        core.reportLine = ReportStore::line(row.description, core.value);
    }
    return row;
}

// A core without a CPUID accessor counts as not capable. No report line is set, so this row stays
// out of the report.
ItemRow InformationCatalogue::speedTideRow(const Node& node) const
{
    ItemRow row = emptyRow(node, ItemRow::kUnnumbered, kSpeedTide);
    for (CoreValue& core : row.cores) {
        CPUID* cpuid = provider_.hub->getCPUID(*core.cpu);
        core.value = yesNoText(cpuid && CPUFeatures(*cpuid).isSpeedTideSupported());
    }
    return row;
}

// Each call takes a new reading, so the max speed row and the current speed row of a part without
// scaling hold two separate measurements.
QString InformationCatalogue::currentSpeed(const CPU& cpu)
{
    const QString speed = provider_.currentSpeedText(provider_.cpuIndex(cpu));
    return frequencyScaling_ ? speed : provider_.roundSpeedText(speed);
}

ItemRow InformationCatalogue::maxSpeedRow(const Node& node, std::map<const CPU*, int>& references)
{
    ItemRow row = emptyRow(node, ItemRow::kUnnumbered, startupSpeedBrand_ ? kStartupSpeed : kMaxSpeed);
    // The consolidated tree keeps the max speed heading even where the node's own row is headed as
    // startup speed.
    row.consolidatedDescription = translated(kMaxSpeed);
    for (CoreValue& core : row.cores) {
        if (frequencyScaling_) {
            const int cpu = provider_.cpuIndex(*core.cpu);
            core.value = startupSpeedBrand_ ? provider_.startupSpeedText(cpu) : provider_.maxSpeedText(cpu);
            // An unfused speed is recognised by its exact text. The continue also keeps the core
            // out of references; a reference of 0 would otherwise be what its current speed is
            // compared with.
            if (core.value == QLatin1String(kZeroSpeed)) {
                core.value = translated(kUnfused);
                continue;
            }
        } else {
            // Without frequency scaling the part runs at one speed: its own.
            core.value = currentSpeed(*core.cpu);
        }
        // References are needed only for the overclock remark, which currentSpeedRow leaves out
        // when nodes are not multi-core.
        if (layout_.multiCore()) references[core.cpu] = speed_rows::speedNumber(core.value);
    }
    return row;
}

ItemRow InformationCatalogue::currentSpeedRow(const Node& node, const std::map<const CPU*, int>& references)
{
    ItemRow row = emptyRow(node, ItemRow::kUnnumbered, kCurrentSpeed);
    for (CoreValue& core : row.cores) {
        const QString speed = currentSpeed(*core.cpu);
        core.value = speed;
        if (!layout_.multiCore()) {
            core.reportLine = ReportStore::line(row.description, speed);
            continue;
        }
        // The report names the item after the speed; the remark stays in the window.
        core.reportLine = ReportStore::line(
            row.description, speed + QStringLiteral(" (") + row.description + QStringLiteral(") "));
        const auto reference = references.find(core.cpu);
        // A core without a reference, such as one with an unfused max speed, gets no remark. The
        // brand test is needed as well, because startup speeds are also entered in the map.
        if (!startupSpeedBrand_ && reference != references.end() &&
            speed_rows::isPossiblyOverclocked(speed_rows::speedNumber(speed), reference->second))
            core.value += translated(kOverclocked);
    }
    return row;
}

// This row has links instead of core entries, so fileReport finds nothing in it to write. It is
// added even for a node without links, which keeps the row indexes equal across nodes.
ItemRow InformationCatalogue::hyperTransportRow(const Node& node, int runningNode) const
{
    ItemRow row;
    row.item = ItemHyperTransport;
    row.placement = ItemRow::Placement::NodeLinks;
    row.consolidatedDescription =
        layout_.nodeName(node, QStringLiteral("Package")) + QStringLiteral(" HT Information");
    // The table holds the nodes with active links only, by node number; the node that reads
    // device 18h + its running number has no links when it has no entry.
    row.links = linkRows(provider_.htNode(runningNode));
    return row;
}

ItemRow InformationCatalogue::tlbWorkaroundRow(const Node& node) const
{
    ItemRow row = emptyRow(node, ItemRow::kUnnumbered, kTlbWorkaround);
    // This placement makes nodeTree list the cores even when nodes are not multi-core, where other
    // rows would show a single value.
    row.placement = ItemRow::Placement::CoreRows;
    int position = 0;
    for (CoreValue& core : row.cores) {
        core.value =
            translated(provider_.tlbWorkaroundEnabled(provider_.cpuIndex(*core.cpu)) ? kEnabled : kDisabled);
        // Named as a core even when nodes have one.
        core.consolidatedLabel = layout_.nodeLabel(node) + QStringLiteral("Core%1").arg(position++);
    }
    return row;
}

// The limit itself is excluded: family id 6 gives no row, 7 does.
bool InformationCatalogue::hasMemoryBusSpeedRow() const
{
    return static_cast<int>(provider_.getFamilyId()) > kLastFamilyWithoutMemoryBusSpeed;
}

// One matching node turns the rows on for all nodes, so their row lists keep the same length.
// Models 0 to 2 of family 10h match; a node with no processors, or whose first core has no CPUID
// accessor, does not count.
bool InformationCatalogue::hasTlbWorkaroundRows() const
{
    if (!provider_.features || provider_.features->getFamily() != kFamily10h) return false;
    // Asked of the first core of every node: one early model is enough.
    return std::any_of(layout_.nodes().begin(), layout_.nodes().end(), [&](const Node* node) {
        if (node->cpus.empty()) return false;
        CPUID* cpuid = provider_.hub->getCPUID(*node->cpus.front());
        return cpuid && CPUFeatures(*cpuid).getModel() <= kLastModelWithTlbWorkaround;
    });
}

// The row is left out only when the part is known to be family 10h, model 5 or 6. Without feature
// data it stays.
bool InformationCatalogue::hasL3Row() const
{
    if (!provider_.features || provider_.features->getFamily() != kFamily10h) return true;
    const unsigned model = provider_.features->getModel();
    return std::find(std::begin(kModelsWithoutL3), std::end(kModelsWithoutL3), model) ==
           std::end(kModelsWithoutL3);
}

// The empty list is static so that the returned reference stays valid for an unknown node;
// otherwise the reference is into rows_ and lasts as long as the catalogue.
const std::vector<ItemRow>& InformationCatalogue::rows(const Node& node) const
{
    static const std::vector<ItemRow> kNone;
    const int position = layout_.position(node);
    return position < 0 ? kNone : rows_[static_cast<std::size_t>(position)];
}

std::vector<InfoRow> InformationCatalogue::nodeTree(const Node& node) const
{
    std::vector<InfoRow> tree;
    for (const ItemRow& item : rows(node)) {
        if (item.placement == ItemRow::Placement::NodeLinks) {
            // Link rows go straight into the top level of the tree, with no heading row above
            // them; a node without links adds nothing.
            tree.insert(tree.end(), item.links.begin(), item.links.end());
            continue;
        }
        InfoRow& row = tree.emplace_back();
        row.label = item.description;
        if (item.placement == ItemRow::Placement::General && !layout_.multiCore()) {
            // A node without processors has no front element, so its value is left empty.
            if (!item.cores.empty()) row.value = item.cores.front().value;
            continue;
        }
        for (const CoreValue& core : item.cores) row.children.push_back({core.label, core.value, {}});
    }
    return tree;
}

std::vector<InfoRow> InformationCatalogue::consolidatedTree() const
{
    // Every node has the same rows in the same order: one consolidated row for each, holding
    // every node's cores; the link rows have one consolidated row per node.
    std::vector<InfoRow> tree;
    if (rows_.empty()) return tree;
    const std::vector<ItemRow>& first = rows_.front();
    // The first node's rows set the pattern, and the same index is then read in every node. With
    // two nodes of four cores, an ordinary item becomes one row with eight children, node by node,
    // while the link item becomes two rows. at() throws if a node's list is shorter than the first
    // one's.
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i].placement == ItemRow::Placement::NodeLinks) {
            for (const std::vector<ItemRow>& nodeRows : rows_)
                tree.push_back({nodeRows.at(i).consolidatedText(), QString(), nodeRows.at(i).links});
            continue;
        }
        InfoRow row{first[i].consolidatedText(), QString(), {}};
        for (const std::vector<ItemRow>& nodeRows : rows_)
            for (const CoreValue& core : nodeRows.at(i).cores)
                row.children.push_back({core.consolidatedLabel, core.value, {}});
        tree.push_back(std::move(row));
    }
    return tree;
}

// Lines are appended node by node, then item by item, so each processor's text follows the order
// of the rows. Values without a report line, such as the max speed, are passed over.
void InformationCatalogue::fileReport(ReportStore& report) const
{
    for (const std::vector<ItemRow>& nodeRows : rows_)
        for (const ItemRow& item : nodeRows)
            for (const CoreValue& core : item.cores)
                if (!core.reportLine.isEmpty()) report.append(*core.cpu, core.reportLine);
}
