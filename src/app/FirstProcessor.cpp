/*
 * Answers from a borrowed accessor, which must outlive this object, and from features built on it,
 * hence the member order.
 */
#include "app/FirstProcessor.h"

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
