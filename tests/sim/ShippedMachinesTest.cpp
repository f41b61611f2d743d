/*
 * Compares registers and firmware tables inside the simulated machine descriptions with one
 * another, so that an inconsistent description fails here and not in a test that relies on it. A
 * description is loaded by name through the catalog, or by file name for the damaged ones, and its
 * MSRs, PCI configuration bytes and memory are read directly, with no driver in between. Hand-kept
 * tables say which processors sit behind which northbridge and how many packages the firmware
 * holds. Processors are found by number, while firmware packages are paired with them by scan
 * order, so that order matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Bits.h"
#include "base/LittleEndian.h"
#include "sim/launcher/MachineCatalog.h"
#include "sim/profile/ProfileLoader.h"
#include "sim/testing/AmlPackages.h"
#include "sim/testing/FirmwareBytes.h"

// The shipped machines are the oracle other tests work their expected values out from, so
// registers that describe the same thing in several places must agree: the northbridge
// copies of the P-state MSRs, the COFVID status of every core, and the firmware P-state
// packages. The damaged test machines must stay damaged the way their descriptions say.
namespace sim {
namespace {

using base::bits;
using testing::packages;
using testing::readBytes;
using testing::readLe;

// P-state k has its register at this number plus k, so P2 is C0010066h.
constexpr std::uint32_t kFirstPStateMsr = 0xC0010064;
constexpr std::uint32_t kPStateStatus = 0xC0010063;
constexpr std::uint32_t kCofVidStatus = 0xC0010071;

MachineCatalog catalog()
{
    return MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR});
}

// Reads a little-endian dword from a function on bus 0. The offset counts bytes, so entry k of a
// dword array is its base plus 4 * k. A function the machine lacks makes at() throw, which fails
// the test instead of comparing an invented value.
std::uint32_t config(const Machine& machine, int device, int function, int offset)
{
    const auto& space =
        machine.pci.at({0, static_cast<std::uint8_t>(device), static_cast<std::uint8_t>(function)});
    return base::loadLittle<std::uint32_t>(space.data(), static_cast<std::size_t>(offset));
}

// Searches by number because a processor's place in the vector need not equal its number. The
// reference points into the machine passed in, so that machine has to outlive it; a temporary
// would leave it dangling.
const Processor& processor(const Machine& machine, int number)
{
    for (const Processor& p : machine.processors)
        if (p.number == number) return p;
    throw std::out_of_range("no processor " + std::to_string(number));
}

// One northbridge and the operating-system numbers of the processors on its die, as each
// machine's design puts them.
struct Die {
    int device;
    // The die covers firstProcessor up to firstProcessor + processors - 1, so {0x19, 4, 4} stands
    // for processors 4 to 7 behind device 19h. The numbers on one die have to be contiguous.
    int firstProcessor;
    int processors;
};

struct HardwarePStateMachine {
    std::string name;
    // Decides how many P-state registers are read and whether the northbridge fields are compared.
    int family;
    std::vector<Die> dies;
};

// The register test visits only the machines listed here, so a new one needs a row. A wrong split
// into dies would compare a core with another node's northbridge.
std::vector<HardwarePStateMachine> hardwarePStateMachines()
{
    std::vector<Die> eightNodes;
    // Node 3, for example, becomes device 1Bh with processors 12 to 15; the eight nodes end at
    // processor 31.
    for (int n = 0; n < 8; ++n) eightNodes.push_back({0x18 + n, 4 * n, 4});
    return {
        {"default", 0x10, {{0x18, 0, 4}}},
        {"family-11h", 0x11, {{0x18, 0, 2}}},
        {"family-10h-two-socket", 0x10, {{0x18, 0, 4}, {0x19, 4, 4}}},
        {"family-10h-multi-node", 0x10, {{0x18, 0, 6}, {0x19, 6, 6}, {0x1A, 12, 6}, {0x1B, 18, 6}}},
        {"family-10h-three-socket", 0x10, {{0x18, 0, 6}, {0x19, 6, 6}, {0x1A, 12, 6}}},
        {"family-10h-eight-node", 0x10, eightNodes},
        {"family-10h-numbering", 0x10, {{0x18, 0, 4}}},
        {"family-10h-no-l3", 0x10, {{0x18, 0, 2}}},
        {"family-10h-vask", 0x10, {{0x18, 0, 4}}},
        {"family-10h-vask20", 0x10, {{0x18, 0, 4}}},
        {"family-10h-hx40", 0x10, {{0x18, 0, 4}}},
        {"family-10h-mcp55", 0x10, {{0x18, 0, 4}}},
    };
}

// Walks die by die, so that each core is held against the northbridge of its own node. The
// northbridge copy is 32 bits wide and packs the MSR fields into other positions, hence the
// differing bit ranges on the two sides.
TEST(ShippedMachines, NorthbridgeCopiesAndCofVidStatusAgreeWithThePStateMsrsOfEveryCore)
{
    for (const auto& design : hardwarePStateMachines()) {
        SCOPED_TRACE(design.name);
        // Keeps the machine in a local of its own, because the processor references taken below
        // point into it.
        const Machine machine = catalog().load(design.name).machine;
        const int registers = design.family == 0x11 ? 8 : 5;
        // Filled across all dies and checked once after the loops, so the values must match
        // machine-wide and not merely within a node.
        std::set<std::uint64_t> maximumCodes;
        for (const Die& die : design.dies) {
            // Holds two 7-bit northbridge voltages, bits 6:0 and 13:7; bit 16 of a P-state copy
            // picks which of them applies.
            const std::uint32_t nbVids = config(machine, die.device, 4, 0x1F4);
            for (int number = die.firstProcessor; number < die.firstProcessor + die.processors; ++number) {
                SCOPED_TRACE("processor " + std::to_string(number));
                const Processor& cpu = processor(machine, number);
                for (int k = 0; k < registers; ++k) {
                    const std::uint64_t msr = cpu.msrs.at(kFirstPStateMsr + static_cast<std::uint32_t>(k));
                    // The copies are consecutive dwords from 1E0h, so P3 is read at 1ECh.
                    const std::uint32_t copy = config(machine, die.device, 4, 0x1E0 + 4 * k);
                    EXPECT_EQ(bits(copy, 27, 27), bits(msr, 63, 63)) << "enable bit of P" << k;
                    EXPECT_EQ(bits(copy, 15, 0), bits(msr, 15, 0)) << "fid, did and vid of P" << k;
                    EXPECT_EQ(bits(copy, 26, 17), bits(msr, 41, 32)) << "current divisor and value of P" << k;
                    // A disabled state and family 11h are held only to the three comparisons
                    // above.
                    if (design.family == 0x10 && bits(msr, 63, 63)) {
                        EXPECT_EQ(bits(copy, 16, 16), bits(msr, 22, 22)) << "northbridge divisor of P" << k;
                        EXPECT_EQ(bits(copy, 16, 16) ? bits(nbVids, 13, 7) : bits(nbVids, 6, 0),
                                  bits(msr, 31, 25))
                            << "northbridge voltage of P" << k;
                    }
                }
                const std::uint64_t current = cpu.msrs.at(kPStateStatus);
                // The status value is used unmasked as an index: 2 leads to C0010066h. A value
                // with no matching register makes at() throw.
                const std::uint64_t currentMsr =
                    cpu.msrs.at(kFirstPStateMsr + static_cast<std::uint32_t>(current));
                const std::uint64_t status = cpu.msrs.at(kCofVidStatus);
                EXPECT_TRUE(bits(currentMsr, 63, 63)) << "the current P-state is enabled";
                EXPECT_EQ(bits(status, 18, 16), current) << "COFVID names the current P-state";
                EXPECT_EQ(bits(status, 15, 0), bits(currentMsr, 15, 0))
                    << "COFVID codes of the current P-state";
                if (design.family == 0x10) {
                    // Bits 31:22 span both the voltage in 31:25 and the divisor in bit 22, so one
                    // comparison covers the two fields checked separately above.
                    EXPECT_EQ(bits(status, 31, 22), bits(currentMsr, 31, 22)) << "COFVID northbridge codes";
                }
                maximumCodes.insert(bits(status, 54, 35));
            }
        }
        // A size of 1 also rules out an empty set, so a design listed without processors cannot
        // pass unnoticed.
        EXPECT_EQ(maximumCodes.size(), 1u) << "every core has the same fused maximum frequency and voltages";
    }
}

// The DSDT and the SSDTs in the order the firmware readers scan them.
std::vector<std::vector<std::uint8_t>> pstateTables(const Profile& profile)
{
    std::vector<std::vector<std::uint8_t>> tables;
    // Signature is the outer loop, so the DSDT comes first wherever it is placed; SSDTs keep the
    // order of the profile's table list.
    for (const char* signature : {"DSDT", "SSDT"})
        for (const PlacedTable& table : profile.firmware.acpiTables)
            if (table.signature == signature)
                tables.push_back(readBytes(profile.machine.memory, table.address, table.length));
    return tables;
}

// Ties each firmware package to a processor and follows its control values back to the P-state
// MSRs.
TEST(ShippedMachines, FirmwarePStatePackagesNameEnabledPStatesOfTheirProcessor)
{
    // Counts of packages over the DSDT and SSDTs together. With one package for each processor,
    // two nodes of four give 8; 0 means that the firmware must offer none.
    struct Expectation {
        std::string name;
        std::size_t pss;
        std::size_t xpss;
    };
    const Expectation expectations[] = {
        {"default", 4, 4},
        {"family-11h", 2, 0},
        {"family-10h-two-socket", 8, 8},
        {"family-10h-multi-node", 24, 0},
        {"family-10h-three-socket", 18, 18},
        {"family-10h-eight-node", 0, 0},
        {"family-10h-numbering", 4, 0},
        {"family-10h-no-l3", 2, 0},
        {"family-10h-vask", 4, 4},
        {"family-10h-vask20", 4, 4},
        {"family-10h-hx40", 4, 4},
        {"family-10h-mcp55", 4, 4},
    };
    for (const Expectation& e : expectations) {
        SCOPED_TRACE(e.name);
        const Profile profile = catalog().load(e.name);
        // The nesting is package, then state, then the fields of that state.
        std::vector<std::vector<std::vector<std::uint64_t>>> pss;
        std::vector<std::vector<std::vector<std::uint64_t>>> xpss;
        for (const auto& table : pstateTables(profile)) {
            for (auto& package : packages(table, "_PSS")) pss.push_back(package);
            for (auto& package : packages(table, "XPSS")) xpss.push_back(package);
        }
        // The counts are asserted before anything is indexed. A failed ASSERT leaves the whole
        // test, so later machines go unchecked in that run.
        ASSERT_EQ(pss.size(), e.pss);
        ASSERT_EQ(xpss.size(), e.xpss);
        for (std::size_t n = 0; n < pss.size(); ++n) {
            // The n-th package found is taken to belong to processor n, which needs firmware order
            // to match processor numbers counted from 0.
            const Processor& cpu = processor(profile.machine, static_cast<int>(n));
            for (const auto& state : pss[n]) {
                // Guards the fixed indexes below: field 0 is the frequency, 4 the control value
                // and 5 the status value.
                ASSERT_EQ(state.size(), 6u);
                EXPECT_EQ(state[5], state[4]) << "status equals control";
                // The control value is a P-state number here, so a 2 requires bit 63 of C0010066h
                // to be set.
                EXPECT_TRUE(bits(cpu.msrs.at(kFirstPStateMsr + static_cast<std::uint32_t>(state[4])), 63, 63))
                    << "processor " << n << " P" << state[4] << " is enabled";
            }
            // Machines without XPSS packages skip this part; where both kinds exist, they are
            // paired by position.
            if (n < xpss.size()) {
                ASSERT_EQ(xpss[n].size(), pss[n].size());
                for (std::size_t k = 0; k < xpss[n].size(); ++k) {
                    EXPECT_EQ(xpss[n][k][0], pss[n][k][0]) << "same frequency";
                    EXPECT_EQ(xpss[n][k][4], 8u) << "control is a 64-bit buffer";
                }
            }
        }
    }
}

// Family 0Fh has no P-state registers: the firmware words carry FID and VID themselves.
TEST(ShippedMachines, Family0FhRevisionEFirmwareWordsMatchTheirFrequencies)
{
    const Profile profile = catalog().load("family-0fh-rev-e");
    std::vector<std::vector<std::vector<std::uint64_t>>> pss;
    for (const auto& table : pstateTables(profile))
        for (auto& package : packages(table, "_PSS")) pss.push_back(package);
    ASSERT_EQ(pss.size(), 2u);
    for (const auto& package : pss) {
        ASSERT_EQ(package.size(), 4u);
        for (const auto& state : package) {
            // With FID 12, for example, the state must announce 800 + 100 * 12 = 2000 MHz.
            EXPECT_EQ(800 + 100 * bits(state[4], 5, 0), state[0]) << "FID of the control word";
            // Only bits 10:0 are compared, so the control word may carry further settings above
            // them.
            EXPECT_EQ(bits(state[5], 10, 0), bits(state[4], 10, 0)) << "status carries the same FID and VID";
        }
    }
}

// Loads one file directly, bypassing the catalog, so the name includes its extension.
Profile damaged(const std::string& file)
{
    return ProfileLoader::loadFile(std::string(TELQUIN_DAMAGED_PROFILES) + "/" + file);
}

// Proves that each defect is present and, in places, that the data around it is intact, so a
// reader tested on these files meets the intended damage and not some other.
TEST(DamagedMachines, EachCarriesTheDamageItsDescriptionNames)
{
    {
        SCOPED_TRACE("ht-capability-loop");
        const Machine machine = damaged("ht-capability-loop.json").machine;
        std::set<std::uint32_t> visited;
        std::uint32_t pointer = bits(config(machine, 0x18, 0, 0x34), 7, 0);
        // insert() reports false for a pointer already seen, which ends the walk with a nonzero
        // pointer. A well-formed list ends at 0 and would fail the check below. An 8-bit pointer
        // has few values, so the walk must end.
        while (pointer != 0 && visited.insert(pointer).second)
            pointer = bits(config(machine, 0x18, 0, static_cast<int>(pointer)), 15, 8);
        EXPECT_NE(pointer, 0u) << "following the capability pointers comes back to one already seen";
    }
    {
        SCOPED_TRACE("pss-cut-short");
        const Profile profile = damaged("pss-cut-short.json");
        const auto tables = pstateTables(profile);
        ASSERT_EQ(tables.size(), 2u) << "the loader's empty DSDT and the damaged SSDT";
        // Index 1 is the SSDT because pstateTables puts the DSDT first.
        const auto& ssdt = tables[1];
        const std::string text(ssdt.begin(), ssdt.end());
        // The match starts at the 08h byte before the name, so the offset 7 below counts from that
        // byte and not from the underscore.
        const std::size_t name = text.find("\x08_PSS");
        ASSERT_NE(name, std::string::npos);
        EXPECT_EQ(ssdt.at(name + 7), 4u) << "four states declared";
        EXPECT_EQ(ssdt.size(), 0x70u) << "the table ends after two states and half a third";
        EXPECT_THROW(packages(ssdt, "_PSS"), std::out_of_range) << "reading the states runs off the table";
    }
    {
        SCOPED_TRACE("smbios-overrun");
        const Machine machine = damaged("smbios-overrun.json").machine;
        constexpr std::uint64_t kEntryPoint = 0xF0800;
        ASSERT_EQ(testing::readText(machine.memory, kEntryPoint, 4), "_SM_");
        // The bytes of a valid entry point add up to zero, so a reader accepts it and goes on to
        // the damaged table.
        EXPECT_EQ(testing::byteSum(machine.memory, kEntryPoint, 0x1F), 0u)
            << "the entry point itself is sound";
        const std::uint64_t table = readLe(machine.memory, kEntryPoint + 0x18, 4);
        const std::uint64_t length = readLe(machine.memory, kEntryPoint + 0x16, 2);
        EXPECT_EQ(readLe(machine.memory, kEntryPoint + 0x1C, 2), 3u) << "three structures announced";
        // The first structure with its strings fills 40h bytes; changing it in the file moves this
        // address.
        const std::uint64_t second = table + 0x40;
        EXPECT_EQ(readLe(machine.memory, second, 1), 1u) << "the second structure is a type 1";
        EXPECT_GT(second + readLe(machine.memory, second + 1, 1), table + length)
            << "its length runs off the table";
        // A string area ends in zero bytes, so a reader looking for that end beyond the table
        // finds none for at least 512 bytes.
        const auto after = readBytes(machine.memory, table + length, 0x200);
        EXPECT_EQ(std::count(after.begin(), after.end(), std::uint8_t{0}), 0)
            << "nothing after the table ends a string area";
    }
    {
        SCOPED_TRACE("pstate-msr-missing");
        const Machine machine = damaged("pstate-msr-missing.json").machine;
        const Processor& cpu = processor(machine, 3);
        // The status names P2, exactly the state whose register is absent on this core, so
        // following it leads to the gap.
        EXPECT_EQ(cpu.msrs.at(kPStateStatus), 2u);
        EXPECT_FALSE(cpu.msrs.contains(kFirstPStateMsr + 2)) << "processor 3 has no C0010066h";
        // The other cores keep the register, so looking at processor 0 alone would not reveal the
        // damage.
        for (int number : {0, 1, 2})
            EXPECT_TRUE(processor(machine, number).msrs.contains(kFirstPStateMsr + 2));
    }
}

}  // namespace
}  // namespace sim
