#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Where the builders put the firmware of a machine, for summaries such as the launcher's
// --describe. The bytes themselves live in the machine's physical memory.
struct PlacedTable {
    std::string signature;  // "RSD PTR " for the root pointer
    std::uint64_t address = 0;
    std::uint32_t length = 0;
};

struct FirmwareLayout {
    std::vector<PlacedTable> acpiTables;  // root pointer first, then in address order
    std::optional<std::uint64_t> smbiosEntryPoint;
    std::uint64_t smbiosTable = 0;
    std::uint16_t smbiosTableLength = 0;
    std::uint16_t smbiosStructureCount = 0;
    std::uint8_t smbiosMajor = 0;
    std::uint8_t smbiosMinor = 0;
};

}  // namespace sim
