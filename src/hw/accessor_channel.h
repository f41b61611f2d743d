#pragma once

#include <memory>

#include "hw/tools_interface.h"

// Makes a channel object; may throw std::bad_alloc or answer null when memory runs out.
using ChannelAllocator = std::unique_ptr<ToolsInterface> (*)();

std::unique_ptr<ToolsInterface> allocateToolsInterface();

// The channel a driver-backed accessor owns, open. Throws std::runtime_error "Out of memory."
// when it cannot be allocated and "QVR Tools Driver failed to load." when the device does not
// open.
std::unique_ptr<ToolsInterface> openAccessorChannel(ChannelAllocator allocate = allocateToolsInterface);

// A driver-backed operation succeeds when its request went through and the driver status in
// the reply is zero (requests without a status field report zero).
inline bool accepted(bool sent, const RequestResult& result)
{
    return sent && result.driverStatus == 0;
}
