/*
 * Copies the firmware's tables out of physical memory, starting from a root pointer found below 1
 * MB. The constructor does all the loading: searchRootPointer hands the root's addresses to
 * loadTable, which copies a table and, for RSDT, XSDT and FACP, recurses through loadEntries or
 * loadPointer into the addresses it holds. A table is filed by add only after its own pointers
 * were followed, so it stands in tables() behind the tables first reached through it. copied_,
 * byAddress_ and loading_ are shared by the whole walk and bound it; the lookups afterwards only
 * read bySignature_.
 */
#include "firmware/ACPITables.h"

#include <algorithm>
#include <cstring>

#include "base/ByteReader.h"
#include "base/Halves.h"
#include "hw/accessors.h"

namespace {

const char kNullPointer[] = "ACPI: Null ACPI table pointer.";

// Where the root pointer may lie: two 64 KB regions below 1 MB, searched on 16-byte steps.
constexpr std::uint64_t kSearchFirst = 0xE0000;
constexpr std::uint64_t kSearchEnd = 0xFFFFF;
constexpr std::uint64_t kSearchStep = 0x10000;
constexpr std::uint32_t kSearchLength = 0xFFFF;
constexpr std::uint32_t kRootAlignment = 16;
constexpr char kRootSignature[] = "RSD PTR ";
constexpr std::size_t kRootSignatureLength = 8;

// Root pointer layout.
constexpr std::uint32_t kRootV1Length = 20;
constexpr std::size_t kRootRevision = 15;
constexpr std::size_t kRootRsdt = 16;
// Offset of the root's own length field, not a size; it equals kRootV1Length because the field
// starts right behind the first 20 bytes.
constexpr std::size_t kRootLength = 20;
constexpr std::size_t kRootXsdt = 24;

// Standard header of every other table.
constexpr std::size_t kHeaderLength = 36;
constexpr std::size_t kSignatureLength = 4;
constexpr std::size_t kLengthField = 4;

// FACP fields that point onwards.
constexpr std::size_t kFacpFacs = 36;
constexpr std::size_t kFacpDsdt = 40;

std::string signatureOf(const std::uint8_t* bytes, std::size_t length)
{
    // Stops at the first zero byte, so the key can be shorter than the field; blanks stay, as at
    // the end of "RSD PTR ".
    const auto end = std::find(bytes, bytes + length, std::uint8_t{0});
    return std::string(bytes, end);
}

}  // namespace

ACPITables::ACPITables(Memory& memory) : memory_(memory)
{
    // Starts at 0xE0000 and 0xF0000; the next step, 0x100000, is past kSearchEnd. A match in the
    // first region does not end the loop.
    for (std::uint64_t start = kSearchFirst; start < kSearchEnd; start += kSearchStep)
        searchRootPointer(start);
}

ACPITables::~ACPITables() = default;

void ACPITables::searchRootPointer(std::uint64_t start)
{
    std::uint8_t found[kRootV1Length] = {};
    std::uint64_t match = 0;
    if (!memory_.search(start, kSearchLength, kRootSignature, kRootSignatureLength, kRootAlignment, found,
                        kRootV1Length, match))
        return;

    const std::uint8_t revision = found[kRootRevision];
    std::uint32_t length = kRootV1Length;
    if (revision != 0) {
        std::uint32_t declared = 0;
        memory_.read(base::highHalf(match + kRootLength), base::lowHalf(match + kRootLength), &declared,
                     sizeof declared);
        // A length that cannot hold the first 20 bytes, or an absurd one, is not believed:
        // the pointer is then taken as its first 20 bytes only.
        if (declared >= kRootV1Length && declared <= kMaxTableLength) length = declared;
    }
    auto root =
        std::make_unique<ACPITable>(signatureOf(found, kRootSignatureLength), copy(match, length), match);

    loading_.insert(match);
    // RSDT before XSDT: a table listed in both is copied once, on the way through the RSDT, and
    // findTables returns equal signatures in that order. A zero RSDT address throws, while a zero
    // XSDT address is skipped.
    loadPointer(*root, kRootRsdt, 1);
    if (revision != 0) {
        // The field ends at byte 32, so when the length fell back to 20 it is absent and only the
        // RSDT is followed.
        const auto xsdt = base::ByteReader(root->data()).at<std::uint64_t>(kRootXsdt);
        if (xsdt && *xsdt != 0) loadTable(*xsdt, 1);
    }
    loading_.erase(match);
    add(std::move(root));
}

// Follows the 32-bit pointer at `offset`; a field that lies past the table's end is absent.
void ACPITables::loadPointer(const ACPITable& table, std::size_t offset, int depth)
{
    const auto pointer = base::ByteReader(table.data()).at<std::uint32_t>(offset);
    if (pointer) loadTable(*pointer, depth);
}

void ACPITables::loadTable(std::uint64_t address, int depth)
{
    if (address == 0) throw ACPIException(kNullPointer);
    // A table already copied, or one whose pointers are being followed right now (a cycle),
    // is not copied again.
    if (byAddress_.contains(address) || loading_.contains(address) || depth > kMaxDepth) return;

    std::uint8_t header[kSignatureLength + sizeof(std::uint32_t)] = {};
    memory_.read(base::highHalf(address), base::lowHalf(address), header, sizeof header);
    const std::uint32_t length = *base::ByteReader(header).at<std::uint32_t>(kLengthField);
    // The sum is 64-bit and cannot wrap. A table refused here is left out quietly and the walk
    // goes on with the next pointer.
    if (length > kMaxTableLength || copied_ + length > kMaxTotalLength) return;

    auto table =
        std::make_unique<ACPITable>(signatureOf(header, kSignatureLength), copy(address, length), address);
    const std::string& signature = table->signature();

    loading_.insert(address);
    if (signature == "XSDT")
        loadEntries(*table, sizeof(std::uint64_t), depth + 1);
    else if (signature == "RSDT")
        loadEntries(*table, sizeof(std::uint32_t), depth + 1);
    else if (signature == "FACP") {
        // A FACP too short to hold a field skips it, but a zero in the field throws out of the
        // constructor.
        loadPointer(*table, kFacpFacs, depth + 1);
        loadPointer(*table, kFacpDsdt, depth + 1);
    }
    loading_.erase(address);
    add(std::move(table));
}

void ACPITables::loadEntries(const ACPITable& table, std::size_t entrySize, int depth)
{
    const auto data = table.data();
    if (data.size() < kHeaderLength) return;
    // Bytes behind the last whole entry are ignored: 62 bytes with 8-byte entries give (62 - 36) /
    // 8 = 3, at offsets 36, 44 and 52.
    const std::size_t count = (data.size() - kHeaderLength) / entrySize;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = kHeaderLength + i * entrySize;
        const std::uint64_t entry = entrySize == sizeof(std::uint64_t)
                                        ? *base::ByteReader(data).at<std::uint64_t>(offset)
                                        : *base::ByteReader(data).at<std::uint32_t>(offset);
        loadTable(entry, depth);
    }
}

std::vector<std::uint8_t> ACPITables::copy(std::uint64_t address, std::uint32_t length)
{
    std::vector<std::uint8_t> data(length);
    if (length != 0) memory_.read(base::highHalf(address), base::lowHalf(address), data.data(), length);
    copied_ += length;
    return data;
}

void ACPITables::add(std::unique_ptr<ACPITable> table)
{
    ACPITable* raw = table.get();
    all_.push_back(std::move(table));
    // A multimap puts an equal key behind those it already holds, which keeps tables of one
    // signature in copy order for both lookups.
    bySignature_.emplace(raw->signature(), raw);
    byAddress_.emplace(raw->address(), raw);
}

const ACPITable* ACPITables::findTable(const std::string& signature) const
{
    // lower_bound, not find: among equal keys the first inserted one is wanted.
    const auto it = bySignature_.lower_bound(signature);
    return it == bySignature_.end() || it->first != signature ? nullptr : it->second;
}

std::vector<const ACPITable*> ACPITables::findTables(const std::string& signature) const
{
    std::vector<const ACPITable*> found;
    const auto [first, last] = bySignature_.equal_range(signature);
    for (auto it = first; it != last; ++it) found.push_back(it->second);
    return found;
}
