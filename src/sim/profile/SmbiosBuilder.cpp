/*
 * Turns an SMBIOS description into bytes in the simulated machine's physical memory, either by
 * serialising a list of structures or by taking a captured dump apart. Both routes end in the same
 * two buffers, an entry point and a table, and from there share the address checks, the patching
 * of the table address, the checksums and the writes. The checksums come after the patching
 * because they cover the address field. The checks run before the first write, so a description
 * they reject leaves memory and layout as they were.
 */
#include "sim/profile/SmbiosBuilder.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "sim/profile/FirmwareImage.h"
#include "sim/profile/MachineError.h"

namespace sim {

namespace {

using Image = std::vector<std::uint8_t>;

// 2.x entry point.
constexpr std::size_t kEntryPointLength = 0x1F;
constexpr std::size_t kChecksum = 0x04;
constexpr std::size_t kLength = 0x05;
constexpr std::size_t kMajor = 0x06;
constexpr std::size_t kMinor = 0x07;
constexpr std::size_t kMaxStructureSize = 0x08;
constexpr std::size_t kIntermediateAnchor = 0x10;
constexpr std::size_t kIntermediateChecksum = 0x15;
// Counted from the intermediate anchor: 10h + 0Fh = 1Fh, so this range ends with the last byte of
// a 1Fh-byte entry point.
constexpr std::size_t kIntermediateLength = 0x0F;
constexpr std::size_t kTableLength = 0x16;
constexpr std::size_t kTableAddress = 0x18;
constexpr std::size_t kStructureCount = 0x1C;
constexpr std::size_t kBcdRevision = 0x1E;
constexpr std::uint8_t kVersionMajor = 2;
constexpr std::uint8_t kVersionMinor = 5;
constexpr std::uint8_t kVersionBcd = 0x25;
// Old firmware wrote 1Eh in the length byte of a 2.1 entry point; dumps of it are still good.
constexpr std::size_t kShortestEntryPoint = 0x1E;
constexpr std::size_t kLongestEntryPoint = 0x20;

// Structure header.
constexpr std::size_t kStructureHeader = 4;
constexpr std::size_t kStructureLength = 1;
constexpr std::size_t kStructureHandle = 2;
constexpr std::uint8_t kEndOfTable = 127;

// BIOS information (type 0), the 2.4 layout.
constexpr std::size_t kBiosInformationLength = 0x18;
// The vendor, version and release date bytes hold string numbers counted from 1, not text; 0 means
// no string.
constexpr std::size_t kBiosVendor = 0x04;
constexpr std::size_t kBiosVersion = 0x05;
constexpr std::size_t kBiosSegment = 0x06;
constexpr std::size_t kBiosReleaseDate = 0x08;
constexpr std::size_t kBiosRomSize = 0x09;
constexpr std::size_t kBiosCharacteristics = 0x0A;
constexpr std::size_t kBiosExtension1 = 0x12;
constexpr std::size_t kBiosExtension2 = 0x13;
constexpr std::size_t kBiosMajorRelease = 0x14;
constexpr std::size_t kBiosMinorRelease = 0x15;
constexpr std::size_t kEcMajorRelease = 0x16;
constexpr std::size_t kEcMinorRelease = 0x17;
// PCI, upgradeable, shadowing, boot from CD, selectable boot, EDD, the usual legacy services.
constexpr std::uint64_t kBiosCharacteristicsValue = 0x000000007FCB9E80;

constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;
constexpr std::uint64_t kLastAddress = std::numeric_limits<std::uint64_t>::max();

std::string structureField(std::size_t index)
{
    return "smbios.structures[" + std::to_string(index) + "]";
}

// Gives the formatted area followed by the string set, in which a NUL ends each string and one
// more NUL closes the set. The index serves only to name the structure in an error.
Image serialise(const SmbiosStructure& structure, std::size_t index)
{
    const Image& formatted = structure.formatted;
    // Has to come before the length byte is read, since a shorter area may not have one. The upper
    // limit is what a one-byte length can express.
    if (formatted.size() < kStructureHeader || formatted.size() > 0xFF)
        throw MachineError(
            "a structure's formatted area must be 4 to 255 bytes, not " + std::to_string(formatted.size()),
            structureField(index));
    // A reader finds the strings by skipping as many bytes as the length byte says, so a wrong
    // value would make it take formatted bytes for text or lose the start of a string.
    if (formatted[kStructureLength] != formatted.size())
        throw MachineError("the structure's length byte says " + std::to_string(formatted[kStructureLength]) +
                               " but its formatted area has " + std::to_string(formatted.size()) + " bytes",
                           structureField(index));
    Image image = formatted;
    for (std::size_t i = 0; i < structure.strings.size(); ++i) {
        const std::string& text = structure.strings[i];
        // An empty string would put the closing NUL too early, and a NUL inside a string would
        // split it and shift the numbers of those after it. The message counts from 1, as string
        // numbers do.
        if (text.empty() || text.find('\0') != std::string::npos)
            throw MachineError(
                "string " + std::to_string(i + 1) + " must be non-empty text without NUL characters",
                structureField(index));
        image.insert(image.end(), text.begin(), text.end());
        image.push_back(0);
    }
    // A structure without strings still ends in two NULs: this adds the first and the next line
    // the second. A bare 4-byte header therefore takes 6 bytes.
    if (structure.strings.empty()) image.push_back(0);
    image.push_back(0);
    return image;
}

// Leaves both checksum bytes at zero, so fixEntryPointChecksums must run once the last field is
// set.
Image entryPoint(std::uint16_t maxStructure, std::uint16_t tableLength, std::uint32_t tableAddress,
                 std::uint16_t count)
{
    Image ep(kEntryPointLength, 0);
    image::putText(ep, 0, "_SM_");
    ep[kLength] = kEntryPointLength;
    ep[kMajor] = kVersionMajor;
    ep[kMinor] = kVersionMinor;
    image::put16(ep, kMaxStructureSize, maxStructure);
    image::putText(ep, kIntermediateAnchor, "_DMI_");
    image::put16(ep, kTableLength, tableLength);
    image::put32(ep, kTableAddress, tableAddress);
    image::put16(ep, kStructureCount, count);
    ep[kBcdRevision] = kVersionBcd;
    return ep;
}

// The inner checksum goes first because its byte, at 15h, lies inside the range the outer one
// sums. The outer range follows the length byte, so a dump that says 1Eh is summed over 30 bytes.
void fixEntryPointChecksums(Image& ep)
{
    image::fixChecksum(ep, kIntermediateAnchor, kIntermediateLength, kIntermediateChecksum);
    image::fixChecksum(ep, 0, ep[kLength], kChecksum);
}

// Splits a "dmidecode --dump-bin" file into its entry point and its table.
std::pair<Image, Image> splitDump(const Image& dump)
{
    const std::string field = "smbios.dump";
    // Limited to the bytes present, so a short or empty dump gives a shorter view instead of a
    // read past its end.
    const std::string_view head(reinterpret_cast<const char*>(dump.data()),
                                std::min<std::size_t>(dump.size(), 5));
    // Such a dump would fail the next test as well; asking first gives the more useful message.
    if (head == "_SM3_")
        throw MachineError("64-bit (_SM3_) entry points are not supported; a 2.x dump is needed", field);
    // The size test also covers the fixed offsets read below, the highest of which belong to the
    // table address at 18h to 1Bh.
    if (dump.size() < kEntryPointLength || head.substr(0, 4) != "_SM_")
        throw MachineError("not a dump of an SMBIOS 2.x entry point (no _SM_ anchor at its start)", field);
    const std::size_t length = dump[kLength];
    if (length < kShortestEntryPoint || length > kLongestEntryPoint || length > dump.size())
        throw MachineError(
            "the entry point length byte " + std::to_string(length) + " is not a 2.x entry point's", field);
    // Held in 64 bits so that the sum in the range check cannot wrap: offset FFFFFFF0h plus length
    // 20h would come to 10h in 32 bits and pass.
    const std::uint64_t tableOffset = image::get<std::uint32_t>(dump, kTableAddress);
    const std::uint64_t tableLength = image::get<std::uint16_t>(dump, kTableLength);
    if (tableOffset < length || tableOffset + tableLength > dump.size())
        throw MachineError("the table (" + std::to_string(tableLength) + " bytes at offset " +
                               std::to_string(tableOffset) + ") lies outside the " +
                               std::to_string(dump.size()) + "-byte file",
                           field);
    // A length byte of 1Eh still copies 1Fh bytes, because the intermediate checksum range reaches
    // offset 1Eh.
    Image ep(dump.begin(), dump.begin() + static_cast<std::ptrdiff_t>(std::max(length, kEntryPointLength)));
    Image table(dump.begin() + static_cast<std::ptrdiff_t>(tableOffset),
                dump.begin() + static_cast<std::ptrdiff_t>(tableOffset + tableLength));
    return {std::move(ep), std::move(table)};
}

}  // namespace

SmbiosStructure SmbiosStructure::biosInformation(const std::optional<std::string>& vendor,
                                                 const std::optional<std::string>& version,
                                                 const std::optional<std::string>& releaseDate)
{
    SmbiosStructure structure;
    Image& f = structure.formatted;
    // The zero fill also settles what is not set below, such as the handle in bytes 2 and 3.
    f.assign(kBiosInformationLength, 0);
    f[0] = 0;
    f[kStructureLength] = kBiosInformationLength;
    image::put16(f, kBiosSegment, 0xE000);
    f[kBiosRomSize] = 0x0F;  // 1 MiB
    image::put64(f, kBiosCharacteristics, kBiosCharacteristicsValue);
    f[kBiosExtension1] = 0x33;  // ACPI, USB legacy, selectable boot order
    f[kBiosExtension2] = 0x05;
    f[kBiosMajorRelease] = 1;
    f[kBiosMinorRelease] = 2;
    f[kEcMajorRelease] = 0xFF;  // no embedded controller firmware
    f[kEcMinorRelease] = 0xFF;
    const std::pair<std::size_t, const std::optional<std::string>*> fields[] = {
        {kBiosVendor, &vendor}, {kBiosVersion, &version}, {kBiosReleaseDate, &releaseDate}};
    // Numbers go to the strings that are present, in this order. With a vendor and a release date
    // but no version, the vendor gets 1, the date gets 2 and the version byte stays 0.
    for (const auto& [offset, text] : fields) {
        if (!*text) continue;
        structure.strings.push_back(**text);
        f[offset] = static_cast<std::uint8_t>(structure.strings.size());
    }
    return structure;
}

// Reads the spec through a reference, so the spec given to the constructor must still be alive
// here.
void SmbiosBuilder::build(PhysicalMemory& memory, FirmwareLayout& layout) const
{
    Image ep;
    Image table;
    // A dump takes precedence: when one is set, the structure list is not looked at.
    if (spec_.dump) {
        std::tie(ep, table) = splitDump(*spec_.dump);
    } else {
        std::uint16_t maxStructure = 0;
        std::uint16_t count = 0;
        std::uint16_t lastHandle = 0;
        auto append = [&](const Image& image) {
            table.insert(table.end(), image.begin(), image.end());
            // The clamp only keeps the cast in range; a structure longer than 65535 bytes makes
            // the whole table too long and is rejected below.
            maxStructure = std::max(maxStructure,
                                    static_cast<std::uint16_t>(std::min<std::size_t>(image.size(), 0xFFFF)));
            // An image has at least 6 bytes, so a table that passes the size check holds at most
            // 10922 structures and the 16-bit count has not wrapped.
            ++count;
        };
        for (std::size_t i = 0; i < spec_.structures.size(); ++i) {
            append(serialise(spec_.structures[i], i));
            // Relies on serialise having run first, which proves that the header with its handle
            // is there.
            lastHandle = std::max(lastHandle, static_cast<std::uint16_t>(image::get<std::uint16_t>(
                                                  spec_.structures[i].formatted, kStructureHandle)));
        }
        // Real tables close with an end-of-table structure; add one unless it was given.
        if (spec_.structures.empty() || spec_.structures.back().formatted[0] != kEndOfTable) {
            SmbiosStructure end{{kEndOfTable, kStructureHeader, 0, 0}, {}};
            // The number after the highest handle given: 0010h leads to 0011h. An empty list gives
            // 1, since lastHandle starts at 0.
            image::put16(end.formatted, kStructureHandle, static_cast<std::uint16_t>(lastHandle + 1));
            append(serialise(end, spec_.structures.size()));
        }
        if (table.size() > 0xFFFF)
            throw MachineError(
                "the structure table is " + std::to_string(table.size()) + " bytes; at most 65535 fit",
                "smbios.structures");
        // The table address is 0 for now; the step shared with dumps fills it in.
        ep = entryPoint(maxStructure, static_cast<std::uint16_t>(table.size()), 0, count);
    }
    // Written without spec_.table + table.size(), which wraps for a table near the top.
    if (table.size() > kFourGiB || spec_.table > kFourGiB - table.size())
        throw MachineError("the structure table must lie below 4 GiB (its address is 32-bit)",
                           "smbios.table");
    // Subtracting one less than the size lets the entry point end exactly on the last address. The
    // size is at least 1Fh, so the subtraction cannot go below zero.
    if (spec_.anchor > kLastAddress - (ep.size() - 1))
        throw MachineError("the entry point runs past the end of the address space", "smbios.anchor");
    // In a dump this field held a file offset. It becomes the address in the machine, which is why
    // a dump needs new checksums too.
    image::put32(ep, kTableAddress, static_cast<std::uint32_t>(spec_.table));
    fixEntryPointChecksums(ep);

    memory.write(spec_.anchor, ep.data(), ep.size());
    memory.write(spec_.table, table.data(), table.size());
    layout.smbiosEntryPoint = spec_.anchor;
    layout.smbiosTable = spec_.table;
    // Fits in 16 bits on both routes: the built table was checked against 65535, and a dump's
    // length came from a 16-bit field.
    layout.smbiosTableLength = static_cast<std::uint16_t>(table.size());
    // Count and version are read back from the entry point, so a dump reports the figures it
    // carries itself.
    layout.smbiosStructureCount = static_cast<std::uint16_t>(image::get<std::uint16_t>(ep, kStructureCount));
    layout.smbiosMajor = ep[kMajor];
    layout.smbiosMinor = ep[kMinor];
}

}  // namespace sim
