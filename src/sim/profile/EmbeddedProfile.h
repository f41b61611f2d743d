#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "sim/profile/ProfileLoader.h"

namespace sim {

// A profile compiled into an executable together with the files it names.
struct EmbeddedFile {
    std::string_view name;
    std::span<const std::uint8_t> bytes;
};

struct EmbeddedProfile {
    std::string_view name;
    std::string_view json;
    std::vector<EmbeddedFile> files;
};

// The files of an embedded profile, found by name.
class EmbeddedFiles : public ProfileFiles {
public:
    explicit EmbeddedFiles(const EmbeddedProfile& profile) : profile_(profile) {}
    std::optional<std::vector<std::uint8_t>> read(const std::string& name, std::string& why) const override;

private:
    const EmbeddedProfile& profile_;
};

// Loads an embedded profile; throws ProfileError as the loader does.
Profile loadEmbeddedProfile(const EmbeddedProfile& profile);

}  // namespace sim
