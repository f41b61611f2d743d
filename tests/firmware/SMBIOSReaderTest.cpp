#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Halves.h"
#include "firmware/SMBIOSReader.h"
#include "hw/Memory_win.h"
#include "sim/launcher/MachineCatalog.h"
#include "sim/profile/FirmwareImage.h"
#include "sim/profile/MachineBuilder.h"
#include "support/OnMachine.h"
#include "support/Presets.h"

namespace {

using Image = std::vector<std::uint8_t>;
using sim::image::fixChecksum;
using sim::image::put16;
using sim::image::put32;
using sim::image::putText;

constexpr std::uint64_t kAnchor = 0xF0800;
constexpr std::uint32_t kTable = 0xE0000;

// A 2.x entry point for a table at kTable. `length` is its length byte; the checksum covers
// that many bytes of an image at least as long.
Image entryPoint(std::uint16_t tableLength, std::uint16_t count, std::uint8_t length = 0x1F)
{
    Image ep(std::max<std::size_t>(length, 0x1F), 0);
    putText(ep, 0x00, "_SM_");
    ep[0x05] = length;
    ep[0x06] = 2;
    ep[0x07] = 4;
    put16(ep, 0x08, 0x100);
    putText(ep, 0x10, "_DMI_");
    put16(ep, 0x16, tableLength);
    put32(ep, 0x18, kTable);
    put16(ep, 0x1C, count);
    ep[0x1E] = 0x24;
    fixChecksum(ep, 0x10, 0x0F, 0x15);
    fixChecksum(ep, 0, length, 0x04);
    return ep;
}

// One structure: its formatted area of `length` bytes (header included, the bytes after the
// header from `fields`) and its strings, closed by the double zero.
Image structure(std::uint8_t type, std::uint8_t length, const Image& fields,
                const std::vector<std::string>& strings)
{
    Image bytes(length, 0);
    bytes[0] = type;
    bytes[1] = length;
    for (std::size_t i = 0; i < fields.size() && 4 + i < length; ++i) bytes[4 + i] = fields[i];
    for (const auto& text : strings) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    if (strings.empty()) bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// BIOS information with the vendor, version and release date string numbers.
Image biosInformation(std::uint8_t vendor, std::uint8_t version, std::uint8_t date,
                      const std::vector<std::string>& strings, std::uint8_t length = 0x12)
{
    return structure(0, length, {vendor, version, 0x00, 0xE0, date, 0x0F}, strings);
}

Image endOfTable()
{
    return structure(127, 4, {}, {});
}

Image joined(const std::vector<Image>& parts)
{
    Image all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Image kBios = biosInformation(1, 2, 3, {"Vendor A", "V1.0", "01/02/2003"});

struct Reading {
    std::string vendor;
    std::string version;
    std::string date;
    bool found = false;
    std::size_t requests = 0;  // driver requests, opening and closing the device not counted
};

Reading readOn(const sim::Machine& machine)
{
    support::OnMachine on(machine);
    Memory_win memory;
    const SMBIOSReader reader(&memory);
    return {reader.getBIOSVendor(), reader.getBIOSVersion(), reader.getBIOSReleaseDate(), reader.found(),
            on.requests().size()};
}

// A machine with an entry point at `anchor` and `table` at kTable.
sim::Machine machineWith(const Image& ep, const Image& table, std::uint64_t anchor = kAnchor)
{
    return sim::MachineBuilder().memory(anchor, ep).memory(kTable, table).build();
}

sim::Machine machineWithTable(const Image& table, std::uint16_t count)
{
    return machineWith(entryPoint(static_cast<std::uint16_t>(table.size()), count), table);
}

// --- Well-formed tables -------------------------------------------------------------------------

TEST(SMBIOSReader, DefaultMachine)
{
    // machines/default.json: vendor "Quintar Firmware Works", version "1.2A", date "05/12/2008",
    // a system structure after it and the end-of-table structure the builder adds: 3 small
    // structures, one block of the table.
    const Reading reading = readOn(presets::defaultMachine());
    EXPECT_EQ(reading.vendor, "Quintar Firmware Works");
    EXPECT_EQ(reading.version, "1.2A");
    EXPECT_EQ(reading.date, "05/12/2008");
    EXPECT_TRUE(reading.found);
    EXPECT_EQ(reading.requests, 3u);  // search, entry point, table
}

struct TableCase {
    const char* name;
    Image table;
    std::uint16_t count;
    const char* vendor;
    const char* version;
    const char* date;
};

class WellFormedTable : public testing::TestWithParam<TableCase> {};

TEST_P(WellFormedTable, GivesTheFirstBiosInformation)
{
    const TableCase& c = GetParam();
    const Reading reading = readOn(machineWithTable(c.table, c.count));
    EXPECT_EQ(reading.vendor, c.vendor);
    EXPECT_EQ(reading.version, c.version);
    EXPECT_EQ(reading.date, c.date);
    EXPECT_TRUE(reading.found);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, WellFormedTable,
    testing::Values(
        TableCase{"AllThreeStrings", joined({kBios, endOfTable()}), 2, "Vendor A", "V1.0", "01/02/2003"},
        // String numbers need not follow the order of the fields.
        TableCase{"StringsInAnotherOrder",
                  joined({biosInformation(3, 1, 2, {"V2", "2009", "Vendor B"}), endOfTable()}), 2, "Vendor B",
                  "V2", "2009"},
        TableCase{"ReleaseDateNumberZero",
                  joined({biosInformation(1, 2, 0, {"Vendor A", "V1.0"}), endOfTable()}), 2, "Vendor A",
                  "V1.0", "Unknown"},
        TableCase{"NoVendorString", joined({biosInformation(0, 1, 2, {"V1.0", "2003"}), endOfTable()}), 2,
                  "Unknown", "V1.0", "2003"},
        TableCase{"OnlyTheFirstOfTwoCounts",
                  joined({kBios, biosInformation(1, 2, 3, {"Other", "V9", "09/09/2009"}), endOfTable()}), 3,
                  "Vendor A", "V1.0", "01/02/2003"},
        // A structure without strings ends in two zero bytes right after its formatted area.
        TableCase{"AfterAStructureWithoutStrings", joined({structure(1, 8, {}, {}), kBios, endOfTable()}), 3,
                  "Vendor A", "V1.0", "01/02/2003"},
        // Its string area starts with a zero: still only two zeros in a row end it.
        TableCase{"AfterAStructureWhoseFormattedAreaEndsInZeros",
                  joined({structure(1, 8, {0, 0, 0, 0}, {"x"}), kBios, endOfTable()}), 3, "Vendor A", "V1.0",
                  "01/02/2003"},
        TableCase{"NoBiosInformation", joined({structure(1, 8, {1}, {"Maker"}), endOfTable()}), 2, "Unknown",
                  "Unknown", "Unknown"},
        // 2.4 and later carry more than the first 18 bytes.
        TableCase{"LongerFormattedArea",
                  joined({biosInformation(1, 2, 3, {"Vendor A", "V1.0", "01/02/2003"}, 0x18), endOfTable()}),
                  2, "Vendor A", "V1.0", "01/02/2003"},
        // Only the bytes as the firmware stores them: no trimming, no replacement.
        TableCase{"StringsKeptAsStored",
                  joined({biosInformation(1, 2, 3, {" Vendor\t", "V\x1b", "x"}), endOfTable()}), 2,
                  " Vendor\t", "V\x1b", "x"}),
    [](const auto& info) { return info.param.name; });

// --- The entry point ----------------------------------------------------------------------------

struct AnchorCase {
    const char* name;
    std::uint64_t address;
    bool found;
};

class AnchorPlace : public testing::TestWithParam<AnchorCase> {};

// The search looks at every 16-byte boundary from 0F0000h to 0FFFF0h and nowhere else.
TEST_P(AnchorPlace, IsSearchedOnSixteenByteBoundaries)
{
    const Image table = joined({kBios, endOfTable()});
    const Reading reading = readOn(
        machineWith(entryPoint(static_cast<std::uint16_t>(table.size()), 2), table, GetParam().address));
    EXPECT_EQ(reading.vendor, GetParam().found ? "Vendor A" : "Unknown");
    EXPECT_EQ(reading.found, GetParam().found);
    EXPECT_EQ(reading.requests, GetParam().found ? 3u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Places, AnchorPlace,
                         testing::Values(AnchorCase{"FirstPosition", 0xF0000, true},
                                         AnchorCase{"LastPosition", 0xFFFF0, true},
                                         AnchorCase{"NotAligned", 0xF0808, false},
                                         AnchorCase{"BelowTheArea", 0xEFFF0, false}),
                         [](const auto& info) { return info.param.name; });

struct EntryPointCase {
    const char* name;
    std::uint8_t length;
    bool wrongChecksum;
    bool accepted;
};

class EntryPointCheck : public testing::TestWithParam<EntryPointCase> {};

// The checksum covers the entry point's own length, which must be one a 2.x entry point has.
TEST_P(EntryPointCheck, NeedsATwoPointXLengthAndAGoodChecksum)
{
    const EntryPointCase& c = GetParam();
    const Image table = joined({kBios, endOfTable()});
    Image ep = entryPoint(static_cast<std::uint16_t>(table.size()), 2, c.length);
    if (c.wrongChecksum) ep[0x04] = static_cast<std::uint8_t>(ep[0x04] + 1);
    const Reading reading = readOn(machineWith(ep, table));
    EXPECT_EQ(reading.vendor, c.accepted ? "Vendor A" : "Unknown");
    EXPECT_EQ(reading.found, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Lengths, EntryPointCheck,
                         testing::Values(EntryPointCase{"Standard", 0x1F, false, true},
                                         EntryPointCase{"VersionTwoPointOne", 0x1E, false, true},
                                         EntryPointCase{"ThirtyTwo", 0x20, false, true},
                                         EntryPointCase{"WrongChecksum", 0x1F, true, false},
                                         // Zero would make any "_SM_" pass an empty checksum.
                                         EntryPointCase{"Zero", 0, false, false},
                                         EntryPointCase{"TooShort", 0x10, false, false},
                                         // Longer than the copy: the sum would cover bytes never read.
                                         EntryPointCase{"PastTheCopy", 0x40, false, false}),
                         [](const auto& info) { return info.param.name; });

TEST(SMBIOSReader, NoAnchorOrNoAccessorGivesUnknown)
{
    const Reading reading = readOn(sim::MachineBuilder().build());
    EXPECT_EQ(reading.vendor, "Unknown");
    EXPECT_EQ(reading.version, "Unknown");
    EXPECT_EQ(reading.date, "Unknown");
    EXPECT_FALSE(reading.found);
    EXPECT_EQ(reading.requests, 1u);

    const SMBIOSReader withoutMemory(nullptr);
    EXPECT_EQ(withoutMemory.getBIOSVendor(), "Unknown");
    EXPECT_EQ(withoutMemory.getBIOSVersion(), "Unknown");
    EXPECT_EQ(withoutMemory.getBIOSReleaseDate(), "Unknown");
    EXPECT_FALSE(withoutMemory.found());
}

// --- Damaged tables -----------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    Image table;
    std::uint16_t count;
    std::optional<std::uint16_t> tableLength;  // the table's size when not given
    const char* vendor;
    const char* version;
    const char* date;
    bool found;
    std::size_t requests;  // search + entry point + blocks of 256 bytes of the table
};

class DamagedTable : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedTable, ReadsInsideTheTableOnly)
{
    const DamageCase& c = GetParam();
    const auto length = c.tableLength.value_or(static_cast<std::uint16_t>(c.table.size()));
    const Reading reading = readOn(machineWith(entryPoint(length, c.count), c.table));
    EXPECT_EQ(reading.vendor, c.vendor);
    EXPECT_EQ(reading.version, c.version);
    EXPECT_EQ(reading.date, c.date);
    EXPECT_EQ(reading.found, c.found);
    EXPECT_EQ(reading.requests, c.requests);
}

// Type 1 structures of 6 bytes, no strings: 8 bytes each.
Image fillers(std::size_t count)
{
    Image all;
    for (std::size_t i = 0; i < count; ++i) {
        const Image one = structure(1, 6, {}, {});
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

std::vector<DamageCase> damageCases()
{
    std::vector<DamageCase> cases;
    const Image good = joined({kBios, endOfTable()});
    const auto kBiosLength = static_cast<std::uint16_t>(kBios.size());

    // The count says 65535; the end-of-table structure ends the walk in the first block.
    cases.push_back(
        {"CountTooLargeStopsAtEndOfTable", good, 0xFFFF, 0xFFFF, "Vendor A", "V1.0", "01/02/2003", true, 3});
    // Without an end-of-table structure the table's length ends it.
    cases.push_back({"CountTooLargeStopsAtTableLength", joined({kBios, fillers(100)}), 0xFFFF, kBiosLength,
                     "Vendor A", "V1.0", "01/02/2003", true, 3});
    // Count and length both 65535 over 44 + 8186 * 8 = 65532 bytes of small structures and no
    // end-of-table structure: the walk reads each block of the length once (256 blocks) and
    // stops where fewer bytes than a header are left.
    cases.push_back({"CountAndLengthTooLargeReadEachBlockOnce", joined({kBios, fillers(8186)}), 0xFFFF,
                     0xFFFF, "Vendor A", "V1.0", "01/02/2003", true, 2 + 256});
    // The count ends the walk before the BIOS information.
    cases.push_back({"CountTooSmall", joined({structure(1, 6, {}, {}), good}), 1, std::nullopt, "Unknown",
                     "Unknown", "Unknown", true, 3});

    // A length byte below the header's 4 bytes: nothing after it can be found.
    Image shortHeader = joined({structure(1, 6, {}, {}), good});
    shortHeader[1] = 2;
    cases.push_back(
        {"LengthByteBelowFour", shortHeader, 3, std::nullopt, "Unknown", "Unknown", "Unknown", false, 3});
    // A formatted area reaching past the table's end.
    Image longArea = joined({structure(1, 6, {}, {}), good});
    longArea[1] = 0xFF;
    cases.push_back(
        {"FormattedAreaPastTheTable", longArea, 3, std::nullopt, "Unknown", "Unknown", "Unknown", false, 3});
    // The strings of the BIOS information do not end in two zeros before the table does.
    Image unterminated = kBios;
    unterminated.pop_back();
    cases.push_back(
        {"MissingDoubleZero", unterminated, 1, std::nullopt, "Unknown", "Unknown", "Unknown", false, 3});
    // A table length that cuts the BIOS information's strings.
    cases.push_back({"TableLengthCutsTheStrings", good, 2, 0x14, "Unknown", "Unknown", "Unknown", false, 3});
    // String numbers beyond the two strings present.
    cases.push_back({"StringNumberBeyondTheStrings",
                     joined({biosInformation(1, 2, 3, {"Vendor A", "V1.0"}), endOfTable()}), 2, std::nullopt,
                     "Vendor A", "V1.0", "Unknown", true, 3});
    // A formatted area of 6 bytes: the release date number at 08h is not part of it (the byte
    // there is the "n" of the first string, which would be string 110).
    cases.push_back({"FormattedAreaTooShortForTheDate",
                     joined({structure(0, 6, {1, 2}, {"Vendor A", "V1.0"}), endOfTable()}), 2, std::nullopt,
                     "Vendor A", "V1.0", "Unknown", true, 3});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, DamagedTable, testing::ValuesIn(damageCases()),
                         [](const auto& info) { return info.param.name; });

// Fails every read that touches [first, first + length), as a hole in the physical address
// space would.
class MemoryWithHole : public Memory {
public:
    MemoryWithHole(Memory& inner, std::uint64_t first, std::uint64_t length)
        : inner_(inner), first_(first), end_(first + length)
    {
    }
    void bindProcessor(const CPU* cpu) override { inner_.bindProcessor(cpu); }
    bool read(std::uint32_t high, std::uint32_t low, void* destination, std::uint32_t length,
              bool unpinned) override
    {
        const std::uint64_t address = base::joinHalves(high, low);
        if (address < end_ && address + length > first_) return false;
        return inner_.read(high, low, destination, length, unpinned);
    }
    bool write(std::uint32_t, std::uint32_t, const void*, std::uint32_t, bool) override { return false; }
    bool search(std::uint64_t start, std::uint32_t regionLength, const void* pattern,
                std::uint32_t patternLength, std::uint32_t step, void* found, std::uint32_t copyCount,
                std::uint64_t& matchAddress, bool unpinned) override
    {
        return inner_.search(start, regionLength, pattern, patternLength, step, found, copyCount,
                             matchAddress, unpinned);
    }

private:
    Memory& inner_;
    std::uint64_t first_;
    std::uint64_t end_;
};

TEST(SMBIOSReader, AFailedReadEndsTheWalkAndKeepsWhatWasFound)
{
    // The BIOS information lies in the first block; the second block cannot be read.
    const Image table = joined({kBios, fillers(40), endOfTable()});
    ASSERT_GT(table.size(), 256u);
    support::OnMachine on(machineWithTable(table, 42));
    Memory_win memory;
    MemoryWithHole hole(memory, kTable + 256, 256);
    const SMBIOSReader reader(&hole);
    EXPECT_EQ(reader.getBIOSVendor(), "Vendor A");
    EXPECT_EQ(reader.getBIOSReleaseDate(), "01/02/2003");
    EXPECT_FALSE(reader.found());

    // The entry point itself cannot be read.
    MemoryWithHole noEntryPoint(memory, kAnchor + 16, 1);
    const SMBIOSReader unread(&noEntryPoint);
    EXPECT_EQ(unread.getBIOSVendor(), "Unknown");
    EXPECT_FALSE(unread.found());
}

// --- Shipped machines ---------------------------------------------------------------------------

sim::MachineCatalog catalog()
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR});
}

struct BiosStrings {
    const char* vendor;
    const char* version;
    const char* date;
};

// The BIOS information of each machine's profile, as its design sheet (machines/README.md)
// lists it. The two refusals that reach the window's hardware have no SMBIOS tables; the
// machine without a driver has no memory to read.
const std::map<std::string, BiosStrings> kShippedBios = {
    {"default", {"Quintar Firmware Works", "1.2A", "05/12/2008"}},
    {"family-0fh-rev-e", {"Harlowe Firmware Ltd.", "1.07", "09/14/2005"}},
    {"family-0fh-rev-f", {"Harlowe Firmware Ltd.", "2.03", "08/22/2006"}},
    {"family-11h", {"Tessaly Systems BIOS", "F.14", "06/30/2008"}},
    {"family-10h-two-socket", {"Quintar Firmware Works", "1.4C", "03/02/2008"}},
    {"family-10h-three-socket", {"Ostrand Server Firmware", "2.1a", "07/21/2009"}},
    {"family-10h-multi-node", {"Ostrand Server Firmware", "3.0b", "04/16/2010"}},
    {"family-10h-eight-node", {"Ostrand Server Firmware", "3.1", "11/05/2010"}},
    {"family-10h-numbering", {"Quintar Firmware Works", "2.0F", "02/11/2009"}},
    {"family-10h-no-l3", {"Brackwell Boards", "P1.20", "10/08/2009"}},
    // The default machine's firmware on each SMBus south bridge.
    {"family-10h-vask", {"Quintar Firmware Works", "1.2A", "05/12/2008"}},
    {"family-10h-vask20", {"Quintar Firmware Works", "1.2A", "05/12/2008"}},
    {"family-10h-hx40", {"Quintar Firmware Works", "1.2A", "05/12/2008"}},
    {"family-10h-mcp55", {"Quintar Firmware Works", "1.2A", "05/12/2008"}},
    {"family-13h", {"Unknown", "Unknown", "Unknown"}},
    {"other-vendor", {"Unknown", "Unknown", "Unknown"}},
};

TEST(SMBIOSReader, ShippedMachines)
{
    for (const auto& entry : catalog().list()) {
        SCOPED_TRACE(entry.name);
        if (entry.name == "no-driver") continue;
        const auto expected = kShippedBios.find(entry.name);
        ASSERT_NE(expected, kShippedBios.end()) << "needs a row in kShippedBios";
        const Reading reading = readOn(catalog().load(entry.name).machine);
        EXPECT_EQ(reading.vendor, expected->second.vendor);
        EXPECT_EQ(reading.version, expected->second.version);
        EXPECT_EQ(reading.date, expected->second.date);
        EXPECT_EQ(reading.found, std::string(expected->second.vendor) != "Unknown");
    }
}

// tests/sim/profiles/smbios-overrun.json: three structures announced in a table of 48h bytes;
// the second says its formatted area is F0h bytes long 8 bytes before the table ends, and no
// zero byte follows the table for 200h bytes.
TEST(SMBIOSReader, DamagedShippedTableKeepsTheWholeBiosInformation)
{
    const Reading reading = readOn(catalog().load(TELQUIN_DAMAGED_PROFILES "/smbios-overrun.json").machine);
    EXPECT_EQ(reading.vendor, "Quintar Firmware Works");
    EXPECT_EQ(reading.version, "1.2A");
    EXPECT_EQ(reading.date, "05/12/2008");
    EXPECT_FALSE(reading.found);
    EXPECT_EQ(reading.requests, 3u);  // search, entry point, the table's one block
}

// --- The process-wide reader --------------------------------------------------------------------

TEST(SMBIOSReader, OneReaderPerProcessUntilReleased)
{
    support::OnMachine on(presets::defaultMachine());
    Memory_win memory;
    SMBIOSReader& first = SMBIOSReader::getInstance(&memory);
    EXPECT_EQ(first.getBIOSVersion(), "1.2A");
    // Later requests ignore their accessor: the tables are not read again.
    EXPECT_EQ(&SMBIOSReader::getInstance(nullptr), &first);
    EXPECT_EQ(SMBIOSReader::getInstance(nullptr).getBIOSVersion(), "1.2A");

    SMBIOSReader::releaseInstance();
    EXPECT_EQ(SMBIOSReader::getInstance(nullptr).getBIOSVersion(), "Unknown");
    SMBIOSReader::releaseInstance();
}

}  // namespace
