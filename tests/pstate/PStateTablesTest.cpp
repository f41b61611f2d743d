#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "pstate/PStateFam0F.h"
#include "pstate/PStateRig.h"
#include "pstate/ShippedMachines.h"
#include "pstate/tables/PStateTableFam0F.h"
#include "pstate/tables/PStateTableFam10.h"
#include "pstate/tables/PStateTableFam11.h"
#include "support/Presets.h"

// The P-state table lists the hub's entry point makes, with the source each family's factory
// picks and its fall-back, on every running shipped machine. Expected states and limits are
// worked out in machines/README.md from the P-state MSRs (speed (CpuFid + 16) × 100 / 2^CpuDid,
// family 11h CpuFid + 8; 1.55 − 0.0125 × CpuVid), COFVID status (MaxCpuCof × 100, family 11h
// + 800; MaxVid, MinVid) and, on family 0Fh, the firmware words and FID/VID status (800 + 100 ×
// FID; 1.55 − 0.025 × VID, from revision F VIDs from 32 at 0.7625 − 0.0125 × (VID − 32)).
namespace {

using namespace pstatetest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kPSS = PStateTable::kPSS;
constexpr int kXPSS = PStateTable::kXPSS;
constexpr int kMSR = PStateTable::kMSR;
constexpr int kNorthbridge = PStateTable::kNorthbridge;
constexpr int kComputed = PStateTable::kComputed;
constexpr int kNoSource = PStateTable::kNoSource;

struct State {
    int number;  // -1 on family 0Fh
    unsigned mhz;
    double volts;
    bool enabled = true;
};
using States = std::vector<State>;

struct Limits {
    unsigned maxMhz;
    double maxVolts;
    double minVolts;
    unsigned startMhz = 0;  // family 0Fh only
};

struct MachineTables {
    std::vector<int> familySources;       // in the order the family falls back
    int providerSource;                   // picked with source 0, no source only, disabled included
    std::vector<int> givingSources;       // the family's sources that give tables on this machine
    std::vector<States> tables;           // each table's enabled states, in topology order
    States disabled;                      // what the register sources add with disabled states
    Limits limits;                        // the same on every CPU of these machines
    std::map<int, States> bySource = {};  // every table's states, where a source gives others
};

const std::vector<int> kHardwareSources = {kPSS, kXPSS, kMSR, kNorthbridge};
const std::vector<int> kFam0FSources = {kPSS, kXPSS, kComputed};

std::vector<States> repeat(const States& states, std::size_t count)
{
    return std::vector<States>(count, states);
}

// Family 10h P4 with an all-zero register: (0 + 16) × 100 MHz at 1.55 V, disabled.
const States kFam10DisabledP4 = {{4, 1600, 1.55, false}};

std::map<std::string, MachineTables> machineTables()
{
    std::map<std::string, MachineTables> m;
    // MaxCpuCof 23; MaxVid 20: 1.55 − 0.25; MinVid 52: 1.55 − 0.65.
    m["default"] = {kHardwareSources,
                    kPSS,
                    {kPSS, kXPSS, kMSR, kNorthbridge},
                    repeat({{0, 2300, 1.25}, {1, 1800, 1.15}, {2, 1400, 1.075}, {3, 1150, 1.05}}, 4),
                    kFam10DisabledP4,
                    {2300, 1.3, 0.9}};
    // _PSS words: FID 0Eh VID 08h, FID 0Ch VID 0Ah, FID 0Ah VID 0Ch, FID 02h VID 12h. MaxFID
    // 0Eh, StartFID 0; MaxVID 08h: 1.35 V; MaxRampVID 16h: 1.55 − 0.55.
    m["family-0fh-rev-e"] = {
        kFam0FSources,
        kPSS,
        {kPSS},
        repeat({{-1, 2200, 1.35}, {-1, 2000, 1.3}, {-1, 1800, 1.25}, {-1, 1000, 1.1}}, 2),
        {},
        {2200, 1.35, 1.0, 800}};
    // No firmware states: computed from StartFID 14h (MaxFID 2Ah is unfused), the 1000 MHz
    // link and VID MaxVID + 2 = 08h (1.35 V): 2800 down to 1800 = 1000 + 800 in steps of 200,
    // six states, then 1000. MaxVID 06h: 1.4 V; ramp VID 63: 0.7625 − 0.0125 × 31.
    m["family-0fh-rev-f"] = {kFam0FSources,
                             kComputed,
                             {},
                             repeat({{-1, 2800, 1.35},
                                     {-1, 2600, 1.35},
                                     {-1, 2400, 1.35},
                                     {-1, 2200, 1.35},
                                     {-1, 2000, 1.35},
                                     {-1, 1800, 1.35},
                                     {-1, 1000, 1.35}},
                                    2),
                             {},
                             {0, 1.4, 0.375, 2800}};
    // MaxCpuCof 14: 14 × 100 + 800; MaxVid 28: 1.2 V; MinVid 60: 0.8 V. P3 to P7 are zero:
    // (0 + 8) × 100 MHz at 1.55 V.
    m["family-11h"] = {kHardwareSources,
                       kPSS,
                       {kPSS, kMSR, kNorthbridge},
                       repeat({{0, 2200, 1.2}, {1, 1100, 1.0}, {2, 550, 0.875}}, 2),
                       {{3, 800, 1.55, false},
                        {4, 800, 1.55, false},
                        {5, 800, 1.55, false},
                        {6, 800, 1.55, false},
                        {7, 800, 1.55, false}},
                       {2200, 1.2, 0.8}};
    // MaxCpuCof 20, MaxVid 24: 1.25 V, MinVid 60.
    m["family-10h-two-socket"] = {
        kHardwareSources,
        kPSS,
        {kPSS, kXPSS, kMSR, kNorthbridge},
        repeat({{0, 2000, 1.2}, {1, 1700, 1.15}, {2, 1400, 1.1}, {3, 1000, 1.05}}, 8),
        kFam10DisabledP4,
        {2000, 1.25, 0.8}};
    // All five P-states enabled. MaxCpuCof 26, MaxVid 20, MinVid 60.
    m["family-10h-three-socket"] = {
        kHardwareSources,
        kPSS,
        {kPSS, kXPSS, kMSR, kNorthbridge},
        repeat({{0, 2600, 1.225}, {1, 2100, 1.15}, {2, 1700, 1.075}, {3, 1300, 1.0}, {4, 800, 0.9}}, 18),
        {},
        {2600, 1.3, 0.8}};
    // The firmware names P-state numbers; package 1's P0 MSR says 2400 MHz. MaxCpuCof 21.
    const States package0 = {{0, 2100, 1.175}, {1, 1700, 1.1}, {2, 1300, 1.025}, {3, 800, 0.925}};
    States package1 = package0;
    package1[0] = {0, 2400, 1.25};
    std::vector<States> multiNode = repeat(package0, 12);
    for (const States& states : repeat(package1, 12)) multiNode.push_back(states);
    m["family-10h-multi-node"] = {
        kHardwareSources, kPSS, {kPSS, kMSR, kNorthbridge}, multiNode, kFam10DisabledP4, {2100, 1.3, 0.8}};
    // No firmware states: the P-state MSRs. MaxCpuCof 24.
    m["family-10h-eight-node"] = {
        kHardwareSources,
        kMSR,
        {kMSR, kNorthbridge},
        repeat({{0, 2400, 1.225}, {1, 1900, 1.15}, {2, 1400, 1.075}, {3, 900, 0.975}}, 32),
        kFam10DisabledP4,
        {2400, 1.3, 0.8}};
    // Processors 1 to 3 take _PSS packages 1 to 3. MaxCpuCof 30. Their node number 1 names
    // device 19h, which the machine lacks: its northbridge copies read all ones, enabled with
    // CpuFid 3Fh, CpuDid 7, CpuVid 7Fh: (63 + 16) × 100 / 128 = 61 MHz, 1.55 − 0.0125 × 127 V.
    States allOnes;
    for (int k = 0; k < 5; ++k) allOnes.push_back({k, 61, -0.0375});
    m["family-10h-numbering"] = {
        kHardwareSources,
        kPSS,
        {kPSS, kMSR, kNorthbridge},
        repeat({{0, 3000, 1.225}, {1, 2300, 1.15}, {2, 1800, 1.075}, {3, 800, 0.975}}, 3),
        kFam10DisabledP4,
        {3000, 1.3, 0.8},
        {{kNorthbridge, allOnes}}};
    // MaxCpuCof 30, MaxVid 16: 1.35 V.
    m["family-10h-no-l3"] = {kHardwareSources,
                             kPSS,
                             {kPSS, kMSR, kNorthbridge},
                             repeat({{0, 3000, 1.275}, {1, 2300, 1.175}, {2, 1800, 1.1}, {3, 800, 0.975}}, 2),
                             kFam10DisabledP4,
                             {3000, 1.35, 0.8}};
    // The default machine's processors and firmware on each SMBus south bridge.
    m["family-10h-vask"] = m["default"];
    m["family-10h-vask20"] = m["default"];
    m["family-10h-hx40"] = m["default"];
    m["family-10h-mcp55"] = m["default"];
    return m;
}

bool registerSource(int source)
{
    return source == kMSR || source == kNorthbridge;
}

void expectLimits(const PStateTable& table, const Limits& limits)
{
    EXPECT_EQ(table.getMaxFrequency(), limits.maxMhz);
    EXPECT_DOUBLE_EQ(table.getMaxVoltage(), limits.maxVolts);
    EXPECT_DOUBLE_EQ(table.getMinVoltage(), limits.minVolts);
    if (const auto* fam0F = dynamic_cast<const PStateTableFam0F*>(&table)) {
        EXPECT_EQ(fam0F->getStartFrequency(), limits.startMhz);
    }
}

void expectStates(const PStateTable& table, const States& states)
{
    ASSERT_EQ(table.size(), states.size());
    for (std::size_t k = 0; k < states.size(); ++k) {
        SCOPED_TRACE("state " + std::to_string(k));
        EXPECT_EQ(table[k].getNumber(), states[k].number);
        EXPECT_EQ(table[k].getFrequency(), states[k].mhz);
        EXPECT_NEAR(table[k].getVoltage(), states[k].volts, 1e-9);
        EXPECT_EQ(table[k].isEnabled(), states[k].enabled);
    }
}

// Each table of the list belongs to the CPU at its position in the topology, holds `states`
// (and, from register sources with disabled states, `disabled` after them), came from `source`
// and carries the machine's limits.
void expectTables(PStateRig& rig, const PStateTable::PStateTableList& tables, const MachineTables& want,
                  int source, bool includeDisabled)
{
    const std::vector<const CPU*> cpus(rig.topology().cpus.begin(), rig.topology().cpus.end());
    ASSERT_EQ(tables.size(), want.tables.size());
    ASSERT_EQ(tables.size(), cpus.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE("processor " + std::to_string(cpus[i]->number));
        const PStateTable& table = *tables[i];
        EXPECT_EQ(table.getSource(), source);
        EXPECT_EQ(table.getHub(), &rig.hub());
        // Family 0Fh states apply to every CPU of the node: the node's first table is found.
        std::size_t owner = i;
        if (dynamic_cast<const PStateTableFam0F*>(&table))
            while (owner > 0 && cpus[owner - 1]->node == cpus[i]->node) --owner;
        EXPECT_EQ(findTable(tables, *cpus[i]), tables[owner].get());
        States states = want.tables[i];
        if (includeDisabled && registerSource(source))
            states.insert(states.end(), want.disabled.begin(), want.disabled.end());
        if (want.bySource.contains(source)) states = want.bySource.at(source);
        expectStates(table, states);
        expectLimits(table, want.limits);
    }
}

TEST(PStateTables, EveryRunningShippedMachineHasExpectedTables)
{
    const auto expected = machineTables();
    for (const std::string& name : runningMachines()) EXPECT_TRUE(expected.contains(name)) << name;
}

TEST(PStateTables, ProviderParametersPickTheFirstSourceThatGivesTables)
{
    for (const auto& [name, want] : machineTables()) {
        SCOPED_TRACE(name);
        PStateRig rig(shipped(name));
        const auto tables = rig.hub().createPStateTableList({&rig.hub(), 0, false, true});
        ASSERT_NE(tables, nullptr);
        expectTables(rig, *tables, want, want.providerSource, true);
    }
}

// Each source of the family on its own, with and without disabled states: a source the
// machine has gives its tables, and alone a missing one gives none; allowed to fall back, a
// missing source gives the first of the family's sources that the machine has.
TEST(PStateTables, EachSourceAloneAndItsFallBack)
{
    for (const auto& [name, want] : machineTables()) {
        PStateRig rig(shipped(name));
        for (int source : want.familySources) {
            if (source == kComputed) continue;  // always gives a list; see the computed tests
            const bool gives = std::find(want.givingSources.begin(), want.givingSources.end(), source) !=
                               want.givingSources.end();
            const int fallBack = gives ? source : want.providerSource;
            for (bool includeDisabled : {false, true}) {
                SCOPED_TRACE(name + ", source " + std::to_string(source) +
                             (includeDisabled ? ", disabled included" : ""));
                const auto alone =
                    rig.hub().createPStateTableList({&rig.hub(), source, true, includeDisabled});
                EXPECT_EQ(alone != nullptr, gives);
                if (alone) expectTables(rig, *alone, want, source, includeDisabled);

                const auto withFallBack =
                    rig.hub().createPStateTableList({&rig.hub(), source, false, includeDisabled});
                ASSERT_NE(withFallBack, nullptr);
                expectTables(rig, *withFallBack, want, fallBack, includeDisabled);
            }
        }
    }
}

TEST(PStateTables, NoSourceAndSourcesOfOtherFamiliesReadNothing)
{
    struct Row {
        const char* machine;
        int source;
        bool sourceOnly;
    };
    const std::vector<Row> rows = {
        {"default", kNoSource, false},
        {"default", kNoSource, true},
        {"default", kComputed, true},
        {"default", 0, true},
        {"default", 7, true},
        {"default", -1, true},
        {"family-11h", kNoSource, false},
        {"family-11h", kComputed, true},
        {"family-0fh-rev-e", kNoSource, false},
        {"family-0fh-rev-e", kMSR, true},
        {"family-0fh-rev-e", kNorthbridge, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.machine) + ", source " + std::to_string(row.source));
        PStateRig rig(shipped(row.machine));
        EXPECT_EQ(rig.hub().createPStateTableList({&rig.hub(), row.source, row.sourceOnly, true}), nullptr);
        EXPECT_THAT(rig.requests(), IsEmpty());
    }
}

TEST(PStateTables, CpuWhoseFirmwareStatesAreAllDisabledHasNoTable)
{
    // Processor 2 of the default machine has its P-states 0 to 3 disabled (bit 63 clear).
    sim::Machine machine = shipped("default");
    for (std::uint32_t k = 0; k < 4; ++k) machine.processors.at(2).msrs.at(0xC0010064 + k) &= ~(1ull << 63);
    PStateRig rig(std::move(machine));
    const CPU& cpu2 = rig.cpu(2);

    const auto enabledOnly = rig.hub().createPStateTableList({&rig.hub(), kPSS, true, false});
    ASSERT_NE(enabledOnly, nullptr);
    EXPECT_EQ(enabledOnly->size(), 3u);
    EXPECT_EQ(findTable(*enabledOnly, cpu2), nullptr);
    EXPECT_NE(findTable(*enabledOnly, rig.cpu(3)), nullptr);

    // With disabled states the firmware's four are kept, each not enabled.
    const auto withDisabled = rig.hub().createPStateTableList({&rig.hub(), kPSS, true, true});
    ASSERT_NE(withDisabled, nullptr);
    const PStateTable* table = findTable(*withDisabled, cpu2);
    ASSERT_NE(table, nullptr);
    expectStates(
        *table,
        {{0, 2300, 1.25, false}, {1, 1800, 1.15, false}, {2, 1400, 1.075, false}, {3, 1150, 1.05, false}});
}

TEST(PStateTables, BrokenAcpiPointerFallsBackToTheRegisters)
{
    // A root pointer (revision 0) whose RSDT address is zero: the ACPI tables cannot be read.
    auto machine = presets::family10h(1);
    machine.defaults()
        .cpuid(0x80000007, {0, 0, 0, 0x80})
        .msr(0xC0010071, std::uint64_t{23} << 49)
        .msr(0xC0010064, 0x8000000000000007);  // CpuFid 7: 2300 MHz
    std::vector<std::uint8_t> root(20, 0);
    std::copy_n("RSD PTR ", 8, root.begin());
    machine.memory(0xF0010, root);
    PStateRig rig(machine);

    EXPECT_EQ(rig.hub().createPStateTableList({&rig.hub(), kPSS, true, false}), nullptr);
    const auto tables = rig.hub().createPStateTableList({&rig.hub(), kPSS, false, false});
    ASSERT_NE(tables, nullptr);
    ASSERT_EQ(tables->size(), 1u);
    EXPECT_EQ(tables->front()->getSource(), kMSR);
    expectStates(*tables->front(), {{0, 2300, 1.55}});
    EXPECT_EQ(tables->front()->getMaxFrequency(), 2300u);
}

// The rev F machine with a link frequency code (bits 11:8 of capability + 8 at 88h of the
// node's function 0), or with no HyperTransport capability at all.
sim::Machine revF(std::optional<std::uint32_t> linkCode)
{
    sim::Machine machine = shipped("family-0fh-rev-f");
    auto& config = machine.pci.at({0, 0x18, 0});
    if (linkCode) {
        const std::uint32_t frequency = base::loadLittle<std::uint32_t>(config.data(), 0x88);
        base::storeLittle(config.data(), 0x88, (frequency & ~0xF00u) | *linkCode << 8);
    } else {
        base::storeLittle(config.data(), 0x34, std::uint32_t{0});  // no capabilities
    }
    return machine;
}

States computed(std::vector<unsigned> mhz, double volts)
{
    States states;
    for (unsigned each : mhz) states.push_back({-1, each, volts});
    return states;
}

TEST(PStateTables, ComputedFamily0FhTableStopsAtTheLinkAndNeverBelow800MHz)
{
    struct Row {
        const char* what;
        sim::Machine machine;
        States states;
    };
    // From 2800 MHz at VID 08h (1.35 V), at most six states down to L + 800, then L itself
    // when L is a frequency a FID can give (800 MHz or more).
    const std::vector<Row> rows = {
        {"1000 MHz link (code 6)", revF(6u), computed({2800, 2600, 2400, 2200, 2000, 1800, 1000}, 1.35)},
        {"1600 MHz link (code 9): down to 2400, then the link", revF(9u),
         computed({2800, 2600, 2400, 1600}, 1.35)},
        {"no link: six states, none at 0 MHz", revF(std::nullopt),
         computed({2800, 2600, 2400, 2200, 2000, 1800}, 1.35)},
        {"400 MHz link (code 2): none at 400 MHz", revF(2u),
         computed({2800, 2600, 2400, 2200, 2000, 1800}, 1.35)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PStateRig rig(row.machine);
        const auto tables = rig.hub().createPStateTableList({&rig.hub(), kComputed, true, false});
        ASSERT_NE(tables, nullptr);
        ASSERT_EQ(tables->size(), 2u);
        for (const auto& table : *tables) {
            EXPECT_EQ(table->getSource(), kComputed);
            expectStates(*table, row.states);
            for (const auto& state : *table) EXPECT_EQ(state->getVid(), 0x08);
        }
        // The links were found over the hub's list of PCI functions: it is scanned already.
        rig.clearRequests();
        rig.hub().getPCIDeviceList();
        EXPECT_THAT(rig.requests(), IsEmpty());
    }
}

TEST(PStateTables, ComputedTableBelowTheLinkIsEmptyButListed)
{
    // StartFID 0 (800 MHz) with the 1000 MHz link: no state at all.
    sim::Machine machine = shipped("family-0fh-rev-f");
    for (auto& processor : machine.processors) processor.msrs.at(0xC0010042) &= ~0x3F00ull;
    PStateRig rig(std::move(machine));
    const auto tables = rig.hub().createPStateTableList({&rig.hub(), 0, false, true});
    ASSERT_NE(tables, nullptr);
    ASSERT_EQ(tables->size(), 2u);
    for (const auto& table : *tables) {
        EXPECT_EQ(table->getSource(), kComputed);
        EXPECT_TRUE(table->empty());
    }
    EXPECT_EQ(findTable(*tables, rig.cpu(0)), nullptr);
}

TEST(PStateTables, ComputedStatesTakeTheLowVoltageOffsetOnce)
{
    // 8-bit brand 09h runs 0.1 V below the VID voltage. MaxVID 06h + 2 = 08h: 1.35 − 0.1 V;
    // MaxVID itself 1.4 − 0.1 V; the ramp VID 63 is at or above 32 and takes no offset.
    sim::Machine machine = shipped("family-0fh-rev-f");
    for (auto& processor : machine.processors) {
        std::uint32_t& ebx = processor.cpuid.at(0x00000001)[1];
        ebx = (ebx & ~0xFFu) | 0x09;
    }
    PStateRig rig(std::move(machine));
    const auto tables = rig.hub().createPStateTableList({&rig.hub(), kComputed, true, false});
    ASSERT_NE(tables, nullptr);
    for (const auto& table : *tables) {
        expectStates(*table, computed({2800, 2600, 2400, 2200, 2000, 1800, 1000}, 1.25));
        for (const auto& state : *table) EXPECT_EQ(state->getVid(), 0x08);
        expectLimits(*table, {0, 1.3, 0.375, 2800});
    }
}

TEST(PStateTables, ComputedFromTheMaximumOnRevisionE)
{
    // Revision E machine, computed: MaxFID 0Eh (2200 MHz), VID 08h + 2 = 0Ah (1.3 V), 1000 MHz
    // link: 2200, 2000, 1800, then 1000.
    PStateRig rig(shipped("family-0fh-rev-e"));
    const auto tables = rig.hub().createPStateTableList({&rig.hub(), kComputed, true, false});
    ASSERT_NE(tables, nullptr);
    ASSERT_EQ(tables->size(), 2u);
    for (const auto& table : *tables) {
        expectStates(*table, computed({2200, 2000, 1800, 1000}, 1.3));
        expectLimits(*table, {2200, 1.35, 1.0, 800});
    }
}

TEST(PStateTables, RegisterTablesRefuseOtherSourcesBeforeReading)
{
    PStateRig rig(shipped("default"));
    for (int source : {kPSS, kXPSS, kComputed, kNoSource, 0}) {
        SCOPED_TRACE(source);
        try {
            PStateTableFam10 table(rig.hub(), rig.cpu(0), source, true);
            ADD_FAILURE() << "built";
        } catch (const PStateError& e) {
            EXPECT_STREQ(e.what(), "PStateTableFam10: Unknown Source");
        }
        try {
            PStateTableFam11 table(rig.hub(), rig.cpu(0), source, true);
            ADD_FAILURE() << "built";
        } catch (const PStateError& e) {
            EXPECT_STREQ(e.what(), "PStateTableFam11: Unknown Source");
        }
    }
    EXPECT_THAT(rig.requests(), IsEmpty());
}

TEST(PStateTables, Family10hVoltageLimitOfZeroIsNoVoltage)
{
    // COFVID status with MaxCpuCof 20 and both VID limits 0: family 10h reports no voltage,
    // family 11h the voltage of VID 0.
    for (bool family11h : {false, true}) {
        SCOPED_TRACE(family11h ? "family 11h" : "family 10h");
        auto machine = family11h ? presets::family11h(1) : presets::family10h(1);
        machine.defaults().msr(0xC0010071, std::uint64_t{20} << 49).msr(0xC0010064, 0x8000000000000000);
        PStateRig rig(machine);
        const std::unique_ptr<PStateTable> table =
            family11h ? std::unique_ptr<PStateTable>(
                            std::make_unique<PStateTableFam11>(rig.hub(), rig.cpu(0), kMSR, false))
                      : std::make_unique<PStateTableFam10>(rig.hub(), rig.cpu(0), kMSR, false);
        EXPECT_EQ(table->size(), 1u);
        EXPECT_EQ(table->getMaxFrequency(), family11h ? 2800u : 2000u);
        EXPECT_DOUBLE_EQ(table->getMaxVoltage(), family11h ? 1.55 : 0.0);
        EXPECT_DOUBLE_EQ(table->getMinVoltage(), family11h ? 1.55 : 0.0);
    }
}

}  // namespace
