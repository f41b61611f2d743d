/*
 * Checks how MachineBuilder turns chained calls into a Machine. Values given to defaults() reach
 * the listed processors first and a processor's own values then replace them; vendor, brand and
 * APIC ID are laid over the raw CPUID registers. Ranges and duplicates are refused by the setter
 * that receives them, while an affinity mask is compared with the listed processors in build().
 * The two helpers undo the CPUID text encoding so that tests can compare plain strings.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sim/profile/MachineBuilder.h"

namespace sim {
namespace {

// Three leaves of four registers with four bytes each give 48 characters, lowest byte first.
// Padding zeros are kept, so callers must expect the full length; a missing leaf makes at() throw.
std::string brandOf(const Processor& processor)
{
    std::string text;
    for (std::uint32_t leaf = 0x80000002; leaf <= 0x80000004; ++leaf)
        for (std::uint32_t reg : processor.cpuid.at(leaf))
            for (int i = 0; i < 4; ++i) text.push_back(static_cast<char>(reg >> (8 * i)));
    return text;
}

// CPUID spreads the vendor over EBX, EDX, ECX in that order, hence the indexes 1, 3, 2. Register 0
// holds the highest leaf and is left out.
std::string vendorOf(const Processor& processor, std::uint32_t leaf)
{
    std::string text;
    const auto& r = processor.cpuid.at(leaf);
    for (std::uint32_t reg : {r[1], r[3], r[2]})
        for (int i = 0; i < 4; ++i) text.push_back(static_cast<char>(reg >> (8 * i)));
    return text;
}

TEST(MachineBuilder, ProcessorsTakeDefaultsThenTheirOwnRegisters)
{
    MachineBuilder builder;
    builder.defaults()
        .cpuid(0x00000001, {0x00100F42, 0x00040800, 0x00802009, 0x178BFBFF})
        .msr(0xC0010071, 0x1111)
        .msr(0xC0010063, 0)
        .apic(0x30, 0x80050010);
    builder.processor(0, 0);
    // Processor 1 replaces one default (C0010063h becomes 2), adds a register of its own and keeps
    // C0010071h; processor 0 must not be touched by this.
    builder.processor(1, 1).msr(0xC0010063, 2).msr(0xC0010064, 0x8000'0000'0000'0010).apic(0x20, 0x01000000);
    const Machine machine = builder.build();

    ASSERT_EQ(machine.processors.size(), 2u);
    const Processor& first = machine.processors[0];
    const Processor& second = machine.processors[1];
    EXPECT_EQ(first.msrs, (std::map<std::uint32_t, std::uint64_t>{{0xC0010071, 0x1111}, {0xC0010063, 0}}));
    EXPECT_EQ(second.msrs, (std::map<std::uint32_t, std::uint64_t>{
                               {0xC0010071, 0x1111}, {0xC0010063, 2}, {0xC0010064, 0x8000'0000'0000'0010}}));
    EXPECT_EQ(first.apic, (std::map<std::uint16_t, std::uint32_t>{{0x30, 0x80050010}}));
    EXPECT_EQ(second.apic.size(), 2u);
    EXPECT_EQ(second.number, 1);
}

// The repeated AA, BB, CC and DD patterns are there to be overwritten: one that survived would
// show that the vendor or brand did not reach its whole field. The vendor goes into leaf 0 and
// leaf 80000000h alike.
TEST(MachineBuilder, VendorBrandAndApicIdAreWrittenOverCpuid)
{
    MachineBuilder builder;
    builder.defaults()
        .cpuid(0x00000000, {0x00000005, 0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC})
        .cpuid(0x80000000, {0x8000001B, 0, 0, 0})
        .cpuid(0x00000001, {0x00100F42, 0xFF040800, 0, 0})
        .cpuid(0x80000004, {0xDDDDDDDD, 0xDDDDDDDD, 0xDDDDDDDD, 0xDDDDDDDD})
        .vendor("AuthenticQVR")
        .brand("QVR Quintar(tm) X4 8450 Processor");
    builder.processor(0, 0);
    builder.processor(3, 0x13).vendor("GenuineIntel");
    const Machine machine = builder.build();
    const Processor& first = machine.processors[0];
    // Processors are stored in the order listed, so number 3 is at index 1.
    const Processor& other = machine.processors[1];

    EXPECT_EQ(vendorOf(first, 0x00000000), "AuthenticQVR");
    EXPECT_EQ(vendorOf(first, 0x80000000), "AuthenticQVR");
    EXPECT_EQ(vendorOf(other, 0x00000000), "GenuineIntel");
    EXPECT_EQ(first.cpuid.at(0x00000000)[0], 0x00000005u);  // highest leaf stays as given
    EXPECT_EQ(first.cpuid.at(0x80000000)[0], 0x8000001Bu);
    // The name has 33 characters, and 15 zeros fill it up to 48. Its last letter opens leaf
    // 80000004h, whose remaining bytes must be cleared of the DD pattern.
    EXPECT_EQ(brandOf(first), std::string("QVR Quintar(tm) X4 8450 Processor") + std::string(15, '\0'));
    EXPECT_EQ(first.cpuid.at(0x00000001)[1], 0x00040800u);  // APIC ID 0 replaces bits 31:24 only
    EXPECT_EQ(other.cpuid.at(0x00000001)[1], 0x13040800u);
    EXPECT_EQ(other.apicId, 0x13u);
}

TEST(MachineBuilder, ReportedCountAndAffinityDefaultToTheListedProcessors)
{
    MachineBuilder builder;
    builder.processor(0, 0);
    builder.processor(2, 2);
    const Machine defaults = builder.build();
    EXPECT_EQ(defaults.reportedCount, 2u);
    // Bits stand for processor numbers, not list positions: numbers 0 and 2 give 101b.
    EXPECT_EQ(defaults.affinityMask, 0b101u);

    // The builder can be changed and built again. The reported count may differ from the list,
    // here 4 against 2, and the mask may name a part of it.
    builder.reported(4).affinity(0b100);
    const Machine given = builder.build();
    EXPECT_EQ(given.reportedCount, 4u);
    EXPECT_EQ(given.affinityMask, 0b100u);

    // Bit 1 has no processor behind it. The call stands outside the try block, so the refusal has
    // to come from build(), when the list is complete.
    builder.affinity(0b110);
    try {
        builder.build();
        FAIL() << "an affinity naming an unlisted processor was accepted";
    } catch (const MachineError& error) {
        EXPECT_EQ(error.field(), "processors.affinity");
    }
}

TEST(MachineBuilder, PciDwordsIoPortsAndMemoryLandInTheMachine)
{
    MachineBuilder builder;
    builder.pciConfig({0, 0x18, 3}, 0x000, 0x12031022).pciConfig({0, 0x18, 3}, 0x1E0, 0x800001A8);
    // Naming a function without any register is enough to make it exist, which accounts for the
    // second entry in machine.pci.
    builder.pciFunction({1, 0, 0});
    builder.io(0x0CD6, 0x12).memory(0xC0000, {0x55, 0xAA}).mmconfig(0xE0000000).driverPresent(false);
    const Machine machine = builder.build();

    const PciConfigSpace& nb = machine.pci.at({0, 0x18, 3});
    // Dwords are stored low byte first: 12031022h puts 22h at offset 0 and 12h at offset 3.
    EXPECT_EQ(nb[0], 0x22);
    EXPECT_EQ(nb[3], 0x12);
    EXPECT_EQ(nb[0x1E0], 0xA8);
    EXPECT_EQ(nb[0x1E3], 0x80);
    EXPECT_EQ(nb[0x1E4], 0x00);
    EXPECT_TRUE(machine.pci.contains({1, 0, 0}));
    EXPECT_EQ(machine.pci.size(), 2u);
    EXPECT_EQ(machine.ioPorts.at(0x0CD6), 0x12);
    std::uint8_t bytes[3] = {};
    // The read starts one byte before the block at C0000h, so it also shows that memory nobody
    // wrote reads as 0.
    machine.memory.read(0xBFFFF, bytes, 3);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x55);
    EXPECT_EQ(bytes[2], 0xAA);
    EXPECT_EQ(machine.mmconfigBase, 0xE0000000u);
    EXPECT_FALSE(machine.driverPresent);
}

TEST(MachineBuilder, RefusesValuesOutsideTheirRange)
{
    // The cases never call build(), so the exception has to come from the setter itself. Where two
    // calls are made, the first is valid and the second brings the clash.
    const std::pair<const char*, std::function<void(MachineBuilder&)>> cases[] = {
        {"vendor of 11 characters", [](MachineBuilder& b) { b.defaults().vendor("AuthenticQV"); }},
        {"brand of 49 characters", [](MachineBuilder& b) { b.defaults().brand(std::string(49, 'x')); }},
        {"processor number 64", [](MachineBuilder& b) { b.processor(64, 0); }},
        {"negative processor number", [](MachineBuilder& b) { b.processor(-1, 0); }},
        {"APIC ID 256", [](MachineBuilder& b) { b.processor(0, 256); }},
        {"processor listed twice",
         [](MachineBuilder& b) {
             b.processor(1, 0);
             b.processor(1, 1);
         }},
        {"odd configuration offset",
         [](MachineBuilder& b) {
             b.pciConfig({0, 0x18, 3}, 0x0E9, 0);
         }},
        {"configuration offset past FFC",
         [](MachineBuilder& b) {
             b.pciConfig({0, 0x18, 3}, 0x1000, 0);
         }},
        {"device 20h",
         [](MachineBuilder& b) {
             b.pciFunction({0, 0x20, 0});
         }},
        {"function 8",
         [](MachineBuilder& b) {
             b.pciFunction({0, 0x18, 8});
         }},
        // The tool keys its per-processor tables by APIC ID: a second one would hide a processor.
        {"APIC ID given twice",
         [](MachineBuilder& b) {
             b.processor(0, 3);
             b.processor(1, 3);
         }},
        {"configuration window at 0", [](MachineBuilder& b) { b.mmconfig(0); }},
        {"configuration window past the end", [](MachineBuilder& b) { b.mmconfig(0xFFFFFFFFF8000000); }},
    };
    for (const auto& [name, apply] : cases) {
        MachineBuilder builder;
        EXPECT_THROW(apply(builder), MachineError) << name;
    }
    // The nearest accepted values: 48 characters where 49 fail, device 1Fh, function 7, offset
    // FFCh. A window at FFFFFFFFF0000000h has 256 MiB left up to the end of the address space and
    // fits; at FFFFFFFFF8000000h 128 MiB are left, and it is refused.
    MachineBuilder fits;
    EXPECT_NO_THROW(fits.defaults().brand(std::string(48, 'x')).vendor("AuthenticQVR"));
    EXPECT_NO_THROW(fits.pciConfig({0xFF, 0x1F, 7}, 0xFFC, 0));
    EXPECT_NO_THROW(fits.mmconfig(0xFFFFFFFFF0000000));
}

}  // namespace
}  // namespace sim
