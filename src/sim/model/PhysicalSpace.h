#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/model/Machine.h"

namespace sim {

// A byte range of one function's configuration space.
struct ConfigLocation {
    PciAddress function;
    std::uint16_t offset = 0;
};

// Configuration space of the machine's functions. An absent function reads as all ones and
// ignores writes, as a real bus answers an empty slot. The range must lie within the 4096
// bytes of a function.
void readConfig(const Machine& machine, PciAddress function, unsigned offset, std::uint8_t* destination,
                std::size_t length);
void writeConfig(Machine& machine, PciAddress function, unsigned offset, const std::uint8_t* source,
                 std::size_t length);

// The physical address space as the processor sees it: the memory-mapped configuration
// window (256 MiB from the machine's mmconfig base, buses 0 to 255) reaches configuration
// space, every other address reaches physical memory.
class PhysicalSpace {
public:
    static constexpr std::uint64_t kWindowSize = std::uint64_t{256} << 20;

    explicit PhysicalSpace(Machine& machine) : machine_(machine) {}

    // The range must not wrap past the top of the 64-bit address space.
    void read(std::uint64_t address, std::uint8_t* destination, std::size_t length) const;
    void write(std::uint64_t address, const std::uint8_t* source, std::size_t length);

    // The configuration register an address reaches, if it lies in the window.
    std::optional<ConfigLocation> configAt(std::uint64_t address) const;

private:
    // Bytes from `address` that stay on one side of the window's edges (at most `length`).
    std::size_t runLength(std::uint64_t address, std::size_t length) const;

    Machine& machine_;
};

}  // namespace sim
