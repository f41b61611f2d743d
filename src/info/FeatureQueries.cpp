/*
 * Turns raw CPUID registers and MSR bits into single answers about one processor: a flag, a size
 * or a family, model and stepping text. The CPUID questions go through query and the MSR questions
 * through msrBit; both look the CPU up in the hub's current topology, and the calling method then
 * cuts its field out of the register it needs. No result is kept here, so calls may come in any
 * order and each one asks again. Failure has no channel of its own: it looks like a clear bit or a
 * zero field.
 */
#include "info/FeatureQueries.h"

#include "base/Bits.h"
#include "cpu/CPUFeatures.h"
#include "hw/hub/system_accessor.h"
#include "hw/regs/cpuid.h"
#include "hw/regs/msr.h"
#include "info/ProcessorRegisters.h"

using base::bit;
using base::bits;
namespace leaf = regs::cpuid;

namespace {
using Ext = leaf::ExtendedSignature;
using Std = leaf::Signature;
using Power = leaf::PowerManagement;
constexpr int kFirstCpu = 0;
}  // namespace

FeatureQueries::FeatureQueries(const SystemAccessor& hub) : hub_(hub) {}

// The topology is fetched on every call rather than held, so no pointer to it outlives the call.
// Without a topology the value-initialised result makes each field zero, which lets callers
// extract bits without checking for failure.
CPUIDResult FeatureQueries::query(int cpu, std::uint32_t leafNumber) const
{
    const CPUTopology* topology = hub_.getTopology();
    if (!topology) return CPUIDResult{};
    return processor_registers::cpuid(hub_, processor_registers::cpuAt(*topology, cpu), leafNumber);
}

// The MSR counterpart of query: without a topology the bit reads as clear, so a caller cannot tell
// a disabled feature from one that could not be read.
bool FeatureQueries::msrBit(int cpu, std::uint32_t msr, unsigned position) const
{
    const CPUTopology* topology = hub_.getTopology();
    if (!topology) return false;
    return processor_registers::lowMsrBit(hub_, processor_registers::cpuAt(*topology, cpu), msr,
                                          static_cast<int>(position));
}

// The extended family counts only when the base field is at its limit: base 0Fh with extended
// family 1 gives 10h, while base 6 stays 6 whatever the extended field holds.
unsigned FeatureQueries::extendedSignatureFamily(std::uint32_t eax)
{
    const unsigned base = bits(eax, Std::kBaseFamily);
    return base == Std::kExtendingBaseFamily ? base + bits(eax, Std::kExtendedFamily) : base;
}

bool FeatureQueries::hasFrequencyScaling() const
{
    // A base family other than 0Fh counts as family 0 here.
    const std::uint32_t eax = query(kFirstCpu, Ext::kLeaf).eax;
    const unsigned base = bits(eax, Std::kBaseFamily);
    // Family 0 sends the older base families to the FID control bit below. Base 0Fh with extended
    // family 0 gives 0Fh, which is not above the limit and also takes FID control; extended family
    // 1 gives 10h and takes the hardware P-state bit.
    const unsigned family = base == Std::kExtendingBaseFamily ? base + bits(eax, Std::kExtendedFamily) : 0;
    const std::uint32_t edx = query(kFirstCpu, Power::kLeaf).edx;
    return family > CPUFeatures::Family0Fh ? bit(edx, Power::kEdxHardwarePState)
                                           : bit(edx, Power::kEdxFidControl);
}

QString FeatureQueries::familyModelStepping(int cpu) const
{
    // One EAX value supplies all three parts, so they describe the same reading.
    const std::uint32_t eax = query(cpu, Ext::kLeaf).eax;
    const bool extended = bits(eax, Std::kBaseFamily) == Std::kExtendingBaseFamily;
    // The extended model forms the upper hex digit: extended model 1 with base model 4 gives 14h.
    // Below base family 0Fh it is ignored.
    const unsigned model = extended ? (bits(eax, Std::kExtendedModel) << 4) + bits(eax, Std::kBaseModel)
                                    : bits(eax, Std::kBaseModel);
    return QString::asprintf("0x %X.%X.%X", extendedSignatureFamily(eax), model, bits(eax, Std::kStepping));
}

// The raw field, without the base family and without checking it: a family 10h part gives 1 here,
// not 10h.
unsigned FeatureQueries::extendedFamily(int cpu) const
{
    return bits(query(cpu, Ext::kLeaf).eax, Std::kExtendedFamily);
}

unsigned FeatureQueries::physicalAddressBits(int cpu) const
{
    return bits(query(cpu, leaf::AddressSizes::kLeaf).eax, leaf::AddressSizes::kPhysicalBits);
}

unsigned FeatureQueries::linearAddressBits(int cpu) const
{
    return bits(query(cpu, leaf::AddressSizes::kLeaf).eax, leaf::AddressSizes::kLinearBits);
}

unsigned FeatureQueries::l1DataCacheKB(int cpu) const
{
    return bits(query(cpu, leaf::L1Cache::kLeaf).ecx, leaf::L1Cache::kSizeKB);
}

unsigned FeatureQueries::l1InstructionCacheKB(int cpu) const
{
    return bits(query(cpu, leaf::L1Cache::kLeaf).edx, leaf::L1Cache::kSizeKB);
}

unsigned FeatureQueries::l2CacheKB(int cpu) const
{
    return bits(query(cpu, leaf::L2L3Cache::kLeaf).ecx, leaf::L2L3Cache::kL2SizeKB);
}

// The count is returned unscaled, so 12 stands for 6144 KB; a caller wanting kilobytes must
// multiply.
unsigned FeatureQueries::l3CacheUnits(int cpu) const
{
    return bits(query(cpu, leaf::L2L3Cache::kLeaf).edx, leaf::L2L3Cache::kL3SizeUnits);
}

bool FeatureQueries::has100MHzSteps(int cpu) const
{
    return bit(query(cpu, Power::kLeaf).edx, Power::kEdx100MHzSteps);
}

bool FeatureQueries::hasPrefetchExt(int cpu) const
{
    return bit(query(cpu, Ext::kLeaf).ecx, Ext::kEcxPrefetch);
}

bool FeatureQueries::hasThermTrip(int cpu) const
{
    return bit(query(cpu, Power::kLeaf).edx, Power::kEdxThermTrip);
}

bool FeatureQueries::hasInvariantTsc(int cpu) const
{
    return bit(query(cpu, Power::kLeaf).edx, Power::kEdxInvariantTsc);
}

bool FeatureQueries::hasNestedPaging(int cpu) const
{
    return bit(query(cpu, leaf::SVMFeatures::kLeaf).edx, leaf::SVMFeatures::kEdxNestedPaging);
}

bool FeatureQueries::hasSSE4A(int cpu) const
{
    // The flag and the family are taken from one result. If the query fails, EAX is zero, the
    // family is not 11h and the answer stays false instead of being inverted to true.
    const CPUIDResult r = query(cpu, Ext::kLeaf);
    const bool reported = bit(r.ecx, Ext::kEcxSSE4A);
    return extendedSignatureFamily(r.eax) == CPUFeatures::Family11h ? !reported : reported;
}

bool FeatureQueries::hasSSE3(int cpu) const
{
    return bit(query(cpu, Std::kLeaf).ecx, Std::kEcxSSE3);
}

bool FeatureQueries::hasSSE2(int cpu) const
{
    return bit(query(cpu, Std::kLeaf).edx, Std::kEdxSSE2);
}

bool FeatureQueries::hasSSE(int cpu) const
{
    return bit(query(cpu, Std::kLeaf).edx, Std::kEdxSSE);
}

bool FeatureQueries::hasCmpxchg16b(int cpu) const
{
    return bit(query(cpu, Std::kLeaf).ecx, Std::kEcxCmpxchg16b);
}

bool FeatureQueries::hasRdtscp(int cpu) const
{
    return bit(query(cpu, Ext::kLeaf).edx, Ext::kEdxRdtscp);
}

bool FeatureQueries::hasSVM(int cpu) const
{
    return bit(query(cpu, Ext::kLeaf).ecx, Ext::kEcxSVM);
}

bool FeatureQueries::hasExtApicSpace(int cpu) const
{
    return bit(query(cpu, Ext::kLeaf).ecx, Ext::kEcxExtApicSpace);
}

bool FeatureQueries::hasAltMovCr8(int cpu) const
{
    return bit(query(cpu, Ext::kLeaf).ecx, Ext::kEcxAltMovCr8);
}

bool FeatureQueries::hasMMX(int cpu) const
{
    return bit(query(cpu, Std::kLeaf).edx, Std::kEdxMMX);
}

bool FeatureQueries::hasMMXExt(int cpu) const
{
    return bit(query(cpu, Ext::kLeaf).edx, Ext::kEdxMMXExt);
}

bool FeatureQueries::hasVecBurstExt(int cpu) const
{
    return bit(query(cpu, Ext::kLeaf).edx, Ext::kEdxVecBurstExt);
}

bool FeatureQueries::hasVecBurst(int cpu) const
{
    return bit(query(cpu, Ext::kLeaf).edx, Ext::kEdxVecBurst);
}

bool FeatureQueries::hasLongMode(int cpu) const
{
    return bit(query(cpu, Ext::kLeaf).edx, Ext::kEdxLongMode);
}

bool FeatureQueries::hasNoExecute(int cpu) const
{
    return bit(query(cpu, Ext::kLeaf).edx, Ext::kEdxNoExecute);
}

bool FeatureQueries::msrC0011006Bit7(int cpu) const
{
    return msrBit(cpu, regs::GuestStatus::kNumber, regs::GuestStatus::kRunningVirtualized);
}

bool FeatureQueries::eferBit12(int cpu) const
{
    return msrBit(cpu, regs::Efer::kNumber, regs::Efer::kSecureVirtualMachineEnable);
}

bool FeatureQueries::eferBit11(int cpu) const
{
    return msrBit(cpu, regs::Efer::kNumber, regs::Efer::kNoExecuteEnable);
}
