/*
 * Decides whether a planned fault hits an MSR access or a configuration read. Each query scans the
 * recorded faults and stops at the first match, so duplicate entries change nothing.
 */
#include "sim/driver/FaultPlan.h"

namespace sim {

namespace {
bool includes(unsigned set, unsigned member)
{
    return (set & member) != 0;
}
}  // namespace

bool FaultPlan::msrFails(std::uint32_t msr, MsrAccess access, int processor) const
{
    for (const MsrFault& fault : msrFaults_)
        if (fault.msr == msr &&
            includes(static_cast<unsigned>(fault.access), static_cast<unsigned>(access)) &&
            (!fault.processor || *fault.processor == processor))
            return true;
    return false;
}

bool FaultPlan::hasConfigFaults(ConfigRoute route) const
{
    for (const ConfigFault& fault : configFaults_)
        if (includes(static_cast<unsigned>(fault.routes), static_cast<unsigned>(route))) return true;
    return false;
}

bool FaultPlan::configReadFails(ConfigRoute route, PciAddress function, unsigned offset,
                                unsigned length) const
{
    for (const ConfigFault& fault : configFaults_) {
        if (!includes(static_cast<unsigned>(fault.routes), static_cast<unsigned>(route)) ||
            fault.function != function)
            continue;
        if (!fault.offset) return true;
        // A fault with an offset covers its whole dword, tested as an overlap of two half-open
        // ranges: a fault at 0x42 becomes 0x40 to 0x43, so reading one byte at 0x43 fails while
        // four bytes at 0x44 do not.
        const unsigned dword = *fault.offset & ~3u;
        if (offset < dword + 4 && dword < offset + length) return true;
    }
    return false;
}

}  // namespace sim
