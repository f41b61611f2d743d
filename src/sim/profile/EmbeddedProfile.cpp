/*
 * Looks up the files a profile names in data held in memory, by exact name, and hands the
 * profile's JSON to the ordinary loader together with that lookup.
 */
#include "sim/profile/EmbeddedProfile.h"

namespace sim {

std::optional<std::vector<std::uint8_t>> EmbeddedFiles::read(const std::string& name, std::string& why) const
{
    for (const EmbeddedFile& file : profile_.files)
        if (file.name == name) return std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end());
    why = "not compiled into the executable";
    return std::nullopt;
}

Profile loadEmbeddedProfile(const EmbeddedProfile& profile)
{
    return ProfileLoader::load(std::string(profile.name) + " (built in)", profile.json,
                               EmbeddedFiles(profile));
}

}  // namespace sim
