// Any text as a machine profile, with any bytes as the files it names (tables, memory blobs,
// SMBIOS dumps; see ProfileInput.h): it loads or is refused with ProfileError, nothing else.
#include <cstddef>
#include <cstdint>

#include "ProfileInput.h"
#include "sim/profile/ProfileLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzinput::ProfileInput input = fuzzinput::decodeProfile(data, size);
    const fuzzinput::InputFiles files(std::move(input.files));
    try {
        sim::ProfileLoader::load("fuzz.json", input.text, files);
    } catch (const sim::ProfileError&) {
    }
    return 0;
}
