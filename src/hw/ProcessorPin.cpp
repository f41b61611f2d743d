/*
 * Pins the calling thread in the constructor and sets the process mask in the destructor;
 * pinTarget decides which processor, if any, to pin to.
 */
#include "hw/ProcessorPin.h"

#include "hw/CPU.h"
#include "platform/Platform.h"

ProcessorPin::ProcessorPin(std::optional<int> processor)
{
    if (!processor) return;
    auto& os = platform::current();
    processMask_ = os.processAffinityMask();
    // Set before the outcome is known, so that failed() can report a refused move.
    attempted_ = true;
    // Affinity masks have 64 bits; larger processor numbers wrap around.
    const unsigned bit = static_cast<unsigned>(*processor) % 64;
    // Processor 70 gives bit 6, mask 0x40.
    pinned_ = os.setThreadAffinityMask(std::uint64_t{1} << bit);
}

ProcessorPin::~ProcessorPin()
{
    if (attempted_) platform::current().setThreadAffinityMask(processMask_);
}

std::optional<int> pinTarget(const CPU* binding, bool unpinned)
{
    if (!binding || unpinned) return std::nullopt;
    return binding->number;
}
