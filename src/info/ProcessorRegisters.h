#pragma once

#include <cstdint>

#include "hw/accessors.h"

class CPUTopology;
class SystemAccessor;
struct CPU;

// Reads on one processor of the topology, named by its position in the topology's list of CPUs
// (never by its operating-system number, which can have gaps). Each read goes through the hub's
// own accessor of that CPU, which stays bound to it; nothing is rebound.
namespace processor_registers {

// The CPU at `index` of the topology's CPU list; none outside the list.
const CPU* cpuAt(const CPUTopology& topology, int index);
// The position of the CPU in the topology's CPU list; -1 when it is not there.
int indexOf(const CPUTopology& topology, const CPU& cpu);

// CPUID on that CPU; zeros when the CPU or its accessor is missing or the query fails.
CPUIDResult cpuid(const SystemAccessor& hub, const CPU* cpu, std::uint32_t leaf);

// Bit `bit` (0 to 31) of the low half of an MSR read on that CPU. False when the CPU or its
// accessor is missing, the read fails, or the bit lies outside the low half.
bool lowMsrBit(const SystemAccessor& hub, const CPU* cpu, std::uint32_t msr, int bit);

}  // namespace processor_registers
