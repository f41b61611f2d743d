// Any bytes as an SMBIOS entry point and structure table: the reader never crashes, reads
// nothing but the entry point and the table the entry point describes, and makes at most one
// read per 256 bytes of that table.
//
// Input: one byte of options (bit 0: fix the entry point's checksum so that the walk is
// reached; bits 7:1 the table block from which reads fail, 127 for none), 28 bytes that follow
// the "_SM_" anchor in the entry point, then the table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Halves.h"
#include "base/LittleEndian.h"
#include "firmware/SMBIOSReader.h"
#include "hw/accessors.h"

namespace {

constexpr std::uint64_t kAnchor = 0xF0000;
constexpr std::size_t kEntryPoint = 32;
constexpr unsigned kNoFailure = 127;

// Physical memory holding only the entry point and the table; any other read is a fault of
// the reader.
class FirmwareMemory : public Memory {
public:
    FirmwareMemory(std::vector<std::uint8_t> entryPoint, std::vector<std::uint8_t> table,
                   unsigned failingBlock)
        : entryPoint_(std::move(entryPoint)), table_(std::move(table)), failingBlock_(failingBlock)
    {
        tableAddress_ = base::loadLittle<std::uint32_t>(entryPoint_.data(), 0x18);
        tableLength_ = base::loadLittle<std::uint16_t>(entryPoint_.data(), 0x16);
    }

    void bindProcessor(const CPU*) override {}
    bool read(std::uint32_t high, std::uint32_t low, void* destination, std::uint32_t length, bool) override
    {
        const std::uint64_t address = base::joinHalves(high, low);
        auto* out = static_cast<std::uint8_t*>(destination);
        if (address == kAnchor && length == kEntryPoint) {
            std::memcpy(out, entryPoint_.data(), kEntryPoint);
            return true;
        }
        if (address < tableAddress_ || address + length > std::uint64_t{tableAddress_} + tableLength_)
            __builtin_trap();
        ++tableReads_;
        const std::uint64_t offset = address - tableAddress_;
        if (failingBlock_ != kNoFailure && offset + length > std::uint64_t{failingBlock_} * 256) return false;
        for (std::uint32_t i = 0; i < length; ++i)
            out[i] = offset + i < table_.size() ? table_[static_cast<std::size_t>(offset + i)] : 0;
        return true;
    }
    bool write(std::uint32_t, std::uint32_t, const void*, std::uint32_t, bool) override { __builtin_trap(); }
    bool search(std::uint64_t, std::uint32_t, const void*, std::uint32_t, std::uint32_t, void*, std::uint32_t,
                std::uint64_t& matchAddress, bool) override
    {
        matchAddress = kAnchor;
        return true;
    }

    unsigned tableReads() const { return tableReads_; }
    std::uint16_t tableLength() const { return tableLength_; }

private:
    std::vector<std::uint8_t> entryPoint_;
    std::vector<std::uint8_t> table_;
    unsigned failingBlock_;
    std::uint32_t tableAddress_ = 0;
    std::uint16_t tableLength_ = 0;
    unsigned tableReads_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    std::vector<std::uint8_t> entryPoint(kEntryPoint, 0);
    std::memcpy(entryPoint.data(), "_SM_", 4);
    const std::size_t rest = std::min<std::size_t>(size - 1, kEntryPoint - 4);
    std::memcpy(entryPoint.data() + 4, data + 1, rest);
    const std::uint8_t length = entryPoint[0x05];
    if ((options & 1) && length <= kEntryPoint) {
        entryPoint[0x04] = 0;
        unsigned sum = 0;
        for (std::size_t i = 0; i < length; ++i) sum += entryPoint[i];
        entryPoint[0x04] = static_cast<std::uint8_t>(0x100 - sum % 256);
    }
    std::vector<std::uint8_t> table(data + 1 + rest, data + size);

    FirmwareMemory memory(std::move(entryPoint), std::move(table), options >> 1);
    const SMBIOSReader reader(&memory);
    // The string lookups run over what the walk kept.
    reader.getBIOSVendor();
    reader.getBIOSVersion();
    reader.getBIOSReleaseDate();
    if (memory.tableReads() > (memory.tableLength() + 255u) / 256) __builtin_trap();
    return 0;
}
