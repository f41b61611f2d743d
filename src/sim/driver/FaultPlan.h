#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "sim/model/PhysicalSpace.h"

namespace sim {

enum class MsrAccess : unsigned { Read = 1, Write = 2, Both = 3 };

// The ways a configuration register can be read: the driver's configuration requests, the
// 0CF8h/0CFCh ports, or a mapping of the memory-mapped window.
enum class ConfigRoute : unsigned { Driver = 1, Ports = 2, Mapped = 4, All = 7 };

constexpr ConfigRoute operator|(ConfigRoute a, ConfigRoute b)
{
    return static_cast<ConfigRoute>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Failures a test asks the simulated driver to produce. Plain data; the driver consults it.
class FaultPlan {
public:
    // Every request with this code fails with the platform error code.
    void failRequest(std::uint32_t code, std::uint32_t error) { requestErrors_[code] = error; }
    // The request with this number fails with the platform error code, whatever it is: requests
    // are numbered from 1 as the trace numbers them, opening and closing the device included.
    void failRequestNumber(std::uint64_t number, std::uint32_t error) { numberedErrors_[number] = error; }
    // Accesses to an MSR fail as if it did not exist, on one processor or on all.
    void failMsr(std::uint32_t msr, MsrAccess access = MsrAccess::Both,
                 std::optional<int> processor = std::nullopt)
    {
        msrFaults_.push_back({msr, access, processor});
    }
    // Reads of a function's register (its dword), or of the whole function, fail.
    void failConfigRead(PciAddress function, std::optional<std::uint16_t> offset = std::nullopt,
                        ConfigRoute routes = ConfigRoute::Driver)
    {
        configFaults_.push_back({function, offset, routes});
    }
    // Requests with this code go through without acting and carry this driver status (codes
    // whose layout has no status field are not affected).
    void setDriverStatus(std::uint32_t code, std::uint16_t status) { statuses_[code] = status; }
    void clear() { *this = FaultPlan{}; }

    bool empty() const
    {
        return requestErrors_.empty() && numberedErrors_.empty() && msrFaults_.empty() &&
               configFaults_.empty() && statuses_.empty();
    }
    std::optional<std::uint32_t> requestError(std::uint32_t code) const { return find(requestErrors_, code); }
    std::optional<std::uint32_t> numberedError(std::uint64_t number) const
    {
        return find(numberedErrors_, number);
    }
    std::optional<std::uint16_t> driverStatus(std::uint32_t code) const { return find(statuses_, code); }
    bool msrFails(std::uint32_t msr, MsrAccess access, int processor) const;
    bool hasConfigFaults(ConfigRoute route) const;
    // Whether reading `length` bytes from `offset` of the function hits a failing register.
    bool configReadFails(ConfigRoute route, PciAddress function, unsigned offset, unsigned length) const;

private:
    struct MsrFault {
        std::uint32_t msr;
        MsrAccess access;
        std::optional<int> processor;
    };
    struct ConfigFault {
        PciAddress function;
        std::optional<std::uint16_t> offset;
        ConfigRoute routes;
    };

    template <typename Map>
    static std::optional<typename Map::mapped_type> find(const Map& map, typename Map::key_type key)
    {
        const auto it = map.find(key);
        if (it == map.end()) return std::nullopt;
        return it->second;
    }

    std::map<std::uint32_t, std::uint32_t> requestErrors_;
    std::map<std::uint64_t, std::uint32_t> numberedErrors_;
    std::map<std::uint32_t, std::uint16_t> statuses_;
    std::vector<MsrFault> msrFaults_;
    std::vector<ConfigFault> configFaults_;
};

}  // namespace sim
