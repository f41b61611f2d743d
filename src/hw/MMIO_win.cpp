/*
 * Reaches physical memory in two ways. With map and unmap the caller holds the mapping and gets
 * the driver's status, while read32 and write32 map four bytes, access them once and unmap within
 * the call, answering with a bool. Only the second pair pins the thread.
 */
#include "hw/MMIO_win.h"

#include <cstring>

#include "base/Halves.h"
#include "hw/ProcessorPin.h"
#include "hw/accessor_channel.h"

MMIO_win::MMIO_win() : MMIO_win(nullptr) {}

MMIO_win::MMIO_win(const CPU* cpu) : channel_(openAccessorChannel()), cpu_(cpu) {}

// Only mode 1 sets the flag passed to the channel; any other value counts as false.
std::uint16_t MMIO_win::map(std::uint64_t physicalAddress, std::uint32_t length,
                            std::uint64_t& virtualAddress, std::uint64_t& handle, int mode)
{
    RequestResult result;
    MappingRecord reply;
    // A request that never reached the driver still holds the zero status it was sent with;
    // answering that would report a mapping that does not exist.
    if (!channel_->mapPhysical(physicalAddress, length, mode == 1, reply, &result)) return kNotSent;
    // With a non-zero status both outputs stay untouched, so the caller must check the status
    // before using them.
    if (result.driverStatus == 0) {
        virtualAddress = reply.address();
        handle = reply.handle();
    }
    return result.driverStatus;
}

// The address is ignored: the handle alone identifies the mapping, so the caller has to keep the
// one map gave.
std::uint16_t MMIO_win::unmap(std::uint64_t, std::uint64_t handle)
{
    RequestResult result;
    if (!channel_->unmapPhysical(MappingRecord::forHandle(handle), &result)) return kNotSent;
    return result.driverStatus;
}

template <typename Access>
bool MMIO_win::withRegister(std::uint32_t addressHigh, std::uint32_t addressLow, bool unpinned, Access access)
{
    ProcessorPin pin(pinTarget(cpu_, unpinned));
    RequestResult result;
    MappingRecord reply;
    const std::uint64_t physical = base::joinHalves(addressHigh, addressLow);
    if (!accepted(channel_->mapPhysical(physical, sizeof(std::uint32_t), false, reply, &result), result))
        return false;
    // A mapping at address zero cannot be dereferenced; it is released and the access fails.
    const bool usable = reply.address() != 0;
    // The pointer is valid only during this call, as the mapping is released right after it.
    // Volatile keeps the compiler from dropping or merging the register access.
    if (usable) access(reinterpret_cast<volatile std::uint32_t*>(reply.address()));
    // Runs for an unusable mapping too, so that its handle is given back.
    channel_->unmapPhysical(reply);
    return usable;
}

bool MMIO_win::read32(std::uint32_t addressHigh, std::uint32_t addressLow, std::uint32_t& value,
                      bool unpinned)
{
    return withRegister(addressHigh, addressLow, unpinned,
                        [&](volatile std::uint32_t* reg) { value = *reg; });
}

bool MMIO_win::write32(std::uint32_t addressHigh, std::uint32_t addressLow, std::uint32_t value,
                       bool unpinned)
{
    return withRegister(addressHigh, addressLow, unpinned,
                        [&](volatile std::uint32_t* reg) { *reg = value; });
}
