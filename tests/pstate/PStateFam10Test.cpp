#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pstate/PStateFam10.h"
#include "pstate/PStateRig.h"
#include "support/Presets.h"

namespace {

using namespace pstatetest;
using ::testing::ElementsAre;

constexpr std::uint32_t kPState0 = 0xC0010064;

// What a family 10h state decodes to.
struct Fam10Row {
    const char* what;
    std::uint64_t value;  // P-state MSR
    bool enabled;
    unsigned fid, did, vid, nbDid, nbVid, iddValue, iddDiv;
    unsigned mhz;
    double volts;
    unsigned nbMhz;  // with F3xD4 = 26h: MainPllOpFreqId 6, enabled
    double nbVolts;
};

void expectDecoded(const PStateFam10& state, const Fam10Row& row)
{
    SCOPED_TRACE(row.what);
    EXPECT_EQ(state.isEnabled(), row.enabled);
    EXPECT_EQ(state.getFid(), row.fid);
    EXPECT_EQ(state.getCpuDid(), row.did);
    EXPECT_EQ(state.getVid(), row.vid);
    EXPECT_EQ(state.getNbDid(), row.nbDid);
    EXPECT_EQ(state.getNbVid(), row.nbVid);
    EXPECT_EQ(state.getIddValue(), row.iddValue);
    EXPECT_EQ(state.getIddDiv(), row.iddDiv);
    EXPECT_EQ(state.getFrequency(), row.mhz);
    EXPECT_DOUBLE_EQ(state.getVoltage(), row.volts);
    EXPECT_EQ(state.getNorthbridgeFrequency(), row.nbMhz);
    EXPECT_DOUBLE_EQ(state.getNorthbridgeVoltage(), row.nbVolts);
}

// Frequency (CpuFid + 16) * 100 / 2^CpuDid, voltages 1.55 - 0.0125 * VID, northbridge
// (MainPllOpFreqId + 4) * 200 / 2^NbDid.
const std::vector<Fam10Row> kMsrRows = {
    {"CpuFid 10h, CpuDid 0, enabled: 32 * 100", 0x8000000000000010, true, 0x10, 0, 0, 0, 0, 0, 0, 3200, 1.55,
     2000, 1.55},
    {"CpuDid 1 (bits 8:6 = 040h): 3200 / 2", 0x8000000000000050, true, 0x10, 1, 0, 0, 0, 0, 0, 1600, 1.55,
     2000, 1.55},
    {"CpuDid 7 (1C0h): 3200 / 128 truncated", 0x80000000000001D0, true, 0x10, 7, 0, 0, 0, 0, 0, 25, 1.55,
     2000, 1.55},
    // high 8000025Ah: enable, IddDiv 2 (bits 41:40), IddValue 5Ah (39:32);
    // low 3C40404Eh: NbVid 1Eh (31:25 = 3C000000h), NbDid 1 (bit 22), CpuVid 20h (15:9 = 4000h),
    // CpuDid 1 (040h), CpuFid 0Eh. 30 * 100 / 2 = 1500; 1.55 - 0.4 = 1.15; NB 2000 / 2 and
    // 1.55 - 0.375.
    {"every field", 0x8000025A3C40404E, true, 0x0E, 1, 0x20, 1, 0x1E, 0x5A, 2, 1500, 1.15, 1000, 1.175},
    // 1A08h: CpuFid 8, CpuDid 0, CpuVid 0Dh; 24 * 100; 1.55 - 0.1625.
    {"disabled", 0x0000000000001A08, false, 8, 0, 0x0D, 0, 0, 0, 0, 2400, 1.3875, 2000, 1.55},
};

// One core, or with `twoNodes` two nodes of two cores (APIC IDs 0 and 1 on node 0, 2 and 3 on
// node 1), with the P-state MSRs of the rows and F3xD4 = 26h on node 0.
sim::MachineBuilder fam10Machine(bool twoNodes = false)
{
    auto builder = twoNodes ? presets::multiNode(1, 2) : presets::family10h(1);
    for (std::size_t k = 0; k < kMsrRows.size(); ++k)
        builder.defaults().msr(kPState0 + static_cast<std::uint32_t>(k), kMsrRows[k].value);
    builder.pciConfig(northbridge(0, 3), 0xD4, 0x26);
    return builder;
}

TEST(PStateFam10, DecodesEachPStateMsr)
{
    PStateRig rig(fam10Machine());
    for (std::size_t k = 0; k < kMsrRows.size(); ++k) {
        const PStateFam10 state(rig.hub(), rig.cpu(0), PStateMsr{kPState0 + static_cast<std::uint32_t>(k)},
                                true);
        EXPECT_EQ(state.getNumber(), static_cast<int>(k));
        EXPECT_EQ(state.getPSS(), nullptr);
        EXPECT_EQ(state.getXPSS(), nullptr);
        expectDecoded(state, kMsrRows[k]);
    }
}

TEST(PStateFam10, FirmwareEntriesNameThePStateRead)
{
    PStateRig rig(fam10Machine());
    const PStateFam10 fromPss(rig.hub(), rig.cpu(0), pss(3), false);
    EXPECT_EQ(fromPss.getNumber(), 3);
    expectDecoded(fromPss, kMsrRows[3]);
    ASSERT_NE(fromPss.getPSS(), nullptr);
    EXPECT_EQ(*fromPss.getPSS(), pss(3));
    EXPECT_EQ(fromPss.getXPSS(), nullptr);

    // The low 32 bits of the little-endian 64-bit control value are the number; the high
    // ones do not count.
    const XPSSEntry entry = xpss({0x02, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD});
    const PStateFam10 fromXpss(rig.hub(), rig.cpu(0), entry, false);
    EXPECT_EQ(fromXpss.getNumber(), 2);
    expectDecoded(fromXpss, kMsrRows[2]);
    ASSERT_NE(fromXpss.getXPSS(), nullptr);
    EXPECT_EQ(*fromXpss.getXPSS(), entry);
    EXPECT_EQ(fromXpss.getPSS(), nullptr);

    EXPECT_THAT(rig.requests(),
                ElementsAre("rdmsr C0010067", "rdcfg 18.3 0D4", "rdmsr C0010066", "rdcfg 18.3 0D4"));
}

TEST(PStateFam10, DisabledStatesAreRefusedUnlessWanted)
{
    PStateRig rig(fam10Machine());
    const CPU& cpu = rig.cpu(0);
    const auto refused = [&](auto build) {
        try {
            build();
        } catch (const PStateError& error) {
            return std::string(error.what());
        }
        return std::string("built");
    };
    EXPECT_EQ(refused([&] { PStateFam10(rig.hub(), cpu, PStateMsr{kPState0 + 4}, false); }),
              "Disabled PState");
    EXPECT_EQ(refused([&] { PStateFam10(rig.hub(), cpu, pss(4), false); }), "Disabled PState");
    EXPECT_EQ(refused([&] {
                  PStateFam10(rig.hub(), cpu, xpss({4, 0, 0, 0, 0, 0, 0, 0}), false);
              }),
              "Disabled PState");

    const PStateFam10 kept(rig.hub(), cpu, pss(4), true);
    EXPECT_FALSE(kept.isEnabled());
    EXPECT_EQ(kept.getNumber(), 4);
    EXPECT_EQ(kept.getFrequency(), 2400u);
}

TEST(PStateFam10, FirmwareControlOutsideThePStatesIsRefusedWithoutReading)
{
    PStateRig rig(fam10Machine());
    const CPU& cpu = rig.cpu(0);
    for (const std::uint32_t control : {5u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(control);
        try {
            PStateFam10(rig.hub(), cpu, pss(control), true);
            ADD_FAILURE() << "built";
        } catch (const PStateError& error) {
            EXPECT_STREQ(error.what(), "PState control value is not a PState number");
        }
    }
    try {
        // Control FFFF_FFFFh in the low half: C001_0064h + FFFF_FFFFh would be C001_0063h.
        PStateFam10(rig.hub(), cpu, xpss({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), true);
        ADD_FAILURE() << "built";
    } catch (const PStateError& error) {
        EXPECT_STREQ(error.what(), "PState control value is not a PState number");
    }
    EXPECT_THAT(rig.requests(), ElementsAre());
}

TEST(PStateFam10, XpssControlMustBeEightBytes)
{
    PStateRig rig(fam10Machine());
    for (const auto& control : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{1, 0, 0, 0},
                                std::vector<std::uint8_t>(9, 0), std::vector<std::uint8_t>(16, 0)}) {
        SCOPED_TRACE(control.size());
        try {
            PStateFam10(rig.hub(), rig.cpu(0), xpss(control), true);
            ADD_FAILURE() << "built";
        } catch (const PStateError& error) {
            EXPECT_STREQ(error.what(), "XPSS Control size incorrect (must be 64 bits)");
        }
    }
    EXPECT_THAT(rig.requests(), ElementsAre());
}

TEST(PStateFam10, UnreadablePStateMsrIsNoState)
{
    auto builder = fam10Machine();
    PStateRig rig(builder);
    rig.driver().failMsr(kPState0 + 1, sim::MsrAccess::Read);
    for (const bool includeDisabled : {false, true}) {
        try {
            PStateFam10(rig.hub(), rig.cpu(0), PStateMsr{kPState0 + 1}, includeDisabled);
            ADD_FAILURE() << "built";
        } catch (const PStateError& error) {
            EXPECT_STREQ(error.what(), "PState register cannot be read");
        }
        try {
            PStateFam10(rig.hub(), rig.cpu(0), pss(1), includeDisabled);
            ADD_FAILURE() << "built";
        } catch (const PStateError& error) {
            EXPECT_STREQ(error.what(), "PState register cannot be read");
        }
    }
}

// F4x1E0 + 4k hold the P-states with the northbridge VID chosen from F4x1F4 by NbDid:
// [6:0] for NbDid 0, [13:7] for NbDid 1. The halves differ (12h and 22h), so a swap shows.
TEST(PStateFam10, DecodesTheNorthbridgeCopies)
{
    auto builder = fam10Machine();
    const auto f4 = northbridge(0, 4);
    builder
        .pciConfig(f4, 0x1F4, 0x22 << 7 | 0x12)
        // enable (bit 27), IddDiv 1 (26:25), IddValue 40h (24:17), CpuVid 18h (15:9), CpuFid 10h
        .pciConfig(f4, 0x1E0, 0x08000000 | 1 << 25 | 0x40 << 17 | 0x18 << 9 | 0x10)
        // enable, NbDid 1 (bit 16), CpuVid 28h, CpuDid 1, CpuFid 0Ah
        .pciConfig(f4, 0x1E4, 0x08000000 | 1 << 16 | 0x28 << 9 | 1 << 6 | 0x0A)
        // disabled, CpuFid 8
        .pciConfig(f4, 0x1F0, 0x00000008);
    PStateRig rig(builder);
    const CPU& cpu = rig.cpu(0);

    const PStateFam10 p0(rig.hub(), cpu, NorthbridgePStateRegister{0x1E0}, false);
    EXPECT_EQ(p0.getNumber(), 0);
    // 32 * 100; 1.55 - 0.3; NB VID 12h: 1.55 - 0.225; NB 2000 MHz.
    expectDecoded(p0, {"1E0h", 0, true, 0x10, 0, 0x18, 0, 0x12, 0x40, 1, 3200, 1.25, 2000, 1.325});
    EXPECT_THAT(rig.requests(), ElementsAre("rdext 18.4 1E0", "rdext 18.4 1F4", "rdcfg 18.3 0D4"));

    const PStateFam10 p1(rig.hub(), cpu, NorthbridgePStateRegister{0x1E4}, false);
    EXPECT_EQ(p1.getNumber(), 1);
    // 26 * 100 / 2; 1.55 - 0.5; NB VID 22h: 1.55 - 0.425; NB 2000 / 2.
    expectDecoded(p1, {"1E4h", 0, true, 0x0A, 1, 0x28, 1, 0x22, 0, 0, 1300, 1.05, 1000, 1.125});

    try {
        PStateFam10(rig.hub(), cpu, NorthbridgePStateRegister{0x1F0}, false);
        ADD_FAILURE() << "built";
    } catch (const PStateError& error) {
        EXPECT_STREQ(error.what(), "PState Disabled");
    }
    const PStateFam10 p4(rig.hub(), cpu, NorthbridgePStateRegister{0x1F0}, true);
    EXPECT_FALSE(p4.isEnabled());
    EXPECT_EQ(p4.getNumber(), 4);
    EXPECT_EQ(p4.getFrequency(), 2400u);

    rig.driver().failConfigRead(northbridge(0, 4), 0x1E8);
    try {
        PStateFam10(rig.hub(), cpu, NorthbridgePStateRegister{0x1E8}, true);
        ADD_FAILURE() << "built";
    } catch (const PStateError& error) {
        EXPECT_STREQ(error.what(), "PState register cannot be read");
    }
}

// Each CPU reads its own node's northbridge: device 18h + node number.
TEST(PStateFam10, CurrentStateReadsTheClockOfItsNode)
{
    auto builder = fam10Machine(true);
    builder.pciConfig(northbridge(1, 3), 0xD4, 0x1F);  // MainPllOpFreqId 1Fh, not enabled
    PStateRig rig(builder);

    const PStateFam10 onNode0(rig.hub(), rig.cpu(1));
    EXPECT_TRUE(onNode0.isMainPllFidEnabled());
    EXPECT_EQ(onNode0.getMainPllFid(), 6);
    EXPECT_EQ(onNode0.getNorthbridgeFrequency(), 2000u);  // (6 + 4) * 200

    PStateFam10 onNode1(rig.hub(), rig.cpu(2));
    EXPECT_FALSE(onNode1.isMainPllFidEnabled());
    EXPECT_EQ(onNode1.getMainPllFid(), 0x1F);
    EXPECT_EQ(onNode1.getNorthbridgeFrequency(), 800u);
    onNode1.setNbDid(1);  // without the PLL the divisor does not count
    EXPECT_EQ(onNode1.getNorthbridgeFrequency(), 800u);

    // A current-state object has no number and zero codes until the transitioner fills it.
    EXPECT_EQ(onNode1.getNumber(), 255);
    EXPECT_EQ(onNode1.getFrequency(), 1600u);  // (0 + 16) * 100
    EXPECT_THAT(onNode1.getCPUs(), ElementsAre(&rig.cpu(2)));
    EXPECT_EQ(onNode1.getPSS(), nullptr);
    EXPECT_THAT(rig.requests(), ElementsAre("rdcfg 18.3 0D4", "rdcfg 19.3 0D4"));

    const PStateFam10 p3OnNode1(rig.hub(), rig.cpu(3), PStateMsr{kPState0 + 3}, false);
    EXPECT_EQ(p3OnNode1.getNorthbridgeFrequency(), 800u);
    EXPECT_THAT(p3OnNode1.getCPUs(), ElementsAre(&rig.cpu(3)));
}

// A northbridge clock register that cannot be read is decoded as zero, as the hardware
// description leaves it; only the P-state register itself is checked.
TEST(PStateFam10, UnreadableClockRegisterReadsAsZero)
{
    PStateRig rig(fam10Machine());
    rig.driver().failConfigRead(northbridge(0, 3), 0xD4);
    const PStateFam10 state(rig.hub(), rig.cpu(0), PStateMsr{kPState0}, false);
    EXPECT_EQ(state.getFrequency(), 3200u);
    EXPECT_FALSE(state.isMainPllFidEnabled());
    EXPECT_EQ(state.getNorthbridgeFrequency(), 800u);
}

// A hub without the CPU's MSR accessor or a PCI accessor reads nothing: the P-state register
// is unreadable, the clock register reads as zero.
TEST(PStateFam10, HubWithoutAccessors)
{
    PStateRig rig(fam10Machine());
    SystemAccessor bare(&rig.topology());
    try {
        PStateFam10(bare, rig.cpu(0), pss(0), true);
        ADD_FAILURE() << "built";
    } catch (const PStateError& error) {
        EXPECT_STREQ(error.what(), "PState register cannot be read");
    }
    try {
        PStateFam10(bare, rig.cpu(0), NorthbridgePStateRegister{0x1E0}, true);
        ADD_FAILURE() << "built";
    } catch (const PStateError& error) {
        EXPECT_STREQ(error.what(), "PState register cannot be read");
    }
    const PStateFam10 current(bare, rig.cpu(0));
    EXPECT_EQ(current.getNorthbridgeFrequency(), 800u);
    EXPECT_THAT(rig.requests(), ElementsAre());
}

TEST(PStateFam10, CloneCopiesTheEntry)
{
    PStateRig rig(fam10Machine());
    const XPSSEntry entry = xpss({3, 0, 0, 0, 0, 0, 0, 0}, {7, 7, 7, 7});
    const PStateFam10 state(rig.hub(), rig.cpu(0), entry, false);
    const auto copy = state.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(*copy == state);
    EXPECT_EQ(copy->getNumber(), 3);
    EXPECT_EQ(copy->getFrequency(), 1500u);
    EXPECT_DOUBLE_EQ(copy->getNorthbridgeVoltage(), 1.175);
    ASSERT_NE(copy->getXPSS(), nullptr);
    EXPECT_NE(copy->getXPSS(), state.getXPSS());
    EXPECT_EQ(*copy->getXPSS(), entry);
}

}  // namespace
