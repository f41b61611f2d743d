// Any bytes as the "dmidecode --dump-bin" file a profile names: the machine is built or the
// profile is refused with ProfileError.
#include <cstddef>
#include <cstdint>

#include "sim/profile/ProfileLoader.h"

namespace {

constexpr char kProfile[] = R"({
  "processors": { "list": [ { "number": 0, "apicId": 0 } ] },
  "smbios": { "anchor": "000F0800", "table": "000E0000", "dump": "fuzz.bin" }
})";

class DumpFile : public sim::ProfileFiles {
public:
    DumpFile(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {}
    std::optional<std::vector<std::uint8_t>> read(const std::string&, std::string&) const override
    {
        return bytes_;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const DumpFile dump(data, size);
    try {
        sim::ProfileLoader::load("fuzz.json", kProfile, dump);
    } catch (const sim::ProfileError&) {
    }
    return 0;
}
