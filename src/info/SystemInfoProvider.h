#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "cpu/CPUFeatures.h"
#include "hw/accessors.h"
#include "info/FeatureQueries.h"
#include "info/HTNodeInfo.h"
#include "pstate/interface/factories.h"

class CPUTopology;
class HTControl;
class HTInfo;
struct HTLink;
class PCIExtHelper;
class SystemAccessor;
struct CPU;

// The one object through which the faces of the tool (the window, the console and the report)
// reach the hardware. Made once, from the hub, right after start-up built the hardware objects;
// it picks out the first processor's accessors and identification and the P-state objects of
// the processor family, and answers the start-up checks, counts, per-processor feature queries
// and the texts the faces show.
//
// Processors are named by their position in the topology's CPU list, never by operating-system
// number. Reads of a processor go through the hub's own accessor of that processor.
class SystemInfoProvider {
public:
    // The single provider. The first call makes it from the hub; later calls return it and
    // ignore the argument. None before the first call with a hub.
    static SystemInfoProvider* getInstance(SystemAccessor* hub = nullptr);
    // Destroys the provider; the next getInstance makes a new one.
    static void releaseInstance();

    SystemInfoProvider(const SystemInfoProvider&) = delete;
    SystemInfoProvider& operator=(const SystemInfoProvider&) = delete;

    // The start-up checks, on the first processor.
    bool isCPUIDSupported() const;
    bool isQVR() const;
    CPUFeatures::Family getFamilyId() const;

    int nodeCount() const;
    int packageCount() const;
    int cpuCount() const;
    // The position of a CPU of the topology in its CPU list; -1 for any other.
    int cpuIndex(const CPU& cpu) const;

    // Bit `bit` (0 to 31) of the low half of the MSR, read on the CPU at that position. False
    // when the CPU has no MSR accessor, the read fails or the bit is outside the low half.
    bool msrBit(std::uint32_t msrNumber, int bit, int cpu) const;
    // Whether the family 10h TLB workaround is on for the CPU at that position: HWCR bit 3 and
    // BU_CFG bit 1 both set. False when either cannot be read.
    bool tlbWorkaroundEnabled(int cpu) const;

    // The first processor's name as it stores it (untrimmed), control characters shown as '.'.
    QString processorNameText() const;

    // A speed text "N MHz" rounded to the nearest mark of its hundred; "0 MHz" when no number.
    QString roundSpeedText(const QString& speed) const;
    // Whether an information item (InfoItem) applies to this processor's family and revision.
    bool isItemApplicable(int item) const;
    // Whether node `node`'s memory controller runs its DIMMs with ECC: "yes" or "no".
    QString dimmEccText(int node) const;
    // The memory clock of node `node`, "N MHz" or "reserved"; notes a DDR3 controller.
    QString memoryClockText(int node);

    // Speeds of the CPU at position `cpu` (the first CPU by default), "N MHz"; "0 MHz" where the
    // family has no P-state model, the CPU has no P-state object or its registers cannot be
    // read. The current speed is read now, through the hub's accessors of that CPU; the maximum
    // comes from the CPU's P-state table; the startup speed is the start FID's frequency on
    // family 0Fh and the current speed on families 10h and 11h.
    QString currentSpeedText(int cpu = 0);
    QString maxSpeedText(int cpu = 0) const;
    QString startupSpeedText(int cpu = 0);

    // The HyperTransport links of processor node `nodeNumber`; none when the node has no active
    // link (such a node has no entry, so entries are never looked up by position).
    const HTNodeInfo* htNode(int nodeNumber) const;

    // Borrowed from the hub: the first CPU's accessors, the PCI route, the topology.
    SystemAccessor* hub = nullptr;
    const CPUTopology* topology = nullptr;
    const CPU* firstCpu = nullptr;
    CPUID* cpuid = nullptr;
    MSR* msr = nullptr;
    IO* io = nullptr;
    PCI* pci = nullptr;

    // Owned.
    std::unique_ptr<CPUFeatures> features;  // identification of the first CPU
    std::unique_ptr<FeatureQueries> featureQueries;
    // The P-state products of the hub's family factories; each may be absent.
    std::unique_ptr<PStateTable::PStateTableList> pstateTables;
    std::unique_ptr<PStateTransitioner> transitioner;
    std::unique_ptr<PState::PStateList> pstates;
    // Extended configuration access of its own, switched to the port route; absent when it
    // could not be built.
    std::unique_ptr<PCIExtHelper> pciExt;

    // Set once a memory clock query met a DDR3 controller.
    bool ddr3Detected = false;

    // One entry per processor node with active HyperTransport links, in node order; gathered
    // once, at construction.
    std::vector<HTNodeInfo> htNodes;

private:
    explicit SystemInfoProvider(SystemAccessor& hub);
    ~SystemInfoProvider();

    // Whether the family has P-state models (families 0Fh, 10h and 11h).
    bool hasPStateModel() const;
    // The CPU's current-state object filled with its present point; none when it cannot be.
    const PState* currentState(int cpu);
    const PStateTable* table(int cpu) const;

    void gatherHyperTransport();
    HTLinkInfo linkInfo(const HTLink& link, const HTControl& control, const HTInfo& decoder);

    // Node `node`'s northbridge register; 0 when it cannot be read.
    std::uint32_t northbridgeRegister(int node, std::uint32_t function, std::uint32_t offset) const;
};
