#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "sim/model/PhysicalSpace.h"

namespace sim {

// Physical ranges mapped into this process. A mapping is a buffer filled from the physical
// space when it is made; unmapping writes back the bytes the caller changed, so that a
// pointer dereference of a mapped register behaves as on a real machine.
class Mappings {
public:
    // Larger requests are refused rather than allocated.
    static constexpr std::uint32_t kMaxLength = 16u << 20;

    struct Mapped {
        std::uint64_t handle = 0;
        std::uint64_t address = 0;  // where the caller finds the first byte
    };

    explicit Mappings(PhysicalSpace& space) : space_(space) {}

    // Empty when the length is 0, too large, or the range wraps the address space.
    std::optional<Mapped> map(std::uint64_t physical, std::uint32_t length);
    // False for a handle that names no mapping.
    bool unmap(std::uint64_t handle);

    std::size_t count() const { return mappings_.size(); }

private:
    // The caller's address keeps the physical address's offset within 16 bytes, so naturally
    // aligned registers stay aligned.
    static constexpr std::uint64_t kAlignment = 16;

    struct Mapping {
        std::uint64_t physical = 0;
        std::uint32_t length = 0;
        std::unique_ptr<std::uint8_t[]> buffer;    // what the caller sees
        std::unique_ptr<std::uint8_t[]> original;  // the bytes as mapped
        std::uint8_t* view() const { return buffer.get() + physical % kAlignment; }
    };

    PhysicalSpace& space_;
    std::map<std::uint64_t, Mapping> mappings_;
    std::uint64_t nextHandle_ = 1;
};

}  // namespace sim
