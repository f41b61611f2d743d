/*
 * Builds a simulated machine's ACPI tables, writes them to its physical memory and records the
 * place of each in the layout. The tables hold one another's addresses, so the work runs in a
 * fixed order: check the specification, make every image at its final size, assign addresses, fill
 * in the pointers, then compute checksums and write. The specification is checked before the first
 * write, so one rejected here leaves memory and layout unchanged.
 */
#include "sim/profile/AcpiBuilder.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "sim/profile/FirmwareImage.h"
#include "sim/profile/MachineError.h"

namespace sim {

namespace {

using Image = std::vector<std::uint8_t>;

// Standard table header.
constexpr std::size_t kHeaderLength = 36;
constexpr std::size_t kLengthOffset = 4;
constexpr std::size_t kRevisionOffset = 8;
constexpr std::size_t kChecksumOffset = 9;
constexpr std::size_t kOemIdOffset = 10;
constexpr std::size_t kOemTableIdOffset = 16;
constexpr std::size_t kOemRevisionOffset = 24;
constexpr std::size_t kCreatorIdOffset = 28;
constexpr std::size_t kCreatorRevisionOffset = 32;
constexpr std::string_view kOemId = "QVRSIM";
constexpr std::string_view kOemTableId = "TELQUIN ";
constexpr std::string_view kCreatorId = "TLQN";

// Root pointer.
constexpr std::size_t kRsdpLengthV1 = 20;
constexpr std::size_t kRsdpLengthV2 = 36;
constexpr std::size_t kRsdpChecksum = 8;
constexpr std::size_t kRsdpOemId = 9;
constexpr std::size_t kRsdpRevision = 15;
constexpr std::size_t kRsdpRsdt = 16;
constexpr std::size_t kRsdpLength = 20;
constexpr std::size_t kRsdpXsdt = 24;
constexpr std::size_t kRsdpExtendedChecksum = 32;

// FACP: the ACPI 1.0 layout for a revision 0 root pointer, the 3.0 layout (with the 64-bit
// addresses) for revision 2.
constexpr std::size_t kFacpLengthV1 = 116;
constexpr std::size_t kFacpLengthV3 = 244;
constexpr std::size_t kFacpFacs = 36;
constexpr std::size_t kFacpDsdt = 40;
constexpr std::size_t kFacpSciInterrupt = 46;
constexpr std::size_t kFacpSmiCommand = 48;
constexpr std::size_t kFacpPm1aEvent = 56;
constexpr std::size_t kFacpPm1aControl = 64;
constexpr std::size_t kFacpPmTimer = 76;
constexpr std::size_t kFacpPm1EventLength = 88;
constexpr std::size_t kFacpPm1ControlLength = 89;
constexpr std::size_t kFacpPmTimerLength = 91;
constexpr std::size_t kFacpXDsdt = 140;

constexpr std::size_t kFacsLength = 64;
constexpr std::size_t kFacsVersion = 32;

// MCFG: one allocation for segment 0, buses 0 to 255.
constexpr std::size_t kMcfgLength = 60;
constexpr std::size_t kMcfgBase = 44;
constexpr std::size_t kMcfgEndBus = 55;

constexpr std::uint64_t kTableAlignment = 16;
// ACPI requires the FACS on a 64-byte boundary, unlike the other tables.
constexpr std::uint64_t kFacsAlignment = 64;
constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;
constexpr std::uint64_t kLastAddress = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kMaxTables = 256;

std::string signatureOf(const Image& table)
{
    // Needs at least four bytes; listed tables have passed checkListed() before this is used on
    // them.
    return std::string(table.begin(), table.begin() + 4);
}

// The length must cover the 36-byte header; the body starts as zeros. The checksum stays 0 here
// because callers still fill in fields.
Image header(std::string_view signature, std::size_t length, std::uint8_t revision)
{
    Image table(length, 0);
    image::putText(table, 0, signature);
    image::put32(table, kLengthOffset, static_cast<std::uint32_t>(length));
    table[kRevisionOffset] = revision;
    image::putText(table, kOemIdOffset, kOemId);
    image::putText(table, kOemTableIdOffset, kOemTableId);
    image::put32(table, kOemRevisionOffset, 1);
    image::putText(table, kCreatorIdOffset, kCreatorId);
    image::put32(table, kCreatorRevisionOffset, 1);
    return table;
}

void fixTableChecksum(Image& table)
{
    // Makes the bytes of the whole table add up to 0 modulo 256, so a byte changed afterwards
    // makes the table invalid.
    image::fixChecksum(table, 0, table.size(), kChecksumOffset);
}

std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment)
{
    // Rounds up and keeps aligned values: to 16, 1001h becomes 1010h and 1010h stays. The sum must
    // not overflow, which the limit on the base address ensures.
    return (value + alignment - 1) / alignment * alignment;
}

// A listed table must be whole: its header present and its length field telling its size.
void checkListed(const Image& table, std::size_t index, bool& haveDsdt)
{
    const std::string field = "acpi.tables[" + std::to_string(index) + "]";
    // Comes first, since the length and signature read below lie within the header.
    if (table.size() < kHeaderLength)
        throw MachineError(
            "an ACPI table needs its 36-byte header; this one has " + std::to_string(table.size()) + " bytes",
            field);
    const auto length = image::get<std::uint32_t>(table, kLengthOffset);
    // A reader of the tables goes by the length field, while the placing, checksum and write below
    // go by the vector's size, so the two must agree.
    if (length != table.size())
        throw MachineError("the table's length field says " + std::to_string(length) + " bytes but it has " +
                               std::to_string(table.size()),
                           field);
    const std::string signature = signatureOf(table);
    // These hold addresses or are pointed to by address, which is known only after the layout.
    if (signature == "RSDT" || signature == "XSDT" || signature == "FACP" || signature == "FACS")
        throw MachineError("the " + signature + " is built from the other tables; leave it out", field);
    if (signature == "DSDT") {
        // The FACP points to a single DSDT, so a second one could not be reached.
        if (haveDsdt) throw MachineError("only one DSDT may be given", field);
        haveDsdt = true;
    }
}

}  // namespace

void AcpiBuilder::build(PhysicalMemory& memory, FirmwareLayout& layout) const
{
    if (spec_.revision != 0 && spec_.revision != 2)
        throw MachineError("revision must be 0 or 2, not " + std::to_string(spec_.revision), "acpi.revision");
    const bool extended = spec_.revision == 2;
    const std::size_t rsdpLength = extended ? kRsdpLengthV2 : kRsdpLengthV1;
    // Written as a subtraction because adding the length to the address could wrap. The last
    // address accepted for 36 bytes is FFFFFFFFFFFFFFDCh.
    if (spec_.rsdp > kLastAddress - (rsdpLength - 1))
        throw MachineError("the root pointer runs past the end of the address space", "acpi.rsdp");
    // Checked before laying out, so that the layout cannot wrap.
    if (spec_.base >= kFourGiB)
        throw MachineError("the tables must lie below 4 GiB (the RSDT and FACP hold 32-bit addresses)",
                           "acpi.base");
    if (spec_.tables.size() > kMaxTables)
        throw MachineError("at most " + std::to_string(kMaxTables) + " tables may be listed", "acpi.tables");

    bool haveDsdt = false;
    for (std::size_t i = 0; i < spec_.tables.size(); ++i) checkListed(spec_.tables[i], i, haveDsdt);

    Image dsdt = haveDsdt ? Image{} : header("DSDT", kHeaderLength, 2);  // a machine always has one
    std::vector<Image> listed;  // every table the RSDT and XSDT name, FACP first
    // Must stay at index 0: the placing and the filling in below take listed[0] for the FACP.
    listed.push_back(header("FACP", extended ? kFacpLengthV3 : kFacpLengthV1, extended ? 4 : 1));
    for (const Image& table : spec_.tables) {
        // The DSDT is found through the FACP, so it gets no entry in the RSDT or XSDT.
        if (signatureOf(table) == "DSDT")
            dsdt = table;
        else
            listed.push_back(table);
    }
    if (spec_.mcfgBase) {
        Image mcfg = header("MCFG", kMcfgLength, 1);
        image::put64(mcfg, kMcfgBase, *spec_.mcfgBase);
        // The segment and the first bus keep the zeros of the new image.
        mcfg[kMcfgEndBus] = 0xFF;
        listed.push_back(std::move(mcfg));
    }

    // Sized from the final number of tables, so nothing may join the list after this. Three tables
    // make an RSDT of 48 bytes and an XSDT of 60.
    Image rsdt = header("RSDT", kHeaderLength + 4 * listed.size(), 1);
    Image xsdt = extended ? header("XSDT", kHeaderLength + 8 * listed.size(), 1) : Image{};
    // Made by hand because the FACS lacks the standard header and has only the signature and
    // length in common with it.
    Image facs(kFacsLength, 0);
    image::putText(facs, 0, "FACS");
    image::put32(facs, kLengthOffset, kFacsLength);
    facs[kFacsVersion] = 1;

    // Addresses, in the order the tables are laid out from base.
    std::uint64_t cursor = spec_.base;
    // Each call takes the next aligned address and moves the cursor past the table. From E0000h, a
    // 48-byte RSDT ends at E0030h, a 60-byte XSDT there ends at E006Ch, and the FACP goes to
    // E0070h.
    auto place = [&cursor](const Image& table, std::uint64_t alignment) {
        const std::uint64_t at = alignUp(cursor, alignment);
        cursor = at + table.size();
        return at;
    };
    const std::uint64_t rsdtAt = place(rsdt, kTableAlignment);
    const std::uint64_t xsdtAt = extended ? place(xsdt, kTableAlignment) : 0;
    // Addresses are kept at the same index as their tables, which the entry loop below relies on.
    // The FACP goes in first, and the rest follow once the FACS and DSDT are placed.
    std::vector<std::uint64_t> listedAt{place(listed[0], kTableAlignment)};
    const std::uint64_t facsAt = place(facs, kFacsAlignment);
    const std::uint64_t dsdtAt = place(dsdt, kTableAlignment);
    for (std::size_t i = 1; i < listed.size(); ++i) listedAt.push_back(place(listed[i], kTableAlignment));
    // The cursor is one past the last byte, so ending exactly at 4 GiB is allowed. This check
    // makes the casts to 32 bits below lossless.
    if (cursor > kFourGiB)
        throw MachineError("the tables must lie below 4 GiB (the RSDT and FACP hold 32-bit addresses)",
                           "acpi.base");

    // A reference into the vector: adding to the list from here on could leave it dangling.
    Image& facp = listed[0];
    image::put32(facp, kFacpFacs, static_cast<std::uint32_t>(facsAt));
    image::put32(facp, kFacpDsdt, static_cast<std::uint32_t>(dsdtAt));
    facp[kFacpSciInterrupt] = 9;
    image::put32(facp, kFacpSmiCommand, 0xB2);
    // The blocks must not overlap: 4 bytes of events from 8000h, 2 of control from 8004h and 4 of
    // timer from 8008h, matching the lengths below.
    image::put32(facp, kFacpPm1aEvent, 0x8000);
    image::put32(facp, kFacpPm1aControl, 0x8004);
    image::put32(facp, kFacpPmTimer, 0x8008);
    facp[kFacpPm1EventLength] = 4;
    facp[kFacpPm1ControlLength] = 2;
    facp[kFacpPmTimerLength] = 4;
    // The 64-bit field repeats the DSDT address, and the two must agree.
    if (extended) image::put64(facp, kFacpXDsdt, dsdtAt);

    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Both tables list the same addresses in the same order, in entries of 4 and 8 bytes.
        image::put32(rsdt, kHeaderLength + 4 * i, static_cast<std::uint32_t>(listedAt[i]));
        if (extended) image::put64(xsdt, kHeaderLength + 8 * i, listedAt[i]);
    }

    Image rsdp(rsdpLength, 0);
    image::putText(rsdp, 0, "RSD PTR ");
    image::putText(rsdp, kRsdpOemId, kOemId);
    rsdp[kRsdpRevision] = static_cast<std::uint8_t>(spec_.revision);
    image::put32(rsdp, kRsdpRsdt, static_cast<std::uint32_t>(rsdtAt));
    // The first checksum covers only the 20 bytes of the old layout, even in a 36-byte root
    // pointer.
    image::fixChecksum(rsdp, 0, kRsdpLengthV1, kRsdpChecksum);
    if (extended) {
        image::put32(rsdp, kRsdpLength, kRsdpLengthV2);
        image::put64(rsdp, kRsdpXsdt, xsdtAt);
        image::fixChecksum(rsdp, 0, kRsdpLengthV1, kRsdpChecksum);
        // Must come last, as its 36 bytes include the first checksum.
        image::fixChecksum(rsdp, 0, kRsdpLengthV2, kRsdpExtendedChecksum);
    }

    // Holds pointers to the images, so none may move until the writes are done. Sorting puts the
    // layout records in address order; no image is empty, so no two addresses are equal.
    std::vector<std::pair<std::uint64_t, Image*>> placed{{rsdtAt, &rsdt}, {facsAt, &facs}, {dsdtAt, &dsdt}};
    if (extended) placed.emplace_back(xsdtAt, &xsdt);
    for (std::size_t i = 0; i < listed.size(); ++i) placed.emplace_back(listedAt[i], &listed[i]);
    std::sort(placed.begin(), placed.end());

    memory.write(spec_.rsdp, rsdp.data(), rsdp.size());
    // Recorded ahead of the tables wherever it lies, as it is not part of the sorted list.
    layout.acpiTables.push_back({"RSD PTR ", spec_.rsdp, static_cast<std::uint32_t>(rsdp.size())});
    for (auto& [address, table] : placed) {
        // Done only now that the addresses are filled in. A table from the specification gets a
        // new checksum as well, replacing the one it came with.
        if (table != &facs) fixTableChecksum(*table);  // the FACS has no checksum
        memory.write(address, table->data(), table->size());
        layout.acpiTables.push_back(
            {signatureOf(*table), address, static_cast<std::uint32_t>(table->size())});
    }
}

}  // namespace sim
