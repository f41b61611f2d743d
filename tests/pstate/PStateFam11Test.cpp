#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pstate/PStateFam11.h"
#include "pstate/PStateRig.h"
#include "support/Presets.h"

namespace {

using namespace pstatetest;
using ::testing::ElementsAre;

constexpr std::uint32_t kPState0 = 0xC0010064;
constexpr std::uint32_t kNbCfg = 0xC001001F;
constexpr std::uint64_t kLowCoreBits = std::uint64_t{1} << 54;     // NB_CFG as the machine starts
constexpr std::uint64_t kExtendedConfig = std::uint64_t{1} << 33;  // NB_CFG

// The northbridge of the machine below: F2x94 MemClkFreq 2, valid (0Ah); F3xD4 NbFid 5,
// enabled (45h): N = 13, memory clock 325 MHz; F3xDC NbVid 1Ch (bits 18:12): 1.55 - 0.35 V.
sim::MachineBuilder fam11Machine()
{
    auto builder = presets::family11h(2);
    builder
        .defaults()
        // enable, IddDiv 3, IddValue 11h; NbVid/NbDid bits of family 10h set (7Fh, 1), which
        // family 11h does not have; CpuVid 20h, CpuDid 1, CpuFid 0Eh: 22 * 100 / 2.
        .msr(kPState0, 0x800003117E40404E)
        // disabled; CpuVid 40h (8000h), CpuDid 2 (080h), CpuFid 10h: 24 * 100 / 4.
        .msr(kPState0 + 7, 0x0000000000008090);
    builder.pciConfig(northbridge(0, 2), 0x94, 0x0A)
        .pciConfig(northbridge(0, 3), 0xD4, 0x45)
        .pciConfig(northbridge(0, 3), 0xDC, 0x1C << 12);
    return builder;
}

void expectP0(const PStateFam11& state)
{
    EXPECT_TRUE(state.isEnabled());
    EXPECT_EQ(state.getFid(), 0x0E);
    EXPECT_EQ(state.getCpuDid(), 1);
    EXPECT_EQ(state.getVid(), 0x20);
    EXPECT_EQ(state.getIddValue(), 0x11);
    EXPECT_EQ(state.getIddDiv(), 3);
    EXPECT_EQ(state.getFrequency(), 1100u);
    EXPECT_DOUBLE_EQ(state.getVoltage(), 1.15);
    EXPECT_EQ(state.getNbVid(), 0x1C);
    EXPECT_DOUBLE_EQ(state.getNorthbridgeVoltage(), 1.2);
    EXPECT_EQ(state.getNorthbridgeFrequency(), 325u);
}

TEST(PStateFam11, DecodesPStateMsrsAndFirmwareEntries)
{
    PStateRig rig(fam11Machine());
    const CPU& cpu = rig.cpu(1);

    const PStateFam11 fromMsr(rig.hub(), cpu, PStateMsr{kPState0}, false);
    EXPECT_EQ(fromMsr.getNumber(), 0);
    expectP0(fromMsr);
    EXPECT_THAT(rig.requests(),
                ElementsAre("rdmsr C0010064", "rdcfg 18.2 094", "rdcfg 18.3 0D4", "rdcfg 18.3 0DC"));

    const PStateFam11 fromPss(rig.hub(), cpu, pss(0), false);
    expectP0(fromPss);
    ASSERT_NE(fromPss.getPSS(), nullptr);
    const PStateFam11 fromXpss(rig.hub(), cpu, xpss({0, 0, 0, 0, 0, 0, 0, 0}), false);
    expectP0(fromXpss);
    ASSERT_NE(fromXpss.getXPSS(), nullptr);

    // Eight P-states: 7 is one, and it is disabled.
    const PStateFam11 p7(rig.hub(), cpu, pss(7), true);
    EXPECT_FALSE(p7.isEnabled());
    EXPECT_EQ(p7.getNumber(), 7);
    EXPECT_EQ(p7.getFrequency(), 600u);
    EXPECT_DOUBLE_EQ(p7.getVoltage(), 0.75);  // 1.55 - 0.8
    try {
        PStateFam11(rig.hub(), cpu, PStateMsr{kPState0 + 7}, false);
        ADD_FAILURE() << "built";
    } catch (const PStateError& error) {
        EXPECT_STREQ(error.what(), "Disabled PState");
    }

    rig.clearRequests();
    for (const std::uint32_t control : {8u, 0xFFFFFFFFu}) {
        try {
            PStateFam11(rig.hub(), cpu, pss(control), true);
            ADD_FAILURE() << "built";
        } catch (const PStateError& error) {
            EXPECT_STREQ(error.what(), "PState control value is not a PState number");
        }
    }
    try {
        PStateFam11(rig.hub(), cpu, xpss({0, 0, 0, 0}), true);
        ADD_FAILURE() << "built";
    } catch (const PStateError& error) {
        EXPECT_STREQ(error.what(), "XPSS Control size incorrect (must be 64 bits)");
    }
    EXPECT_THAT(rig.requests(), ElementsAre());
}

TEST(PStateFam11, UnreadablePStateMsrIsNoState)
{
    PStateRig rig(fam11Machine());
    rig.driver().failMsr(kPState0, sim::MsrAccess::Read);
    try {
        PStateFam11(rig.hub(), rig.cpu(0), PStateMsr{kPState0}, true);
        ADD_FAILURE() << "built";
    } catch (const PStateError& error) {
        EXPECT_STREQ(error.what(), "PState register cannot be read");
    }
}

// The memory clock by N = NbFid + 8 (16 without NbFid) and MemClkFreq, from the clock table;
// 0 when MemClkFreq is not valid or N or MemClkFreq has no entry.
TEST(PStateFam11, MemoryClockFromTheClockTable)
{
    struct Row {
        std::uint32_t f3xd4;
        std::uint32_t f2x94;
        unsigned mhz;
    };
    const std::vector<Row> rows = {
        {0x40, 0x09, 266},  // NbFid 0 enabled: N 8, MemClkFreq 1
        {0x43, 0x0B, 367},  // N 11, MemClkFreq 3
        {0x45, 0x0A, 325},  // N 13, MemClkFreq 2
        {0x53, 0x0A, 318},  // NbFid 13h: N 27
        {0x53, 0x08, 200},  // N 27, MemClkFreq 0
        {0x58, 0x0B, 400},  // NbFid 18h: N 32, the last row
        {0x59, 0x0B, 0},    // N 33: past the table
        {0x3F, 0x0A, 320},  // NbFid 3Fh not enabled: N 16
        {0x00, 0x0A, 320},  // the same with a zero NbFid
        {0x45, 0x0C, 0},    // MemClkFreq 4: no column
        {0x45, 0x02, 0},    // MemClkFreq 2 not valid
    };
    PStateRig rig(fam11Machine());
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "F3xD4 " << row.f3xd4 << " F2x94 " << row.f2x94);
        rig.setConfig(northbridge(0, 3), 0xD4, row.f3xd4);
        rig.setConfig(northbridge(0, 2), 0x94, row.f2x94);
        const PStateFam11 current(rig.hub(), rig.cpu(0));
        EXPECT_EQ(current.getNorthbridgeFrequency(), row.mhz);
    }
}

TEST(PStateFam11, CurrentStateReadsTheNorthbridgeOnly)
{
    PStateRig rig(fam11Machine());
    const PStateFam11 current(rig.hub(), rig.cpu(0));
    EXPECT_EQ(current.getNumber(), 255);
    EXPECT_EQ(current.getFrequency(), 800u);  // (0 + 8) * 100
    EXPECT_EQ(current.getMemClkFreq(), 2);
    EXPECT_TRUE(current.isMemClkFreqValid());
    EXPECT_EQ(current.getNbFid(), 5);
    EXPECT_TRUE(current.isNbFidEnabled());
    EXPECT_DOUBLE_EQ(current.getNorthbridgeVoltage(), 1.2);
    EXPECT_THAT(rig.requests(), ElementsAre("rdcfg 18.2 094", "rdcfg 18.3 0D4", "rdcfg 18.3 0DC"));
}

// F4x1E0 + 4k through extended configuration space, with NB_CFG bit 33 set around the read.
class Fam11NorthbridgeCopy : public ::testing::Test {
protected:
    static constexpr std::uint64_t kNbCfgValue = kLowCoreBits | 0x0000000400000010;  // bit 33 clear

    static sim::MachineBuilder builder()
    {
        auto builder = fam11Machine();
        builder.defaults().msr(kNbCfg, kNbCfgValue);
        // enable, IddDiv 3, IddValue 11h, NbDid bit 16 (not a family 11h field), CpuVid 20h,
        // CpuDid 1, CpuFid 0Eh.
        builder.pciConfig(northbridge(0, 4), 0x1E0, 0x08000000 | 3 << 25 | 0x11 << 17 | 1 << 16 | 0x404E)
            .pciConfig(northbridge(0, 4), 0x1F4, 0xFFFFFFFF)
            .pciConfig(northbridge(0, 4), 0x1FC, 0x00000008);  // P-state 7, disabled
        return builder;
    }

    PStateRig rig{builder()};
};

TEST_F(Fam11NorthbridgeCopy, SetsBit33AroundTheReadAndClearsItAfter)
{
    const PStateFam11 state(rig.hub(), rig.cpu(1), NorthbridgePStateRegister{0x1E0}, false);
    EXPECT_EQ(state.getNumber(), 0);
    expectP0(state);
    EXPECT_THAT(
        rig.requests(),
        ElementsAre("rdmsr C001001F", "wrmsr C001001F 0040000600000010", "rdext 18.4 1E0", "rdmsr C001001F",
                    "wrmsr C001001F 0040000400000010", "rdcfg 18.2 094", "rdcfg 18.3 0D4", "rdcfg 18.3 0DC"));
    EXPECT_EQ(rig.msr(1, kNbCfg), kNbCfgValue);

    rig.clearRequests();
    const PStateFam11 p7(rig.hub(), rig.cpu(1), NorthbridgePStateRegister{0x1FC}, true);
    EXPECT_EQ(p7.getNumber(), 7);
    EXPECT_FALSE(p7.isEnabled());
    EXPECT_EQ(p7.getFrequency(), 1600u);  // CpuFid 8: 16 * 100
    try {
        PStateFam11(rig.hub(), rig.cpu(1), NorthbridgePStateRegister{0x1FC}, false);
        ADD_FAILURE() << "built";
    } catch (const PStateError& error) {
        EXPECT_STREQ(error.what(), "PState Disabled");
    }
    EXPECT_EQ(rig.msr(1, kNbCfg), kNbCfgValue);
}

TEST_F(Fam11NorthbridgeCopy, LeavesBit33AloneWhenItIsSet)
{
    rig.msr(0, kNbCfg) = kNbCfgValue | kExtendedConfig;
    const PStateFam11 state(rig.hub(), rig.cpu(0), NorthbridgePStateRegister{0x1E0}, false);
    expectP0(state);
    EXPECT_THAT(rig.requests(), ElementsAre("rdmsr C001001F", "rdext 18.4 1E0", "rdcfg 18.2 094",
                                            "rdcfg 18.3 0D4", "rdcfg 18.3 0DC"));
    EXPECT_EQ(rig.msr(0, kNbCfg), kNbCfgValue | kExtendedConfig);
}

TEST_F(Fam11NorthbridgeCopy, RestoresBit33WhenTheReadFails)
{
    rig.driver().failConfigRead(northbridge(0, 4), 0x1E0);
    try {
        PStateFam11(rig.hub(), rig.cpu(0), NorthbridgePStateRegister{0x1E0}, true);
        ADD_FAILURE() << "built";
    } catch (const PStateError& error) {
        EXPECT_STREQ(error.what(), "PState register cannot be read");
    }
    EXPECT_THAT(rig.requests(),
                ElementsAre("rdmsr C001001F", "wrmsr C001001F 0040000600000010", "rdext 18.4 1E0 failed",
                            "rdmsr C001001F", "wrmsr C001001F 0040000400000010"));
    EXPECT_EQ(rig.msr(0, kNbCfg), kNbCfgValue);
}

// Writing back what a failed read left (zeros) would wipe NB_CFG; nothing is written.
TEST_F(Fam11NorthbridgeCopy, WritesNothingWhenNbCfgCannotBeRead)
{
    rig.driver().failMsr(kNbCfg, sim::MsrAccess::Read);
    const PStateFam11 state(rig.hub(), rig.cpu(0), NorthbridgePStateRegister{0x1E0}, false);
    expectP0(state);
    EXPECT_THAT(rig.requests(), ElementsAre("rdmsr C001001F failed", "rdext 18.4 1E0", "rdcfg 18.2 094",
                                            "rdcfg 18.3 0D4", "rdcfg 18.3 0DC"));
    EXPECT_EQ(rig.msr(0, kNbCfg), kNbCfgValue);
}

TEST_F(Fam11NorthbridgeCopy, NothingToClearWhenSettingBit33Failed)
{
    rig.driver().failMsr(kNbCfg, sim::MsrAccess::Write);
    const PStateFam11 state(rig.hub(), rig.cpu(0), NorthbridgePStateRegister{0x1E0}, false);
    expectP0(state);
    EXPECT_THAT(rig.requests(),
                ElementsAre("rdmsr C001001F", "wrmsr C001001F 0040000600000010 failed", "rdext 18.4 1E0",
                            "rdcfg 18.2 094", "rdcfg 18.3 0D4", "rdcfg 18.3 0DC"));
    EXPECT_EQ(rig.msr(0, kNbCfg), kNbCfgValue);
}

}  // namespace
