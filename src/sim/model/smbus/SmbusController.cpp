/*
 * Runs one transfer at a time in virtual time. start computes the result at once but holds it back
 * until elapse has used up its duration and calls finish.
 */
#include "sim/model/smbus/SmbusController.h"

#include <cstdio>

namespace sim {

bool SmbusController::start(const SmbusRequest& request)
{
    if (busy()) return false;
    pending_ = segment_.transfer(request, fault_);
    remaining_ = pending_.microseconds;
    return true;
}

void SmbusController::elapse(std::uint64_t microseconds)
{
    if (!remaining_) return;
    // Sleeps add up: 300 microseconds remaining end on the third sleep of 100.
    if (microseconds < *remaining_) {
        *remaining_ -= microseconds;
        return;
    }
    remaining_.reset();
    finish(pending_);
}

std::string SmbusController::describe() const
{
    char ports[32];
    std::snprintf(ports, sizeof ports, " at ports %04X-%04X: ", firstPort(), lastPort());
    // Indexed by the numeric value of SmbusFault, so the order must match that enumeration.
    static const char* const faults[] = {"", ", stuck busy", ", every transfer collides",
                                         ", every transfer ends in a device error"};
    return chip_ + " " + kind() + ports + segment_.describe() + faults[static_cast<int>(fault_)];
}

}  // namespace sim
