#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/model/Machine.h"
#include "sim/profile/FirmwareLayout.h"

namespace sim {

// What a machine's ACPI tables are made of. Tables are whole tables, header included; their
// checksums are fixed when they are placed.
struct AcpiSpec {
    std::uint64_t rsdp = 0;  // address of the root pointer
    int revision = 2;        // 0: RSDT only; 2: RSDT and XSDT
    std::uint64_t base = 0;  // where the tables are laid out
    std::vector<std::vector<std::uint8_t>> tables;
    std::optional<std::uint64_t> mcfgBase;  // adds an MCFG whose first allocation has this base
};

// Lays out the root pointer, RSDT, XSDT, FACP, FACS, DSDT, the other tables and MCFG in
// physical memory. The FACP points to the FACS and to the DSDT; every other table is listed
// in the RSDT (and XSDT). Throws MachineError naming the offending field ("acpi.tables[1]").
class AcpiBuilder {
public:
    explicit AcpiBuilder(const AcpiSpec& spec) : spec_(spec) {}
    // Writes the tables into memory; appends their placement to layout.
    void build(PhysicalMemory& memory, FirmwareLayout& layout) const;

private:
    const AcpiSpec& spec_;
};

}  // namespace sim
