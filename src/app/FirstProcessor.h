#pragma once

#include "cpu/CPUFeatures.h"

class CPUID;

// What start-up asks about the first processor, read through a CPUID accessor bound to it.
// It answers the start-up checks until the information provider, which will take over this
// role, exists.
class FirstProcessor {
public:
    // The processor the borrowed accessor (the hub's, of the topology's first CPU) is bound to.
    explicit FirstProcessor(CPUID& cpuid);
    ~FirstProcessor();
    FirstProcessor(const FirstProcessor&) = delete;
    FirstProcessor& operator=(const FirstProcessor&) = delete;

    bool isCPUIDSupported() const;
    bool isQVR() const;
    CPUFeatures::Family getFamilyId() const;

private:
    CPUID& cpuid_;
    CPUFeatures features_;
};
