/*
 * Supplies the processor information, asked for by CPU position or node number. The constructor
 * takes the accessors, P-state objects and tables from the hub and decodes the HyperTransport
 * links into htNodes; current speeds, MSR bits and northbridge registers are read when asked for.
 * Speed texts build on currentState and table, memory texts on northbridgeRegister. Where an
 * object is missing or a read fails, the methods fall back to zero, false, null or an empty text.
 * The first getInstance call that passes a hub creates the single object, and releaseInstance ends
 * it.
 */
#include "info/SystemInfoProvider.h"

#include <algorithm>
#include <exception>
#include <tuple>

#include "base/Bits.h"
#include "cpu/CPUTopology.h"
#include "ht/HTControl.h"
#include "ht/HTInfo.h"
#include "ht/HTLinkList.h"
#include "hw/hub/PCIExtHelper.h"
#include "hw/hub/system_accessor.h"
#include "hw/regs/msr.h"
#include "hw/regs/northbridge.h"
#include "info/ItemApplicability.h"
#include "info/MemoryClock.h"
#include "info/ProcessorRegisters.h"
#include "info/SpeedRounding.h"
#include "pstate/tables/PStateTableFam0F.h"

namespace {

// The single provider. A plain pointer rather than a static owner: a start that ends on a
// failed check leaves it to the end of the process, and nothing of it may run at static exit,
// when the hardware objects it borrows are gone.
SystemInfoProvider* instance = nullptr;

// speedText appends this and roundSpeedText strips it, so both must keep using the same text,
// blank included.
constexpr char kMHz[] = " MHz";

QString speedText(unsigned mhz)
{
    return QString::number(mhz) + QLatin1String(kMHz);
}

}  // namespace

// The hub matters only to the call that creates the provider; later calls may pass null or another
// hub and get the existing object. Null comes back as long as no hub has been given.
SystemInfoProvider* SystemInfoProvider::getInstance(SystemAccessor* hub)
{
    if (!instance && hub) instance = new SystemInfoProvider(*hub);
    return instance;
}

// Pointers handed out by getInstance are invalid afterwards. Clearing the variable makes a second
// call do nothing and lets a later getInstance with a hub build a new provider.
void SystemInfoProvider::releaseInstance()
{
    delete instance;
    instance = nullptr;
}

SystemInfoProvider::SystemInfoProvider(SystemAccessor& hub) : hub(&hub)
{
    topology = hub.getTopology();
    pci = hub.getPCI();
    if (topology && !topology->cpus.empty()) firstCpu = topology->cpus.front();
    if (firstCpu) {
        cpuid = hub.getCPUID(*firstCpu);
        msr = hub.getMSR(*firstCpu);
        io = hub.getIO(*firstCpu);
    }

    // Built from the first CPU alone, so family, revision and name are that CPU's and stand for
    // the whole system.
    if (cpuid) features = std::make_unique<CPUFeatures>(*cpuid, firstCpu, pci);
    featureQueries = std::make_unique<FeatureQueries>(hub);

    pstateTables = hub.createPStateTableList({&hub, 0, false, true});
    transitioner = hub.createPStateTransitioner();
    pstates = hub.createPStateList();

    // Extended configuration registers (the links' extended control) are read through a helper
    // of the provider's own on the port route, which enables extended port addressing on every
    // processor. Without one those registers read as zero.
    try {
        pciExt = std::make_unique<PCIExtHelper>(hub, PCIExtHelper::kAutomatic);
        pciExt->setAccessType(PCIExtHelper::kPort);
    } catch (const std::exception&) {
        // If setAccessType is what throws, the helper already exists; dropping it leaves a null
        // pciExt as the one sign that linkInfo tests.
        pciExt.reset();
    }

    // Must follow the set-up of pci and pciExt, because the links are read through both.
    gatherHyperTransport();
}

// Without PCI access htNodes gets no entries, and htNode then answers null. The control, list and
// decoder objects live only for this call, so whatever is needed later has to be stored in
// HTNodeInfo here.
void SystemInfoProvider::gatherHyperTransport()
{
    if (!pci) return;
    // Over the hub's list of PCI functions, so that the run scans the PCI space once.
    const HTControl control(*pci);
    const HTLinkList links(*pci, &hub->getPCIDeviceList());
    const HTInfo decoder(links, control);
    for (const HTDevice& device : links) {
        if (!device.isProcessor()) continue;  // chipset links are not the processors'
        HTNodeInfo& node = htNodes.emplace_back();
        node.nodeNumber = device.nodeNumber();
        node.linkCount = static_cast<std::int32_t>(device.links().size());
        for (const HTLink& link : device.links()) node.links.push_back(linkInfo(link, control, decoder));
    }
    // Processors of different kinds list apart; the table follows the node numbers.
    std::stable_sort(htNodes.begin(), htNodes.end(),
                     [](const HTNodeInfo& a, const HTNodeInfo& b) { return a.nodeNumber < b.nodeNumber; });
}

HTLinkInfo SystemInfoProvider::linkInfo(const HTLink& link, const HTControl& control, const HTInfo& decoder)
{
    // Processor links 0 to 3 each have an extended control register.
    constexpr int kLinksWithExtendedControl = 4;
    HTLinkInfo info;
    info.linkControl = control.readLinkControl(link);
    info.linkFrequencyRegister = control.readLinkFrequency(link);
    std::tie(info.widthIn, info.widthOut) = decoder.linkWidths(link);
    info.linkIndex = link.index();
    info.frequency = decoder.linkFrequency(link);
    info.capabilityOffset = link.capabilityOffset;
    info.registerBase = link.registerBase;
    info.slaveInterface = link.slaveInterface;
    // Without the helper, for a link index outside 0 to 3, or after a failed read, extendedControl
    // and ganged keep the defaults of HTLinkInfo. The index is tested before the call because it
    // selects the register offset.
    std::uint32_t extended = 0;
    if (pciExt && info.linkIndex >= 0 && info.linkIndex < kLinksWithExtendedControl &&
        pciExt->readConfig(0, link.device->bus, link.device->device, link.device->function,
                           regs::F0x170::offset(info.linkIndex), extended)) {
        info.extendedControl = extended;
        info.ganged = base::bit(extended, regs::F0x170::kGanged);
    }
    return info;
}

// Searches by the number the node carries, not by its place in the table. The pointer leads into
// htNodes and must not outlive the provider.
const HTNodeInfo* SystemInfoProvider::htNode(int nodeNumber) const
{
    const auto found = std::find_if(htNodes.begin(), htNodes.end(),
                                    [&](const HTNodeInfo& node) { return node.nodeNumber == nodeNumber; });
    return found == htNodes.end() ? nullptr : &*found;
}

// Destroying a unique_ptr member needs the complete type, which the headers included here supply.
SystemInfoProvider::~SystemInfoProvider() = default;

bool SystemInfoProvider::isCPUIDSupported() const
{
    return cpuid && cpuid->isSupported();
}

bool SystemInfoProvider::isQVR() const
{
    return features && features->isQVR();
}

CPUFeatures::Family SystemInfoProvider::getFamilyId() const
{
    return features ? features->getFamilyId() : CPUFeatures::FamilyUnknown;
}

int SystemInfoProvider::nodeCount() const
{
    return topology ? static_cast<int>(topology->nodes.size()) : 0;
}

int SystemInfoProvider::packageCount() const
{
    return topology ? static_cast<int>(topology->packages.size()) : 0;
}

int SystemInfoProvider::cpuCount() const
{
    return topology ? static_cast<int>(topology->cpus.size()) : 0;
}

int SystemInfoProvider::cpuIndex(const CPU& cpu) const
{
    return topology ? processor_registers::indexOf(*topology, cpu) : -1;
}

bool SystemInfoProvider::msrBit(std::uint32_t msrNumber, int bit, int cpu) const
{
    if (!topology) return false;
    // A position outside the list becomes a null CPU, for which lowMsrBit answers false, so it
    // needs no test here.
    return processor_registers::lowMsrBit(*hub, processor_registers::cpuAt(*topology, cpu), msrNumber, bit);
}

bool SystemInfoProvider::tlbWorkaroundEnabled(int cpu) const
{
    // Both bits must be set; if the first is clear or cannot be read, the second MSR is not read
    // at all.
    return msrBit(regs::Hwcr::kNumber, regs::Hwcr::kTlbWorkaround, cpu) &&
           msrBit(regs::BuCfg::kNumber, regs::BuCfg::kTlbWorkaround, cpu);
}

QString SystemInfoProvider::processorNameText() const
{
    if (!features) return QString();
    char name[CPUFeatures::kBrandStringBufferSize] = {};
    features->getBrandString(name);
    QString text = QString::fromLatin1(name);
    for (QChar& c : text) {
        const char16_t code = c.unicode();
        // Latin-1 decoding gives each character the value of its byte, so these ranges cover the
        // raw control bytes, as in printableText.
        if (code < 0x20 || (code >= 0x7F && code < 0xA0)) c = QLatin1Char('.');
    }
    return text;
}

// Strips the unit, rounds the number and adds the unit again: "2329 MHz" becomes "2333 MHz", or
// "2300 MHz" on family 0Fh. Text that is no number counts as 0 and gives "0 MHz".
QString SystemInfoProvider::roundSpeedText(const QString& speed) const
{
    QString number = speed;
    number.remove(QLatin1String(kMHz));
    bool ok = false;
    const unsigned mhz = number.toUInt(&ok);
    const bool wholeHundreds = getFamilyId() == CPUFeatures::Family0Fh;
    return speedText(roundSpeed(ok ? mhz : 0, wholeHundreds));
}

// On other families currentState and table return null, so the speed texts read "0 MHz".
bool SystemInfoProvider::hasPStateModel() const
{
    const CPUFeatures::Family family = getFamilyId();
    return family == CPUFeatures::Family0Fh || family == CPUFeatures::Family10h ||
           family == CPUFeatures::Family11h;
}

const PState* SystemInfoProvider::currentState(int cpu)
{
    const CPU* processor = topology ? processor_registers::cpuAt(*topology, cpu) : nullptr;
    if (!hasPStateModel() || !processor || !pstates || !transitioner) return nullptr;
    // The transitioner reads through the hub's accessors of the state's own CPU.
    PState* state = findState(*pstates, *processor);
    // Returns the entry found in pstates only when the read succeeded, so an old value is not
    // passed off as current.
    return state && transitioner->readCurrent(*state) ? state : nullptr;
}

const PStateTable* SystemInfoProvider::table(int cpu) const
{
    const CPU* processor = topology ? processor_registers::cpuAt(*topology, cpu) : nullptr;
    if (!hasPStateModel() || !processor || !pstateTables) return nullptr;
    return findTable(*pstateTables, *processor);
}

QString SystemInfoProvider::currentSpeedText(int cpu)
{
    const PState* state = currentState(cpu);
    return speedText(state ? state->getFrequency() : 0);
}

QString SystemInfoProvider::maxSpeedText(int cpu) const
{
    const PStateTable* limits = table(cpu);
    return speedText(limits ? limits->getMaxFrequency() : 0);
}

QString SystemInfoProvider::startupSpeedText(int cpu)
{
    if (getFamilyId() != CPUFeatures::Family0Fh) return currentSpeedText(cpu);
    // Family 0Fh: the start FID of the CPU's table, once its present point can be read.
    if (!currentState(cpu)) return speedText(0);
    // The start frequency belongs to the family 0Fh table class. A null from table stays null
    // through the cast and ends as "0 MHz".
    const auto* limits = dynamic_cast<const PStateTableFam0F*>(table(cpu));
    return speedText(limits ? limits->getStartFrequency() : 0);
}

bool SystemInfoProvider::isItemApplicable(int item) const
{
    // Without features the family is unknown and below each family a rule names: items with a rule
    // do not apply, the others still do.
    return isItemApplicableTo(item, getFamilyId(), features ? features->getRevision() : -1);
}

// Zero means either a failed read or a register that holds zero. The node number selects the PCI
// device, so a negative one is refused before the read.
std::uint32_t SystemInfoProvider::northbridgeRegister(int node, std::uint32_t function,
                                                      std::uint32_t offset) const
{
    std::uint32_t value = 0;
    if (!pci || node < 0 ||
        !pci->readConfig(regs::Northbridge::kBus, regs::Northbridge::device(node), function, offset, value))
        return 0;
    return value;
}

QString SystemInfoProvider::dimmEccText(int node) const
{
    const std::uint32_t dramConfigLow =
        northbridgeRegister(node, regs::F2x90::kFunction, regs::F2x90::kOffset);
    return QLatin1String(base::bit(dramConfigLow, regs::F2x90::kDimmEccEnable) ? "yes" : "no");
}

QString SystemInfoProvider::memoryClockText(int node)
{
    const std::uint32_t dramConfigHigh =
        northbridgeRegister(node, regs::F2x94::kFunction, regs::F2x94::kOffset);
    const unsigned memClk = base::bits(dramConfigHigh, regs::F2x94::kMemClkFreq);
    switch (getFamilyId()) {
        case CPUFeatures::Family11h:
            return memory_clock::family11h(
                memClk, northbridgeRegister(node, regs::F3xD4::kFunction, regs::F3xD4::kOffset));
        case CPUFeatures::Family10h: {
            const bool ddr3 = base::bit(dramConfigHigh, regs::F2x94::kDdr3Mode);
            // Set here and not cleared again, so one DDR3 node is enough whatever the later nodes
            // report. This side effect keeps the method from being const.
            if (ddr3) ddr3Detected = true;
            return memory_clock::family10h(memClk, ddr3);
        }
        case CPUFeatures::Family0Fh:
            return memory_clock::family0Fh(memClk);
        default:
            return QString();
    }
}
