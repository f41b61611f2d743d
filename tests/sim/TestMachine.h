#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/model/Machine.h"
#include "sim/platform/SimPlatform.h"

namespace simtest {

inline constexpr std::uint32_t kNbConfigMsr = 0xC001001F;
inline constexpr std::uint32_t kPStateMsr = 0xC0010064;
inline constexpr std::uint64_t kMmconfigBase = 0xE0000000;
inline constexpr sim::PciAddress kNorthbridge{0, 0x18, 0};
inline constexpr sim::PciAddress kMiscControl{0, 0x18, 3};

inline void putConfig(sim::PciConfigSpace& space, unsigned offset, std::uint32_t value)
{
    std::memcpy(space.data() + offset, &value, sizeof value);
}

// Two processors (numbers 0 and 2, so the numbers are not indices), each with its own MSR
// values; the northbridge at 00:18.0 and 00:18.3 with a register in extended space; an
// mmconfig window; a few bytes of memory and one I/O port.
inline sim::Machine testMachine()
{
    sim::Machine machine;
    machine.description = "test machine";
    for (int number : {0, 2}) {
        sim::Processor p;
        p.number = number;
        p.apicId = static_cast<std::uint32_t>(number) + 0x10;
        p.cpuid[0x00000000] = {1, 0x68747541, 0x52565163, 0x69746E65};  // "AuthenticQVR"
        p.cpuid[0x00000001] = {0x00100F42, p.apicId << 24, 0, 0};
        p.msrs[kNbConfigMsr] = 0;
        p.msrs[kPStateMsr] = 0x8000000000000000ull | static_cast<std::uint64_t>(number);
        p.apic[0x30] = 0x80050010;
        machine.processors.push_back(p);
    }
    machine.reportedCount = 2;
    machine.affinityMask = 0b101;

    sim::PciConfigSpace nb{};
    putConfig(nb, 0x00, 0x12001022);
    putConfig(nb, 0x44, 0xAABBCCDD);
    machine.pci[kNorthbridge] = nb;
    sim::PciConfigSpace misc{};
    putConfig(misc, 0x00, 0x12031022);
    putConfig(misc, 0x1E0, 0x800001A8);
    machine.pci[kMiscControl] = misc;

    machine.mmconfigBase = kMmconfigBase;
    const std::uint8_t bytes[] = {'R', 'S', 'D', ' ', 'P', 'T', 'R', ' ', 0x42};
    machine.memory.write(0x000F0010, bytes, sizeof bytes);
    machine.ioPorts[0x0CD6] = 0x12;
    return machine;
}

// A request buffer laid out field by field, as the caller of the driver builds it.
struct Buffer {
    explicit Buffer(std::size_t size) : bytes(size, 0) {}

    template <typename T>
    Buffer& put(std::size_t offset, T value)
    {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return *this;
    }
    template <typename T>
    T get(std::size_t offset) const
    {
        T value;
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }

    std::vector<std::uint8_t> bytes;
};

// The simulated platform with the driver open, sending each request in one buffer.
struct Session {
    explicit Session(sim::Machine machine = testMachine()) : platform(std::move(machine))
    {
        std::uint32_t error = 0;
        platform.openDevice(sim::SimPlatform::kDriverPath, handle, error);
    }

    platform::IoControlOutcome send(std::uint32_t code, Buffer& buffer)
    {
        return platform.deviceIoControl(handle, code, buffer.bytes.data(), buffer.size(), buffer.bytes.data(),
                                        buffer.size());
    }

    sim::SimPlatform platform;
    platform::Handle handle = platform::kInvalidHandle;
};

}  // namespace simtest
