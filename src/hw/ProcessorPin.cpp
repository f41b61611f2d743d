#include "hw/ProcessorPin.h"

#include "cpu/CPU.h"
#include "platform/Platform.h"

ProcessorPin::ProcessorPin(const CPU* cpu, bool unpinned)
{
    if (!cpu || unpinned) return;
    auto& os = platform::current();
    processMask_ = os.processAffinityMask();
    attempted_ = true;
    // Affinity masks have 64 bits; larger processor numbers wrap around.
    const unsigned bit = static_cast<unsigned>(cpu->number) % 64;
    pinned_ = os.setThreadAffinityMask(std::uint64_t{1} << bit);
}

ProcessorPin::~ProcessorPin()
{
    if (attempted_) platform::current().setThreadAffinityMask(processMask_);
}
