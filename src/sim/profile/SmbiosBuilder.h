#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/model/Machine.h"
#include "sim/profile/FirmwareLayout.h"

namespace sim {

// One structure of the SMBIOS table: its formatted area (header included) and its strings.
struct SmbiosStructure {
    std::vector<std::uint8_t> formatted;
    std::vector<std::string> strings;

    // A BIOS information structure (type 0) from its three strings; an absent string gets
    // string number 0.
    static SmbiosStructure biosInformation(const std::optional<std::string>& vendor,
                                           const std::optional<std::string>& version,
                                           const std::optional<std::string>& releaseDate);
};

struct SmbiosSpec {
    std::uint64_t anchor = 0;  // address of the entry point
    std::uint64_t table = 0;   // address of the structure table
    std::vector<SmbiosStructure> structures;
    // Alternatively the contents of a "dmidecode --dump-bin" file: the 2.x entry point at
    // offset 0 and the table at the offset its table address field gives.
    std::optional<std::vector<std::uint8_t>> dump;
};

// Writes a 2.x entry point (both checksums, the intermediate anchor) and the structure table.
// Throws MachineError naming the offending field ("smbios.structures[0]", "smbios.dump").
class SmbiosBuilder {
public:
    explicit SmbiosBuilder(const SmbiosSpec& spec) : spec_(spec) {}
    void build(PhysicalMemory& memory, FirmwareLayout& layout) const;

private:
    const SmbiosSpec& spec_;
};

}  // namespace sim
