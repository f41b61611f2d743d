#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/launcher/MachineCatalog.h"
#include "sim/model/Machine.h"
#include "sim/profile/ProfileLoader.h"

// The shipped machines (machines/) and the damaged ones of tests/sim/profiles, for tests that
// work their expected values out from machines/README.md.
namespace pstatetest {

inline sim::MachineCatalog shippedCatalog()
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR});
}

inline sim::Machine shipped(const std::string& name)
{
    return shippedCatalog().load(name).machine;
}

inline sim::Machine damaged(const std::string& file)
{
    return sim::ProfileLoader::loadFile(std::filesystem::path(TELQUIN_DAMAGED_PROFILES) / file).machine;
}

// Every shipped machine the tool runs on: all but the start-up refusals.
inline std::vector<std::string> runningMachines()
{
    static const std::vector<std::string> refusals = {"family-13h", "no-driver", "other-vendor"};
    std::vector<std::string> names;
    for (const auto& entry : shippedCatalog().list())
        if (std::find(refusals.begin(), refusals.end(), entry.name) == refusals.end())
            names.push_back(entry.name);
    return names;
}

}  // namespace pstatetest
