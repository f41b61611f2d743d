#pragma once

#include <map>
#include <memory>

#include "hw/CPU.h"
#include "hw/accessors.h"
#include "hw/hub/PCIDeviceList.h"
#include "pstate/interface/factories.h"

class CPUTopology;

// A family 0Fh FID/VID change accessor. Nothing makes one: the hub's table of them stays
// empty, and a consumer takes the empty answer to mean that no transition is possible.
class FidVidChanger;

// The one object through which every component reaches the registers of a given logical
// processor: one accessor of each kind per CPU, keyed by APIC ID alone, plus the topology, the
// system's PCI accessor and the entry points of the family-keyed P-state factories.
class SystemAccessor {
public:
    // Neither the topology nor the PCI accessor is owned.
    explicit SystemAccessor(const CPUTopology* topology, PCI* pci = nullptr);
    SystemAccessor(const SystemAccessor&) = delete;
    SystemAccessor& operator=(const SystemAccessor&) = delete;
    ~SystemAccessor();

    // Each makes one driver-backed accessor per CPU of the topology. A constructor that throws
    // leaves the fill at once; what was made before stays owned by the hub.
    void createAPICAccessors();
    void createCPUIDAccessors();
    void createIOAccessors();
    void createMemoryAccessors();
    void createMMIOAccessors();
    void createMSRAccessors();

    // Replacing the PCI accessor drops the list of functions found through the old one.
    void setPCI(PCI* pci);
    PCI* getPCI() const { return pci; }
    // Every PCI function present, scanned through the PCI accessor on first use and kept for
    // the whole run, so that its users (HyperTransport links, SMBus probing, the information
    // provider) share one scan. Empty without a PCI accessor.
    const PCIDeviceList& getPCIDeviceList();
    const CPUTopology* getTopology() const { return topology; }

    // Lookups by the CPU's apicId; none when the CPU has no accessor of that kind.
    MSR* getMSR(const CPU& cpu) const { return find(msrs, cpu); }
    CPUID* getCPUID(const CPU& cpu) const { return find(cpuids, cpu); }
    IO* getIO(const CPU& cpu) const { return find(ios, cpu); }
    Memory* getMemory(const CPU& cpu) const { return find(memories, cpu); }
    MMIO* getMMIO(const CPU& cpu) const { return find(mmios, cpu); }
    APIC* getAPIC(const CPU& cpu) const { return find(apics, cpu); }
    FidVidChanger* getFidVidChanger(const CPU& cpu) const;

    // The products of the factory registered for the family of the first CPU, which stands for
    // the whole system; none when no factory is registered for it. The caller owns them.
    std::unique_ptr<PState::PStateList> createPStateList();
    std::unique_ptr<PStateTable::PStateTableList> createPStateTableList(PStateTableListFactoryParam param);
    std::unique_ptr<PStateTransitioner> createPStateTransitioner();

private:
    // CPU orders by apicId alone, so records that differ elsewhere are the same key.
    template <class Accessor>
    using Table = std::map<CPU, std::unique_ptr<Accessor>>;

    template <class Accessor>
    static Accessor* find(const Table<Accessor>& table, const CPU& cpu)
    {
        const auto found = table.find(cpu);
        return found == table.end() ? nullptr : found->second.get();
    }

    template <class Implementation, class Accessor>
    void fill(Table<Accessor>& table);

    // Whether the family of the first CPU can be asked at all.
    bool firstFamily(CPUFeatures::Family& family) const;

    PCI* pci;
    const CPUTopology* topology;
    Table<MSR> msrs;
    Table<CPUID> cpuids;
    Table<IO> ios;
    Table<Memory> memories;
    Table<MMIO> mmios;
    Table<APIC> apics;
    std::map<CPU, FidVidChanger*> fidVidChangers;  // never filled
    std::unique_ptr<PCIDeviceList> pciDevices;     // made on first use
};
