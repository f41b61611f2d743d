#pragma once

#include <QString>
#include <cstdint>

#include "hw/accessors.h"

class SystemAccessor;

// Feature flags and sizes of one processor, asked of that processor itself. Every query takes
// the processor's position in the topology's CPU list and runs CPUID (or reads an MSR) through
// the hub's accessor of that CPU. A position outside the list, or a CPU without the accessor,
// answers zero and false.
class FeatureQueries {
public:
    // The hub is not owned; its topology names the processors.
    explicit FeatureQueries(const SystemAccessor& hub);

    // Frequency/voltage scaling of the first CPU: hardware P-state control on families after
    // 0Fh, FID control on the others.
    bool hasFrequencyScaling() const;

    // "0x F.M.S" in hex: family, model and stepping of CPUID 8000_0001h, the extended family
    // and model added only to base family 0Fh.
    QString familyModelStepping(int cpu) const;
    unsigned extendedFamily(int cpu) const;
    unsigned physicalAddressBits(int cpu) const;
    unsigned linearAddressBits(int cpu) const;

    unsigned l1DataCacheKB(int cpu) const;
    unsigned l1InstructionCacheKB(int cpu) const;
    unsigned l2CacheKB(int cpu) const;
    unsigned l3CacheUnits(int cpu) const;  // of 512 KB

    bool has100MHzSteps(int cpu) const;
    bool hasPrefetchExt(int cpu) const;
    bool hasThermTrip(int cpu) const;
    bool hasInvariantTsc(int cpu) const;
    bool hasNestedPaging(int cpu) const;
    // Family 11h reports the bit inverted.
    bool hasSSE4A(int cpu) const;
    bool hasSSE3(int cpu) const;
    bool hasSSE2(int cpu) const;
    bool hasSSE(int cpu) const;
    bool hasCmpxchg16b(int cpu) const;
    bool hasRdtscp(int cpu) const;
    bool hasSVM(int cpu) const;
    bool hasExtApicSpace(int cpu) const;
    bool hasAltMovCr8(int cpu) const;
    bool hasMMX(int cpu) const;
    bool hasMMXExt(int cpu) const;
    bool hasVecBurstExt(int cpu) const;
    bool hasVecBurst(int cpu) const;
    bool hasLongMode(int cpu) const;
    bool hasNoExecute(int cpu) const;

    // MSR bits; a failed read counts as 0.
    bool msrC0011006Bit7(int cpu) const;
    bool eferBit12(int cpu) const;
    bool eferBit11(int cpu) const;

private:
    CPUIDResult query(int cpu, std::uint32_t leaf) const;
    // Family of CPUID 8000_0001h EAX: base plus extended family when the base is 0Fh, else
    // the base family alone.
    static unsigned extendedSignatureFamily(std::uint32_t eax);
    bool msrBit(int cpu, std::uint32_t msr, unsigned bit) const;

    const SystemAccessor& hub_;
};
