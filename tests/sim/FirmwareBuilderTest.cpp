/*
 * Builds machines from ACPI and SMBIOS specs, then reads the tables back from simulated memory by
 * following their pointers, lengths and checksums. For both formats, good specs must give tables
 * that agree with each other, and bad specs must raise a MachineError that names the field at
 * fault. Where a test asks for a FirmwareLayout, it also compares what the builder reports with
 * what memory holds. Tests share constants and helpers but no changing state.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sim/profile/MachineBuilder.h"
#include "sim/testing/FirmwareBytes.h"

namespace sim {
namespace {

using testing::acpiTable;
using testing::byteSum;
using testing::readBytes;
using testing::readLe;
using testing::readText;

// On a 16-byte boundary in the BIOS area below 1 MiB, where systems scan for the root pointer.
constexpr std::uint64_t kRsdp = 0x000F0010;
constexpr std::uint64_t kBase = 0x7FEE0000;

Machine withAcpi(AcpiSpec spec, FirmwareLayout* layout = nullptr)
{
    MachineBuilder builder;
    builder.acpi(std::move(spec));
    return builder.build(layout);
}

// Reads the table addresses that follow the 36-byte header, 4 bytes wide in an RSDT and 8 in an
// XSDT. The count comes from the length field: 48 with width 4 gives (48 - 36) / 4 = 3. A partial
// entry at the end is left out.
std::vector<std::uint64_t> entries(const PhysicalMemory& memory, std::uint64_t table, int width)
{
    std::vector<std::uint64_t> result;
    const auto length = readLe(memory, table + 4, 4);
    for (std::uint64_t at = table + 36; at + static_cast<std::uint64_t>(width) <= table + length;
         at += static_cast<std::uint64_t>(width))
        result.push_back(readLe(memory, at, width));
    return result;
}

TEST(AcpiBuilder, RevisionTwoRootPointsToRsdtAndXsdtListingTheSameTables)
{
    const auto dsdt = acpiTable("DSDT", {0x10, 0x20, 0x30});
    const auto ssdt = acpiTable("SSDT", {0x08, '_', 'P', 'S', 'S'});
    FirmwareLayout layout;
    const Machine machine = withAcpi({kRsdp, 2, kBase, {dsdt, ssdt}, 0xE0000000}, &layout);
    const PhysicalMemory& m = machine.memory;

    EXPECT_EQ(readText(m, kRsdp, 8), "RSD PTR ");
    EXPECT_EQ(readLe(m, kRsdp + 15, 1), 2u);
    EXPECT_EQ(readLe(m, kRsdp + 20, 4), 36u);
    // The root pointer has two checksums: one over the first 20 bytes, which is as far as a
    // revision 0 reader looks, and one over all 36.
    EXPECT_EQ(byteSum(m, kRsdp, 20), 0u);
    EXPECT_EQ(byteSum(m, kRsdp, 36), 0u);

    const std::uint64_t rsdt = readLe(m, kRsdp + 16, 4);
    const std::uint64_t xsdt = readLe(m, kRsdp + 24, 8);
    EXPECT_EQ(rsdt, kBase);
    EXPECT_EQ(readText(m, rsdt, 4), "RSDT");
    EXPECT_EQ(readText(m, xsdt, 4), "XSDT");
    const auto listed = entries(m, rsdt, 4);
    EXPECT_EQ(entries(m, xsdt, 8), listed);

    std::vector<std::string> signatures;
    for (std::uint64_t table : listed) {
        signatures.push_back(readText(m, table, 4));
        EXPECT_EQ(byteSum(m, table, readLe(m, table + 4, 4)), 0u) << signatures.back();
    }
    // The DSDT is absent because it is reached through the FACP, and the MCFG appears because the
    // spec gave an MMCONFIG base.
    EXPECT_EQ(signatures, (std::vector<std::string>{"FACP", "SSDT", "MCFG"}));
    EXPECT_EQ(byteSum(m, rsdt, readLe(m, rsdt + 4, 4)), 0u);
    EXPECT_EQ(byteSum(m, xsdt, readLe(m, xsdt + 4, 4)), 0u);

    const std::uint64_t facp = listed[0];
    const std::uint64_t facs = readLe(m, facp + 36, 4);
    const std::uint64_t dsdtAt = readLe(m, facp + 40, 4);
    EXPECT_EQ(readText(m, facs, 4), "FACS");
    // ACPI requires the FACS to be aligned to 64 bytes.
    EXPECT_EQ(facs % 64, 0u);
    // The FACP holds the DSDT address twice, as 32 bits at offset 40 and as 64 bits at offset 140,
    // and both must agree.
    EXPECT_EQ(readLe(m, facp + 140, 8), dsdtAt);
    auto placedDsdt = readBytes(m, dsdtAt, dsdt.size());
    EXPECT_EQ(byteSum(m, dsdtAt, dsdt.size()), 0u);
    placedDsdt[9] = dsdt[9];  // only the checksum differs from what was given
    EXPECT_EQ(placedDsdt, dsdt);
    EXPECT_EQ(readBytes(m, listed[1] + 36, 5), (std::vector<std::uint8_t>{0x08, '_', 'P', 'S', 'S'}));

    EXPECT_EQ(readLe(m, listed[2] + 44, 8), 0xE0000000u);
    // Last bus number of the entry, so the window covers buses up to 255.
    EXPECT_EQ(readLe(m, listed[2] + 55, 1), 0xFFu);

    ASSERT_EQ(layout.acpiTables.size(), 8u);  // root, RSDT, XSDT, FACP, FACS, DSDT, SSDT, MCFG
    EXPECT_EQ(layout.acpiTables[0].signature, "RSD PTR ");
    EXPECT_EQ(layout.acpiTables[0].address, kRsdp);
}

TEST(AcpiBuilder, RevisionZeroHasNoXsdtAndAnEmptyDsdtWhenNoneIsGiven)
{
    const Machine machine = withAcpi({kRsdp, 0, kBase, {}, std::nullopt});
    const PhysicalMemory& m = machine.memory;
    EXPECT_EQ(readLe(m, kRsdp + 15, 1), 0u);
    EXPECT_EQ(byteSum(m, kRsdp, 20), 0u);
    EXPECT_EQ(readLe(m, kRsdp + 20, 16), 0u);  // a 20-byte root pointer and nothing after it

    const auto listed = entries(m, readLe(m, kRsdp + 16, 4), 4);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(readText(m, listed[0], 4), "FACP");
    // The short FACP of ACPI 1.0, which ends before the 64-bit DSDT pointer at offset 140.
    EXPECT_EQ(readLe(m, listed[0] + 4, 4), 116u);
    const std::uint64_t dsdt = readLe(m, listed[0] + 40, 4);
    EXPECT_EQ(readText(m, dsdt, 4), "DSDT");
    // A header with no body is enough for a valid DSDT.
    EXPECT_EQ(readLe(m, dsdt + 4, 4), 36u);
    EXPECT_EQ(byteSum(m, dsdt, 36), 0u);
}

TEST(AcpiBuilder, RefusesTablesItCannotPlaceSoundly)
{
    auto shortLength = acpiTable("SSDT", {1, 2, 3});
    // The table is 36 + 3 = 39 bytes long, so a length field of 38 contradicts it.
    shortLength[4] = 38;
    // In order: a table shorter than its header, a wrong length field, a FACP (which the builder
    // makes itself), a second DSDT, an unsupported revision, a base with only 256 bytes left below
    // 4 GiB, and a root pointer lying over the RSDT. The index in a name is the position in the
    // given list.
    const std::pair<const char*, AcpiSpec> cases[] = {
        {"acpi.tables[0]", {kRsdp, 2, kBase, {std::vector<std::uint8_t>(20, 0)}, {}}},
        {"acpi.tables[1]", {kRsdp, 2, kBase, {acpiTable("DSDT"), shortLength}, {}}},
        {"acpi.tables[0]", {kRsdp, 2, kBase, {acpiTable("FACP")}, {}}},
        {"acpi.tables[1]", {kRsdp, 2, kBase, {acpiTable("DSDT"), acpiTable("DSDT")}, {}}},
        {"acpi.revision", {kRsdp, 1, kBase, {}, {}}},
        {"acpi.base", {kRsdp, 2, 0xFFFFFF00, {}, {}}},
        {"acpi.rsdp", {kBase + 8, 2, kBase, {}, {}}},
    };
    for (const auto& [field, spec] : cases) {
        try {
            withAcpi(spec);
            // Reached only if nothing was thrown. It records the failure without throwing, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted a bad " << field;
        } catch (const MachineError& error) {
            EXPECT_EQ(error.field(), field) << error.what();
        }
    }
}

constexpr std::uint64_t kAnchor = 0x000F0800;
constexpr std::uint64_t kTable = 0x000E0000;

// The entry point has an outer checksum over the length stored at offset 5, and an inner one over
// the 15 bytes from _DMI_ on. The dump test can't use this helper, as its dump carries a different
// inner anchor.
void expectSoundEntryPoint(const PhysicalMemory& m)
{
    EXPECT_EQ(readText(m, kAnchor, 4), "_SM_");
    EXPECT_EQ(byteSum(m, kAnchor, readLe(m, kAnchor + 5, 1)), 0u);
    EXPECT_EQ(readText(m, kAnchor + 0x10, 5), "_DMI_");
    EXPECT_EQ(byteSum(m, kAnchor + 0x10, 15), 0u);
    EXPECT_EQ(readLe(m, kAnchor + 0x18, 4), kTable);
}

TEST(SmbiosBuilder, WritesEntryPointAndStructuresWithTheirStrings)
{
    SmbiosSpec spec{kAnchor, kTable, {}, std::nullopt};
    spec.structures.push_back(
        SmbiosStructure::biosInformation("Example BIOS Vendor", std::nullopt, "05/12/2008"));
    // Raw structure bytes: type, length, a two-byte handle, then the body. The body bytes 1 and 2
    // refer to the strings by number, counted from 1.
    spec.structures.push_back({{1, 8, 0x01, 0x00, 1, 2, 0, 0}, {"Maker", "Board"}});
    spec.structures.push_back({{4, 5, 0x02, 0x00, 0}, {}});
    MachineBuilder builder;
    builder.smbios(spec);
    FirmwareLayout layout;
    const Machine machine = builder.build(&layout);
    const PhysicalMemory& m = machine.memory;

    expectSoundEntryPoint(m);
    EXPECT_EQ(readLe(m, kAnchor + 0x1C, 2), 4u);  // three given and the end-of-table structure
    EXPECT_EQ(layout.smbiosEntryPoint, kAnchor);

    // Walk the table as a reader would.
    std::vector<std::uint8_t> types;
    std::vector<std::size_t> sizes;
    std::uint64_t at = kTable;
    for (int i = 0; i < 4; ++i) {
        types.push_back(static_cast<std::uint8_t>(readLe(m, at, 1)));
        // Strings start right after the formatted part, whose length is in byte 1, and end at the
        // first pair of zero bytes. Without strings that pair follows at once.
        std::uint64_t end = at + readLe(m, at + 1, 1);
        while (readLe(m, end, 2) != 0) ++end;
        sizes.push_back(end + 2 - at);
        if (i == 0) {
            const std::uint64_t strings = at + readLe(m, at + 1, 1);
            EXPECT_EQ(readLe(m, at + 4, 1), 1u);  // vendor
            EXPECT_EQ(readLe(m, at + 5, 1), 0u);  // version absent
            // A missing string is stored as 0 and uses up no number, so the date is string 2 and
            // not 3.
            EXPECT_EQ(readLe(m, at + 8, 1), 2u);  // release date
            // The explicit length, 19 + 1 + 10 + 1 = 31, keeps the text from ending at the first
            // zero byte. The literal is split because "\005" would be read as one octal escape.
            EXPECT_EQ(readText(m, strings, 31), std::string("Example BIOS Vendor\0"
                                                            "05/12/2008\0",
                                                            31));
        }
        if (i == 1) {
            EXPECT_EQ(readText(m, at + 8, 13), std::string("Maker\0Board\0\0", 13));
        }
        at = end + 2;
    }
    EXPECT_EQ(types, (std::vector<std::uint8_t>{0, 1, 4, 127}));
    EXPECT_EQ(sizes[2], 7u);  // a structure without strings ends in two zero bytes
    // After the walk, at is just past the end-of-table structure, so the stored table length must
    // include it.
    EXPECT_EQ(at - kTable, readLe(m, kAnchor + 0x16, 2));
    EXPECT_EQ(readLe(m, kAnchor + 8, 2), *std::max_element(sizes.begin(), sizes.end()));
}

// Makes a dump: a 32-byte entry point followed by the table, with the table address given as file
// offset 32. Size and count are stored in one byte each, so both must stay below 256. The checksum
// bytes are left zero.
std::vector<std::uint8_t> dumpFile(std::vector<std::uint8_t> table, std::uint16_t count)
{
    std::vector<std::uint8_t> file(32, 0);
    const char anchor[] = "_SM_";
    std::copy(anchor, anchor + 4, file.begin());
    file[5] = 0x1F;
    file[6] = 2;
    file[7] = 7;
    std::copy(anchor, anchor + 4, file.begin() + 0x10);  // deliberately not _DMI_ to see it kept
    file[0x16] = static_cast<std::uint8_t>(table.size());
    file[0x18] = 32;
    file[0x1C] = static_cast<std::uint8_t>(count);
    file.insert(file.end(), table.begin(), table.end());
    return file;
}

TEST(SmbiosBuilder, LoadsADumpAndMovesItsTableToTheGivenAddress)
{
    // Two structures of 7 and 6 bytes: type 0 with the string "A", and the end-of-table type 127
    // without strings.
    const std::vector<std::uint8_t> table{0, 4, 0, 0, 'A', 0, 0, 127, 4, 1, 0, 0, 0};
    MachineBuilder builder;
    builder.smbios({kAnchor, kTable, {}, dumpFile(table, 2)});
    FirmwareLayout layout;
    const Machine machine = builder.build(&layout);

    EXPECT_EQ(readLe(machine.memory, kAnchor + 0x18, 4), kTable);
    // The table address in the entry point changed from 32 to kTable, so the checksum has to be
    // worked out again.
    EXPECT_EQ(byteSum(machine.memory, kAnchor, 0x1F), 0u);
    EXPECT_EQ(readBytes(machine.memory, kTable, table.size()), table);
    // The dump brings its own end-of-table structure, so no further one is added.
    EXPECT_EQ(layout.smbiosStructureCount, 2u);
    EXPECT_EQ(layout.smbiosMinor, 7u);
}

TEST(SmbiosBuilder, RefusesMalformedStructuresAndDumps)
{
    auto sm3 = dumpFile({0, 0}, 1);
    sm3[3] = '3';
    sm3[4] = '_';
    auto truncated = dumpFile({0, 4, 0, 0, 0, 0}, 1);
    // Claims 40 bytes of table where only 6 follow the entry point.
    truncated[0x16] = 40;
    // The structure cases are a length byte of 9 over 8 bytes, a length below the 4-byte header,
    // and an empty string, which would read as the end of the strings. At 0xFFFFFFF0 only 16 bytes
    // remain below 4 GiB, but the structure needs 4 + 11 + 2 = 17. The last case puts the table
    // inside the entry point.
    const std::pair<const char*, SmbiosSpec> cases[] = {
        {"smbios.structures[0]", {kAnchor, kTable, {{{1, 9, 0, 0, 0, 0, 0, 0}, {}}}, {}}},
        {"smbios.structures[1]", {kAnchor, kTable, {{{1, 4, 0, 0}, {}}, {{2, 3, 0}, {}}}, {}}},
        {"smbios.structures[0]", {kAnchor, kTable, {{{1, 4, 0, 0}, {"ok", ""}}}, {}}},
        {"smbios.dump", {kAnchor, kTable, {}, sm3}},
        {"smbios.dump", {kAnchor, kTable, {}, truncated}},
        {"smbios.dump", {kAnchor, kTable, {}, std::vector<std::uint8_t>{'_', 'S', 'M'}}},
        {"smbios.table", {kAnchor, 0xFFFFFFF0, {{{1, 4, 0, 0}, {"long enough"}}}, {}}},
        {"smbios.table", {kAnchor, kAnchor + 0x10, {}, {}}},
    };
    for (const auto& [field, spec] : cases) {
        MachineBuilder builder;
        // Outside the try block, so smbios() must accept a bad spec quietly; the refusal is
        // expected from build().
        builder.smbios(spec);
        try {
            builder.build();
            ADD_FAILURE() << "accepted a bad " << field;
        } catch (const MachineError& error) {
            EXPECT_EQ(error.field(), field) << error.what();
        }
    }
}

}  // namespace
}  // namespace sim
