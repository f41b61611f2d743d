/*
 * Lets code that uses the Memory interface read and scan a simulated machine's physical memory,
 * while every write is refused.
 */
#pragma once

#include <cstring>

#include "hw/accessors.h"
#include "sim/Machine.h"

namespace test {

// Physical memory of a simulated machine as a Memory accessor.
class SimMemory : public Memory {
public:
    explicit SimMemory(const sim::Machine& machine) : memory_(machine.memory) {}
    void bindProcessor(const CPU*) override {}
    bool read(std::uint32_t high, std::uint32_t low, void* destination, std::uint32_t length, bool) override
    {
        // Widened before the shift, as shifting a 32-bit value by 32 is undefined; high 1 and low
        // 0x10 give 0x100000010.
        memory_.read((std::uint64_t{high} << 32) | low, destination, length);
        return true;
    }
    bool write(std::uint32_t, std::uint32_t, const void*, std::uint32_t, bool) override { return false; }
    bool search(std::uint64_t start, std::uint32_t regionLength, const void* pattern, std::uint32_t patternLength,
                std::uint32_t step, void* found, std::uint32_t copyCount, std::uint64_t& matchAddress, bool) override
    {
        std::vector<std::uint8_t> candidate(patternLength);
        // The whole pattern must fit: region 16, pattern 4, step 4 tries offsets 0, 4, 8 and 12.
        for (std::uint64_t at = start; at + patternLength <= start + regionLength; at += step) {
            memory_.read(at, candidate.data(), patternLength);
            if (std::memcmp(candidate.data(), pattern, patternLength) == 0) {
                // Copies from the match's start, pattern included; without a match, found and
                // matchAddress stay untouched.
                memory_.read(at, found, copyCount);
                matchAddress = at;
                return true;
            }
        }
        return false;
    }

private:
    // Not owned: must outlive this accessor.
    const sim::PhysicalMemory& memory_;
};

}  // namespace test
