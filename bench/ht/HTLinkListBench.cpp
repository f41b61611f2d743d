#include <benchmark/benchmark.h>

#include "cpu/CPUTopology.h"
#include "ht/HTLinkList.h"
#include "hw/PCI_win.h"
#include "hw/hub/PCI_gen.h"
#include "hw/hub/system_accessor.h"
#include "machines/DefaultMachine.h"
#include "platform/Platform.h"
#include "sim/platform/SimPlatform.h"

namespace {

// The HT link list on the default machine, through the PCI strategy as start-up builds it.
// Over the hub's list of functions it walks the capability lists only; built alone it scans
// the whole PCI space first, which is what every further consumer would pay without the
// shared list.
template <bool kShared>
void htLinkListOnTheDefaultMachine(benchmark::State& state)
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
        hub.setPCI(&pci);
        const PCIDeviceList* functions = kShared ? &hub.getPCIDeviceList() : nullptr;
        for (auto _ : state) {
            HTLinkList links(pci, functions);
            benchmark::DoNotOptimize(links.size());
            state.counters["devices"] = static_cast<double>(links.size());
        }
    }
    platform::install(previous);
}
BENCHMARK(htLinkListOnTheDefaultMachine<true>)
    ->Name("htLinkListOverTheHubsList")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(htLinkListOnTheDefaultMachine<false>)
    ->Name("htLinkListWithItsOwnScan")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
