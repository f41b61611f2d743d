// Any bytes as the firmware's definition blocks: the _PSS and XPSS readers find what packages
// they can and hand them out by processor number, never reading past a table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "base/ByteReader.h"
#include "base/LittleEndian.h"
#include "firmware/ACPITables.h"
#include "firmware/PSS_generic.h"
#include "firmware/XPSS_generic.h"
#include "hw/Memory_win.h"
#include "platform/Platform.h"
#include "sim/platform/SimPlatform.h"
#include "sim/profile/MachineBuilder.h"

namespace {

// The input is a run of tables, each as long as its header's length field says (at least the
// 36-byte header, at most what is left): the first becomes the DSDT, up to three more SSDTs.
// A compiled definition block is therefore a seed as it is.
constexpr std::size_t kHeaderLength = 36;
constexpr std::size_t kLengthOffset = 4;
constexpr std::size_t kMaxTables = 4;
constexpr std::size_t kMaxInput = 1 << 16;

std::vector<std::vector<std::uint8_t>> tablesOf(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::vector<std::uint8_t>> tables;
    std::size_t at = 0;
    while (at < size && tables.size() < kMaxTables) {
        const std::size_t left = size - at;
        const auto declared = base::ByteReader(std::span(data + at, left)).at<std::uint32_t>(kLengthOffset);
        const std::size_t length =
            declared ? std::min<std::size_t>(std::max<std::size_t>(*declared, kHeaderLength), left) : left;
        std::vector<std::uint8_t> table(data + at, data + at + length);
        table.resize(std::max(table.size(), kHeaderLength), 0);
        const char* signature = tables.empty() ? "DSDT" : "SSDT";
        for (std::size_t i = 0; i < 4; ++i) table[i] = static_cast<std::uint8_t>(signature[i]);
        base::storeLittle(table.data(), kLengthOffset, static_cast<std::uint32_t>(table.size()));
        tables.push_back(std::move(table));
        at += length;
    }
    return tables;
}

// Every package goes to the processor of its position, and only those; buffers are copies of
// bytes of the tables, so together they cannot outgrow the input.
template <class Reader, class Entry>
void check(const Reader& reader, std::size_t inputSize)
{
    const auto& packages = reader.packages();
    std::size_t bufferBytes = 0;
    for (std::size_t n = 0; n <= packages.size() + 1; ++n) {
        CPU cpu;
        cpu.number = static_cast<int>(n);
        std::vector<Entry> entries;
        const int result = reader.getEntries(cpu, entries);
        if ((result == 0) != (n < packages.size())) __builtin_trap();
        if (result == 0 && entries != packages[n]) __builtin_trap();
        if (n < packages.size() && packages[n].size() > 255) __builtin_trap();
        if constexpr (std::is_same_v<Entry, XPSSEntry>)
            for (const XPSSEntry& e : entries)
                bufferBytes +=
                    e.control.size() + e.status.size() + e.controlMask.size() + e.statusMask.size();
    }
    if (bufferBytes > inputSize) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > kMaxInput) return 0;
    sim::AcpiSpec spec;
    spec.rsdp = 0xF0010;
    spec.base = 0x7FEE0000;
    spec.tables = tablesOf(data, size);
    sim::Machine machine;
    try {
        machine = sim::MachineBuilder().acpi(spec).build();
    } catch (const sim::MachineError&) {
        return 0;
    }

    sim::SimPlatform sim(std::move(machine));
    platform::Platform* previous = platform::install(&sim);
    {
        Memory_win memory;
        const ACPITables tables(memory);
        // Headers are padded to 36 bytes and the checksum byte is rewritten: allow for both.
        const std::size_t tableBytes = size + kMaxTables * kHeaderLength;
        check<PSS_generic, PSSEntry>(PSS_generic(tables), tableBytes);
        check<XPSS_generic, XPSSEntry>(XPSS_generic(tables), tableBytes);
    }
    platform::install(previous);
    return 0;
}
