#include "app/FirstProcessor.h"

#include <bit>

#include "hw/CPUID_win.h"
#include "platform/Platform.h"

namespace {

CPU lowestProcessorOfProcess()
{
    const std::uint64_t mask = platform::current().processAffinityMask();
    CPU cpu;
    cpu.number = mask == 0 ? 0 : std::countr_zero(mask);
    return cpu;
}

}  // namespace

FirstProcessor::FirstProcessor()
    : cpu_(lowestProcessorOfProcess()),
      ownCpuid_(std::make_unique<CPUID_win>(&cpu_)),
      cpuid_(*ownCpuid_),
      features_(cpuid_)
{
}

FirstProcessor::FirstProcessor(CPUID& cpuid) : cpuid_(cpuid), features_(cpuid_) {}

FirstProcessor::~FirstProcessor() = default;

bool FirstProcessor::isCPUIDSupported() const
{
    return cpuid_.isSupported();
}

bool FirstProcessor::isQVR() const
{
    return features_.isQVR();
}

CPUFeatures::Family FirstProcessor::getFamilyId() const
{
    return features_.getFamilyId();
}
