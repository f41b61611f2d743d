#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Platform.h"
#include "sim/model/PortDevice.h"

namespace sim {

// The state of one simulated QVR machine: what a profile or the test builder describes,
// and what the simulated driver acts on. Plain data; behaviour lives in the driver and the
// simulated platform.

struct Processor {
    int number = 0;                                           // operating-system processor number, 0 to 63
    std::uint32_t apicId = 0;                                 // also in CPUID 1 EBX[31:24]
    std::map<std::uint32_t, platform::CpuidRegisters> cpuid;  // absent leaves answer zeros
    std::map<std::uint32_t, std::uint64_t> msrs;              // absent MSRs do not exist
    std::map<std::uint16_t, std::uint32_t> apic;              // local APIC registers
};

struct PciAddress {
    std::uint8_t bus = 0;
    std::uint8_t device = 0;
    std::uint8_t function = 0;
    auto operator<=>(const PciAddress&) const = default;
};

inline constexpr std::size_t kPciFunctionSize = 4096;
using PciConfigSpace = std::array<std::uint8_t, kPciFunctionSize>;

// Sparse physical memory: bytes nobody placed read as zero.
class PhysicalMemory {
public:
    static constexpr std::uint64_t kPageSize = 4096;

    void write(std::uint64_t address, const void* source, std::size_t length)
    {
        auto bytes = static_cast<const std::uint8_t*>(source);
        while (length > 0) {
            const std::uint64_t offset = address % kPageSize;
            const std::size_t chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(kPageSize - offset, length));
            auto& page = pages_[address / kPageSize];
            if (!page) page = std::make_unique<Page>(Page{});
            std::memcpy(page->data() + offset, bytes, chunk);
            address += chunk;
            bytes += chunk;
            length -= chunk;
        }
    }

    void read(std::uint64_t address, void* destination, std::size_t length) const
    {
        auto bytes = static_cast<std::uint8_t*>(destination);
        while (length > 0) {
            const std::uint64_t offset = address % kPageSize;
            const std::size_t chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(kPageSize - offset, length));
            auto it = pages_.find(address / kPageSize);
            if (it == pages_.end())
                std::memset(bytes, 0, chunk);
            else
                std::memcpy(bytes, it->second->data() + offset, chunk);
            address += chunk;
            bytes += chunk;
            length -= chunk;
        }
    }

    // Pages that hold placed bytes, each kPageSize bytes of storage.
    std::size_t pageCount() const { return pages_.size(); }

    PhysicalMemory() = default;
    PhysicalMemory(const PhysicalMemory& other) { *this = other; }
    PhysicalMemory& operator=(const PhysicalMemory& other)
    {
        if (this == &other) return *this;
        pages_.clear();
        for (const auto& [number, page] : other.pages_) pages_[number] = std::make_unique<Page>(*page);
        return *this;
    }
    PhysicalMemory(PhysicalMemory&&) = default;
    PhysicalMemory& operator=(PhysicalMemory&&) = default;

private:
    using Page = std::array<std::uint8_t, kPageSize>;
    std::unordered_map<std::uint64_t, std::unique_ptr<Page>> pages_;
};

struct Machine {
    std::string description;
    std::vector<Processor> processors;              // ascending number
    unsigned reportedCount = 0;                     // processor count the system reports
    std::uint64_t affinityMask = 0;                 // processors the process may use
    std::map<PciAddress, PciConfigSpace> pci;       // present functions only
    std::map<std::uint16_t, std::uint8_t> ioPorts;  // unlisted ports read FFh
    PortDevices portDevices;                        // answer their ports instead of storage
    PhysicalMemory memory;
    std::optional<std::uint64_t> mmconfigBase;  // 256 MiB window for buses 0 to 255
    bool driverPresent = true;
    bool wow64 = false;
};

}  // namespace sim
