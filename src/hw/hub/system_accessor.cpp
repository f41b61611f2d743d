/*
 * Keeps the per-CPU register accessors in one table per kind and builds the P-state objects that
 * match the processor family. The tables start empty and are filled by the create calls; the
 * P-state factories depend on the CPUID table, since the family is read through the first CPU's
 * accessor. The PCI device list is built separately, on first request.
 */
#include "hw/hub/system_accessor.h"

#include "cpu/CPUFeatures.h"
#include "cpu/CPUTopology.h"
#include "hw/APIC_win.h"
#include "hw/CPUID_win.h"
#include "hw/IO_win.h"
#include "hw/MMIO_win.h"
#include "hw/MSR_win.h"
#include "hw/Memory_win.h"

SystemAccessor::SystemAccessor(const CPUTopology* topology, PCI* pci) : pci(pci), topology(topology) {}

SystemAccessor::~SystemAccessor()
{
    // Table by table in field order, each in ascending APIC ID.
    const auto destroy = [](auto& table) {
        // Resetting entry by entry fixes the destruction order, which clear() alone does not
        // promise.
        for (auto& entry : table) entry.second.reset();
        table.clear();
    };
    destroy(msrs);
    destroy(cpuids);
    destroy(ios);
    destroy(memories);
    destroy(mmios);
    destroy(apics);
}

template <class Implementation, class Accessor>
void SystemAccessor::fill(Table<Accessor>& table)
{
    if (!topology) return;
    // The accessor is constructed before table[*cpu] inserts its key, so a throwing constructor
    // leaves no null entry. Filling again replaces existing accessors and invalidates pointers
    // handed out earlier.
    for (const CPU* cpu : topology->cpus) table[*cpu] = std::make_unique<Implementation>(cpu);
}

void SystemAccessor::createAPICAccessors()
{
    fill<APIC_win>(apics);
}
void SystemAccessor::createCPUIDAccessors()
{
    fill<CPUID_win>(cpuids);
}
void SystemAccessor::createIOAccessors()
{
    fill<IO_win>(ios);
}
void SystemAccessor::createMemoryAccessors()
{
    fill<Memory_win>(memories);
}
void SystemAccessor::createMMIOAccessors()
{
    fill<MMIO_win>(mmios);
}
void SystemAccessor::createMSRAccessors()
{
    fill<MSR_win>(msrs);
}

// References from getPCIDeviceList() dangle after this call, even when the same accessor is set
// again.
void SystemAccessor::setPCI(PCI* pci)
{
    this->pci = pci;
    pciDevices.reset();
}

const PCIDeviceList& SystemAccessor::getPCIDeviceList()
{
    // An empty list made without an accessor is kept as well, until setPCI() drops it.
    if (!pciDevices)
        pciDevices = pci ? std::make_unique<PCIDeviceList>(*pci) : std::make_unique<PCIDeviceList>();
    return *pciDevices;
}

FidVidChanger* SystemAccessor::getFidVidChanger(const CPU& cpu) const
{
    const auto found = fidVidChangers.find(cpu);
    return found == fidVidChangers.end() ? nullptr : found->second;
}

// family is written only when the result is true.
bool SystemAccessor::firstFamily(CPUFeatures::Family& family) const
{
    // Without a CPU or its CPUID accessor there is no family to ask a factory for.
    if (!topology || topology->cpus.empty()) return false;
    CPUID* cpuid = getCPUID(*topology->cpus.front());
    if (!cpuid) return false;
    family = CPUFeatures(*cpuid).getFamilyId();
    return true;
}

std::unique_ptr<PState::PStateList> SystemAccessor::createPStateList()
{
    CPUFeatures::Family family{};
    if (!firstFamily(family)) return nullptr;
    return PStateListFactory::make(family, this);
}

std::unique_ptr<PStateTable::PStateTableList> SystemAccessor::createPStateTableList(
    PStateTableListFactoryParam param)
{
    CPUFeatures::Family family{};
    if (!firstFamily(family)) return nullptr;
    // The factory gets the address of this call's own copy of param, which is valid only until the
    // function returns.
    return PStateTableListFactory::make(family, &param);
}

std::unique_ptr<PStateTransitioner> SystemAccessor::createPStateTransitioner()
{
    CPUFeatures::Family family{};
    if (!firstFamily(family)) return nullptr;
    return PStateTransitionerFactory::make(family, this);
}
