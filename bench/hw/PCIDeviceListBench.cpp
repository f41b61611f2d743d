/*
 * Times building a PCIDeviceList on a simulated machine. The simulator is installed first, then
 * the hub gets its accessors and PCI_gen joins it to the driver. All of that stays outside the
 * timed loop, which makes a new list on each pass, so no pass reuses the results of the last.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "cpu/CPUTopology.h"
#include "hw/PCI_win.h"
#include "hw/hub/PCIDeviceList.h"
#include "hw/hub/PCI_gen.h"
#include "hw/hub/system_accessor.h"
#include "machines/DefaultMachine.h"
#include "platform/Platform.h"
#include "sim/platform/SimPlatform.h"

namespace {

// The full scan of 256 buses through the PCI strategy, as start-up builds it on the default
// machine. Target: within 50 ms.
void fullScanOnTheDefaultMachine(benchmark::State& state)
{
    sim::SimPlatform sim(sim::loadDefaultMachine().machine);
    platform::Platform* previous = platform::install(&sim);
    {
        CPUTopologyQVR topology;
        SystemAccessor hub(&topology);
        hub.createAPICAccessors();
        hub.createCPUIDAccessors();
        hub.createIOAccessors();
        hub.createMemoryAccessors();
        hub.createMMIOAccessors();
        hub.createMSRAccessors();
        PCI_win driver;
        PCI_gen pci(hub, &driver);
        for (auto _ : state) {
            PCIDeviceList list(pci);
            benchmark::DoNotOptimize(list.size());
        }
    }
    // Runs after the inner block, so the hub and driver objects are destroyed while the simulator
    // is still installed.
    platform::install(previous);
}
BENCHMARK(fullScanOnTheDefaultMachine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
