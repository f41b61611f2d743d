// One MSR read through a bound MSR_win on a simulated machine: two affinity changes and one
// driver request.
#include <benchmark/benchmark.h>

#include "hw/CPU.h"
#include "hw/MSR_win.h"
#include "platform/Platform.h"
#include "sim/platform/SimPlatform.h"

namespace {

constexpr std::uint32_t kMsr = 0xC0010071;

sim::Machine fourCores()
{
    sim::Machine machine;
    for (int n = 0; n < 4; ++n) {
        sim::Processor processor;
        processor.number = n;
        processor.apicId = static_cast<std::uint32_t>(n);
        // Each processor's value differs in its low bits, so a read shows which one answered:
        // processor 2 holds 0x102 + 2 = 0x104 in the low half.
        processor.msrs[kMsr] = 0x0000'0040'0000'0102ull + static_cast<std::uint64_t>(n);
        machine.processors.push_back(processor);
    }
    machine.reportedCount = 4;
    // One bit for each processor, 0 to 3; it has to change along with the loop bound and the
    // reported count.
    machine.affinityMask = 0xF;
    return machine;
}

void BM_BoundMsrRead(benchmark::State& state)
{
    sim::SimPlatform machine(fourCores());
    platform::Platform* previous = platform::install(&machine);
    {
        CPU cpu;
        cpu.number = 2;
        MSR_win msr(&cpu);
        std::uint32_t high = 0, low = 0;
        for (auto _ : state) {
            const bool ok = msr.read(kMsr, high, low);
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(low);
        }
        // Checks the last value read, outside the timed loop: 0x0104 can come from processor 2
        // alone.
        if (low != 0x0104) state.SkipWithError("read the wrong processor");
    }
    platform::install(previous);
}
BENCHMARK(BM_BoundMsrRead);

}  // namespace

BENCHMARK_MAIN();
