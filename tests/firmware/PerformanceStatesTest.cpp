#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/LittleEndian.h"
#include "firmware/ACPITables.h"
#include "firmware/AmlBytes.h"
#include "firmware/PSS_generic.h"
#include "firmware/XPSS_generic.h"
#include "hw/Memory_win.h"
#include "sim/launcher/MachineCatalog.h"
#include "sim/profile/MachineBuilder.h"
#include "sim/profile/ProfileLoader.h"
#include "support/OnMachine.h"

namespace {

using namespace amltest;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// The firmware tables of a machine: the given definition blocks behind a revision 2 root
// pointer, copied out of its memory the way the tool copies them.
std::unique_ptr<ACPITables> tablesOf(const sim::Machine& machine)
{
    support::OnMachine on(machine);
    Memory_win memory;
    return std::make_unique<ACPITables>(memory);
}

std::unique_ptr<ACPITables> tablesOf(std::vector<Bytes> blocks)
{
    sim::AcpiSpec spec;
    spec.rsdp = 0xF0010;
    spec.base = 0x7FEE0000;
    spec.tables = std::move(blocks);
    return tablesOf(sim::MachineBuilder().acpi(spec).build());
}

CPU processor(int number)
{
    CPU cpu;
    cpu.number = number;
    cpu.apicId = number + 4;  // packages follow the operating-system number, not the APIC ID
    return cpu;
}

// The device of processor n of the test tables with its _PSS package: its number in the
// frequency (states 1000 + 100 n, 900 + 100 n, ...), so that whose package is whose shows.
Bytes pssOf(int n, int states = 2)
{
    std::vector<Bytes> elements;
    for (int s = 0; s < states; ++s) {
        const auto mhz = static_cast<std::uint32_t>(1000 + 100 * n - 100 * s);
        elements.push_back(
            pssState(mhz, 10000, 100, 7, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s)));
    }
    return device("C00" + std::to_string(n), name("_PSS", package(elements)));
}

std::vector<std::uint32_t> frequencies(const std::vector<PSSEntry>& entries)
{
    std::vector<std::uint32_t> mhz;
    for (const PSSEntry& entry : entries) mhz.push_back(entry.coreFrequency);
    return mhz;
}

// Frequencies of each processor's package, until the reader has none.
std::vector<std::vector<std::uint32_t>> byProcessor(const PSS& reader)
{
    std::vector<std::vector<std::uint32_t>> all;
    std::vector<PSSEntry> entries;
    for (int n = 0; reader.getEntries(processor(n), entries) == 0; ++n) all.push_back(frequencies(entries));
    return all;
}

// --- Where packages are found and whose they are ------------------------------------------------

TEST(PerformanceStates, PackagesGoToProcessorsByPositionAcrossDsdtAndSsdts)
{
    struct Case {
        const char* what;
        std::vector<Bytes> blocks;
    };
    const Case cases[] = {
        {"DSDT with 0 and 1, SSDT with 2 and 3",
         {table("DSDT", join({pssOf(0), pssOf(1)})), table("SSDT", join({pssOf(2), pssOf(3)}))}},
        {"two SSDTs after a DSDT without packages",
         {table("DSDT", {}), table("SSDT", join({pssOf(0), pssOf(1), pssOf(2)})), table("SSDT", pssOf(3))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PSS_generic reader(*tablesOf(c.blocks));
        EXPECT_THAT(byProcessor(reader), ElementsAre(ElementsAre(1000, 900), ElementsAre(1100, 1000),
                                                     ElementsAre(1200, 1100), ElementsAre(1300, 1200)));
    }
}

TEST(PerformanceStates, ProcessorWithoutPackageGetsMinusOneAndKeepsItsList)
{
    PSS_generic reader(*tablesOf({table("SSDT", join({pssOf(0), pssOf(1)}))}));
    std::vector<PSSEntry> entries{PSSEntry{.coreFrequency = 42}};
    EXPECT_EQ(reader.getEntries(processor(2), entries), -1);
    EXPECT_EQ(reader.getEntries(processor(-1), entries), -1);
    EXPECT_THAT(frequencies(entries), ElementsAre(42));

    EXPECT_EQ(reader.getEntries(processor(1), entries), 0);
    EXPECT_THAT(frequencies(entries), ElementsAre(1100, 1000)) << "the list's contents are replaced";
}

TEST(PerformanceStates, OnlyAPlainNameDeclarationIsFound)
{
    const Bytes returned = package({pssState(2600, 1, 2, 3, 4, 5)});
    // Method (_PSS, 0) { Return (Package ...) }: MethodOp, PkgLength, name, flags, ReturnOp.
    const Bytes method =
        join({{0x14}, pkgLength(4 + 1 + 1 + returned.size()), text("_PSS"), {0x00, 0xA4}, returned});
    // Name (\_PSS, ...) and Name (^_PSS, ...): a prefix between NameOp and the name.
    const Bytes rooted = join({{0x08, '\\'}, text("_PSS"), returned});
    const Bytes parent = join({{0x08, '^'}, text("_PSS"), returned});
    // A string that merely spells the name.
    const Bytes string = join({{0x0D}, text("_PSS"), {0x00}});

    PSS_generic reader(
        *tablesOf({table("DSDT", join({method, rooted, parent, string})), table("SSDT", pssOf(0))}));
    EXPECT_THAT(byProcessor(reader), ElementsAre(ElementsAre(1000, 900)));
}

TEST(PerformanceStates, PssAndXpssAreFoundSeparately)
{
    const Bytes xpss = name(
        "XPSS", package({xpssState(2000, 1, 2, 3, {1, 0, 0, 0}, {1, 0, 0, 0}, {7, 0, 0, 0}, {7, 0, 0, 0})}));
    const auto tables = tablesOf({table("DSDT", join({xpss, pssOf(0)}))});
    EXPECT_THAT(PSS_generic(*tables).packages(), SizeIs(1));
    ASSERT_THAT(XPSS_generic(*tables).packages(), SizeIs(1));
    EXPECT_EQ(XPSS_generic(*tables).packages()[0][0].coreFrequency, 2000u);
}

// --- Encodings --------------------------------------------------------------------------------

TEST(PerformanceStates, StateWrittenWithOneBytePkgLengthAndDWordIntegers)
{
    // 12h 20h 06h: PackageOp, PkgLength 20h (one byte: 1 + 1 + 6 x 5), six elements.
    const Bytes state = join({{0x12, 0x20, 0x06},
                              dwordInt(0x8FC),
                              dwordInt(0x5DC0),
                              dwordInt(0x64),
                              dwordInt(7),
                              dwordInt(0xE0000001),
                              dwordInt(0xFFFFFFFF)});
    PSS_generic reader(*tablesOf({table("DSDT", name("_PSS", join({{0x12, 0x22, 0x01}, state})))}));
    ASSERT_THAT(reader.packages(), SizeIs(1));
    EXPECT_THAT(reader.packages()[0], ElementsAre(PSSEntry{2300, 24000, 100, 7, 0xE0000001, 0xFFFFFFFF}));
}

TEST(PerformanceStates, PkgLengthLeadByteNamesItsFurtherBytes)
{
    // Lead 4Bh: bits 7:6 = 01b, one more PkgLength byte, so the element count is at p + 3.
    // Taking the second PkgLength byte (05h) for the count would read five states.
    const Bytes states = join({pssState(800, 1, 2, 3, 4, 5), pssState(600, 6, 7, 8, 9, 10)});
    const Bytes outer = join({{0x12, 0x4B, 0x05, 0x02}, states});
    // A state whose own header is 4 bytes long too.
    const Bytes wide = join({{0x12, 0x4B, 0x00, 0x06},
                             byteInt(0xC8),
                             byteInt(1),
                             byteInt(2),
                             byteInt(3),
                             byteInt(4),
                             byteInt(5)});
    PSS_generic reader(*tablesOf(
        {table("DSDT", join({device("C000", name("_PSS", outer)),
                             device("C001", name("_PSS", join({{0x12, 0x4B, 0x00, 0x01}, wide})))}))}));
    ASSERT_THAT(reader.packages(), SizeIs(2));
    EXPECT_THAT(reader.packages()[0],
                ElementsAre(PSSEntry{800, 1, 2, 3, 4, 5}, PSSEntry{600, 6, 7, 8, 9, 10}));
    EXPECT_THAT(reader.packages()[1], ElementsAre(PSSEntry{200, 1, 2, 3, 4, 5}));
}

TEST(PerformanceStates, IntegersOfEveryPrefix)
{
    const Bytes state = package({byteInt(0xFA), wordInt(0x1234), dwordInt(0x00010000), byteInt(0),
                                 wordInt(0xFFFF), dwordInt(0xFFFFFFFF)});
    PSS_generic reader(*tablesOf({table("DSDT", name("_PSS", package({state})))}));
    ASSERT_THAT(reader.packages(), SizeIs(1));
    EXPECT_THAT(reader.packages()[0], ElementsAre(PSSEntry{0xFA, 0x1234, 0x10000, 0, 0xFFFF, 0xFFFFFFFF}));
}

// ZeroOp, OneOp, OnesOp and a QWordPrefix integer read as 0 and are not consumed: every later
// element of the state is read from the same byte, so the 9s behind it are never reached.
TEST(PerformanceStates, UnprefixedIntegersReadAsZeroInPlace)
{
    const Bytes constants[] = {{0x00}, {0x01}, {0xFF}, {0x0E, 1, 2, 3, 4, 5, 6, 7, 8}};
    for (const Bytes& constant : constants) {
        SCOPED_TRACE(static_cast<int>(constant[0]));
        const Bytes state = package({dwordInt(5), constant, byteInt(9), byteInt(9), byteInt(9), byteInt(9)});
        PSS_generic reader(*tablesOf({table("DSDT", name("_PSS", package({state})))}));
        ASSERT_THAT(reader.packages(), SizeIs(1));
        EXPECT_THAT(reader.packages()[0], ElementsAre(PSSEntry{5, 0, 0, 0, 0, 0}));
    }
}

TEST(PerformanceStates, XpssBuffersOfFourAndEightBytes)
{
    // 11h 0Ah 0Ah 08h: BufferOp, PkgLength 0Ah, size with BytePrefix 8, then eight bytes.
    const Bytes eight = join({{0x11, 0x0A, 0x0A, 0x08}, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}});
    const Bytes four = join({{0x11, 0x07, 0x0A, 0x04}, {0xE0, 0x00, 0x01, 0xC0}});
    // The size written with a WordPrefix and a two-byte PkgLength.
    const Bytes wordSized = join({{0x11, 0x47, 0x00, 0x0B, 0x02, 0x00}, {0xAA, 0xBB}});
    const Bytes state = package(
        {dwordInt(2300), dwordInt(24000), byteInt(100), byteInt(7), eight, four, wordSized, buffer({})});
    XPSS_generic reader(*tablesOf({table("SSDT", name("XPSS", package({state})))}));

    std::vector<XPSSEntry> entries;
    ASSERT_EQ(reader.getEntries(processor(0), entries), 0);
    ASSERT_THAT(entries, SizeIs(1));
    const XPSSEntry& entry = entries[0];
    EXPECT_EQ(entry.coreFrequency, 2300u);
    EXPECT_EQ(entry.power, 24000u);
    EXPECT_EQ(entry.transitionLatency, 100u);
    EXPECT_EQ(entry.busMasterLatency, 7u);
    EXPECT_THAT(entry.control, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_THAT(entry.status, ElementsAre(0xE0, 0x00, 0x01, 0xC0));
    EXPECT_THAT(entry.controlMask, ElementsAre(0xAA, 0xBB));
    EXPECT_THAT(entry.statusMask, IsEmpty());
}

// --- Packages cut short by the end of their table ------------------------------------------------

// A package cut short keeps the states read whole and ends the scan of its table; it stays in
// the list so that the packages after it, in later tables, keep their processors.
TEST(PerformanceStates, PackageCutByTheTableEndKeepsItsWholeStatesAndItsPlace)
{
    const Bytes whole = pssState(700, 1, 2, 3, 4, 5);
    const Bytes wholeX = xpssState(700, 1, 2, 3, {1, 0, 0, 0}, {1, 0, 0, 0}, {7, 0, 0, 0}, {7, 0, 0, 0});
    const Bytes cutState = Bytes(whole.begin(), whole.end() - 2);  // the status integer lacks two bytes
    struct Case {
        const char* what;
        const char* name;
        Bytes cut;  // runs off the end of the DSDT
        std::size_t statesKept;
        Bytes after = {};  // more of the DSDT, not read once a package ran off its end
    };
    const Case cases[] = {
        {"a state cut inside an integer", "_PSS", join({{0x12, 0x3F, 0x03}, whole, whole, cutState}), 2},
        {"an element count of FFh", "_PSS", join({{0x12, 0x3F, 0xFF}, whole}), 1},
        {"an integer prefix as the last byte", "_PSS",
         join({{0x12, 0x3F, 0x02}, whole, {0x12, 0x20, 0x06, 0x0C}}), 1},
        {"a state header cut after its lead byte", "_PSS", join({{0x12, 0x3F, 0x02}, whole, {0x12, 0x4B}}),
         1},
        {"the package header cut", "_PSS", {0x12, 0x4B, 0x00}, 0},
        {"the name as the last bytes", "_PSS", {}, 0},
        {"a buffer of FFFF_FFFFh bytes", "XPSS",
         join({{0x12, 0x3F, 0x02},
               wholeX,
               package({dwordInt(700), dwordInt(1), dwordInt(2), dwordInt(3),
                        join({{0x11, 0x0A, 0x0C, 0xFF, 0xFF, 0xFF, 0xFF}, {1, 0, 0, 0}})})}),
         1, device("C003", name("XPSS", package({wholeX})))},
        {"a buffer longer than what is left", "XPSS",
         join({{0x12, 0x3F, 0x02},
               wholeX,
               package({dwordInt(700), dwordInt(1), dwordInt(2), dwordInt(3),
                        join({{0x11, 0x0A, 0x0A, 0x09}, {1, 0, 0, 0}})})}),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes first =
            std::string(c.name) == "_PSS" ? pssOf(0) : device("C000", name("XPSS", package({wholeX})));
        const Bytes later = std::string(c.name) == "_PSS"
                                ? pssOf(2)
                                : device("C002", name("XPSS", package({wholeX, wholeX, wholeX})));
        const Bytes cut = device("C001", join({name(c.name, c.cut), c.after}));
        const auto tables = tablesOf({table("DSDT", join({first, cut})), table("SSDT", later)});
        const auto counts = [](const auto& packages) {
            std::vector<std::size_t> sizes;
            for (const auto& package : packages) sizes.push_back(package.size());
            return sizes;
        };
        if (std::string(c.name) == "_PSS") {
            PSS_generic reader(*tables);
            EXPECT_THAT(counts(reader.packages()), ElementsAre(2, c.statesKept, 2));
            std::vector<PSSEntry> entries;
            ASSERT_EQ(reader.getEntries(processor(2), entries), 0);
            EXPECT_THAT(frequencies(entries), ElementsAre(1200, 1100))
                << "processor 2 gets the SSDT's package";
        } else {
            XPSS_generic reader(*tables);
            EXPECT_THAT(counts(reader.packages()), ElementsAre(1, c.statesKept, 3));
        }
    }
}

TEST(PerformanceStates, NameCutByTheTableEndIsNoDeclaration)
{
    const Bytes almost = {0x08, '_', 'P', 'S'};
    PSS_generic reader(*tablesOf({table("DSDT", join({pssOf(0), almost})), table("SSDT", pssOf(1))}));
    EXPECT_THAT(byProcessor(reader), ElementsAre(ElementsAre(1000, 900), ElementsAre(1100, 1000)));
}

// --- Shipped machines -----------------------------------------------------------------------------

sim::MachineCatalog catalog()
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR});
}

// States whose control and status are their P-state number, at 100 us transition and 7 us
// bus-master latency, from (MHz, mW) pairs.
std::vector<PSSEntry> numbered(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> states)
{
    std::vector<PSSEntry> entries;
    for (const auto& [mhz, mw] : states) {
        const auto p = static_cast<std::uint32_t>(entries.size());
        entries.push_back({mhz, mw, 100, 7, p, p});
    }
    return entries;
}

// An XPSS buffer of the machines' ASL: eight bytes holding a value, little-endian.
XPSSEntry::Buffer eightBytes(std::uint32_t value)
{
    XPSSEntry::Buffer bytes(8, 0);
    base::storeLittle(bytes.data(), 0, value);
    return bytes;
}

// Each machine's packages from its ASL sources, the integers read by hand. Every processor of a
// machine has the same states; what differs is how many packages there are and where they are.
TEST(PerformanceStates, ShippedMachinesGiveEachProcessorTheStatesOfItsAsl)
{
    struct Machine {
        const char* name;
        int pss;   // processors 0 .. pss - 1 have a _PSS package
        int xpss;  // and an XPSS package, with the same states and 8-byte buffers
        std::vector<PSSEntry> states;
    };
    const Machine machines[] = {
        // SSDT: 08FCh 5DC0h, 0708h 4650h, 0578h 2EE0h, 047Eh 251Ch.
        {"default", 4, 4, numbered({{2300, 24000}, {1800, 18000}, {1400, 12000}, {1150, 9500}})},
        // SSDT: control words E0202A0Eh ..., status words 020Eh ... (family 0Fh VID and FID).
        {"family-0fh-rev-e",
         2,
         0,
         {{2200, 89000, 100, 7, 0xE0202A0E, 0x0000020E},
          {2000, 75000, 100, 7, 0xE0202A8C, 0x0000028C},
          {1800, 62400, 100, 7, 0xE0202B0A, 0x0000030A},
          {1000, 26900, 100, 7, 0xE0202C82, 0x00000482}}},
        {"family-0fh-rev-f", 0, 0, {}},
        // SSDT: 0898h 88B8h, 044Ch 2FA8h, 0226h 125Ch.
        {"family-11h", 2, 0, numbered({{2200, 35000}, {1100, 12200}, {550, 4700}})},
        // Two SSDTs, processors 0 to 3 and 4 to 7: 07D0h 17318h, 06A4h 121D8h, 0578h DA5Ch, 03E8h 8E30h.
        {"family-10h-two-socket", 8, 8,
         numbered({{2000, 95000}, {1700, 74200}, {1400, 55900}, {1000, 36400}})},
        // The DSDT: 0A28h 19A28h, 0834h 123CCh, 06A4h CEA4h, 0514h 88B8h, 0320h 43F8h.
        {"family-10h-three-socket", 18, 18,
         numbered({{2600, 105000}, {2100, 74700}, {1700, 52900}, {1300, 35000}, {800, 17400}})},
        // SSDT: 0834h 13880h, 06A4h DDE0h, 0514h 9344h, 0320h 49D4h.
        {"family-10h-multi-node", 24, 0,
         numbered({{2100, 80000}, {1700, 56800}, {1300, 37700}, {800, 18900}})},
        {"family-10h-eight-node", 0, 0, {}},
        // SSDT: 0BB8h 1E848h, 08FCh 14A14h, 0708h E1C8h, 0320h 526Ch.
        {"family-10h-numbering", 4, 0,
         numbered({{3000, 125000}, {2300, 84500}, {1800, 57800}, {800, 21100}})},
        // SSDT: 0BB8h FDE8h, 08FCh A53Ch, 0708h 7148h, 0320h 2774h.
        {"family-10h-no-l3", 2, 0, numbered({{3000, 65000}, {2300, 42300}, {1800, 29000}, {800, 10100}})},
    };
    for (const Machine& m : machines) {
        SCOPED_TRACE(m.name);
        const auto tables = tablesOf(catalog().load(m.name).machine);
        const PSS_generic pss(*tables);
        const XPSS_generic xpss(*tables);
        for (int n = 0; n <= m.pss; ++n) {
            std::vector<PSSEntry> entries;
            ASSERT_EQ(pss.getEntries(processor(n), entries), n < m.pss ? 0 : -1) << "processor " << n;
            if (n < m.pss) {
                EXPECT_EQ(entries, m.states) << "processor " << n;
            }
        }
        for (int n = 0; n <= m.xpss; ++n) {
            std::vector<XPSSEntry> entries;
            ASSERT_EQ(xpss.getEntries(processor(n), entries), n < m.xpss ? 0 : -1) << "processor " << n;
            if (n == m.xpss) continue;
            ASSERT_EQ(entries.size(), m.states.size());
            for (std::size_t p = 0; p < entries.size(); ++p) {
                const PSSEntry& want = m.states[p];
                const XPSSEntry& got = entries[p];
                EXPECT_EQ(got.coreFrequency, want.coreFrequency);
                EXPECT_EQ(got.power, want.power);
                EXPECT_EQ(got.transitionLatency, want.transitionLatency);
                EXPECT_EQ(got.busMasterLatency, want.busMasterLatency);
                EXPECT_EQ(got.control, eightBytes(want.control));
                EXPECT_EQ(got.status, eightBytes(want.status));
                EXPECT_EQ(got.controlMask, eightBytes(7));
                EXPECT_EQ(got.statusMask, eightBytes(7));
            }
        }
    }
}

// Its SSDT declares Name (_PSS, Package (4)) for processor 0: two whole states (08FCh 5DC0h,
// 0708h 4650h, control and status 0 and 1), then the table ends after the third state's
// transition latency.
TEST(PerformanceStates, DamagedMachineWithAPackageCutShortKeepsTheWholeStates)
{
    const auto tables =
        tablesOf(sim::ProfileLoader::loadFile(TELQUIN_DAMAGED_PROFILES "/pss-cut-short.json").machine);
    const PSS_generic pss(*tables);
    std::vector<PSSEntry> entries;
    ASSERT_EQ(pss.getEntries(processor(0), entries), 0);
    EXPECT_EQ(entries, numbered({{2300, 24000}, {1800, 18000}}));
    EXPECT_EQ(pss.getEntries(processor(1), entries), -1);
}

}  // namespace
