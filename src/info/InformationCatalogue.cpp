#include "info/InformationCatalogue.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

#include "cpu/CPUFeatures.h"
#include "hw/hub/system_accessor.h"
#include "info/ItemTable.h"
#include "info/PrintableText.h"
#include "info/ProcessorLayout.h"
#include "info/ReportStore.h"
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

const char kProcessorName[] = QT_TRANSLATE_NOOP("InformationCatalogue", "Processor Name");
const char kSpeedTide[] = QT_TRANSLATE_NOOP("InformationCatalogue", "QVR SpeedTide!(tm) Capable ");
const char kNotAvailable[] = QT_TRANSLATE_NOOP("InformationCatalogue", "Not Available");

QString translated(const char* text)
{
    return QCoreApplication::translate("InformationCatalogue", text);
}

}  // namespace

InformationCatalogue::InformationCatalogue(SystemInfoProvider& provider, const ProcessorLayout& layout)
    : provider_(provider), layout_(layout)
{
    int runningNode = 0;
    for (const Node* node : layout_.nodes()) rows_.push_back(buildRows(*node, runningNode++));
}

std::vector<ItemRow> InformationCatalogue::buildRows(const Node& node, int runningNode)
{
    std::vector<ItemRow> rows;
    rows.push_back(processorNameRow(node));
    // Here follow the current speed and the max (or startup) speed, which come with the speed rows.
    for (const InfoItem number : kIdentificationFeatureAndCacheItems)
        rows.push_back(numberedItemRow(node, runningNode, *itemSpec(number)));
    if (hasL3Row()) rows.push_back(numberedItemRow(node, runningNode, *itemSpec(ItemL3Cache)));
    rows.push_back(speedTideRow(node));
    // Here follow DIMM ECC, the memory bus speed, the HyperTransport links and the TLB workaround,
    // which come with the memory and link rows.
    return rows;
}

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
    const bool applicable = provider_.isItemApplicable(item.number);
    for (CoreValue& core : row.cores) {
        if (!applicable) {
            core.value = translated(kNotAvailable);
            continue;
        }
        core.value = item.decode(provider_, {provider_.cpuIndex(*core.cpu), runningNode});
        core.reportLine = ReportStore::line(row.description, core.value);
    }
    return row;
}

ItemRow InformationCatalogue::speedTideRow(const Node& node) const
{
    ItemRow row = emptyRow(node, ItemRow::kUnnumbered, kSpeedTide);
    for (CoreValue& core : row.cores) {
        CPUID* cpuid = provider_.hub->getCPUID(*core.cpu);
        core.value = yesNoText(cpuid && CPUFeatures(*cpuid).isSpeedTideSupported());
    }
    return row;
}

bool InformationCatalogue::hasL3Row() const
{
    if (!provider_.features || provider_.features->getFamily() != kFamily10h) return true;
    const unsigned model = provider_.features->getModel();
    return std::find(std::begin(kModelsWithoutL3), std::end(kModelsWithoutL3), model) ==
           std::end(kModelsWithoutL3);
}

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
        InfoRow& row = tree.emplace_back();
        row.label = item.description;
        if (!layout_.multiCore()) {
            if (!item.cores.empty()) row.value = item.cores.front().value;
            continue;
        }
        for (const CoreValue& core : item.cores) row.children.push_back({core.label, core.value, {}});
    }
    return tree;
}

std::vector<InfoRow> InformationCatalogue::consolidatedTree() const
{
    // Every node has the same rows in the same order: one consolidated row for each.
    std::vector<InfoRow> tree;
    if (rows_.empty()) return tree;
    for (const ItemRow& item : rows_.front()) tree.push_back({item.description, QString(), {}});
    for (const std::vector<ItemRow>& nodeRows : rows_)
        for (std::size_t i = 0; i < nodeRows.size() && i < tree.size(); ++i)
            for (const CoreValue& core : nodeRows[i].cores)
                tree[i].children.push_back({core.consolidatedLabel, core.value, {}});
    return tree;
}

void InformationCatalogue::fileReport(ReportStore& report) const
{
    for (const std::vector<ItemRow>& nodeRows : rows_)
        for (const ItemRow& item : nodeRows)
            for (const CoreValue& core : item.cores)
                if (!core.reportLine.isEmpty()) report.append(*core.cpu, core.reportLine);
}
