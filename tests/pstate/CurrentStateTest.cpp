#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pstate/PStateFam0F.h"
#include "pstate/PStateFam10.h"
#include "pstate/PStateFam11.h"
#include "pstate/PStateRig.h"
#include "pstate/ShippedMachines.h"
#include "sim/driver/Catalogue.h"
#include "support/Presets.h"
#include "support/TopologyMachine.h"

// The current-state objects of the P-state list and the transitioner that fills them, through
// the hub's entry points. Expected points come from machines/README.md.
namespace {

using namespace pstatetest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t kPStateStatus = 0xC0010063;
constexpr std::uint32_t kFirstPState = 0xC0010064;
constexpr std::uint32_t kFidVidStatus = 0xC0010042;

// The point a core runs at: its P-state number (-1 on family 0Fh), MHz and volts.
struct Point {
    int number;
    unsigned mhz;
    double volts;
};
using Points = std::vector<Point>;

// The points of cores running the P-states `running` of a machine whose P-states are `pstates`.
Points running(const Points& pstates, const std::vector<int>& running)
{
    Points points;
    for (int k : running) points.push_back(pstates.at(static_cast<std::size_t>(k)));
    return points;
}

// Every running shipped machine: the point of each CPU in topology order, from the design
// sheet's P-state tables (speed (CpuFid + 16) × 100 / 2^CpuDid, family 11h CpuFid + 8;
// 1.55 − 0.0125 × CpuVid) and the P-state each core runs (C001_0063h), or from the FID/VID
// status on family 0Fh (800 + 100 × FID; 1.55 − 0.025 × VID).
std::map<std::string, Points> currentPoints()
{
    std::map<std::string, Points> points;
    const Points standard = {{0, 2300, 1.25}, {1, 1800, 1.15}, {2, 1400, 1.075}, {3, 1150, 1.05}};
    points["default"] = running(standard, {0, 1, 0, 2});
    // FID 0Ch, VID 0Ah on both cores; core 1's reserved status bit 37 is not part of the VID.
    points["family-0fh-rev-e"] = {{-1, 2000, 1.3}, {-1, 2000, 1.3}};
    // FID 16h, VID 04h.
    points["family-0fh-rev-f"] = {{-1, 3000, 1.45}, {-1, 3000, 1.45}};
    points["family-11h"] = running({{0, 2200, 1.2}, {1, 1100, 1.0}, {2, 550, 0.875}}, {0, 2});
    points["family-10h-two-socket"] =
        running({{0, 2000, 1.2}, {1, 1700, 1.15}, {2, 1400, 1.1}, {3, 1000, 1.05}}, {0, 1, 3, 0, 2, 0, 0, 1});
    points["family-10h-three-socket"] =
        running({{0, 2600, 1.225}, {1, 2100, 1.15}, {2, 1700, 1.075}, {3, 1300, 1.0}, {4, 800, 0.9}},
                {0, 4, 1, 0, 2, 3, 0, 0, 0, 0, 0, 0, 3, 3, 4, 4, 0, 1});
    // Package 1's P0 was raised to 2400 MHz in its P-state registers.
    const Points package0 = {{0, 2100, 1.175}, {1, 1700, 1.1}, {2, 1300, 1.025}, {3, 800, 0.925}};
    Points package1 = package0;
    package1[0] = {0, 2400, 1.25};
    points["family-10h-multi-node"] = running(package0, {0, 2, 1, 3, 0, 0, 0, 0, 1, 1, 2, 3});
    for (const Point& point : running(package1, {0, 0, 0, 1, 3, 0, 0, 1, 0, 2, 0, 0}))
        points["family-10h-multi-node"].push_back(point);
    points["family-10h-eight-node"] = Points(32, {0, 2400, 1.225});
    // Processors 1, 2 and 3; processor 0 is outside the affinity mask.
    points["family-10h-numbering"] =
        running({{0, 3000, 1.225}, {1, 2300, 1.15}, {2, 1800, 1.075}, {3, 800, 0.975}}, {3, 1, 0});
    points["family-10h-no-l3"] =
        running({{0, 3000, 1.275}, {1, 2300, 1.175}, {2, 1800, 1.1}, {3, 800, 0.975}}, {1, 3});
    // The default machine's processors on each SMBus south bridge.
    points["family-10h-vask"] = points["default"];
    points["family-10h-vask20"] = points["default"];
    points["family-10h-hx40"] = points["default"];
    points["family-10h-mcp55"] = points["default"];
    return points;
}

// MSR C001_0063h and the P-state MSRs, or C001_0042h: the registers that name the present point.
bool namesPresentPoint(const support::TraceLine& line)
{
    if (line.code != support::codeText(sim::code::kMsrRead)) return false;
    const std::uint32_t msr = base::loadLittle<std::uint32_t>(line.in.data(), 0);
    return msr == kFidVidStatus || msr == kPStateStatus || (msr >= kFirstPState && msr <= 0xC001006B);
}

TEST(CurrentState, EveryRunningShippedMachineHasExpectedPoints)
{
    const auto expected = currentPoints();
    for (const std::string& name : runningMachines()) EXPECT_TRUE(expected.contains(name)) << name;
}

TEST(CurrentState, EachCoreIsReadOnItsOwnProcessor)
{
    for (const auto& [name, points] : currentPoints()) {
        SCOPED_TRACE(name);
        PStateRig rig(shipped(name));
        const auto states = rig.hub().createPStateList();
        const auto transitioner = rig.hub().createPStateTransitioner();
        ASSERT_NE(states, nullptr);
        ASSERT_NE(transitioner, nullptr);
        ASSERT_EQ(states->size(), points.size());
        const std::vector<const CPU*> cpus(rig.topology().cpus.begin(), rig.topology().cpus.end());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const CPU& cpu = *cpus[i];
            SCOPED_TRACE("processor " + std::to_string(cpu.number));
            PState& state = *(*states)[i];
            EXPECT_EQ(findState(*states, cpu), name.starts_with("family-0fh") ? (*states)[0].get() : &state)
                << "family 0Fh states apply to the whole node";
            rig.clearRequests();
            ASSERT_TRUE(transitioner->readCurrent(state));
            EXPECT_EQ(state.getNumber(), points[i].number);
            EXPECT_EQ(state.getFrequency(), points[i].mhz);
            EXPECT_DOUBLE_EQ(state.getVoltage(), points[i].volts);
            // Every read that names the point ran on the state's own processor.
            int reads = 0;
            for (const auto& line : rig.trace()) {
                if (!namesPresentPoint(line)) continue;
                ++reads;
                EXPECT_EQ(line.cpu, cpu.number);
            }
            EXPECT_GT(reads, 0);
        }
    }
}

TEST(CurrentState, ReadAtEachCallThroughTheStatesOwnProcessor)
{
    PStateRig rig(shipped("default"));
    const auto states = rig.hub().createPStateList();
    const auto transitioner = rig.hub().createPStateTransitioner();
    ASSERT_EQ(states->size(), 4u);
    PState& core1 = *(*states)[1];
    PState& core3 = *(*states)[3];
    ASSERT_TRUE(transitioner->readCurrent(core1));
    ASSERT_TRUE(transitioner->readCurrent(core3));
    EXPECT_EQ(core1.getFrequency(), 1800u);
    EXPECT_EQ(core3.getFrequency(), 1400u);

    // Core 1 moves to P3 (1150 MHz); reading core 3 in between changes nothing for core 1.
    rig.msr(1, kPStateStatus) = 3;
    ASSERT_TRUE(transitioner->readCurrent(core3));
    ASSERT_TRUE(transitioner->readCurrent(core1));
    EXPECT_EQ(core1.getNumber(), 3);
    EXPECT_EQ(core1.getFrequency(), 1150u);
    EXPECT_EQ(core3.getFrequency(), 1400u);
}

// A state the transitioner did not touch: the current-state object as the list made it.
void expectUntouched(const PState& state)
{
    EXPECT_EQ(state.getNumber(), HardwarePState::kNoNumber);
    EXPECT_EQ(state.getFid(), 0);
    EXPECT_EQ(state.getVid(), 0);
    EXPECT_EQ(static_cast<const HardwarePState&>(state).getCpuDid(), 0);
}

TEST(CurrentState, AnUnreadablePStateRegisterIsNoCurrentState)
{
    // Processor 3 runs P2, whose MSR it lacks; the others read as on the default machine.
    PStateRig rig(damaged("pstate-msr-missing.json"));
    const auto states = rig.hub().createPStateList();
    const auto transitioner = rig.hub().createPStateTransitioner();
    ASSERT_EQ(states->size(), 4u);
    const std::vector<unsigned> mhz = {2300, 1800, 2300};
    for (std::size_t i = 0; i < mhz.size(); ++i) {
        ASSERT_TRUE(transitioner->readCurrent(*(*states)[i]));
        EXPECT_EQ((*states)[i]->getFrequency(), mhz[i]);
    }
    EXPECT_FALSE(transitioner->readCurrent(*(*states)[3]));
    expectUntouched(*(*states)[3]);
}

TEST(CurrentState, FailedStatusReadsLeaveTheStateUntouched)
{
    struct Row {
        const char* what;
        sim::MachineBuilder machine;
        std::uint32_t failing;
    };
    auto fam10 = presets::family10h(1);
    fam10.defaults()
        .cpuid(0x80000007, {0, 0, 0, 0x80})
        .msr(kPStateStatus, 1)
        .msr(kFirstPState + 1, 0x8000000000000040);
    auto fam11 = presets::family11h(1);
    fam11.defaults()
        .cpuid(0x80000007, {0, 0, 0, 0x80})
        .msr(kPStateStatus, 1)
        .msr(kFirstPState + 1, 0x8000000000000040);
    const std::vector<Row> rows = {
        {"family 10h, P-state status", fam10, kPStateStatus},
        {"family 10h, the P-state MSR it names", fam10, kFirstPState + 1},
        {"family 11h, P-state status", fam11, kPStateStatus},
        {"family 11h, the P-state MSR it names", fam11, kFirstPState + 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PStateRig rig(row.machine);
        const auto states = rig.hub().createPStateList();
        const auto transitioner = rig.hub().createPStateTransitioner();
        ASSERT_EQ(states->size(), 1u);
        rig.driver().failMsr(row.failing);
        EXPECT_FALSE(transitioner->readCurrent(*states->front()));
        expectUntouched(*states->front());
    }
}

TEST(CurrentState, Family10hStatusBeyondTheFivePStatesIsNoCurrentState)
{
    auto machine = presets::family10h(1);
    machine.defaults().cpuid(0x80000007, {0, 0, 0, 0x80}).msr(kPStateStatus, 0);
    for (std::uint32_t k = 0; k < 8; ++k) machine.defaults().msr(kFirstPState + k, 0x8000000000000000 | k);
    PStateRig rig(machine);
    const auto states = rig.hub().createPStateList();
    const auto transitioner = rig.hub().createPStateTransitioner();
    ASSERT_EQ(states->size(), 1u);
    PState& state = *states->front();
    for (std::uint64_t status : {5, 6, 7}) {
        SCOPED_TRACE(status);
        rig.msr(0, kPStateStatus) = status;
        rig.clearRequests();
        EXPECT_FALSE(transitioner->readCurrent(state));
        expectUntouched(state);
        // No P-state MSR is read for it (C001_0069h to C001_006Bh are family 11h's).
        EXPECT_THAT(rig.requests(), ElementsAre("rdcfg 18.3 0D4", "rdmsr C0010063"));
    }
    // P4 is the last: CpuFid 4, (4 + 16) × 100.
    rig.msr(0, kPStateStatus) = 4;
    ASSERT_TRUE(transitioner->readCurrent(state));
    EXPECT_EQ(state.getNumber(), 4);
    EXPECT_EQ(state.getFrequency(), 2000u);
}

TEST(CurrentState, Family11hReadsAllEightPStates)
{
    // P7: CpuFid 6, CpuDid 1: (6 + 8) × 100 / 2. Memory clock F2x94 = 0Ah (valid, code 2),
    // F3xD4 NbFid 0Eh enabled (4Eh): row 22, 314 MHz; F3xDC NbVid 24h: 1.55 − 0.45.
    auto machine = presets::family11h(1);
    machine.defaults()
        .cpuid(0x80000007, {0, 0, 0, 0x80})
        .msr(kPStateStatus, 7)
        .msr(kFirstPState + 7, 0x8000000000000046);
    machine.pciConfig(northbridge(0, 2), 0x94, 0x0A)
        .pciConfig(northbridge(0, 3), 0xD4, 0x4E)
        .pciConfig(northbridge(0, 3), 0xDC, 0x24 << 12);
    PStateRig rig(machine);
    const auto states = rig.hub().createPStateList();
    const auto transitioner = rig.hub().createPStateTransitioner();
    ASSERT_EQ(states->size(), 1u);
    ASSERT_TRUE(transitioner->readCurrent(*states->front()));
    const auto& state = static_cast<const PStateFam11&>(*states->front());
    EXPECT_EQ(state.getNumber(), 7);
    EXPECT_EQ(state.getFrequency(), 700u);
    EXPECT_EQ(state.getNorthbridgeFrequency(), 314u);
    EXPECT_DOUBLE_EQ(state.getNorthbridgeVoltage(), 1.1);
}

TEST(CurrentState, Family0FhVidWidthFollowsTheRevision)
{
    // FID/VID status with FID 0Ah (1800 MHz) and VID 2Ah (bit 37 set): revision E takes five
    // bits (0Ah, 1.55 − 0.25), revision F six (2Ah: 0.7625 − 0.0125 × 10).
    struct Row {
        std::uint32_t signature;
        unsigned vid;
        double volts;
    };
    for (const Row& row : {Row{kFamily0FhRevisionE, 0x0A, 1.3}, Row{kFamily0FhRevisionF, 0x2A, 0.6375}}) {
        SCOPED_TRACE(row.signature);
        auto machine = presets::family0Fh(presets::Revision::E, 1);
        machine.defaults()
            .cpuid(0x00000001, {row.signature, 0, 0, 0})
            .cpuid(0x80000007, {0, 0, 0, 0x06})
            .msr(kFidVidStatus, 0x0000002A0000000A);
        PStateRig rig(machine);
        const auto states = rig.hub().createPStateList();
        const auto transitioner = rig.hub().createPStateTransitioner();
        ASSERT_EQ(states->size(), 1u);
        ASSERT_TRUE(transitioner->readCurrent(*states->front()));
        EXPECT_EQ(states->front()->getFid(), 0x0A);
        EXPECT_EQ(states->front()->getFrequency(), 1800u);
        EXPECT_EQ(states->front()->getVid(), row.vid);
        EXPECT_DOUBLE_EQ(states->front()->getVoltage(), row.volts);

        rig.driver().failMsr(kFidVidStatus);
        PStateFam0F fresh(rig.hub(), rig.cpu(0));
        EXPECT_FALSE(transitioner->readCurrent(fresh));
        EXPECT_EQ(fresh.getFid(), 0);
        EXPECT_EQ(fresh.getVid(), 0);
    }
}

TEST(CurrentState, StatesOfAnotherFamilyAreRefusedWithoutReading)
{
    auto machine = presets::family10h(1);
    machine.defaults().cpuid(0x80000007, {0, 0, 0, 0x80});
    PStateRig rig(machine);
    const auto transitioner = rig.hub().createPStateTransitioner();
    ASSERT_NE(transitioner, nullptr);
    PStateFam11 fam11(rig.hub(), rig.cpu(0));
    PStateFam0F fam0F(rig.hub(), rig.cpu(0));
    rig.clearRequests();
    EXPECT_FALSE(transitioner->readCurrent(fam11));
    EXPECT_FALSE(transitioner->readCurrent(fam0F));
    EXPECT_THAT(rig.requests(), IsEmpty());
    expectUntouched(fam11);
}

TEST(CurrentState, ListHoldsOnlyCoresThatScaleAndFamiliesWithoutFactoryGetNothing)
{
    // No hardware P-state control (8000_0007h EDX bit 7 clear): an empty list, not none.
    PStateRig noControl(presets::family10h(2));
    const auto empty = noControl.hub().createPStateList();
    ASSERT_NE(empty, nullptr);
    EXPECT_THAT(*empty, IsEmpty());

    // Family 12h (base 0Fh + extended 3): no factory of any kind, and no register read.
    auto family12h = presets::family10h(2);
    family12h.defaults().cpuid(0x00000001, {0x00300F10, 0, 0, 0}).cpuid(0x80000007, {0, 0, 0, 0x80});
    PStateRig rig(family12h);
    EXPECT_EQ(rig.hub().createPStateList(), nullptr);
    EXPECT_EQ(rig.hub().createPStateTransitioner(), nullptr);
    EXPECT_EQ(rig.hub().createPStateTableList({&rig.hub(), 0, false, true}), nullptr);
    EXPECT_THAT(rig.requests(), IsEmpty());
}

}  // namespace
