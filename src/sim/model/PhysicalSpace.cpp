/*
 * Routes physical accesses either to a function's configuration bytes or to sparse memory. read
 * and write cut the range into runs: runLength finds how far one destination extends, configAt
 * decodes the start of the run, and the whole run goes there in one call. Both rest on the same
 * window test, so a run does not mix destinations.
 */
#include "sim/model/PhysicalSpace.h"

#include <algorithm>
#include <cstring>

#include "base/Bits.h"

namespace sim {

void readConfig(const Machine& machine, PciAddress function, unsigned offset, std::uint8_t* destination,
                std::size_t length)
{
    const auto it = machine.pci.find(function);
    if (it == machine.pci.end())
        std::memset(destination, 0xFF, length);
    else
        std::memcpy(destination, it->second.data() + offset, length);
}

void writeConfig(Machine& machine, PciAddress function, unsigned offset, const std::uint8_t* source,
                 std::size_t length)
{
    const auto it = machine.pci.find(function);
    if (it != machine.pci.end()) std::memcpy(it->second.data() + offset, source, length);
}

std::optional<ConfigLocation> PhysicalSpace::configAt(std::uint64_t address) const
{
    if (!machine_.mmconfigBase) return std::nullopt;
    const std::uint64_t base = *machine_.mmconfigBase;
    // The lower bound is tested first so that the subtraction cannot wrap; comparing the distance
    // also avoids overflow in base plus window size.
    if (address < base || address - base >= kWindowSize) return std::nullopt;
    // Window layout: bus in bits 27:20, device 19:15, function 14:12, register 11:0.
    const std::uint64_t offset = address - base;
    // Offset 10A044h gives bus 1, device 1, function 2, register 44h.
    return ConfigLocation{{static_cast<std::uint8_t>(base::bits(offset, 27, 20)),
                           static_cast<std::uint8_t>(base::bits(offset, 19, 15)),
                           static_cast<std::uint8_t>(base::bits(offset, 14, 12))},
                          static_cast<std::uint16_t>(base::bits(offset, 11, 0))};
}

// Inside the window a run ends with the function's 4096 bytes, because the next function may be
// absent or stored elsewhere. For a nonzero length the result is at least 1, which the loops in
// read and write need to finish.
std::size_t PhysicalSpace::runLength(std::uint64_t address, std::size_t length) const
{
    if (const auto location = configAt(address))
        return std::min<std::size_t>(length, kPciFunctionSize - location->offset);
    // Eight bytes starting four below the base become a run of four in memory and a run of four in
    // the window.
    if (machine_.mmconfigBase && address < *machine_.mmconfigBase)
        return static_cast<std::size_t>(std::min<std::uint64_t>(length, *machine_.mmconfigBase - address));
    return length;
}

void PhysicalSpace::read(std::uint64_t address, std::uint8_t* destination, std::size_t length) const
{
    while (length > 0) {
        const std::size_t run = runLength(address, length);
        if (const auto location = configAt(address))
            readConfig(machine_, location->function, location->offset, destination, run);
        else
            machine_.memory.read(address, destination, run);
        address += run;
        destination += run;
        length -= run;
    }
}

void PhysicalSpace::write(std::uint64_t address, const std::uint8_t* source, std::size_t length)
{
    while (length > 0) {
        const std::size_t run = runLength(address, length);
        if (const auto location = configAt(address))
            writeConfig(machine_, location->function, location->offset, source, run);
        else
            machine_.memory.write(address, source, run);
        address += run;
        source += run;
        length -= run;
    }
}

}  // namespace sim
