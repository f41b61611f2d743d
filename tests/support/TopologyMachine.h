#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "sim/profile/MachineBuilder.h"

// A machine with just the registers topology discovery reads: the signature and APIC ID of
// CPUID 1, CPUID 8000_0008 ECX, MSR C001_001F and the northbridge function 3 registers.
struct TopologyMachine {
    std::uint32_t signature = 0;        // CPUID 1 EAX
    std::uint32_t addressSizesEcx = 0;  // CPUID 8000_0008 ECX: [15:12] core-ID size, [7:0] cores - 1
    std::vector<std::pair<int, int>> processors{};  // operating-system number, APIC ID
    std::optional<bool> lowCoreBits{};              // MSR C001_001F bit 54; absent MSR when unset
    bool wideApicIds = false;                       // F3x68 bits 18:17
    std::map<int, std::uint32_t> capabilities{};    // node -> F3xE8; node 0 is always present
    std::optional<std::uint64_t> affinity{};
    std::optional<unsigned> reported{};
    bool driverPresent = true;

    sim::Machine build() const
    {
        sim::MachineBuilder builder;
        builder.defaults()
            .cpuid(0x00000001, {signature, 0, 0, 0})
            .cpuid(0x80000008, {0x00003030, 0, addressSizesEcx, 0});
        if (lowCoreBits) builder.defaults().msr(0xC001001F, *lowCoreBits ? std::uint64_t{1} << 54 : 0);
        for (const auto& [number, apicId] : processors)
            builder.processor(number, static_cast<unsigned>(apicId));
        if (reported) builder.reported(*reported);
        if (affinity) builder.affinity(*affinity);
        auto nodes = capabilities;
        nodes.try_emplace(0, 0);
        for (const auto& [node, value] : nodes) {
            const sim::PciAddress address{0, static_cast<std::uint8_t>(0x18 + node), 3};
            builder.pciConfig(address, 0x68, wideApicIds ? 0x00060000 : 0).pciConfig(address, 0xE8, value);
        }
        builder.driverPresent(driverPresent);
        return builder.build();
    }
};

// Signatures (CPUID 1 EAX) of the families the tests use.
inline constexpr std::uint32_t kFamily06h = 0x000006F2;
inline constexpr std::uint32_t kFamily0FhRevisionE = 0x00020F32;  // extended model 2
inline constexpr std::uint32_t kFamily0FhRevisionF = 0x00040F12;  // extended model 4
inline constexpr std::uint32_t kFamily10h = 0x00100F42;
inline constexpr std::uint32_t kFamily11h = 0x00200F31;
inline constexpr std::uint32_t kFamily12h = 0x00300F10;
inline constexpr std::uint32_t kFamily13h = 0x00400F00;

// Processors 0 to count - 1, each with its number as APIC ID.
inline std::vector<std::pair<int, int>> identity(int count)
{
    std::vector<std::pair<int, int>> processors;
    for (int i = 0; i < count; ++i) processors.emplace_back(i, i);
    return processors;
}
