#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/model/Machine.h"
#include "sim/profile/AcpiBuilder.h"
#include "sim/profile/FirmwareLayout.h"
#include "sim/profile/MachineError.h"
#include "sim/profile/SmbiosBuilder.h"
#include "sim/profile/SmbusSpec.h"

namespace sim {

// Registers of one processor: the defaults every processor takes, or one processor's own
// overrides, applied register by register on top of them. Setters throw MachineError.
class ProcessorRegisters {
public:
    static constexpr std::size_t kVendorLength = 12;
    static constexpr std::size_t kMaxBrandLength = 48;

    ProcessorRegisters& vendor(const std::string& text);  // exactly 12 characters
    ProcessorRegisters& brand(const std::string& text);   // at most 48 characters
    ProcessorRegisters& cpuid(std::uint32_t leaf, const platform::CpuidRegisters& registers);
    ProcessorRegisters& msr(std::uint32_t number, std::uint64_t value);
    ProcessorRegisters& apic(std::uint16_t offset, std::uint32_t value);

private:
    friend class MachineBuilder;
    std::optional<std::string> vendor_;
    std::optional<std::string> brand_;
    std::map<std::uint32_t, platform::CpuidRegisters> cpuid_;
    std::map<std::uint32_t, std::uint64_t> msrs_;
    std::map<std::uint16_t, std::uint32_t> apic_;
};

// Builds a sim::Machine. Tests use it directly; the profile loader goes through it, so the
// rules below hold for both:
// - every processor takes the defaults, then its own registers;
// - the vendor fills EBX, EDX, ECX of leaves 0 and 80000000h and the brand fills leaves
//   80000002h to 80000004h (NUL-padded), both after the CPUID registers;
// - the APIC ID goes into bits 31:24 of EBX of leaf 1;
// - the reported count defaults to the number of processors, the affinity mask to all of them;
// - memory is written first, then the ACPI tables, then SMBIOS;
// - port devices (SMBus controllers, the power-management index/data pair) must not share a
//   port with each other or with the configuration ports 0CF8h to 0CFFh;
// - APIC IDs are unique, as the per-processor tables of the tool are keyed by them;
// - nothing placed in memory wraps past the end of the address space, and the configuration
//   window hides none of it.
// A machine costs what its description suggests: what it may make is bounded below.
class MachineBuilder {
public:
    static constexpr int kMaxProcessors = 64;
    // Each function takes a whole configuration space (4 KiB).
    static constexpr std::size_t kMaxPciFunctions = 1024;
    // Memory, ACPI tables and SMBIOS together, in pages of PhysicalMemory::kPageSize (16 MiB).
    static constexpr std::size_t kMaxMemoryPages = 4096;
    // CPUID leaves, MSRs and APIC registers of every processor, the defaults counted for each.
    static constexpr std::size_t kMaxRegisters = 65536;

    MachineBuilder& description(std::string text);
    ProcessorRegisters& defaults() { return defaults_; }
    // Adds processor `number` (0 to 63) with an APIC ID (0 to 255) no other processor has;
    // answers its own registers. A refused APIC ID is reported with the field "apicId".
    ProcessorRegisters& processor(int number, unsigned apicId);
    MachineBuilder& reported(unsigned count);
    MachineBuilder& affinity(std::uint64_t mask);

    // A present function, zero where nothing is given; at most kMaxPciFunctions.
    MachineBuilder& pciFunction(PciAddress address);
    // A dword of a function's configuration space (offset a multiple of 4, 000h to FFCh).
    MachineBuilder& pciConfig(PciAddress address, std::uint16_t offset, std::uint32_t value);
    MachineBuilder& io(std::uint16_t port, std::uint8_t value);
    MachineBuilder& memory(std::uint64_t address, std::vector<std::uint8_t> bytes);
    // The memory-mapped configuration window's base: not 0, and the 256 MiB window must not
    // wrap past the end of the address space.
    MachineBuilder& mmconfig(std::uint64_t base);
    MachineBuilder& acpi(AcpiSpec spec);
    MachineBuilder& smbios(SmbiosSpec spec);
    // An SMBus controller: its PCI function (identity and base registers, written now, so that
    // a later pciConfig can change them) and its register sets on their ports. Throws
    // MachineError naming the field of the description that is wrong.
    MachineBuilder& smbus(const SmbusSpec& spec);
    MachineBuilder& driverPresent(bool present);
    MachineBuilder& wow64(bool value);

    // Throws MachineError when the pieces do not fit together (firmware overlapping, an
    // affinity mask naming an unlisted processor, the window hiding placed bytes) or make more
    // than the bounds allow. layout, when given, receives the firmware placement.
    Machine build(FirmwareLayout* layout = nullptr) const;

private:
    struct Listed {
        unsigned apicId = 0;
        ProcessorRegisters registers;
    };
    Processor assemble(int number, const Listed& listed) const;
    void addPortDevices(Machine& machine) const;
    void checkRegisterCount() const;
    void placeMemory(Machine& machine) const;

    std::string description_;
    ProcessorRegisters defaults_;
    std::map<int, Listed> processors_;
    std::optional<unsigned> reported_;
    std::optional<std::uint64_t> affinity_;
    std::map<PciAddress, std::map<std::uint16_t, std::uint32_t>> pci_;
    std::map<std::uint16_t, std::uint8_t> io_;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> memory_;
    std::optional<std::uint64_t> mmconfig_;
    std::optional<AcpiSpec> acpi_;
    std::optional<SmbiosSpec> smbios_;
    std::vector<SmbusSpec> smbus_;
    bool driverPresent_ = true;
    bool wow64_ = false;
};

}  // namespace sim
