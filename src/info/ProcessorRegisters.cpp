/*
 * Finds CPUs by their position in the topology and reads CPUID or a single MSR bit on them. Each
 * failure ends in a plain default, so a caller cannot tell a failed read from a real zero.
 */
#include "info/ProcessorRegisters.h"

#include <algorithm>
#include <iterator>

#include "base/Bits.h"
#include "cpu/CPUTopology.h"
#include "hw/hub/system_accessor.h"

namespace processor_registers {

const CPU* cpuAt(const CPUTopology& topology, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= topology.cpus.size()) return nullptr;
    return *std::next(topology.cpus.begin(), index);
}

int indexOf(const CPUTopology& topology, const CPU& cpu)
{
    // Compares addresses, so the argument must be the topology's own object; a copy of it is not
    // found.
    const auto found = std::find(topology.cpus.begin(), topology.cpus.end(), &cpu);
    return found == topology.cpus.end() ? -1 : static_cast<int>(std::distance(topology.cpus.begin(), found));
}

CPUIDResult cpuid(const SystemAccessor& hub, const CPU* cpu, std::uint32_t leaf)
{
    CPUIDResult result;
    CPUID* accessor = cpu ? hub.getCPUID(*cpu) : nullptr;
    // Returns a fresh result, so nothing a failed query left behind gets out.
    if (!accessor || !accessor->execute(leaf, result, false)) return CPUIDResult{};
    return result;
}

bool lowMsrBit(const SystemAccessor& hub, const CPU* cpu, std::uint32_t msr, int bit)
{
    constexpr int kLowHalfBits = 32;
    // Tested before the accessor is fetched, so a bad bit number causes no read.
    if (bit < 0 || bit >= kLowHalfBits) return false;
    MSR* accessor = cpu ? hub.getMSR(*cpu) : nullptr;
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    if (!accessor || !accessor->read(msr, high, low)) return false;
    return base::bit(low, static_cast<unsigned>(bit));
}

}  // namespace processor_registers
