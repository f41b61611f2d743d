/*
 * Copies physical ranges into buffers the caller can dereference and carries the caller's changes
 * back. map fills a view and keeps a second copy of the same bytes; unmap compares the two, writes
 * the differences to the space and frees both. What the caller changes reaches the space at unmap,
 * not before.
 */
#include "sim/driver/Mappings.h"

#include <cstring>
#include <limits>

namespace sim {

std::optional<Mappings::Mapped> Mappings::map(std::uint64_t physical, std::uint32_t length)
{
    if (length == 0 || length > kMaxLength || physical > std::numeric_limits<std::uint64_t>::max() - length)
        return std::nullopt;
    Mapping mapping;
    mapping.physical = physical;
    mapping.length = length;
    // The extra 16 bytes let view() start up to 15 bytes in: physical 0x1004 starts at byte 4.
    mapping.buffer = std::make_unique<std::uint8_t[]>(length + kAlignment);
    mapping.original = std::make_unique<std::uint8_t[]>(length);
    space_.read(physical, mapping.view(), length);
    std::memcpy(mapping.original.get(), mapping.view(), length);

    const std::uint64_t handle = nextHandle_++;
    // Moving the Mapping hands over its heap buffers without relocating them, so this address
    // stays valid after the emplace.
    const auto address = reinterpret_cast<std::uint64_t>(mapping.view());
    mappings_.emplace(handle, std::move(mapping));
    return Mapped{handle, address};
}

bool Mappings::unmap(std::uint64_t handle)
{
    const auto it = mappings_.find(handle);
    if (it == mappings_.end()) return false;
    const Mapping& mapping = it->second;
    // Only changed bytes go back: whatever else changed the machine meanwhile stays.
    const std::uint8_t* view = mapping.view();
    for (std::uint32_t i = 0; i < mapping.length;) {
        if (view[i] == mapping.original[i]) {
            ++i;
            continue;
        }
        std::uint32_t end = i + 1;
        while (end < mapping.length && view[end] != mapping.original[end]) ++end;
        space_.write(mapping.physical + i, view + i, end - i);
        i = end;
    }
    mappings_.erase(it);
    return true;
}

}  // namespace sim
