#include "firmware/PSS_generic.h"

namespace {

// One state: a package of six integers.
bool readState(firmware::AmlCursor& cursor, PSSEntry& entry)
{
    if (!cursor.packageHeader()) return false;  // its element count is not used
    for (std::uint32_t* field : {&entry.coreFrequency, &entry.power, &entry.transitionLatency,
                                 &entry.busMasterLatency, &entry.control, &entry.status}) {
        const auto value = cursor.integer();
        if (!value) return false;
        *field = *value;
    }
    return true;
}

}  // namespace

PSS_generic::PSS_generic(const ACPITables& tables) : packages_(tables, "_PSS", readState) {}

int PSS_generic::getEntries(const CPU& cpu, std::vector<PSSEntry>& entries) const
{
    return packages_.copyPackage(cpu, entries);
}
