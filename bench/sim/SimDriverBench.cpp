/*
 * Times single register reads against a simulated four-processor machine, calling the platform's
 * deviceIoControl directly with hand-packed request buffers. Each benchmark opens the driver once
 * before its loop, then packs, sends and consumes a request on every pass. One buffer serves as
 * both input and output, so its request bytes are written again before each use.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "sim/platform/SimPlatform.h"

// One driver request through the platform interface, as the tool's accessors send them.

namespace {

sim::Machine benchMachine()
{
    sim::Machine machine;
    for (int number = 0; number < 4; ++number) {
        sim::Processor p;
        p.number = number;
        p.apicId = static_cast<std::uint32_t>(number);
        p.msrs[0xC0010064] = 0x800001B10000380Full;
        p.msrs[0xC001001F] = std::uint64_t{1} << 46;
        machine.processors.push_back(p);
    }
    machine.reportedCount = 4;
    machine.affinityMask = 0xF;
    for (std::uint8_t function = 0; function < 5; ++function) {
        sim::PciConfigSpace space{};
        // The function number goes into the upper half: function 3 gives 0x12031022. The copy puts
        // this at offset 0 of the configuration space, where PCI keeps the vendor ID and, above
        // it, the device ID.
        const std::uint32_t id = 0x12001022u + (std::uint32_t{function} << 16);
        std::memcpy(space.data(), &id, 4);
        machine.pci[{0, 0x18, function}] = space;
    }
    return machine;
}

struct Fixture {
    Fixture() : simulated(benchMachine()), platform(simulated)
    {
        std::uint32_t error = 0;
        platform.openDevice(sim::SimPlatform::kDriverPath, handle, error);
    }
    // Must stay declared before the reference below, which is bound to it during construction.
    sim::SimPlatform simulated;
    platform::Platform& platform;
    platform::Handle handle = platform::kInvalidHandle;
};

void MsrRead(benchmark::State& state)
{
    Fixture f;
    std::uint8_t buffer[20] = {};
    const std::uint32_t msr = 0xC0010064;
    for (auto _ : state) {
        std::memcpy(buffer, &msr, 4);
        auto outcome = f.platform.deviceIoControl(f.handle, 0xFFF02804, buffer, 20, buffer, 20);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(MsrRead);

// The PCI scan: every bus, device and function read at offset 0, present or not.
void ConfigScanRead(benchmark::State& state)
{
    Fixture f;
    std::uint32_t n = 0;
    for (auto _ : state) {
        // Splits n into bus, device and function: n = 0xC3 gives bus 0, device 0x18, function 3,
        // which is one of the five functions present.
        std::uint8_t buffer[10] = {static_cast<std::uint8_t>(n >> 8),
                                   static_cast<std::uint8_t>(n >> 3 & 31),
                                   static_cast<std::uint8_t>(n & 7),
                                   4,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0};
        auto outcome = f.platform.deviceIoControl(f.handle, 0xFFF0282C, buffer, 10, buffer, 10);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(buffer);
        // Wraps after bus 255, device 31, function 7, so long runs repeat the whole scan.
        n = (n + 1) & 0xFFFF;
    }
}
BENCHMARK(ConfigScanRead);

// The port route: the address latch at 0CF8h and the data at 0CFCh, two requests.
void ConfigPortPair(benchmark::State& state)
{
    Fixture f;
    // Bit 31 enables the configuration cycle; device 0x18, function 3, register 0 on bus 0 makes
    // 0x8000C300.
    const std::uint32_t address = 0x80000000u | (0x18u << 11) | (3u << 8);
    for (auto _ : state) {
        // The port number comes first, low byte first, then the access width of 4 bytes; the value
        // to write starts at offset 4.
        std::uint8_t latch[8] = {0xF8, 0x0C, 4, 0};
        std::memcpy(latch + 4, &address, 4);
        auto written = f.platform.deviceIoControl(f.handle, 0xFFF02818, latch, 8, latch, 8);
        std::uint8_t data[8] = {0xFC, 0x0C, 4, 0};
        // Has to follow the latch write, which selects the register that the data port returns.
        auto read = f.platform.deviceIoControl(f.handle, 0xFFF02814, data, 8, data, 8);
        benchmark::DoNotOptimize(written);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(ConfigPortPair);

// A 32-bit register through a mapping: map, dereference, unmap.
void MappedRegisterRead(benchmark::State& state)
{
    sim::Machine machine = benchMachine();
    // Set before the machine is moved into the simulator.
    machine.mmconfigBase = 0xE0000000;
    sim::SimPlatform simulated(std::move(machine));
    platform::Platform& platform = simulated;
    platform::Handle handle = platform::kInvalidHandle;
    std::uint32_t error = 0;
    platform.openDevice(sim::SimPlatform::kDriverPath, handle, error);
    // Each device takes 32 KiB of the configuration window, so device 0x18, function 0 lies at
    // 0xE00C0000.
    const std::uint64_t address = 0xE0000000u + (0x18u << 15);
    for (auto _ : state) {
        std::uint8_t request[33] = {};
        std::memcpy(request, &address, 8);
        const std::uint32_t length = 4;
        std::memcpy(request + 8, &length, 4);
        platform.deviceIoControl(handle, 0xFFF028A4, request, 33, request, 33);
        std::uint64_t mapped = 0;
        std::memcpy(&mapped, request + 24, 8);
        // The volatile access keeps the load from being optimised away, so the read itself is part
        // of the measured time.
        benchmark::DoNotOptimize(*reinterpret_cast<volatile std::uint32_t*>(mapped));
        // Sends back the buffer as the map request left it, with the mapped address still at
        // offset 24.
        platform.deviceIoControl(handle, 0xFFF028A8, request, 33, request, 33);
    }
}
BENCHMARK(MappedRegisterRead);

}  // namespace

BENCHMARK_MAIN();
