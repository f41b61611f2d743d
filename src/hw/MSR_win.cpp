/*
 * Reads and writes model-specific registers over a driver channel, under a pin because these
 * registers can differ between processors. Success is the channel's own bool; no RequestResult is
 * involved.
 */
#include "hw/MSR_win.h"

#include "base/Halves.h"
#include "hw/ProcessorPin.h"
#include "hw/accessor_channel.h"

MSR_win::MSR_win() : MSR_win(nullptr) {}

MSR_win::MSR_win(const CPU* cpu) : channel_(openAccessorChannel()), cpu_(cpu) {}

// The channel is held by a unique_ptr and cannot be copied, so a copy shares only the binding.
MSR_win::MSR_win(const MSR_win& other) : MSR(), channel_(openAccessorChannel()), cpu_(other.cpu_) {}

std::unique_ptr<MSR> MSR_win::clone()
{
    return std::make_unique<MSR_win>(*this);
}

bool MSR_win::read(std::uint32_t msr, std::uint32_t& high, std::uint32_t& low, std::uint32_t aux1,
                   std::uint32_t aux2, bool unpinned)
{
    // The channel takes the low half before the high one, the reverse of this method's order.
    ProcessorPin pin(pinTarget(cpu_, unpinned));
    // The channel hands out zero in both halves when the read fails.
    return channel_->readMsr(msr, aux1, aux2, low, high);
}

bool MSR_win::write(std::uint32_t msr, std::uint32_t high, std::uint32_t low, std::uint32_t aux1,
                    std::uint32_t aux2, bool unpinned)
{
    ProcessorPin pin(pinTarget(cpu_, unpinned));
    return channel_->writeMsr(msr, aux1, aux2, base::joinHalves(high, low));
}
