#include <cstdint>
#include <memory>

#include "base/Bits.h"
#include "base/Halves.h"
#include "cpu/CPUFeatures.h"
#include "cpu/CPUTopology.h"
#include "hw/CPUID_win.h"
#include "hw/MSR_win.h"
#include "hw/PCI_win.h"
#include "hw/regs/msr.h"
#include "hw/regs/northbridge.h"
#include "platform/Platform.h"

namespace {

constexpr std::uint32_t kLeafFeatures = 0x00000001;      // EBX[31:24]: initial APIC ID
constexpr std::uint32_t kLeafAddressSizes = 0x80000008;  // ECX[7:0]: cores - 1, ECX[15:12]: core-ID size

// F3x68, of function 3 like F3xE8: bits 18:17 both set mean 8-bit APIC IDs.
constexpr std::uint32_t kF3x68 = 0x68;
constexpr base::BitField kApicIdWidth{18, 17};

// Processor numbers beyond this cannot be expressed in an affinity mask.
constexpr int kAffinityBits = 64;

enum class Rule { A, B, C, D, E };

struct FamilyRule {
    CPUFeatures::Family family;
    Rule rule;
};

// Families not listed use rule E.
constexpr FamilyRule kFamilyRules[] = {
    {CPUFeatures::Family06h, Rule::A}, {CPUFeatures::Family0Fh, Rule::B}, {CPUFeatures::Family10h, Rule::C},
    {CPUFeatures::Family15h, Rule::C}, {CPUFeatures::Family11h, Rule::D}, {CPUFeatures::Family12h, Rule::D},
    {CPUFeatures::Family14h, Rule::D},
};

Rule ruleFor(CPUFeatures::Family family)
{
    for (const FamilyRule& entry : kFamilyRules)
        if (entry.family == family) return entry.rule;
    return Rule::E;
}

// A register of function 3 (F3x68, F3xE8) of a node's northbridge; zero when it cannot be read.
std::uint32_t readNorthbridge(PCI& pci, int node, std::uint32_t offset)
{
    std::uint32_t value = 0;
    pci.read32(regs::Northbridge::kBus, regs::Northbridge::device(node), regs::F3xE8::kFunction, offset,
               value);
    return value;
}

// APIC width W: 8 or 4 bits.
int apicWidth(PCI& pci)
{
    return base::bits(readNorthbridge(pci, 0, kF3x68), kApicIdWidth) == 3 ? 8 : 4;
}

// Low-core-bits flag L.
bool lowCoreBits(MSR& msr)
{
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    msr.read(regs::NbCfg::kNumber, high, low, 1, 0);
    return base::bit(base::joinHalves(high, low), regs::NbCfg::kLowCoreBits);
}

// ECX of CPUID 8000_0008 as the CPU itself reports it.
std::uint32_t addressSizesEcx(CPUID& cpuid, const CPU& cpu)
{
    cpuid.bindProcessor(&cpu);
    CPUIDResult result;
    cpuid.execute(kLeafAddressSizes, result);
    cpuid.bindProcessor(nullptr);
    return result.ecx;
}

struct CoreAndNode {
    int core = 0;
    int node = 0;
};

// Splits an APIC ID of width W into the core (S bits) and the node number. With L set the core
// is in the low bits; with it clear, in the high bits of the W-bit ID.
CoreAndNode splitApicId(int apicId, int width, int coreBits, bool lowCore)
{
    if (lowCore) return {apicId & ((1 << coreBits) - 1), apicId >> coreBits};
    // A core-ID size wider than the APIC ID would shift by a negative count; the whole ID is
    // then the core.
    if (coreBits > width) coreBits = width;
    const int nodeBits = width - coreBits;
    return {(apicId >> nodeBits) & ((1 << coreBits) - 1), apicId & ((1 << nodeBits) - 1)};
}

using Placement = CPUTopology::Placement;

Placement packageIsNode(CoreAndNode split)
{
    return {split.core, split.node, 0, split.node};
}

Placement ruleA(const CPU& cpu)
{
    return {0, cpu.apicId, 0, cpu.apicId};
}

Placement ruleB(const CPU& cpu, CPUID& cpuid, PCI& pci, MSR& msr)
{
    const int width = apicWidth(pci);
    // Before revision F the core always sits in the low bits and the MSR is not consulted.
    constexpr int kRevisionF = 5;
    const bool lowCore = CPUFeatures(cpuid).getRevision() < kRevisionF || lowCoreBits(msr);
    const int coreBits = base::bits(addressSizesEcx(cpuid, cpu), 7, 0) != 0 ? 1 : 0;
    return packageIsNode(splitApicId(cpu.apicId, width, coreBits, lowCore));
}

Placement ruleC(const CPU& cpu, CPUID& cpuid, PCI& pci, MSR& msr)
{
    const int width = apicWidth(pci);
    const bool multiNode = base::bit(readNorthbridge(pci, 0, regs::F3xE8::kOffset), regs::F3xE8::kMultiNode);
    const bool lowCore = lowCoreBits(msr);
    const std::uint32_t ecx = addressSizesEcx(cpuid, cpu);
    const int coreBits = static_cast<int>(base::bits(ecx, 15, 12));
    const int coreCount = static_cast<int>(base::bits(ecx, 7, 0)) + 1;
    Placement placement = packageIsNode(splitApicId(cpu.apicId, width, coreBits, lowCore));
    if (!multiNode) return placement;

    // Two nodes share the package: the first half of the cores belongs to node D of the pair
    // (as the package's first northbridge reports it), the second half to its partner.
    const int package = placement.package;
    int pairMember = static_cast<int>(
        base::bits(readNorthbridge(pci, 2 * package, regs::F3xE8::kOffset), regs::F3xE8::kInternalNode));
    const int coresPerNode = coreCount / 2;
    if (placement.core >= coresPerNode) pairMember = pairMember == 0 ? 1 : 0;
    placement.node = (package << 1) | pairMember;
    placement.internalNode = static_cast<int>(
        base::bits(readNorthbridge(pci, placement.node, regs::F3xE8::kOffset), regs::F3xE8::kInternalNode));
    // A multi-node part reporting a single core would divide by zero.
    if (coresPerNode > 0) placement.core %= coresPerNode;
    return placement;
}

Placement ruleD(const CPU& cpu, CPUID& cpuid)
{
    const int coreBits = static_cast<int>(base::bits(addressSizesEcx(cpuid, cpu), 15, 12));
    return {cpu.apicId & ((1 << coreBits) - 1), 0, 0, 0};
}

Placement ruleE(const CPU& cpu, CPUID& cpuid, PCI& pci, MSR& msr)
{
    const int width = apicWidth(pci);
    const bool lowCore = lowCoreBits(msr);
    const std::uint32_t ecx = addressSizesEcx(cpuid, cpu);
    int coreBits = static_cast<int>(base::bits(ecx, 15, 12));
    if (coreBits == 0 && base::bits(ecx, 7, 0) != 0) coreBits = 1;
    return packageIsNode(splitApicId(cpu.apicId, width, coreBits, lowCore));
}

// Decodes one CPU with accessors of its own, made fresh and dropped when the CPU is done.
Placement decode(Rule rule, const CPU& cpu)
{
    if (rule == Rule::A) return ruleA(cpu);
    CPUID_win cpuid;
    PCI_win pci;
    if (rule == Rule::D) return ruleD(cpu, cpuid);
    MSR_win msr;
    switch (rule) {
        case Rule::B:
            return ruleB(cpu, cpuid, pci, msr);
        case Rule::C:
            return ruleC(cpu, cpuid, pci, msr);
        default:
            return ruleE(cpu, cpuid, pci, msr);
    }
}

}  // namespace

CPUTopologyQVR::CPUTopologyQVR()
{
    // Needs no driver; runs unbound for the family, bound for the per-processor queries.
    CPUID_win cpuid;
    const Rule rule = ruleFor(CPUFeatures(cpuid).getFamilyId());
    const unsigned reported = platform::current().processorCount();

    // A processor the process may not run on cannot be bound and is skipped.
    for (int number = 0; cpus.size() < reported && number < kAffinityBits; ++number) {
        CPU probe;
        probe.number = number;
        cpuid.bindProcessor(&probe);
        CPUIDResult result;
        const bool reached = cpuid.execute(kLeafFeatures, result);
        cpuid.bindProcessor(nullptr);
        if (!reached) continue;
        probe.apicId = static_cast<int>(base::bits(result.ebx, 31, 24));
        adopt(std::make_unique<CPU>(probe));
    }

    sortCPUs();
    for (CPU* cpu : cpus) place(*cpu, decode(rule, *cpu));
    sortTree();

    // The cores every package reports must add up to the processors the system reports. An
    // empty tree is never valid: everyone else starts from the first CPU.
    unsigned reportedCores = 0;
    for (const Package* package : packages) {
        const std::uint32_t ecx = addressSizesEcx(cpuid, *package->nodes.front()->cpus.front());
        reportedCores += base::bits(ecx, 7, 0) + 1;
    }
    valid = !cpus.empty() && reportedCores == reported;
}
