/*
 * Test helpers that work in both directions: one group copies bytes out of simulated physical
 * memory as raw data, numbers, text or a checksum, and acpiTable builds a table image for a test
 * to put in. readText and byteSum go through readBytes, while readLe fetches its bytes one at a
 * time. The helpers keep no state between calls.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/model/Machine.h"

// Reads firmware back out of a simulated machine's memory, independently of the builders.
namespace sim::testing {

inline std::vector<std::uint8_t> readBytes(const PhysicalMemory& memory, std::uint64_t address,
                                           std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    memory.read(address, bytes.data(), length);
    return bytes;
}

inline std::uint64_t readLe(const PhysicalMemory& memory, std::uint64_t address, int width)
{
    // Goes from the highest address down, so each shift makes room for the next lower byte: 34h
    // 12h at width 2 gives 12h, then 1234h. A width above 8 would shift the top bytes out.
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        std::uint8_t byte = 0;
        memory.read(address + static_cast<std::uint64_t>(i), &byte, 1);
        value = (value << 8) | byte;
    }
    return value;
}

inline std::string readText(const PhysicalMemory& memory, std::uint64_t address, std::size_t length)
{
    const auto bytes = readBytes(memory, address, length);
    return std::string(bytes.begin(), bytes.end());
}

inline unsigned byteSum(const PhysicalMemory& memory, std::uint64_t address, std::size_t length)
{
    unsigned sum = 0;
    for (std::uint8_t byte : readBytes(memory, address, length)) sum += byte;
    // A valid ACPI table gives 0 here, because its checksum byte brings the sum to a multiple of
    // 256.
    return sum % 256;
}

// A whole ACPI table with the given signature and body; checksum deliberately left wrong.
inline std::vector<std::uint8_t> acpiTable(const std::string& signature, std::vector<std::uint8_t> body = {})
{
    std::vector<std::uint8_t> table(36, 0);
    // The signature needs at least four characters; any further ones are ignored.
    for (int i = 0; i < 4; ++i)
        table[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(signature[static_cast<std::size_t>(i)]);
    table.insert(table.end(), body.begin(), body.end());
    // Taken once the body is in, since the length field covers header and body: a 4-byte body
    // gives 40, stored as 28h 00h 00h 00h.
    const auto length = static_cast<std::uint32_t>(table.size());
    for (int i = 0; i < 4; ++i)
        table[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    table[9] = 0x5A;
    return table;
}

}  // namespace sim::testing
