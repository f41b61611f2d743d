/*
 * Allocates a driver channel and opens it before handing it to the caller, turning a failure of
 * either step into an exception.
 */
#include "hw/accessor_channel.h"

#include <new>
#include <stdexcept>

std::unique_ptr<ToolsInterface> allocateToolsInterface()
{
    return std::make_unique<ToolsInterface>();
}

std::unique_ptr<ToolsInterface> openAccessorChannel(ChannelAllocator allocate)
{
    std::unique_ptr<ToolsInterface> channel;
    try {
        channel = allocate();
    } catch (const std::bad_alloc&) {
        // Makes an allocation exception and a null answer end in the same error below.
        channel.reset();
    }
    if (!channel) throw std::runtime_error("Out of memory.");
    if (!channel->open()) throw std::runtime_error("QVR Tools Driver failed to load.");
    return channel;
}
