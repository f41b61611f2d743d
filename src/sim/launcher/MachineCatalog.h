#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sim/profile/ProfileLoader.h"

namespace sim {

// The shipped machine profiles, found by name in a list of folders (the build's copy of
// machines/ next to the executable first, then the installed share/telquin/machines beside an
// installed executable, then the source folder). "default" is always the
// machine compiled into the executable.
class MachineCatalog {
public:
    static constexpr const char* kDefaultName = "default";

    struct Entry {
        std::string name;
        std::string description;
    };

    explicit MachineCatalog(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}
    // The folders for the running executable.
    static MachineCatalog forThisExecutable();

    // Every shipped profile by name, the default machine first.
    std::vector<Entry> list() const;
    // A profile file, or the name of a shipped profile. Throws ProfileError.
    Profile load(const std::string& profile) const;

private:
    std::vector<std::filesystem::path> folders_;
};

}  // namespace sim
