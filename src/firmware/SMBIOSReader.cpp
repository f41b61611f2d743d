#include "firmware/SMBIOSReader.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <span>

#include "base/ByteReader.h"
#include "base/Halves.h"
#include "hw/accessors.h"

namespace {

using base::highHalf;
using base::lowHalf;

// Where the entry point may lie: on a 16-byte boundary from 0F0000h to 0FFFF0h.
constexpr std::uint64_t kSearchStart = 0xF0000;
constexpr std::uint32_t kSearchLength = 0xFFFF;
constexpr std::uint32_t kSearchStep = 16;
constexpr char kAnchor[] = "_SM_";
constexpr std::uint32_t kAnchorLength = 4;

// 2.x entry point. Its length byte says how many bytes the checksum covers: 1Fh, or 1Eh as
// version 2.1 firmware wrote it; up to 20h is accepted, as the simulator's dumps are. Any
// other length is damage, and none may reach past the 32 bytes copied.
constexpr std::size_t kEntryPointLength = 0x05;
constexpr std::uint8_t kShortestEntryPoint = 0x1E;
constexpr std::uint8_t kLongestEntryPoint = 0x20;
constexpr std::size_t kTableLength = 0x16;
constexpr std::size_t kTableAddress = 0x18;
constexpr std::size_t kStructureCount = 0x1C;

// Structure header.
constexpr std::size_t kStructureType = 0x00;
constexpr std::size_t kStructureLength = 0x01;
constexpr std::size_t kStructureHeader = 4;
constexpr std::uint8_t kBiosInformation = 0;
constexpr std::uint8_t kEndOfTable = 127;

// String numbers of the BIOS information structure.
constexpr std::size_t kBiosVendor = 0x04;
constexpr std::size_t kBiosVersion = 0x05;
constexpr std::size_t kBiosReleaseDate = 0x08;

// The structure table, copied out of physical memory block by block as the walk reaches it:
// a walk that stops early reads no further, and nothing past the table's length is read.
class TableCopy {
public:
    static constexpr std::size_t kBlock = 256;

    TableCopy(Memory& memory, std::uint64_t address, std::size_t length)
        : memory_(memory), address_(address), length_(length)
    {
    }

    // Makes the bytes [0, end) available. False when they do not lie inside the table or a
    // read failed.
    bool reach(std::size_t end)
    {
        if (end > length_) return false;
        while (bytes_.size() < end) {
            const std::size_t done = bytes_.size();
            const std::size_t block = std::min(kBlock, length_ - done);
            bytes_.resize(done + block);
            if (!memory_.read(highHalf(address_ + done), lowHalf(address_ + done), bytes_.data() + done,
                              static_cast<std::uint32_t>(block))) {
                bytes_.resize(done);
                return false;
            }
        }
        return true;
    }

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // The byte at `offset`, which reach() has made available.
    std::uint8_t at(std::size_t offset) const { return *base::ByteReader(bytes_).at<std::uint8_t>(offset); }

private:
    Memory& memory_;
    std::uint64_t address_;
    std::size_t length_;
    std::vector<std::uint8_t> bytes_;
};

// Where the string area that starts at `start` ends: the offset of the first of its two
// closing zero bytes. Nothing when the table ends first or a read fails.
std::optional<std::size_t> stringAreaEnd(TableCopy& table, std::size_t start)
{
    for (std::size_t at = start; table.reach(at + 2); ++at) {
        if (table.at(at) == 0 && table.at(at + 1) == 0) return at;
    }
    return std::nullopt;
}

// The strings of a string area given without its closing zero byte: each ends at a zero byte
// or at the area's end.
std::vector<std::string> splitStrings(std::span<const std::uint8_t> area)
{
    std::vector<std::string> strings;
    auto begin = area.begin();
    while (begin != area.end()) {
        const auto end = std::find(begin, area.end(), std::uint8_t{0});
        strings.emplace_back(begin, end);
        begin = end == area.end() ? end : end + 1;
    }
    return strings;
}

}  // namespace

std::unique_ptr<SMBIOSReader> SMBIOSReader::instance_;

SMBIOSReader& SMBIOSReader::getInstance(Memory* memory)
{
    if (!instance_) instance_ = std::make_unique<SMBIOSReader>(memory);
    return *instance_;
}

void SMBIOSReader::releaseInstance()
{
    instance_.reset();
}

SMBIOSReader::SMBIOSReader(Memory* memory) : memory_(memory)
{
    if (memory_) read();
}

void SMBIOSReader::read()
{
    if (!memory_->search(kSearchStart, kSearchLength, kAnchor, kAnchorLength, kSearchStep, nullptr, 0,
                         entryPointAddress_))
        return;
    if (!memory_->read(highHalf(entryPointAddress_), lowHalf(entryPointAddress_), entryPoint_.data(),
                       kEntryPointCopy))
        return;

    const base::ByteReader entryPoint(entryPoint_);
    const std::uint8_t length = *entryPoint.at<std::uint8_t>(kEntryPointLength);
    if (length < kShortestEntryPoint || length > kLongestEntryPoint) return;
    const auto covered = std::span(entryPoint_).first(length);
    if (std::accumulate(covered.begin(), covered.end(), 0u) % 256 != 0) return;

    walk(*entryPoint.at<std::uint32_t>(kTableAddress), *entryPoint.at<std::uint16_t>(kTableLength),
         *entryPoint.at<std::uint16_t>(kStructureCount));
}

void SMBIOSReader::walk(std::uint32_t tableAddress, std::uint16_t tableLength, std::uint16_t structureCount)
{
    TableCopy table(*memory_, tableAddress, tableLength);
    std::size_t offset = 0;
    for (unsigned walked = 0; walked < structureCount; ++walked) {
        // Fewer bytes left than a header: the table is done, whatever its count says.
        if (tableLength - offset < kStructureHeader) break;
        if (!table.reach(offset + kStructureHeader)) return;
        const std::uint8_t type = table.at(offset + kStructureType);
        const std::uint8_t length = table.at(offset + kStructureLength);
        // A formatted area shorter than its header or reaching past the table is damage, and so
        // is a string area without its two closing zeros: nothing after it can be found.
        if (length < kStructureHeader || !table.reach(offset + length)) return;
        const auto stringsEnd = stringAreaEnd(table, offset + length);
        if (!stringsEnd) return;

        if (type == kBiosInformation && !biosInformationKept_) {
            const auto formatted =
                table.bytes().subspan(offset, std::min<std::size_t>(length, kBiosInformationCopy));
            std::copy(formatted.begin(), formatted.end(), biosInformation_.begin());
            biosStrings_ =
                splitStrings(table.bytes().subspan(offset + length, *stringsEnd - (offset + length)));
            biosInformationKept_ = true;
        }
        offset = *stringsEnd + 2;
        if (type == kEndOfTable) break;
    }
    found_ = true;
}

std::string SMBIOSReader::biosString(std::size_t numberOffset) const
{
    // Fields past a short formatted area were never copied and read as 0: no string.
    const std::uint8_t number = *base::ByteReader(biosInformation_).at<std::uint8_t>(numberOffset);
    if (number == 0 || number > biosStrings_.size()) return kUnknown;
    return biosStrings_[number - 1];
}

std::string SMBIOSReader::getBIOSVendor() const
{
    return biosString(kBiosVendor);
}
std::string SMBIOSReader::getBIOSVersion() const
{
    return biosString(kBiosVersion);
}
std::string SMBIOSReader::getBIOSReleaseDate() const
{
    return biosString(kBiosReleaseDate);
}
