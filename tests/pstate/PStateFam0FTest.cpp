#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pstate/PStateFam0F.h"
#include "pstate/PStateRig.h"
#include "support/Presets.h"
#include "support/TopologyMachine.h"

namespace {

using namespace pstatetest;
using ::testing::ElementsAre;

using Transition = PStateFam0F::TransitionParameters;

constexpr std::uint32_t kFamily0FhUnclassified = 0x00090F02;  // extended model 9: revision index -1

// A family 0Fh machine of one node with this CPUID 1 signature and 8-bit brand identifier.
sim::MachineBuilder fam0F(std::uint32_t signature, std::uint8_t brandId8 = 0, int cores = 1)
{
    auto builder = presets::family0Fh(presets::Revision::E, cores);
    builder.defaults().cpuid(0x00000001, {signature, brandId8, 0, 0});
    return builder;
}

// A firmware control value with every field: IRT 3 (bits 31:30), RVO 1 (29:28), bit 27 (the
// VID is in the status value from revision F), PLL lock time 0Fh (26:20), MVS 2 (19:18),
// VST 5 (17:11), VID 12h (10:6), FID 0Ah (5:0).
constexpr std::uint32_t kControl =
    0xC0000000 | 0x10000000 | 0x08000000 | 0x0F << 20 | 2 << 18 | 5 << 11 | 0x12 << 6 | 0x0A;
constexpr Transition kControlTransition{
    .vst = 5, .rvo = 1, .irt = 3, .pllLockTime = 15 * 200, .mvs = 2, .unused = 0};
// Status value with VID 28h in bits 11:6.
constexpr std::uint32_t kStatus = 0x28 << 6;

// FID 0Ah: 800 + 10 * 100. VID 12h (5 bits): 1.55 - 0.025 * 18. VID 28h (6 bits, revision F):
// 0.7625 - 0.0125 * (40 - 32).
TEST(PStateFam0F, DecodesControlAndStatusByRevision)
{
    struct Row {
        const char* what;
        std::uint32_t signature;
        std::uint32_t control;
        std::uint32_t status;
        unsigned vid;
        double volts;
    };
    const std::vector<Row> rows = {
        {"revision E: 5-bit VID of the control value", kFamily0FhRevisionE, kControl, kStatus, 0x12, 1.1},
        {"revision F: 6-bit VID of the status value", kFamily0FhRevisionF, kControl, kStatus, 0x28, 0.6625},
        {"revision F, status bit 29 set", kFamily0FhRevisionF, kControl, kStatus | 1u << 29, 0x12, 1.1},
        {"revision F, status bit 31 set", kFamily0FhRevisionF, kControl, kStatus | 1u << 31, 0x12, 1.1},
        {"revision F, control bit 27 clear", kFamily0FhRevisionF, kControl & ~(1u << 27), kStatus, 0x12, 1.1},
        {"unclassified revision counts as before F", kFamily0FhUnclassified, kControl, kStatus, 0x12, 1.1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PStateRig rig(fam0F(row.signature));
        const PStateFam0F state(rig.hub(), rig.cpu(0), pss(row.control, row.status));
        EXPECT_EQ(state.getFid(), 0x0A);
        EXPECT_EQ(state.getFrequency(), 1800u);
        EXPECT_EQ(state.getVid(), row.vid);
        EXPECT_DOUBLE_EQ(state.getVoltage(), row.volts);
        EXPECT_EQ(state.getTransitionParameters(), kControlTransition);
        EXPECT_TRUE(state.isEnabled());
        EXPECT_EQ(state.getNumber(), -1);
        EXPECT_EQ(state.getNorthbridgeFrequency(), 0u);
        EXPECT_EQ(state.getNorthbridgeVoltage(), 0.0);
        ASSERT_NE(state.getPSS(), nullptr);
        EXPECT_EQ(*state.getPSS(), pss(row.control, row.status));
        EXPECT_EQ(state.getXPSS(), nullptr);
        // Built from firmware values and CPUID alone.
        EXPECT_THAT(rig.requests(), ElementsAre());
    }
}

TEST(PStateFam0F, PssControlOfFid14OnRevisionE)
{
    PStateRig rig(fam0F(kFamily0FhRevisionE));
    const PStateFam0F state(rig.hub(), rig.cpu(0), pss(0x0000000E));
    EXPECT_EQ(state.getFid(), 14);
    EXPECT_EQ(state.getVid(), 0);
    EXPECT_EQ(state.getFrequency(), 2200u);
    EXPECT_DOUBLE_EQ(state.getVoltage(), 1.55);
    EXPECT_EQ(state.getTransitionParameters(), (Transition{0, 0, 0, 0, 0, 0}));
}

TEST(PStateFam0F, XpssBuffersAreFourByteLittleEndianWords)
{
    PStateRig rig(fam0F(kFamily0FhRevisionF));
    const XPSSEntry entry = xpss({0x8A, 0x2C, 0xF8, 0xD8}, {0x00, 0x0A, 0x00, 0x00});  // kControl, kStatus
    const PStateFam0F state(rig.hub(), rig.cpu(0), entry);
    EXPECT_EQ(state.getFid(), 0x0A);
    EXPECT_EQ(state.getVid(), 0x28);
    EXPECT_EQ(state.getTransitionParameters(), kControlTransition);
    ASSERT_NE(state.getXPSS(), nullptr);
    EXPECT_EQ(*state.getXPSS(), entry);
    EXPECT_EQ(state.getPSS(), nullptr);

    const auto copy = state.clone();
    ASSERT_NE(copy->getXPSS(), nullptr);
    EXPECT_NE(copy->getXPSS(), state.getXPSS());
    EXPECT_EQ(*copy->getXPSS(), entry);
    EXPECT_TRUE(*copy == state);

    for (const auto& [control, status] :
         std::vector<std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>>{
             {{0x8A, 0x2C, 0xF8, 0xD8, 0, 0, 0, 0}, {0, 0, 0, 0}},  // 8-byte control
             {{0x8A, 0x2C, 0xF8, 0xD8}, {0, 0, 0, 0, 0, 0, 0, 0}},  // 8-byte status
             {{0x8A, 0x2C, 0xF8}, {0, 0, 0, 0}},
             {{}, {}},
         }) {
        SCOPED_TRACE(testing::Message() << control.size() << " and " << status.size() << " bytes");
        try {
            PStateFam0F(rig.hub(), rig.cpu(0), xpss(control, status));
            ADD_FAILURE() << "built";
        } catch (const PStateError& error) {
            EXPECT_STREQ(error.what(), "XPSS Package control word size incorrect (must be 32 bits).");
        }
    }
}

// Brands 09h, 0Ah, 1Eh and 23h run 0.1 V below the VID voltage, whatever the VID.
TEST(PStateFam0F, LowVoltageBrandsReportTheOffset)
{
    struct Row {
        std::uint32_t signature;
        std::uint8_t brand;
        std::uint32_t control;
        std::uint32_t status;
        double volts;
    };
    const std::vector<Row> rows = {
        {kFamily0FhRevisionE, 0x09, 4 << 6, 0, 1.35},  // VID 4: 1.55 - 0.1 - 0.1
        {kFamily0FhRevisionE, 0x0A, 4 << 6, 0, 1.35},
        {kFamily0FhRevisionE, 0x1E, 4 << 6, 0, 1.35},
        {kFamily0FhRevisionE, 0x23, 4 << 6, 0, 1.35},
        {kFamily0FhRevisionE, 0x08, 4 << 6, 0, 1.45},
        {kFamily0FhRevisionE, 0x24, 4 << 6, 0, 1.45},
        {kFamily0FhRevisionE, 0x00, 4 << 6, 0, 1.45},
        // A 6-bit VID takes the offset as well: 0.7625 - 0.0125 * 8 - 0.1.
        {kFamily0FhRevisionF, 0x23, kControl, kStatus, 0.5625},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "brand " << std::hex << unsigned{row.brand});
        PStateRig rig(fam0F(row.signature, row.brand));
        const PStateFam0F state(rig.hub(), rig.cpu(0), pss(row.control, row.status));
        EXPECT_DOUBLE_EQ(state.getVoltage(), row.volts);
    }
}

TEST(PStateFam0F, VidVoltageByRevision)
{
    EXPECT_DOUBLE_EQ(PStateFam0F::vidVoltage(4, 31), 0.775);  // 1.55 - 0.025 * 31
    EXPECT_DOUBLE_EQ(PStateFam0F::vidVoltage(5, 31), 0.775);
    EXPECT_DOUBLE_EQ(PStateFam0F::vidVoltage(5, 32), 0.7625);
    EXPECT_DOUBLE_EQ(PStateFam0F::vidVoltage(6, 63), 0.375);  // 0.7625 - 0.0125 * 31
    EXPECT_DOUBLE_EQ(PStateFam0F::vidVoltage(4, 40), 0.55);   // 1.55 - 0.025 * 40
    EXPECT_DOUBLE_EQ(PStateFam0F::vidVoltage(-1, 40), 0.55);
}

// FID (MHz - 800) / 100 truncated; VID from the volts with single-precision constants:
// (1.55f - V) / 0.025f + 0.1f, or from revision F below 0.775 V (0.7625f - V) / 0.0125f +
// 0.1f + 32, truncated.
TEST(PStateFam0F, FromFrequencyAndVoltage)
{
    struct Row {
        std::uint32_t signature;
        int mhz;
        double volts;
        unsigned fid;
        unsigned vid;
    };
    const std::vector<Row> rows = {
        {kFamily0FhRevisionE, 2000, 1.35, 12, 8},  // 0.2 / 0.025 = 7.999998, + 0.1
        {kFamily0FhRevisionF, 2000, 0.7, 12, 37},  // 0.0625 / 0.0125 = 4.999999, + 0.1 + 32
        {kFamily0FhRevisionE, 850, 1.45, 0, 4},
        {kFamily0FhRevisionE, 800, 1.55, 0, 0},
        {kFamily0FhRevisionE, 2450, 1.0, 16, 22},   // 0.55 / 0.025 = 21.99999, + 0.1
        {kFamily0FhRevisionF, 1000, 0.775, 2, 31},  // not below 0.775: the 5-bit rule
        {kFamily0FhRevisionF, 1000, 0.7625, 2, 32},
        {kFamily0FhRevisionE, 1000, 0.7, 2, 34},  // before revision F the 5-bit rule throughout
        // 0.2225 / 0.025000000373 = 8.899998, + 0.100000001 = 8.999998: 8 (exact constants
        // would give 9).
        {kFamily0FhRevisionE, 1000, 1.3275, 2, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.mhz << " MHz " << row.volts << " V");
        PStateRig rig(fam0F(row.signature));
        const PStateFam0F state(rig.hub(), rig.cpu(0), row.mhz, row.volts);
        EXPECT_EQ(state.getFid(), row.fid);
        EXPECT_EQ(state.getVid(), row.vid);
        EXPECT_EQ(state.getTransitionParameters(), Transition{});
        EXPECT_EQ(state.getPSS(), nullptr);
        EXPECT_EQ(state.getXPSS(), nullptr);
    }
}

// FIDs count from 800 MHz; a lower frequency has no FID.
TEST(PStateFam0F, FrequencyBelow800MHzIsRefused)
{
    PStateRig rig(fam0F(kFamily0FhRevisionE));
    for (const int mhz : {799, 700, 0, -100}) {
        SCOPED_TRACE(mhz);
        try {
            PStateFam0F(rig.hub(), rig.cpu(0), mhz, 1.2);
            ADD_FAILURE() << "built";
        } catch (const PStateError& error) {
            EXPECT_STREQ(error.what(), "PState frequency below 800 MHz");
        }
    }
}

// Without the CPU's CPUID accessor neither the revision nor the brand is known.
TEST(PStateFam0F, HubWithoutCpuidAccessorBuildsNoState)
{
    PStateRig rig(fam0F(kFamily0FhRevisionF));
    SystemAccessor bare(&rig.topology());
    try {
        PStateFam0F(bare, rig.cpu(0), pss(0x0E));
        ADD_FAILURE() << "built";
    } catch (const PStateError& error) {
        EXPECT_STREQ(error.what(), "PState processor cannot be identified");
    }
}

// Family 0Fh states apply per node.
TEST(PStateFam0F, CurrentStateAppliesToItsNode)
{
    // Two nodes of two cores: APIC IDs 0 and 1 on node 0, 2 and 3 on node 1.
    auto builder = fam0F(kFamily0FhRevisionF, 0x1E, 2);
    builder.processor(2, 2);
    builder.processor(3, 3);
    PStateRig rig(builder);
    PStateFam0F current(rig.hub(), rig.cpu(3));
    EXPECT_THAT(current.getCPUs(), ElementsAre(&rig.cpu(2), &rig.cpu(3)));
    EXPECT_EQ(&current.getCPU(), &rig.cpu(3));
    EXPECT_EQ(current.getRevision(), 5);
    EXPECT_EQ(current.getFid(), 0);
    EXPECT_EQ(current.getVid(), 0);
    EXPECT_EQ(current.getFrequency(), 800u);
    EXPECT_DOUBLE_EQ(current.getVoltage(), 1.45);  // brand 1Eh: 1.55 - 0.1
    EXPECT_EQ(current.getTransitionParameters(), (Transition{2, 2, 3, 400, 0, 0}));

    current.setFid(0x0C);
    current.setVid(0x24);
    EXPECT_EQ(current.getFrequency(), 2000u);
    EXPECT_DOUBLE_EQ(current.getVoltage(), 0.6125);  // 0.7625 - 0.0125 * 4 - 0.1

    const auto copy = current.clone();
    EXPECT_THAT(copy->getCPUs(), ElementsAre(&rig.cpu(2), &rig.cpu(3)));
    EXPECT_TRUE(*copy == current);
    EXPECT_THAT(rig.requests(), ElementsAre());
}

}  // namespace
