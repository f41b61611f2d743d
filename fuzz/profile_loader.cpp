// Any text as a machine profile: it loads or is refused with ProfileError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/profile/ProfileLoader.h"

namespace {

// Files a profile names are out of reach: every name is refused, as a missing file would be.
class NoFiles : public sim::ProfileFiles {
public:
    std::optional<std::vector<std::uint8_t>> read(const std::string&, std::string& why) const override
    {
        why = "no such file";
        return std::nullopt;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const NoFiles files;
    try {
        sim::ProfileLoader::load("fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size),
                                 files);
    } catch (const sim::ProfileError&) {
    }
    return 0;
}
