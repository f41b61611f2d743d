/*
 * Checks that the default machine tells one story wherever the same fact is stored more than once:
 * CPUID against the local APIC registers, the P-state registers against the ACPI packages and the
 * northbridge's PCI registers, and the MCFG table against the MMIO base register. The last test
 * instead loads what the catalog lists and spot-checks three machines by name. Each test loads its
 * own profile, so they share no state and need no order.
 */
#include <gtest/gtest.h>

#include <map>

#include "base/Bits.h"
#include "base/LittleEndian.h"
#include "machines/DefaultMachine.h"
#include "sim/launcher/MachineCatalog.h"
#include "sim/testing/AmlPackages.h"
#include "sim/testing/FirmwareBytes.h"

namespace sim {
namespace {

using base::bits;
using testing::packages;
using testing::readBytes;
using testing::readLe;

// The P-state registers are consecutive, so the tests add a P-state number to this address: P4 is
// at 0xC0010068.
constexpr std::uint32_t kFirstPStateMsr = 0xC0010064;

// The shift binds weaker than the product, so the division by 2^did comes last and rounds down:
// fid 7 with did 1 gives (7 + 16) * 100 >> 1 = 1150.
unsigned pstateMhz(std::uint64_t msr)
{
    return static_cast<unsigned>((bits(msr, 5, 0) + 16) * 100 >> bits(msr, 8, 6));
}

TEST(DefaultMachine, IsAFamily10hQuadCoreOfRevisionIndexTwo)
{
    const Profile profile = loadDefaultMachine();
    const Machine& machine = profile.machine;
    ASSERT_EQ(machine.processors.size(), 4u);
    EXPECT_EQ(machine.reportedCount, 4u);
    EXPECT_EQ(machine.affinityMask, 0xFu);
    for (const Processor& cpu : machine.processors) {
        const std::uint32_t eax = cpu.cpuid.at(1)[0];
        // Family is the base field plus the extended field, here 0xF + 0x1 = 0x10.
        EXPECT_EQ(bits(eax, 11, 8) + bits(eax, 27, 20), 0x10u);
        EXPECT_EQ(bits(eax, 19, 16) << 4 | bits(eax, 7, 4), 4u) << "composed model 4: revision index 2";
        EXPECT_EQ(bits(cpu.cpuid.at(1)[1], 31, 24), cpu.apicId);
        EXPECT_EQ(cpu.apic.at(0x20) >> 24, cpu.apicId);
        // ECX holds the core count minus one, so four cores are stored as 3.
        EXPECT_EQ(bits(cpu.cpuid.at(0x80000008)[2], 7, 0) + 1, 4u) << "four cores per package";
    }
    EXPECT_EQ(machine.driverPresent, true);
}

TEST(DefaultMachine, PStateSourcesAgree)
{
    const Profile profile = loadDefaultMachine();
    const Machine& machine = profile.machine;
    const PlacedTable* ssdt = nullptr;
    const PlacedTable* mcfg = nullptr;
    // The pointers found here point into profile, which must stay alive while they are used.
    for (const auto& table : profile.firmware.acpiTables) {
        if (table.signature == "SSDT") ssdt = &table;
        if (table.signature == "MCFG") mcfg = &table;
    }
    ASSERT_NE(ssdt, nullptr);
    ASSERT_NE(mcfg, nullptr);
    const auto aml = readBytes(machine.memory, ssdt->address, ssdt->length);
    const auto pss = packages(aml, "_PSS");
    const auto xpss = packages(aml, "XPSS");
    ASSERT_EQ(pss.size(), 4u) << "one _PSS package per processor";
    ASSERT_EQ(xpss.size(), 4u) << "one XPSS package per processor";

    const PciConfigSpace& f4 = machine.pci.at({0, 0x18, 4});
    for (const Processor& cpu : machine.processors) {
        // Packages are picked by processor number, so the SSDT must list them in processor order.
        const auto& states = pss[static_cast<std::size_t>(cpu.number)];
        ASSERT_EQ(states.size(), 4u);
        for (std::size_t k = 0; k < states.size(); ++k) {
            ASSERT_EQ(states[k].size(), 6u);
            // Element 4 is the control value; it selects the register to compare with, and the
            // check below ties it to k.
            const std::uint64_t msr = cpu.msrs.at(kFirstPStateMsr + static_cast<std::uint32_t>(states[k][4]));
            EXPECT_TRUE(bits(msr, 63, 63)) << "a listed state is enabled";
            EXPECT_EQ(states[k][0], pstateMhz(msr)) << "P" << k;
            EXPECT_EQ(states[k][4], k);
            const auto& x = xpss[static_cast<std::size_t>(cpu.number)][k];
            ASSERT_EQ(x.size(), 8u);
            EXPECT_EQ(x[0], states[k][0]);
            EXPECT_EQ(x[4], 8u) << "XPSS control is a 64-bit buffer";

            // The northbridge copy of the same P-state.
            const std::uint32_t reg = base::loadLittle<std::uint32_t>(f4.data(), 0x1E0 + 4 * k);
            // The 32-bit copy packs the fields more tightly: its bit 27 answers to register bit
            // 63, bit 16 to bit 22, and bits 26:17 to bits 41:32.
            EXPECT_EQ(bits(reg, 27, 27), 1u);
            EXPECT_EQ(bits(reg, 15, 0), bits(msr, 15, 0)) << "fid, did and vid of P" << k;
            EXPECT_EQ(bits(reg, 16, 16), bits(msr, 22, 22)) << "northbridge divisor of P" << k;
            const std::uint32_t nbVids = base::loadLittle<std::uint32_t>(f4.data(), 0x1F4);
            // Two northbridge voltages share one register, and the divisor bit chooses: 1 takes
            // bits 13:7, 0 takes bits 6:0.
            EXPECT_EQ(bits(reg, 16, 16) ? bits(nbVids, 13, 7) : bits(nbVids, 6, 0), bits(msr, 31, 25))
                << "northbridge voltage of P" << k;
            EXPECT_EQ(bits(reg, 26, 17), bits(msr, 41, 32)) << "current divisor and value of P" << k;
        }
        EXPECT_FALSE(bits(cpu.msrs.at(kFirstPStateMsr + 4), 63, 63)) << "P4 is unused";
        const std::uint64_t status = cpu.msrs.at(0xC0010071);
        // The field counts in steps of 100 MHz, so 23 would stand for 2300.
        EXPECT_EQ(bits(status, 54, 49) * 100, states[0][0]) << "COFVID maximum is P0";
        const std::uint64_t current = cpu.msrs.at(0xC0010063);
        EXPECT_EQ(bits(status, 15, 0),
                  bits(cpu.msrs.at(kFirstPStateMsr + static_cast<std::uint32_t>(current)), 15, 0))
            << "COFVID status shows the current P-state of processor " << cpu.number;
    }

    const std::uint64_t baseMsr = machine.processors[0].msrs.at(0xC0010058);
    // The base address of the first MCFG entry follows the 36-byte header and 8 reserved bytes.
    // Shifting bits 47:20 back by 20 drops the register's low flag bits.
    EXPECT_EQ(readLe(machine.memory, mcfg->address + 44, 8), bits(baseMsr, 47, 20) << 20);
    EXPECT_EQ(machine.mmconfigBase, bits(baseMsr, 47, 20) << 20);
    ASSERT_TRUE(profile.firmware.smbiosEntryPoint);
    EXPECT_EQ(readLe(machine.memory, profile.firmware.smbiosTable, 1), 0u) << "BIOS information comes first";
}

TEST(ShippedMachines, EveryShippedProfileLoads)
{
    const MachineCatalog catalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR});
    std::map<std::string, Machine> machines;
    for (const auto& entry : catalog.list()) {
        // The right side is evaluated first, so a load that throws adds no map entry, and the loop
        // still goes on to the other machines.
        EXPECT_NO_THROW(machines[entry.name] = catalog.load(entry.name).machine) << entry.name;
        EXPECT_FALSE(entry.description.empty()) << entry.name;
    }
    // These must stop the test, because operator[] below would quietly create an empty machine for
    // a missing name.
    ASSERT_TRUE(machines.contains("other-vendor"));
    ASSERT_TRUE(machines.contains("family-13h"));
    ASSERT_TRUE(machines.contains("no-driver"));

    const auto& otherVendor = machines["other-vendor"].processors.at(0).cpuid;
    EXPECT_EQ(otherVendor.at(0)[1], 0x756E6547u);  // "Genu"
    EXPECT_EQ(bits(otherVendor.at(1)[0], 11, 8) + bits(otherVendor.at(1)[0], 27, 20), 6u);
    const auto& unclassified = machines["family-13h"].processors.at(0).cpuid;
    EXPECT_EQ(bits(unclassified.at(1)[0], 11, 8) + bits(unclassified.at(1)[0], 27, 20), 0x13u);
    EXPECT_FALSE(machines["no-driver"].driverPresent);
}

}  // namespace
}  // namespace sim
