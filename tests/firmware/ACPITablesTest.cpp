/*
 * Lays out ACPI tables in simulated physical memory, lets ACPITables walk them from the root
 * pointer, and checks which tables it collected, in what order, and with what address, length and
 * bytes. Well-formed sets come from the machine builder through buildTables, which also reports
 * where each table was placed. Damaged or unusual sets are put together byte by byte with the raw
 * helpers and RawFirmware. The set-up order matters: first the finished machine, then OnMachine,
 * then Memory_win, and last ACPITables, whose constructor does the whole walk and may throw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "firmware/ACPITables.h"
#include "hw/Memory_win.h"
#include "machines/DefaultMachine.h"
#include "sim/profile/FirmwareImage.h"
#include "sim/profile/MachineBuilder.h"
#include "support/OnMachine.h"

namespace {

using Image = std::vector<std::uint8_t>;
using sim::image::put32;
using sim::image::put64;
using sim::image::putText;
using testing::ElementsAre;

// One 16-byte step above 0xF0000, so the search has to pass an empty slot before it finds the
// root.
constexpr std::uint64_t kRoot = 0xF0010;
constexpr std::uint64_t kTables = 0x7FEE0000;

// A table of `size` bytes whose header says `signature` and `length`.
Image rawTable(const std::string& signature, std::uint32_t length, std::size_t size)
{
    // The signature fills bytes 0 to 3 and the length bytes 4 to 7, so even a smaller requested
    // size needs 8 bytes for the two writes below.
    Image table(std::max<std::size_t>(size, 8), 0);
    putText(table, 0, signature);
    put32(table, 4, length);
    return table;
}
// The usual case, where the image is exactly as long as its header claims. Pass a separate size
// when the claim has to be false.
Image rawTable(const std::string& signature, std::uint32_t length)
{
    return rawTable(signature, length, length);
}

// An RSDT (4-byte entries) or XSDT (8-byte entries) listing `entries`.
Image rawIndex(const std::string& signature, const std::vector<std::uint64_t>& entries)
{
    // Any signature other than XSDT gets 4-byte entries, which keep just the low 32 bits of an
    // address.
    const std::size_t width = signature == "XSDT" ? 8 : 4;
    // Entries begin right after the 36-byte header, so two of them give an RSDT of 44 bytes or an
    // XSDT of 52.
    Image table = rawTable(signature, static_cast<std::uint32_t>(36 + width * entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
        width == 8 ? put64(table, 36 + 8 * i, entries[i])
                   : put32(table, 36 + 4 * i, static_cast<std::uint32_t>(entries[i]));
    return table;
}

// The FACS address sits at offset 36 and the DSDT address at 40. The default length of 116 ends
// before the 64-bit DSDT field at 140, so a test of that field must ask for at least 148.
Image rawFacp(std::uint32_t facs, std::uint32_t dsdt, std::uint32_t length = 116)
{
    // Both pointers are written even when the declared length is shorter. A length of 38 thus
    // leaves real addresses in memory beyond the table's declared end.
    Image table = rawTable("FACP", length, std::max<std::uint32_t>(length, 44));
    put32(table, 36, facs);
    put32(table, 40, dsdt);
    return table;
}

// The image is 36 bytes whatever the revision and length say, so a test can declare a length that
// disagrees with it. The RSDT address ends at byte 20, where the length field starts, and the XSDT
// address fills bytes 24 to 31.
Image rawRoot(std::uint8_t revision, std::uint32_t rsdt, std::uint64_t xsdt = 0, std::uint32_t length = 36)
{
    Image root(36, 0);
    putText(root, 0, "RSD PTR ");
    root[15] = revision;
    put32(root, 16, rsdt);
    put32(root, 20, length);
    put64(root, 24, xsdt);
    return root;
}

// A machine holding exactly the given images in physical memory.
struct RawFirmware {
    sim::MachineBuilder builder;
    // Returns the object itself so that calls chain. On a temporary the reference lasts until the
    // end of the full expression, so finish the chain with machine() or copy the result, as the
    // test cases below do.
    RawFirmware& at(std::uint64_t address, Image image)
    {
        builder.memory(address, std::move(image));
        return *this;
    }
    // Const, so a case held by const reference can still be built.
    sim::Machine machine() const { return builder.build(); }
};

// Keeps the order of tables(), which lets a test check the order of completion and the set of
// tables in one comparison.
std::vector<std::string> signatures(const ACPITables& tables)
{
    std::vector<std::string> names;
    for (const auto& table : tables.tables()) names.push_back(table->signature());
    return names;
}

// Gives the first match when a signature was placed more than once, and 0 when it was not placed
// at all.
std::uint64_t addressOf(const sim::FirmwareLayout& layout, const std::string& signature)
{
    for (const auto& placed : layout.acpiTables)
        if (placed.signature == signature) return placed.address;
    return 0;
}

// The tag is the first byte after the header, at offset 36, and tells apart tables that otherwise
// have the same signature and length.
Image ssdt(char tag)
{
    Image table = rawTable("SSDT", 40);
    table[36] = static_cast<std::uint8_t>(tag);
    return table;
}

// The layout holds the addresses and lengths chosen by the builder, so tests compare against it
// instead of repeating the placement rules.
struct Built {
    sim::Machine machine;
    sim::FirmwareLayout layout;
};

// The tables argument adds to the set: with none given, the walk still finds a FACS, DSDT, FACP
// and RSDT.
Built buildTables(int revision, std::vector<Image> tables = {}, std::uint64_t root = kRoot)
{
    sim::AcpiSpec spec;
    spec.rsdp = root;
    spec.revision = revision;
    spec.base = kTables;
    spec.tables = std::move(tables);
    Built built;
    // The layout is filled in during build, so it belongs to exactly this machine.
    built.machine = sim::MachineBuilder().acpi(spec).build(&built.layout);
    return built;
}

// --- Tables as the firmware lays them out -------------------------------------------------------

TEST(ACPITables, RevisionZeroRootFollowsOnlyTheRsdt)
{
    Built built = buildTables(0);
    support::OnMachine onMemory(built.machine);
    Memory_win memory;
    ACPITables tables(memory);

    // Completed in the order the pointers are followed: a table after everything it points to.
    EXPECT_THAT(signatures(tables), ElementsAre("FACS", "DSDT", "FACP", "RSDT", "RSD PTR "));
    const ACPITable* root = tables.findTable("RSD PTR ");
    ASSERT_NE(root, nullptr);
    // A revision 0 root is just the first 20 bytes and has no length field or XSDT address.
    EXPECT_EQ(root->length(), 20u);
    EXPECT_EQ(root->address(), kRoot);
    EXPECT_EQ(tables.findTable("XSDT"), nullptr);
}

// The RSDT is followed first and brings in the FACP, its two targets and the SSDT. When the XSDT
// then lists the same addresses, nothing is copied again and only the XSDT itself is added.
TEST(ACPITables, RsdtAndXsdtListingTheSameTablesGiveEachTableOnce)
{
    Built built = buildTables(2, {ssdt('A')});
    support::OnMachine onMemory(built.machine);
    Memory_win memory;
    ACPITables tables(memory);

    EXPECT_THAT(signatures(tables), ElementsAre("FACS", "DSDT", "FACP", "SSDT", "RSDT", "XSDT", "RSD PTR "));
    EXPECT_EQ(tables.findTable("RSD PTR ")->length(), 36u);
    for (const auto& placed : built.layout.acpiTables) {
        const ACPITable* table = tables.findTable(placed.signature);
        ASSERT_NE(table, nullptr) << placed.signature;
        EXPECT_EQ(table->address(), placed.address) << placed.signature;
        EXPECT_EQ(table->length(), placed.length) << placed.signature;
    }
    // The copy is the table byte for byte, as it lies in memory.
    const ACPITable* copy = tables.findTable("SSDT");
    Image inMemory(copy->length());
    built.machine.memory.read(copy->address(), inMemory.data(), inMemory.size());
    EXPECT_EQ(Image(copy->data().begin(), copy->data().end()), inMemory);
    EXPECT_EQ(copy->data()[36], 'A');
}

TEST(ACPITables, SsdtsComeInTheOrderTheyWereCompleted)
{
    Built built = buildTables(2, {ssdt('A'), ssdt('B')});
    support::OnMachine onMemory(built.machine);
    Memory_win memory;
    ACPITables tables(memory);

    const auto found = tables.findTables("SSDT");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->data()[36], 'A');
    EXPECT_EQ(found[1]->data()[36], 'B');
    // The single lookup must return the very object that comes first in the list, not an equal
    // one.
    EXPECT_EQ(tables.findTable("SSDT"), found[0]);
    EXPECT_TRUE(tables.findTables("APIC").empty());
}

TEST(ACPITables, DsdtIsReachedThroughTheFacpsThirtyTwoBitField)
{
    Image dsdt = rawTable("DSDT", 37);
    dsdt[36] = 'F';
    Built built = buildTables(2, {dsdt});
    support::OnMachine onMemory(built.machine);
    Memory_win memory;
    ACPITables tables(memory);
    const ACPITable* found = tables.findTable("DSDT");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->address(), addressOf(built.layout, "DSDT"));
    EXPECT_EQ(found->data()[36], 'F');

    // A DSDT named only by the 64-bit field is not followed.
    Image facp = rawFacp(0x1000, 0x2000, 148);
    // With a length of 148 this field lies wholly inside the table, and 0x3000 holds a genuine
    // DSDT. The address is therefore ignored by choice and not because it is out of reach.
    put64(facp, 140, 0x3000);
    const sim::Machine machine = RawFirmware()
                                     .at(kRoot, rawRoot(2, 0x800, 0))
                                     .at(0x800, rawIndex("RSDT", {0x900}))
                                     .at(0x900, facp)
                                     .at(0x1000, rawTable("FACS", 64))
                                     .at(0x2000, rawTable("DSDT", 36))
                                     .at(0x3000, rawTable("DSDT", 36))
                                     .machine();
    // The first OnMachine is still in scope here. Reads through the new Memory_win are expected to
    // reach this inner machine.
    support::OnMachine onRaw(machine);
    Memory_win raw;
    ACPITables rawTables(raw);
    const auto dsdts = rawTables.findTables("DSDT");
    ASSERT_EQ(dsdts.size(), 1u);
    EXPECT_EQ(dsdts[0]->address(), 0x2000u);
}

TEST(ACPITables, RootPointerIsFoundOnSixteenByteStepsInBothRegions)
{
    struct Case {
        std::uint64_t root;
        bool found;
    };
    // The cases take the first and last 16-byte slot of the regions at 0xE0000 and 0xF0000, an
    // address aligned to 8 only, the slot just below 0xE0000, and one in low memory. A root at
    // 0xFFFF0 has its signature in the last slot but its RSDT address at 0x100000, so the bytes
    // after the signature must be read past the region's end.
    for (const Case c :
         {Case{0xE0000, true}, Case{0xEFFF0, true}, Case{0xF0000, true}, Case{0xF0010, true},
          Case{0xFFFF0, true}, Case{0xE0008, false}, Case{0xDFFF0, false}, Case{0x9FC00, false}}) {
        Built built = buildTables(0, {}, c.root);
        support::OnMachine onMemory(built.machine);
        Memory_win memory;
        ACPITables tables(memory);
        const ACPITable* root = tables.findTable("RSD PTR ");
        EXPECT_EQ(root != nullptr, c.found) << std::hex << c.root;
        if (root) {
            EXPECT_EQ(root->address(), c.root);
        }
        // The DSDT can be reached only through the root, so it has to be missing whenever the root
        // is.
        EXPECT_EQ(tables.findTable("DSDT") != nullptr, c.found) << std::hex << c.root;
    }
}

TEST(ACPITables, RootPointersInBothRegionsShareTheirTables)
{
    Built built = buildTables(2, {ssdt('A')}, 0xE0000);
    Image root(36);
    built.machine.memory.read(0xE0000, root.data(), root.size());
    // Must happen before OnMachine is created below. The duplicate carries the same RSDT and XSDT
    // addresses, so both roots lead to one set of tables.
    built.machine.memory.write(0xF0010, root.data(), root.size());
    support::OnMachine onMemory(built.machine);
    Memory_win memory;
    ACPITables tables(memory);

    const auto roots = tables.findTables("RSD PTR ");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->address(), 0xE0000u);
    EXPECT_EQ(roots[1]->address(), 0xF0010u);
    // The layout already counts one root, so the duplicate is the one extra entry.
    EXPECT_EQ(tables.tables().size(), built.layout.acpiTables.size() + 1);
    EXPECT_EQ(tables.findTables("SSDT").size(), 1u);
}

TEST(ACPITables, DefaultMachineFirmware)
{
    const sim::Profile profile = sim::loadDefaultMachine();
    support::OnMachine on(profile.machine);
    Memory_win memory;
    ACPITables tables(memory);

    // Comparing the counts catches additional tables, which the loop over the expected ones would
    // miss.
    ASSERT_EQ(tables.tables().size(), profile.firmware.acpiTables.size());
    for (const auto& placed : profile.firmware.acpiTables) {
        const ACPITable* table = tables.findTable(placed.signature);
        ASSERT_NE(table, nullptr) << placed.signature;
        EXPECT_EQ(table->address(), placed.address) << placed.signature;
        EXPECT_EQ(table->length(), placed.length) << placed.signature;
    }
    // The compiled DSDT and SSDT arrive whole: AML begins right after the header.
    for (const char* aml : {"DSDT", "SSDT"}) EXPECT_GT(tables.findTable(aml)->length(), 36u) << aml;
    const ACPITable* mcfg = tables.findTable("MCFG");
    ASSERT_NE(mcfg, nullptr);
    // In the MCFG, 8 reserved bytes follow the 36-byte header, so the first entry, which starts
    // with its 64-bit base address, is at offset 44.
    EXPECT_EQ(base::loadLittle<std::uint64_t>(mcfg->data().data(), 44), 0xE0000000u);
}

// A missing root is no error: the constructor returns normally and lookups give null.
TEST(ACPITables, NoRootPointerLeavesTheSetEmpty)
{
    const sim::Machine machine = sim::MachineBuilder().build();
    support::OnMachine onMemory(machine);
    Memory_win memory;
    ACPITables tables(memory);
    EXPECT_TRUE(tables.tables().empty());
    EXPECT_EQ(tables.findTable("DSDT"), nullptr);
}

// A zero address raises for the root's RSDT, for an index entry and for the FACP's FACS. A zero
// XSDT address in a revision 2 root does not, and other tests here rely on that.
TEST(ACPITables, ZeroTablePointerRaises)
{
    struct Case {
        const char* name;
        RawFirmware firmware;
    };
    std::vector<Case> cases;
    cases.push_back({"root's RSDT", RawFirmware().at(kRoot, rawRoot(0, 0))});
    // The first entry is good and the second is zero, so the exception must come even after a
    // table has been copied.
    cases.push_back({"RSDT entry", RawFirmware()
                                       .at(kRoot, rawRoot(0, 0x800))
                                       .at(0x800, rawIndex("RSDT", {0x900, 0}))
                                       .at(0x900, rawTable("SSDT", 36))});
    cases.push_back({"XSDT entry", RawFirmware()
                                       .at(kRoot, rawRoot(2, 0x800, 0x880))
                                       .at(0x800, rawIndex("RSDT", {}))
                                       .at(0x880, rawIndex("XSDT", {0}))});
    cases.push_back({"FACS of the FACP", RawFirmware()
                                             .at(kRoot, rawRoot(0, 0x800))
                                             .at(0x800, rawIndex("RSDT", {0x900}))
                                             .at(0x900, rawFacp(0, 0x2000))
                                             .at(0x2000, rawTable("DSDT", 36))});
    for (const Case& c : cases) {
        const sim::Machine machine = c.firmware.machine();
        support::OnMachine onMemory(machine);
        Memory_win memory;
        try {
            // The walk runs in the constructor, so the next line is reached only if nothing was
            // thrown.
            ACPITables tables(memory);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const ACPIException& e) {
            EXPECT_STREQ(e.what(), "ACPI: Null ACPI table pointer.") << c.name;
        }
    }
}

// --- Hostile firmware -----------------------------------------------------------------------------

TEST(ACPITables, TableWithAbsurdLengthIsNotCopied)
{
    // The largest 32-bit value and the smallest length over the limit. Just 36 bytes really exist
    // at the address.
    for (const std::uint32_t length : {0xFFFFFFFFu, ACPITables::kMaxTableLength + 1}) {
        const sim::Machine machine = RawFirmware()
                                         .at(kRoot, rawRoot(0, 0x800))
                                         .at(0x800, rawIndex("RSDT", {0x900, 0xA00}))
                                         .at(0x900, rawTable("SSDT", length, 36))
                                         .at(0xA00, rawTable("APIC", 36))
                                         .machine();
        support::OnMachine onMemory(machine);
        Memory_win memory;
        ACPITables tables(memory);
        // The refused SSDT is skipped without ending the walk, since the APIC table listed after
        // it still arrives.
        EXPECT_THAT(signatures(tables), ElementsAre("APIC", "RSDT", "RSD PTR ")) << length;
    }
    // The index itself may be absurd: nothing past the root pointer is copied then.
    const sim::Machine machine =
        RawFirmware().at(kRoot, rawRoot(0, 0x800)).at(0x800, rawTable("RSDT", 0xFFFFFFF0, 36)).machine();
    support::OnMachine onMemory(machine);
    Memory_win memory;
    ACPITables tables(memory);
    EXPECT_THAT(signatures(tables), ElementsAre("RSD PTR "));
}

TEST(ACPITables, RootPointerWithAbsurdLengthIsTakenAsItsFirstTwentyBytes)
{
    // Two lengths below 20, the smallest root, and one far too large. The fallback to 20 bytes
    // keeps the RSDT address at 16 but loses the XSDT address at 24.
    for (const std::uint32_t length : {0u, 19u, 0x7FFFFFFFu}) {
        const sim::Machine machine = RawFirmware()
                                         .at(kRoot, rawRoot(2, 0x800, 0x880, length))
                                         .at(0x800, rawIndex("RSDT", {}))
                                         .at(0x880, rawIndex("XSDT", {}))
                                         .machine();
        support::OnMachine onMemory(machine);
        Memory_win memory;
        ACPITables tables(memory);
        EXPECT_EQ(tables.findTable("RSD PTR ")->length(), 20u) << length;
        EXPECT_NE(tables.findTable("RSDT"), nullptr);
        EXPECT_EQ(tables.findTable("XSDT"), nullptr) << "its address lies past the 20 bytes";
    }
}

TEST(ACPITables, IndexShorterThanItsHeaderHasNoEntries)
{
    for (const std::string index : {"RSDT", "XSDT"}) {
        // Below 36, an unsigned length minus the header would wrap round to a huge entry count. At
        // 39 there are 3 bytes after the header, less than one entry of either width.
        for (const std::uint32_t length : {0u, 3u, 20u, 35u, 39u}) {
            // The bytes past the declared length name a table; they must not be read.
            Image table = rawIndex(index, {0x900, 0x900});
            // Replaces the true length, 44 or 52, while the entries stay in the image.
            put32(table, 4, length);
            RawFirmware firmware;
            // The XSDT case still needs an RSDT, because a zero RSDT address would raise, so an
            // empty one is placed at 0x700.
            if (index == "RSDT")
                firmware.at(kRoot, rawRoot(2, 0x800, 0));
            else
                firmware.at(kRoot, rawRoot(2, 0x700, 0x800)).at(0x700, rawIndex("RSDT", {}));
            const sim::Machine machine = firmware.at(0x800, table).at(0x900, rawTable("SSDT", 36)).machine();
            support::OnMachine onMemory(machine);
            Memory_win memory;
            ACPITables tables(memory);
            EXPECT_EQ(tables.findTable("SSDT"), nullptr) << index << " " << length;
            const ACPITable* kept = tables.findTable(index);
            ASSERT_NE(kept, nullptr) << index << " " << length;
            // The index is kept with the length it declares, even 0, and is not dropped or
            // enlarged to a full header.
            EXPECT_EQ(kept->length(), length);
        }
    }
}

// A length of 38 ends in the middle of the FACS pointer and before the DSDT pointer. Both targets
// exist, so following either one would show up in the list.
TEST(ACPITables, FacpTooShortForItsPointersFollowsNeither)
{
    const sim::Machine machine = RawFirmware()
                                     .at(kRoot, rawRoot(0, 0x800))
                                     .at(0x800, rawIndex("RSDT", {0x900}))
                                     .at(0x900, rawFacp(0x1000, 0x2000, 38))
                                     .at(0x1000, rawTable("FACS", 64))
                                     .at(0x2000, rawTable("DSDT", 36))
                                     .machine();
    support::OnMachine onMemory(machine);
    Memory_win memory;
    ACPITables tables(memory);
    EXPECT_THAT(signatures(tables), ElementsAre("FACP", "RSDT", "RSD PTR "));
}

TEST(ACPITables, TablesPointingAtEachOtherAreCopiedOnce)
{
    // The RSDT lists itself and the XSDT; the XSDT lists the RSDT; the FACP names the RSDT as its
    // DSDT and itself as its FACS.
    const sim::Machine machine = RawFirmware()
                                     .at(kRoot, rawRoot(2, 0x800, 0x880))
                                     .at(0x800, rawIndex("RSDT", {0x800, 0x880, 0x900}))
                                     .at(0x880, rawIndex("XSDT", {0x800, 0x900}))
                                     .at(0x900, rawFacp(0x900, 0x800))
                                     .machine();
    support::OnMachine onMemory(machine);
    Memory_win memory;
    ACPITables tables(memory);
    // An address has to be marked as seen before its pointers are followed. The RSDT skips itself
    // and opens the XSDT, which skips the RSDT and opens the FACP. Both of the FACP's pointers
    // lead to tables already begun, so it completes first, then the XSDT, then the RSDT.
    EXPECT_THAT(signatures(tables), ElementsAre("FACP", "XSDT", "RSDT", "RSD PTR "));
}

TEST(ACPITables, LongChainsAndHugeSetsStopAtTheirBounds)
{
    // A chain of a thousand distinct indexes, each listing the next.
    RawFirmware chain;
    chain.at(kRoot, rawRoot(0, 0x100000));
    // Each index is 40 bytes long and they lie 64 apart, so they do not overlap. The last one
    // points to 0x10FA00, where no table was placed.
    for (std::uint64_t i = 0; i < 1000; ++i)
        chain.at(0x100000 + 0x40 * i, rawIndex("RSDT", {0x100000 + 0x40 * (i + 1)}));
    const sim::Machine chained = chain.machine();
    support::OnMachine onChain(chained);
    Memory_win chainMemory;
    ACPITables chainTables(chainMemory);
    // Only the upper bound is checked, so the walk may stop a little earlier without breaking the
    // test.
    EXPECT_LE(chainTables.findTables("RSDT").size(), static_cast<std::size_t>(ACPITables::kMaxDepth));

    // Forty tables of the largest length allowed: their sum passes the total bound.
    std::vector<std::uint64_t> entries;
    RawFirmware huge;
    for (std::uint64_t i = 0; i < 40; ++i) {
        // Spaced by the full declared length, so the tables do not overlap even though each image
        // holds only 36 bytes.
        entries.push_back(0x1000000 + i * ACPITables::kMaxTableLength);
        huge.at(entries.back(), rawTable("SSDT", ACPITables::kMaxTableLength, 36));
    }
    huge.at(kRoot, rawRoot(0, 0x800)).at(0x800, rawIndex("RSDT", entries));
    const sim::Machine big = huge.machine();
    support::OnMachine onBig(big);
    Memory_win bigMemory;
    ACPITables bigTables(bigMemory);
    std::uint64_t copied = 0;
    for (const auto& table : bigTables.tables()) copied += table->length();
    EXPECT_LE(copied, ACPITables::kMaxTotalLength);
    // Without this check, a walk that copied no SSDT at all would also pass.
    EXPECT_FALSE(bigTables.findTables("SSDT").empty());
}

}  // namespace
