#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hw/CPU.h"
#include "sim/model/Machine.h"
#include "support/OnMachine.h"

namespace hwtest {

// Four processors, numbers 0 to 3, each with its own MSR C001_0015h, CPUID leaf 1 and APIC ID
// register so that a test sees which processor answered.
inline sim::Machine fourProcessors()
{
    sim::Machine machine;
    machine.description = "four processors";
    for (int n = 0; n < 4; ++n) {
        sim::Processor processor;
        processor.number = n;
        processor.apicId = static_cast<std::uint32_t>(n);
        processor.cpuid[1] = {0x00100F42, static_cast<std::uint32_t>(n) << 24, 0x00802009, 0x178BFBFF};
        processor.msrs[0xC0010015] =
            0x1111'0000'0000'0000ull * static_cast<std::uint64_t>(n + 1) + 0x2222u * (n + 1);
        processor.apic[0x20] = static_cast<std::uint32_t>(n) << 24;
        machine.processors.push_back(processor);
    }
    machine.reportedCount = 4;
    machine.affinityMask = 0xF;
    return machine;
}

// Accessor tests on a simulated machine, with processor records 0 to 69 to bind to.
class SimTest : public ::testing::Test {
protected:
    explicit SimTest(sim::Machine machine = fourProcessors()) : on_(std::move(machine))
    {
        for (int n = 0; n < 70; ++n) {
            cpus_[n].number = n;
            cpus_[n].apicId = n;
        }
    }

    const CPU* cpu(int number) const { return &cpus_[number]; }
    std::vector<support::TraceLine> trace() const { return on_.trace(); }
    std::vector<support::TraceLine> requests() const { return on_.requests(); }
    void clearRecords() { on_.clearRecords(); }

    support::OnMachine on_;
    sim::SimPlatform& sim_ = on_.sim();

private:
    CPU cpus_[70];
};

}  // namespace hwtest
