/*
 * Reads the XPSS performance states out of the tables' AML: the constructor hands readState to
 * packages_ as the decoder of one state, and getEntries copies a processor's package from there.
 */
#include "firmware/XPSS_generic.h"

namespace {

// One state: a package of four integers and four buffers.
bool readState(firmware::AmlCursor& cursor, XPSSEntry& entry)
{
    if (!cursor.packageHeader()) return false;  // its element count is not used
    for (std::uint32_t* field :
         {&entry.coreFrequency, &entry.power, &entry.transitionLatency, &entry.busMasterLatency}) {
        const auto value = cursor.integer();
        if (!value) return false;
        *field = *value;
    }
    // The list follows the buffers' order in the package, so swapping two fields would store one's
    // bytes in the other. A false return can leave the entry partly filled.
    for (XPSSEntry::Buffer* field : {&entry.control, &entry.status, &entry.controlMask, &entry.statusMask}) {
        auto bytes = cursor.buffer();
        if (!bytes) return false;
        *field = std::move(*bytes);
    }
    return true;
}

}  // namespace

XPSS_generic::XPSS_generic(const ACPITables& tables) : packages_(tables, "XPSS", readState) {}

int XPSS_generic::getEntries(const CPU& cpu, std::vector<XPSSEntry>& entries) const
{
    return packages_.copyPackage(cpu, entries);
}
