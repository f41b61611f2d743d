/*
 * Checks how ProfileLoader turns JSON text into a machine and its firmware tables, and how it
 * refuses what it cannot use. One complete profile, kProfile, serves as the base: a test loads it
 * as it is, or replaces one piece of text and expects a ProfileError that names the field
 * concerned. The fixture writes the profile and the binary files it refers to into a folder of its
 * own, since such files are looked up from the profile's folder. Further tests cover paths leading
 * out of that folder, limits on size and damaged input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "sim/profile/MachineBuilder.h"
#include "sim/profile/ProfileLoader.h"
#include "sim/testing/FirmwareBytes.h"

namespace sim {
namespace {

using testing::acpiTable;
using testing::readLe;
using testing::readText;

class ProfileLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("telquin-profile-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        // The five bytes after the table header are looked for in the simulated memory later,
        // which shows that the file's contents arrived and not just its header.
        const auto ssdt = acpiTable("SSDT", {0x08, '_', 'P', 'S', 'S'});
        write("cpu.aml", std::string(ssdt.begin(), ssdt.end()));
        write("blob.bin", "\x01\x02\x03");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path write(const std::string& name, const std::string& contents)
    {
        // Binary mode keeps table bytes from being changed on the way to disk. The temporary
        // stream closes with the statement, so the file is complete when its path is returned.
        std::ofstream(folder_ / name, std::ios::binary) << contents;
        return folder_ / name;
    }

    std::filesystem::path folder_;
};

// Every kind of field once, small enough to read at a glance.
const char* const kProfile = R"({
  "description": "two cores",
  "processors": {
    "reported": 2,
    "defaults": {
      "vendor": "AuthenticQVR",
      "brand": "QVR Test Processor",
      "cpuid": { "00000001": "00100F42-00040800-00802009-178BFBFF" },
      "msr": { "C0010063": "0" },
      "apic": { "0030": "80050010" }
    },
    "list": [
      { "number": 0, "apicId": 0 },
      { "number": 1, "apicId": 1, "msr": { "0xC0010063": "0x2" }, "comment": "runs in P2" }
    ]
  },
  "pci": [ { "address": "00:18.3", "config": { "000": "12031022", "1E0": "800001A8" } } ],
  "mmconfig": { "base": "E0000000" },
  "smbus": [ { "controller": "vt8237", "address": "00:11.0", "base": "0400", "fault": "collision",
               "devices": [ { "address": "50", "eeprom": "80 08 08" } ] },
             { "controller": "hx20", "address": "00:14.0", "revision": "3A", "base": "0B00",
               "second": { "base": "0B20" } } ],
  "io": { "0CD6": "5A" },
  "memory": [ { "address": "000C0000", "hex": "55 AA" }, { "address": "00090000", "file": "blob.bin" } ],
  "acpi": { "rsdp": "000F0010", "revision": 2, "base": "7FEE0000",
            "tables": [ { "file": "cpu.aml" }, { "hex": "4D595442 24000000 01 00 000000000000 0000000000000000 00000000 00000000 00000000" } ],
            "mcfg": "E0000000" },
  "smbios": { "anchor": "000F0800", "table": "000E0000",
              "structures": [ { "type": 0, "vendor": "Example BIOS Vendor", "version": "1.2A" },
                              { "type": 1, "hex": "01080100 01020000", "strings": ["Maker", "Board"] } ] },
  "driver": { "present": false }
})";

TEST_F(ProfileLoaderTest, LoadsEveryKindOfField)
{
    const Profile profile = ProfileLoader::loadFile(write("machine.json", kProfile));
    const Machine& machine = profile.machine;

    EXPECT_EQ(machine.description, "two cores");
    ASSERT_EQ(machine.processors.size(), 2u);
    EXPECT_EQ(machine.processors[0].msrs.at(0xC0010063), 0u);
    // The default writes the register as C0010063 and the processor as 0xC0010063. Both mean the
    // same MSR, so the processor's 2 replaces the default 0.
    EXPECT_EQ(machine.processors[1].msrs.at(0xC0010063), 2u);
    // The APIC ID 1 is placed in bits 31:24 of the default 00040800h.
    EXPECT_EQ(machine.processors[1].cpuid.at(1)[1], 0x01040800u);
    EXPECT_EQ(machine.processors[1].apic.at(0x30), 0x80050010u);
    // The profile gives no CPUID leaf 0; setting the vendor creates it.
    EXPECT_EQ(machine.processors[0].cpuid.at(0)[1], 0x68747541u);  // "Auth"
    EXPECT_EQ(machine.reportedCount, 2u);
    // No affinity is given, so it follows from processors 0 and 1: bits 0 and 1, which is 3.
    EXPECT_EQ(machine.affinityMask, 3u);
    EXPECT_EQ(machine.pci.at({0, 0x18, 3})[0x1E3], 0x80);
    EXPECT_EQ(machine.mmconfigBase, 0xE0000000u);
    EXPECT_EQ(machine.ioPorts.at(0x0CD6), 0x5A);
    // Two controllers make three devices, because the second one has a second register set at
    // 0B20h.
    EXPECT_EQ(machine.portDevices.size(), 3u);
    // Neither controller is in the profile's pci list: naming it under smbus is what fills in its
    // configuration space. The device ID is stored low byte first, so offset 2 holds 27h.
    EXPECT_EQ(machine.pci.at({0, 0x11, 0})[0x02], 0x27) << "device 3227h";
    EXPECT_EQ(machine.pci.at({0, 0x11, 0})[0xD1], 0x04) << "base 0400h";
    EXPECT_EQ(machine.pci.at({0, 0x14, 0})[0x08], 0x3A);
    EXPECT_EQ(machine.pci.at({0, 0x14, 0})[0x59], 0x0B) << "second base 0B20h";
    // Read as little-endian numbers, the bytes 55 AA become AA55h and the file's 01 02 03 become
    // 030201h.
    EXPECT_EQ(readLe(machine.memory, 0xC0000, 2), 0xAA55u);
    EXPECT_EQ(readLe(machine.memory, 0x90000, 3), 0x030201u);
    EXPECT_FALSE(machine.driverPresent);

    std::vector<std::string> signatures;
    // The order matters as well as the names: the check below takes entry 6 as the SSDT. The
    // profile lists the SSDT and, in hexadecimal, the MYTB table; the others are made by the
    // loader.
    for (const auto& table : profile.firmware.acpiTables) signatures.push_back(table.signature);
    EXPECT_EQ(signatures, (std::vector<std::string>{"RSD PTR ", "RSDT", "XSDT", "FACP", "FACS", "DSDT",
                                                    "SSDT", "MYTB", "MCFG"}));
    // An ACPI table header is 36 bytes long, so the contents written by the fixture start right
    // behind it.
    EXPECT_EQ(readText(machine.memory, profile.firmware.acpiTables[6].address + 36, 5),
              std::string("\x08_PSS"));
    EXPECT_EQ(profile.firmware.smbiosEntryPoint, 0xF0800u);
    // One more than the two structures the profile lists.
    EXPECT_EQ(profile.firmware.smbiosStructureCount, 3u);
}

struct BadProfile {
    const char* problem;
    std::string from;  // replaced in kProfile ...
    std::string to;    // ... by this
    const char* field;
};

// The text to replace is looked up by its first occurrence in kProfile, so a new case needs enough
// context to hit the right place: "base": "E0000000" finds the mmconfig entry, while the smbus
// bases are told apart by their values.
TEST_F(ProfileLoaderTest, RefusesABadFieldNamingFileAndField)
{
    // Some edges worked out: 10000000000000000 is 2^64, too wide for an MSR; 8E890 is beyond a
    // double. A window at 70000000h reaches over the tables at 7FEE0000h, and one at 80000h over
    // the blocks at 90000h and C0000h. Where one register is spelled twice, the key that sorts
    // later is named, not the one written later: "000" stands before "0" in the text and is still
    // the one reported.
    const BadProfile cases[] = {
        {"processor number as a string", R"("number": 1,)", R"("number": "0x1",)",
         "processors.list[1].number"},
        {"processor number with a fraction", R"("number": 1,)", R"("number": 1.5,)",
         "processors.list[1].number"},
        {"processor number out of range", R"("number": 1,)", R"("number": 64,)", "processors.list[1].number"},
        {"processor listed twice", R"("number": 1,)", R"("number": 0,)", "processors.list[1].number"},
        {"odd configuration offset", R"("1E0")", R"("0E9")", "pci[0].config.0E9"},
        {"configuration offset past FFC", R"("1E0")", R"("1000")", "pci[0].config.1000"},
        {"table file missing", "cpu.aml", "missing.aml", "acpi.tables[0].file"},
        {"memory file missing", "blob.bin", "nothing.bin", "memory[1].file"},
        {"malformed JSON", R"("reported": 2,)", R"("reported": 2,,)", "line 4, column"},
        {"number too large for JSON", R"("reported": 2,)", R"("reported": 8E890,)", "(top level)"},
        {"bad hexadecimal value", R"("0x2")", R"("0xG2")", "processors.list[1].msr.0xC0010063"},
        {"MSR value too wide", R"("0x2")", R"("10000000000000000")", "processors.list[1].msr.0xC0010063"},
        {"three CPUID registers", "00100F42-00040800-00802009-178BFBFF", "00100F42-00040800-00802009",
         "processors.defaults.cpuid.00000001"},
        {"short vendor", "AuthenticQVR", "AuthenticQV", "processors.defaults.vendor"},
        {"unknown field", R"("msr": { "C0010063")", R"("msrs": { "C0010063")", "processors.defaults.msrs"},
        {"PCI address without function", "00:18.3", "00:18", "pci[0].address"},
        {"PCI device out of range", "00:18.3", "00:20.3", "pci[0].address"},
        {"hex bytes with an odd digit", R"("55 AA")", R"("55 A")", "memory[0].hex"},
        {"memory without contents", R"("hex": "55 AA")", R"("size": "2")", "memory[0].size"},
        {"affinity of an unlisted processor", R"("reported": 2,)", R"("reported": 2, "affinity": "7",)",
         "processors.affinity"},
        {"ACPI revision 1", R"("revision": 2)", R"("revision": 1)", "acpi.revision"},
        {"SMBIOS structure type mismatch", R"("type": 1)", R"("type": 2)", "smbios.structures[1].hex"},
        {"SMBIOS dump and structures", R"("table": "000E0000",)",
         R"("table": "000E0000", "dump": "blob.bin",)", "smbios"},
        {"driver presence as a string", R"("present": false)", R"("present": "no")", "driver.present"},
        {"no processors", R"("processors": {)", R"("cpus": {)", "cpus"},
        {"mmconfig without its base", R"({ "base": "E0000000" })", "{}", "mmconfig"},
        {"driver without its presence", R"("present": false)", "", "driver"},
        {"unknown SMBus controller", R"("vt8237")", R"("vt9999")", "smbus[0].controller"},
        {"SMBus base off its alignment", R"("base": "0400")", R"("base": "0404")", "smbus[0].base"},
        {"SMBus base 0", R"("base": "0400")", R"("base": "0")", "smbus[0].base"},
        {"SMBus registers past FFFFh", R"("vt8237", "address": "00:11.0", "base": "0400")",
         R"("vask", "address": "00:11.0", "base": "FF20")", "smbus[0].base"},
        {"slave address of 8 bits", R"({ "address": "50")", R"({ "address": "A0")",
         "smbus[0].devices[0].address"},
        {"empty EEPROM", R"("80 08 08")", R"("")", "smbus[0].devices[0].eeprom"},
        {"unknown fault", R"("collision")", R"("smoke")", "smbus[0].fault"},
        {"second register set of a chip with one", R"("fault": "collision",)",
         R"("fault": "collision", "second": { "base": "0500" },)", "smbus[0].second"},
        {"second base off its alignment", R"("0B20")", R"("0B24")", "smbus[1].second.base"},
        {"controllers sharing ports", R"("0B20")", R"("0B00")", "smbus[1]"},
        {"controller on the configuration ports", R"("vt8237", "address": "00:11.0", "base": "0400")",
         R"("vask", "address": "00:11.0", "base": "0C10")", "smbus[0]"},
        {"APIC ID given twice", R"("number": 1, "apicId": 1)", R"("number": 1, "apicId": 0)",
         "processors.list[1].apicId"},
        {"key given twice", R"("reported": 2,)", R"("reported": 2, "reported": 3,)", "processors.reported"},
        {"second processors object", R"("description": "two cores",)",
         R"("description": "two cores", "processors": { "list": [] },)", "processors"},
        {"key given twice in a list element", R"("comment": "runs in P2")",
         R"("comment": "x", "comment": "y")", "processors.list[1].comment"},
        {"MSR in two spellings", R"("0xC0010063": "0x2")", R"("0xC0010063": "0x2", "c0010063": "0x3")",
         "processors.list[1].msr.c0010063"},
        {"configuration dword in two spellings", R"("000": "12031022")", R"("000": "12031022", "0": "1")",
         "pci[0].config.000"},
        {"PCI function listed twice", R"("pci": [ {)", R"("pci": [ { "address": "0:18.3" }, {)",
         "pci[1].address"},
        {"root pointer at the top of the address space", R"("rsdp": "000F0010")",
         R"("rsdp": "FFFFFFFFFFFFFFF0")", "acpi.rsdp"},
        {"SMBIOS entry point at the top", R"("anchor": "000F0800")", R"("anchor": "FFFFFFFFFFFFFFF0")",
         "smbios.anchor"},
        {"SMBIOS table at the top", R"("table": "000E0000")", R"("table": "FFFFFFFFFFFFFFF0")",
         "smbios.table"},
        {"configuration window at address 0", R"("base": "E0000000")", R"("base": "0")", "mmconfig.base"},
        {"configuration window past the end", R"("base": "E0000000")", R"("base": "FFFFFFFFF8000000")",
         "mmconfig.base"},
        {"configuration window over the ACPI tables", R"("base": "E0000000")", R"("base": "70000000")",
         "mmconfig.base"},
        {"configuration window over the low memory", R"("base": "E0000000")", R"("base": "80000")",
         "mmconfig.base"},
    };
    for (const BadProfile& bad : cases) {
        std::string text = kProfile;
        const auto at = text.find(bad.from);
        // If kProfile is reworded and the text is no longer found, the test stops here instead of
        // loading an unchanged profile.
        ASSERT_NE(at, std::string::npos) << bad.problem;
        text.replace(at, bad.from.size(), bad.to);
        const auto file = write("bad.json", text);
        try {
            ProfileLoader::loadFile(file);
            // Records the failure and goes on, so one run reports all the cases that were wrongly
            // accepted. An exception of another type is not caught and fails the test.
            ADD_FAILURE() << "accepted: " << bad.problem;
        } catch (const ProfileError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind(file.string() + ": " + bad.field, 0), 0u)
                << bad.problem << ": " << message;
        }
    }
}

// A profile refers to files beside it: its folder and below, however the name is written and
// wherever a symbolic link in the folder points.
TEST_F(ProfileLoaderTest, ReadsFilesFromTheProfilesFolderAndBelowOnly)
{
    namespace fs = std::filesystem;
    // Lies beside the fixture's folder, so TearDown does not remove it and the test has to do so
    // at its end. It exists and can be read, which rules out a missing file as the reason for the
    // refusals.
    const fs::path outside = folder_.parent_path() / (folder_.filename().string() + "-outside.bin");
    std::ofstream(outside) << "\x01\x02";
    fs::create_directory(folder_ / "sub");
    write("sub/inner.bin", "\x07");
    // Two links with opposite outcomes: escape.bin sits in the folder but leads out of it and is
    // refused, beside.bin leads back to a file inside and is accepted. What counts is where the
    // path ends, not how it is written.
    fs::create_symlink(outside, folder_ / "escape.bin");
    fs::create_symlink(folder_ / "blob.bin", folder_ / "sub" / "beside.bin");

    for (const char* name : {"sub/inner.bin", "sub/../blob.bin", "sub/beside.bin", "./blob.bin"}) {
        std::string text = kProfile;
        // 8 is the length of "blob.bin", which the profile mentions once, in the second memory
        // block.
        text.replace(text.find("blob.bin"), 8, name);
        EXPECT_NO_THROW(ProfileLoader::loadFile(write("good.json", text))) << name;
    }
    // The first name is an absolute path to a file that would be accepted as "blob.bin": absolute
    // names are refused even when they point into the folder. The last one goes down into sub and
    // then up twice, ending beside the folder.
    for (const std::string& name : {(folder_ / "blob.bin").string(), std::string("/proc/self/environ"),
                                    "../" + outside.filename().string(), std::string("escape.bin"),
                                    std::string("sub/../../") + outside.filename().string()}) {
        std::string text = kProfile;
        text.replace(text.find("blob.bin"), 8, name);
        try {
            ProfileLoader::loadFile(write("bad.json", text));
            ADD_FAILURE() << "read " << name;
        } catch (const ProfileError& error) {
            EXPECT_EQ(error.field(), "memory[1].file") << error.what();
        }
    }
    // The profile itself may be reached through a link; its files are those beside the real one.
    const fs::path link = folder_.parent_path() / (folder_.filename().string() + "-link.json");
    fs::create_symlink(write("machine.json", kProfile), link);
    EXPECT_NO_THROW(ProfileLoader::loadFile(link));
    // Removes the link and not the profile it points to.
    fs::remove(link);
    fs::remove(outside);
}

// A profile must never cost more than its size suggests: what it makes is bounded, and a
// profile beyond a bound is refused naming the field where it went beyond.
TEST_F(ProfileLoaderTest, RefusesProfilesThatWouldMakeTooMuch)
{
    // The smallest processor list that loads, so that the excess is the one thing wrong with a
    // case that uses it.
    const std::string processor = R"("processors": { "list": [ { "number": 0, "apicId": 0 } ] })";
    // Joins the generated items with commas and puts none before the first, since JSON allows no
    // stray comma.
    auto list = [](std::size_t count, const std::function<std::string(std::size_t)>& item) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + item(i);
        return text;
    };
    auto hex = [](std::uint64_t value) {
        char text[24];
        std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
        return std::string(text);
    };
    write("mebibyte.bin", std::string(1 << 20, 'x'));

    // The cases go past a limit with little text. One byte per page at 4097 addresses asks for
    // 4097 pages; 17 mentions of a 1 MiB file ask for 17 MiB and fail at index 16, so 16 MiB are
    // still accepted; 1100 default registers copied to 64 processors make 70400. The last case is
    // blank padding, valid JSON that is too long by itself. Where a list entry is named, it is the
    // first one beyond the limit.
    const struct {
        const char* bound;
        std::string profile;
        const char* field;
    } cases[] = {
        {"PCI functions",
         "{" + processor + R"(, "pci": [)" +
             list(MachineBuilder::kMaxPciFunctions + 1,
                  [&](std::size_t i) {
                      // Spreads the index over function, device and bus so that no address
                      // repeats: 1023 becomes 3:1F.7 and 1024 becomes 4:0.0.
                      return R"({ "address": ")" + hex(i / 256) + ":" + hex(i / 8 % 32) + "." +
                             std::to_string(i % 8) + R"(" })";
                  }) +
             "] }",
         "pci[1024].address"},
        {"memory pages",
         "{" + processor + R"(, "memory": [)" +
             list(MachineBuilder::kMaxMemoryPages + 1,
                  [&](std::size_t i) {
                      return R"({ "address": ")" + hex(i * PhysicalMemory::kPageSize) + R"(", "hex": "01" })";
                  }) +
             "] }",
         "memory[4096]"},
        {"bytes of named files",
         "{" + processor + R"(, "memory": [)" +
             list(17,
                  [&](std::size_t i) {
                      // Steps of 1 MiB place the blocks end to end without overlap.
                      return R"({ "address": ")" + hex(i << 20) + R"(", "file": "mebibyte.bin" })";
                  }) +
             "] }",
         "memory[16].file"},
        {"registers",
         R"({ "processors": { "defaults": { "msr": {)" +
             list(1100, [&](std::size_t i) { return "\"" + hex(0xC0010000 + i) + R"(": "0")"; }) +
             "} }, \"list\": [" +
             list(64,
                  [](std::size_t i) {
                      // Numbers and APIC IDs run from 0 to 63, all of them valid and different,
                      // which leaves the total of registers as the reason for the refusal.
                      return R"({ "number": )" + std::to_string(i) + R"(, "apicId": )" + std::to_string(i) +
                             " }";
                  }) +
             "] } }",
         "processors"},
        {"ACPI tables",
         "{" + processor + R"(, "acpi": { "rsdp": "F0000", "base": "100000", "tables": [)" +
             list(
                 257,
                 [](std::size_t) {
                     return R"({ "hex": "54455354 24000000 01 00 000000000000 0000000000000000 00000000 00000000 00000000" })";
                 }) +
             "] } }",
         "acpi.tables"},
        {"profile text", "{" + processor + std::string(4 << 20, ' ') + "}", "(file)"},
    };
    for (const auto& c : cases) {
        try {
            ProfileLoader::loadFile(write("large.json", c.profile));
            ADD_FAILURE() << "accepted more " << c.bound << " than allowed";
        } catch (const ProfileError& error) {
            // The whole field must match here, where the test of bad fields compares the start of
            // the message.
            EXPECT_EQ(error.field(), c.field) << c.bound << ": " << error.what();
        }
    }
}

TEST_F(ProfileLoaderTest, RefusesAMissingProfileFile)
{
    try {
        ProfileLoader::loadFile(folder_ / "absent.json");
        FAIL() << "loaded a file that does not exist";
    } catch (const ProfileError& error) {
        // Only the file name is looked for, as there is no field to name when nothing could be
        // read.
        EXPECT_NE(std::string(error.what()).find("absent.json"), std::string::npos);
    }
}

// Hostile input: every prefix of a good profile, random byte changes and deep nesting either
// load or are refused with ProfileError; nothing else escapes and nothing crashes.
TEST_F(ProfileLoaderTest, DamagedProfilesAreRefusedCleanly)
{
    // load() takes the text directly, so the inputs need not be written to disk; this object still
    // gives it the folder for the files a profile names.
    const FolderFiles files(folder_);
    const std::string good = kProfile;
    std::vector<std::string> inputs;
    // Lengths go up in steps of 7 from 0, so the empty text is the first input.
    for (std::size_t length = 0; length < good.size(); length += 7) inputs.push_back(good.substr(0, length));
    // A fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 random(2008);
    for (int i = 0; i < 300; ++i) {
        std::string damaged = good;
        // Changes up to three characters, fewer if a position comes up twice or the new value
        // equals the old one. Values stay below 128.
        for (int j = 0; j < 3; ++j) damaged[random() % damaged.size()] = static_cast<char>(random() % 128);
        inputs.push_back(damaged);
    }
    // A parser that recursed once per bracket without a limit would run out of stack here.
    inputs.push_back(std::string(100000, '[') + std::string(100000, ']'));
    // From here on the JSON is well formed but has the wrong shape: a list where an object
    // belongs, an object where a list belongs, and a list at the top level.
    inputs.push_back(R"({"processors": {"list": [{"number": 0, "apicId": 0, "cpuid": []}]}})");
    inputs.push_back(R"({"processors": {"list": {"number": 0}}})");
    inputs.push_back(R"([])");

    int refused = 0;
    for (const std::string& input : inputs) {
        try {
            // Loading without an error is a valid outcome too, since a changed letter in the
            // description, for example, leaves a good profile.
            ProfileLoader::load("fuzz.json", input, files);
        } catch (const ProfileError&) {
            ++refused;
        }
    }
    // Asks for one refusal at least, to show that errors are being raised at all. An exact count
    // would tie the test to which of the random changes happen to be harmless.
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace sim
