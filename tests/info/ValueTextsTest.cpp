#include <gtest/gtest.h>

#include "cpu/CPUFeatures.h"
#include "info/InfoItem.h"
#include "info/ItemApplicability.h"
#include "info/MemoryClock.h"
#include "info/SpeedRounding.h"

namespace {

TEST(SpeedRounding, RoundsToTheNearestMarkOfTheHundredTiesUp)
{
    struct Case {
        unsigned mhz;
        unsigned rounded;
    };
    const Case cases[] = {
        {2294, 2300}, {2329, 2333},  // 29 lies as far from 25 as from 33: the upper mark
        {2070, 2066}, {1997, 2000}, {2250, 2250}, {2240, 2233}, {2016, 2025}, {2012, 2000},
        {2087, 2075}, {2088, 2100}, {2058, 2066}, {2057, 2050}, {0, 0},       {99, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(roundSpeed(c.mhz, false), c.rounded) << c.mhz;
}

TEST(SpeedRounding, WholeHundredsOnlyForFamily0Fh)
{
    EXPECT_EQ(roundSpeed(2150, true), 2200u);
    EXPECT_EQ(roundSpeed(2149, true), 2100u);
    EXPECT_EQ(roundSpeed(2016, true), 2000u);
    EXPECT_EQ(roundSpeed(2333, true), 2300u);
}

TEST(ItemApplicability, FamilyAndRevisionRules)
{
    constexpr int k06 = CPUFeatures::Family06h;
    constexpr int k0F = CPUFeatures::Family0Fh;
    constexpr int k10 = CPUFeatures::Family10h;
    constexpr int k11 = CPUFeatures::Family11h;
    constexpr int kUnknown = CPUFeatures::FamilyUnknown;
    struct Case {
        int item, family, revision;
        bool applies;
    };
    const Case cases[] = {
        // Later families only.
        {ItemSSE4A, k0F, 6, false},
        {ItemL3Cache, k10, 2, true},
        {ItemRunningVirtualized, k11, 1, true},
        {ItemNestedPaging, k0F, 5, false},
        // Family 0Fh and later.
        {ItemDimmEcc, k0F, 4, true},
        {ItemMemoryBusSpeed, k06, -1, false},
        // Revision F and later on family 0Fh.
        {ItemLockMovCr0, k0F, 4, false},
        {ItemExtendedApicSpace, k0F, 5, true},
        {ItemSVMSupport, k06, -1, false},
        {ItemSVMEnable, k10, -1, true},  // the revision matters on family 0Fh only
        {ItemRdtscp, k0F, -1, false},
        {ItemCmpxchg16b, k11, 0, true},
        // Revision G and later on family 0Fh.
        {32, k0F, 5, false},
        {33, k0F, 6, true},
        // No condition.
        {ItemFamilyModelStep, kUnknown, -1, true},
        {ItemHyperTransport, k06, -1, true},
        {ItemSSE, kUnknown, -1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isItemApplicableTo(c.item, c.family, c.revision), c.applies)
            << "item " << c.item << " family " << c.family << " revision " << c.revision;

    // An unclassified family fails every rule that names one.
    for (int item : {int{ItemSSE4A}, int{ItemDimmEcc}, int{ItemRdtscp}, 32})
        EXPECT_FALSE(isItemApplicableTo(item, kUnknown, 6));
}

TEST(MemoryClock, TextTablesOfFamilies0FhAnd10h)
{
    const char* fam0F[] = {"200 MHz",  "266 MHz",  "333 MHz",  "400 MHz",
                           "reserved", "reserved", "reserved", "reserved"};
    const char* ddr2[] = {"200 MHz", "266 MHz",  "333 MHz",  "400 MHz",
                          "533 MHz", "reserved", "reserved", "reserved"};
    const char* ddr3[] = {"reserved", "reserved", "333 MHz", "400 MHz",
                          "533 MHz",  "667 MHz",  "800 MHz", "reserved"};
    for (unsigned memClk = 0; memClk < 8; ++memClk) {
        EXPECT_EQ(memory_clock::family0Fh(memClk), QString::fromLatin1(fam0F[memClk])) << memClk;
        EXPECT_EQ(memory_clock::family10h(memClk, false), QString::fromLatin1(ddr2[memClk])) << memClk;
        EXPECT_EQ(memory_clock::family10h(memClk, true), QString::fromLatin1(ddr3[memClk])) << memClk;
    }
}

TEST(MemoryClock, Family11hFollowsThePllRowAndTheNominalClock)
{
    struct Case {
        unsigned memClk;
        std::uint32_t clockControl;  // F3xD4: NbFid in bits 5:0, PLL (NbFid + 8) × 100 MHz
        const char* text;
    };
    const Case cases[] = {
        {2, 0x00000000, "320 MHz"},   // zero register: 1600 MHz, row 16, nominal 333
        {0, 0x00000000, "200 MHz"},   //
        {2, 0x0000004E, "314 MHz"},   // NbFid 0Eh: row 22; bit 6 (NbFidEn) is not part of the row
        {1, 0x00000040, "266 MHz"},   // NbFid 0, register not zero: row 8
        {3, 0x00000003, "367 MHz"},   // row 11
        {1, 0x00000018, "266 MHz"},   // row 32, the last
        {3, 0x00000019, "reserved"},  // row 33: beyond the table
        {5, 0x00000000, "reserved"},  // nominal clocks stop at code 3
        {4, 0x0000000E, "reserved"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memory_clock::family11h(c.memClk, c.clockControl), QString::fromLatin1(c.text))
            << c.memClk << " " << c.clockControl;
}

}  // namespace
