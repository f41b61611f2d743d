/*
 * Collects the description of a machine through setters and turns it into a Machine in build.
 * Setters refuse what is wrong by itself; build checks what depends on several parts, such as the
 * affinity mask, port conflicts, memory bounds and overlaps. Within build the register count is
 * checked before anything is made, processors, PCI and ports follow, and then memory blocks, ACPI
 * and SMBIOS are written in that order. The builders report their placement in a FirmwareLayout,
 * which the final overlap checks read. build is const and leaves the collected description as it
 * was.
 */
#include "sim/profile/MachineBuilder.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "sim/model/PhysicalSpace.h"
#include "sim/model/PowerManagementPorts.h"

namespace sim {

namespace {

constexpr std::uint32_t kVendorLeaf = 0x00000000;
constexpr std::uint32_t kExtendedVendorLeaf = 0x80000000;
constexpr std::uint32_t kSignatureLeaf = 0x00000001;
constexpr std::uint32_t kFirstBrandLeaf = 0x80000002;
constexpr int kBrandLeaves = 3;
constexpr unsigned kMaxApicId = 255;
constexpr unsigned kApicIdShift = 24;
constexpr std::uint16_t kLastConfigDword = 0xFFC;
// FirmwareLayout records no length for the entry point, so firmwareExtents takes it from here.
constexpr std::uint64_t kSmbiosEntryPointLength = 0x1F;
constexpr std::uint64_t kLastAddress = std::numeric_limits<std::uint64_t>::max();

// Indexes a leaf's four registers. applyBrand walks them by number, so this order matters there.
enum Register { kEax, kEbx, kEcx, kEdx };

// Packs four characters into a register, the first in the lowest byte: "Genu" gives 756E6547h.
// Positions past the end of the text read as 0, which is how short brands get their NUL padding.
std::uint32_t fourChars(const std::string& text, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = offset + i;
        const auto byte = at < text.size() ? static_cast<std::uint8_t>(text[at]) : std::uint8_t{0};
        value |= std::uint32_t{byte} << (8 * i);
    }
    return value;
}

void applyVendor(Processor& processor, const std::string& vendor)
{
    for (std::uint32_t leaf : {kVendorLeaf, kExtendedVendorLeaf}) {
        auto& registers = processor.cpuid[leaf];  // EAX (highest leaf) stays as given
        // The text runs through EBX, EDX and ECX, not in index order: "GenuineIntel" splits into
        // "Genu", "ineI" and "ntel".
        registers[kEbx] = fourChars(vendor, 0);
        registers[kEdx] = fourChars(vendor, 4);
        registers[kEcx] = fourChars(vendor, 8);
    }
}

void applyBrand(Processor& processor, const std::string& brand)
{
    for (int leaf = 0; leaf < kBrandLeaves; ++leaf) {
        auto& registers = processor.cpuid[kFirstBrandLeaf + static_cast<std::uint32_t>(leaf)];
        // Each leaf carries 16 characters, so leaf 80000003h (index 1) takes its ECX (register 2)
        // from offset 16 + 8 = 24. A brand of 48 characters fills all three leaves and leaves no
        // NUL at the end.
        for (int reg = 0; reg < 4; ++reg)
            registers[static_cast<std::size_t>(reg)] =
                fourChars(brand, static_cast<std::size_t>(16 * leaf + 4 * reg));
    }
}

std::string hex(std::uint64_t value)
{
    // The longest result is 16 digits, the "h" and the terminator, 18 bytes in all.
    char text[24];
    std::snprintf(text, sizeof text, "%llXh", static_cast<unsigned long long>(value));
    return text;
}

// A byte range of the address space, [address, address + length), that does not wrap.
struct Extent {
    std::uint64_t address;
    std::uint64_t length;
    std::string field;

    // Meaningful only for a nonzero length: with length 0 it would be the byte before the address,
    // or wrap at address 0. overlaps therefore tests both lengths first, and an empty extent
    // overlaps nothing.
    std::uint64_t last() const { return address + (length - 1); }
    // Written without address + length, which may be 2^64.
    bool overlaps(const Extent& other) const
    {
        return length > 0 && other.length > 0 && address <= other.last() && other.address <= last();
    }
};

// Everything the firmware builders placed, with the field each came from.
std::vector<Extent> firmwareExtents(const FirmwareLayout& layout)
{
    std::vector<Extent> extents;
    // The two field names share the prefix "acpi", by which checkFirmwareOverlap recognises ACPI
    // pieces.
    for (const auto& table : layout.acpiTables)
        extents.push_back(
            {table.address, table.length, table.signature == "RSD PTR " ? "acpi.rsdp" : "acpi"});
    // The entry point's presence tells whether SMBIOS was placed; without it the table fields hold
    // only their defaults.
    if (layout.smbiosEntryPoint) {
        extents.push_back({*layout.smbiosEntryPoint, kSmbiosEntryPointLength, "smbios.anchor"});
        extents.push_back({layout.smbiosTable, layout.smbiosTableLength, "smbios.table"});
    }
    return extents;
}

// Firmware pieces that overlap would silently corrupt each other's bytes.
void checkFirmwareOverlap(std::vector<Extent> extents)
{
    // After sorting, comparing neighbours is enough for nonempty extents: if one reaches past its
    // successor to a later extent, it also covers the successor's start. The list is taken by
    // value, so the caller's order is kept.
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.address < b.address; });
    for (std::size_t i = 1; i < extents.size(); ++i) {
        const Extent& before = extents[i - 1];
        const Extent& after = extents[i];
        if (before.overlaps(after)) {
            // Two ACPI pieces are reported under the root pointer's field. When only one is ACPI,
            // the other one's field is named, whichever of them comes first in memory.
            const bool bothAcpi = before.field.starts_with("acpi") && after.field.starts_with("acpi");
            const std::string field =
                bothAcpi ? "acpi.rsdp" : (after.field.starts_with("acpi") ? before.field : after.field);
            throw MachineError(
                "firmware at " + hex(after.address) + " overlaps firmware at " + hex(before.address), field);
        }
    }
}

std::string pageBound()
{
    return "more than " + std::to_string(MachineBuilder::kMaxMemoryPages) + " pages of " +
           std::to_string(PhysicalMemory::kPageSize) + " bytes of memory";
}

}  // namespace

ProcessorRegisters& ProcessorRegisters::vendor(const std::string& text)
{
    // Twelve characters fill the three registers that applyVendor writes, so no padding is ever
    // needed.
    if (text.size() != kVendorLength)
        throw MachineError("vendor must be exactly 12 characters, not " + std::to_string(text.size()));
    vendor_ = text;
    return *this;
}

ProcessorRegisters& ProcessorRegisters::brand(const std::string& text)
{
    if (text.size() > kMaxBrandLength)
        throw MachineError("brand must be at most 48 characters, not " + std::to_string(text.size()));
    // NUL is the padding, so one inside the text could not be told from the end of the brand.
    if (text.find('\0') != std::string::npos) throw MachineError("brand must not contain NUL characters");
    brand_ = text;
    return *this;
}

ProcessorRegisters& ProcessorRegisters::cpuid(std::uint32_t leaf, const platform::CpuidRegisters& registers)
{
    // A repeated leaf replaces all four registers of the earlier entry; nothing is merged.
    cpuid_[leaf] = registers;
    return *this;
}

ProcessorRegisters& ProcessorRegisters::msr(std::uint32_t number, std::uint64_t value)
{
    msrs_[number] = value;
    return *this;
}

ProcessorRegisters& ProcessorRegisters::apic(std::uint16_t offset, std::uint32_t value)
{
    apic_[offset] = value;
    return *this;
}

MachineBuilder& MachineBuilder::description(std::string text)
{
    description_ = std::move(text);
    return *this;
}

ProcessorRegisters& MachineBuilder::processor(int number, unsigned apicId)
{
    // The upper bound also keeps the shift in build valid, where each processor takes one bit of a
    // 64-bit mask.
    if (number < 0 || number >= kMaxProcessors)
        throw MachineError("processor number must be from 0 to 63, not " + std::to_string(number));
    if (apicId > kMaxApicId)
        throw MachineError("APIC ID must be from 0 to 255, not " + std::to_string(apicId));
    if (processors_.contains(number))
        throw MachineError("processor " + std::to_string(number) + " is listed twice");
    // A linear search is enough for at most 64 entries. It runs before the insertion below, so a
    // refused processor leaves no entry behind.
    for (const auto& [other, listed] : processors_)
        if (listed.apicId == apicId)
            throw MachineError(
                "APIC ID " + std::to_string(apicId) + " is processor " + std::to_string(other) + "'s already",
                "apicId");
    // Map entries do not move when others are added, so the returned reference stays usable while
    // further processors are listed.
    Listed& listed = processors_[number];
    listed.apicId = apicId;
    return listed.registers;
}

MachineBuilder& MachineBuilder::reported(unsigned count)
{
    // Kept apart from "not given", so an explicit 0 is reported as 0. The count is not compared
    // with the listed processors.
    reported_ = count;
    return *this;
}

MachineBuilder& MachineBuilder::affinity(std::uint64_t mask)
{
    affinity_ = mask;
    return *this;
}

MachineBuilder& MachineBuilder::pciFunction(PciAddress address)
{
    if (address.device > 31)
        throw MachineError("PCI device must be from 00 to 1F, not " + hex(address.device));
    if (address.function > 7)
        throw MachineError("PCI function must be from 0 to 7, not " + std::to_string(address.function));
    // Only a new address counts against the limit, so naming a function again works even when the
    // machine is full.
    if (!pci_.contains(address) && pci_.size() >= kMaxPciFunctions)
        throw MachineError("a machine may have at most " + std::to_string(kMaxPciFunctions) +
                           " PCI functions");
    // The lookup alone creates the entry: a function with no dwords is present and reads as zeros.
    // An existing entry keeps its dwords.
    pci_[address];
    return *this;
}

MachineBuilder& MachineBuilder::pciConfig(PciAddress address, std::uint16_t offset, std::uint32_t value)
{
    if (offset % 4 != 0 || offset > kLastConfigDword)
        throw MachineError("configuration offset must be a multiple of 4 from 000 to FFC, not " +
                           hex(offset));
    // Checks the address and the limit, and adds the function if needed, before the value is
    // stored.
    pciFunction(address);
    pci_[address][offset] = value;
    return *this;
}

MachineBuilder& MachineBuilder::io(std::uint16_t port, std::uint8_t value)
{
    io_[port] = value;
    return *this;
}

MachineBuilder& MachineBuilder::memory(std::uint64_t address, std::vector<std::uint8_t> bytes)
{
    // Compares the last byte's address with the first. One byte at FFFFFFFFFFFFFFFFh is accepted,
    // while two would wrap to 0. An empty block is exempt because its size less 1 would itself
    // wrap.
    if (!bytes.empty() && address + (bytes.size() - 1) < address)
        throw MachineError("memory block runs past the end of the address space");
    // Empty blocks are kept too, so that the index in errors such as "memory[2]" matches the order
    // of the calls.
    memory_.emplace_back(address, std::move(bytes));
    return *this;
}

MachineBuilder& MachineBuilder::mmconfig(std::uint64_t base)
{
    // At 0 the window would hide the low memory where the firmware's root pointers lie.
    if (base == 0) throw MachineError("the configuration window must not start at address 0");
    // Subtracts from the top instead of adding to the base, which could wrap. The highest base
    // accepted is FFFFFFFFF0000000h, whose window ends at the very last address.
    if (base > kLastAddress - (PhysicalSpace::kWindowSize - 1))
        throw MachineError("the 256 MiB configuration window from " + hex(base) +
                           " runs past the end of the address space");
    mmconfig_ = base;
    return *this;
}

MachineBuilder& MachineBuilder::acpi(AcpiSpec spec)
{
    // A second call replaces the first description. The tables are laid out only in build, so
    // their errors appear there.
    acpi_ = std::move(spec);
    return *this;
}

MachineBuilder& MachineBuilder::smbios(SmbiosSpec spec)
{
    smbios_ = std::move(spec);
    return *this;
}

MachineBuilder& MachineBuilder::smbus(const SmbusSpec& spec)
{
    // The description is checked before any state changes, so one that the chip refuses adds
    // neither a PCI function nor a controller.
    const SmbusChip& chip = SmbusChip::named(spec.chip);
    chip.check(spec);
    try {
        pciFunction(spec.address);
    } catch (const MachineError& error) {
        // Rethrown to attach the field of the SMBus description that holds the PCI address.
        throw MachineError(error.what(), "address");
    }
    // Replaces dwords given earlier at the same offsets. The register sets on ports are made
    // later, by addPortDevices, from the description saved below.
    for (const auto& [offset, value] : chip.configuration(spec)) pci_[spec.address][offset] = value;
    smbus_.push_back(spec);
    return *this;
}

MachineBuilder& MachineBuilder::driverPresent(bool present)
{
    driverPresent_ = present;
    return *this;
}

MachineBuilder& MachineBuilder::wow64(bool value)
{
    wow64_ = value;
    return *this;
}

Processor MachineBuilder::assemble(int number, const Listed& listed) const
{
    Processor processor;
    processor.number = number;
    processor.apicId = listed.apicId;
    const ProcessorRegisters& own = listed.registers;

    processor.cpuid = defaults_.cpuid_;
    // An own leaf replaces the default leaf as a whole, so registers it leaves at 0 do not fall
    // back to the default values.
    for (const auto& [leaf, registers] : own.cpuid_) processor.cpuid[leaf] = registers;
    processor.msrs = defaults_.msrs_;
    for (const auto& [msr, value] : own.msrs_) processor.msrs[msr] = value;
    processor.apic = defaults_.apic_;
    for (const auto& [offset, value] : own.apic_) processor.apic[offset] = value;

    // The choice is between whole texts, the processor's own before the default. It is applied
    // after the leaves, so it overrides the text registers given there. An empty brand still
    // counts as given and clears the three brand leaves.
    if (const auto& vendor = own.vendor_ ? own.vendor_ : defaults_.vendor_) applyVendor(processor, *vendor);
    if (const auto& brand = own.brand_ ? own.brand_ : defaults_.brand_) applyBrand(processor, *brand);

    // Creates leaf 1 if it was not given. Only the top byte of EBX changes: APIC ID 5 turns
    // 00100800h into 05100800h. The limit of 255 in processor keeps the ID within those eight
    // bits.
    auto& signature = processor.cpuid[kSignatureLeaf];
    signature[kEbx] = (signature[kEbx] & 0x00FFFFFFu) | (listed.apicId << kApicIdShift);
    return processor;
}

void MachineBuilder::addPortDevices(Machine& machine) const
{
    constexpr std::uint16_t kFirstConfigPort = 0x0CF8, kLastConfigPort = 0x0CFF;
    // One index/data pair serves all controllers, so it is created at the first value and filled
    // across the whole loop.
    std::unique_ptr<PowerManagementPorts> powerManagement;
    for (std::size_t i = 0; i < smbus_.size(); ++i) {
        const std::string field = "smbus[" + std::to_string(i) + "]";
        const SmbusChip& chip = SmbusChip::named(smbus_[i].chip);
        for (const auto& [index, value] : chip.powerManagement(smbus_[i])) {
            if (!powerManagement) powerManagement = std::make_unique<PowerManagementPorts>();
            // A nonzero byte was written by an earlier step of this loop, so a second base would
            // replace part of the first.
            if (powerManagement->at(index) != 0)
                throw MachineError(
                    "another controller's base already lives in the power-management registers", field);
            powerManagement->at(index) = value;
        }
        for (auto& device : chip.controllers(smbus_[i])) {
            // Both ranges include their ends: a device on 0CF0h to 0CF7h passes, one reaching
            // 0CF8h does not.
            if (device->firstPort() <= kLastConfigPort && kFirstConfigPort <= device->lastPort())
                throw MachineError("the registers overlap the configuration ports 0CF8-0CFF", field);
            try {
                machine.portDevices.add(std::move(device));
            } catch (const std::invalid_argument& error) {
                throw MachineError(error.what(), field);
            }
        }
    }
    // Added last, once every controller has contributed its values. A port conflict here names
    // "smbus" without an index, as the pair belongs to no single controller.
    if (powerManagement) {
        try {
            machine.portDevices.add(std::move(powerManagement));
        } catch (const std::invalid_argument& error) {
            throw MachineError(error.what(), "smbus");
        }
    }
}

void MachineBuilder::checkRegisterCount() const
{
    std::size_t count = 0;
    for (const auto& [number, listed] : processors_) {
        const ProcessorRegisters& own = listed.registers;
        // Defaults are copied into each processor, so they multiply: 64 processors with 1000
        // defaults make 64000, and 2000 registers of their own on top exceed the limit of 65536. A
        // register given in both places counts twice.
        count += defaults_.cpuid_.size() + defaults_.msrs_.size() + defaults_.apic_.size() +
                 own.cpuid_.size() + own.msrs_.size() + own.apic_.size();
    }
    if (count > kMaxRegisters)
        throw MachineError("the processors would hold " + std::to_string(count) +
                               " registers (CPUID leaves, MSRs and APIC registers, the defaults counted for "
                               "each processor); at most " +
                               std::to_string(kMaxRegisters) + " are allowed",
                           "processors");
}

void MachineBuilder::placeMemory(Machine& machine) const
{
    for (std::size_t i = 0; i < memory_.size(); ++i) {
        const auto& [address, bytes] = memory_[i];
        // The size less 1 below would wrap for an empty block.
        if (bytes.empty()) continue;
        // Counted before writing: a block allocates every page it touches.
        const std::uint64_t last = address + (bytes.size() - 1);
        // Counts pages from the first to the last touched, not by size: with 4096-byte pages, two
        // bytes at FFFh end at 1000h and take 1 - 0 + 1 = 2 pages.
        const std::uint64_t pages =
            last / PhysicalMemory::kPageSize - address / PhysicalMemory::kPageSize + 1;
        // The remaining room is computed with std::min so that the unsigned subtraction cannot go
        // below 0.
        if (pages > kMaxMemoryPages - std::min(kMaxMemoryPages, machine.memory.pageCount()))
            throw MachineError("the memory blocks would take " + pageBound(),
                               "memory[" + std::to_string(i) + "]");
        machine.memory.write(address, bytes.data(), bytes.size());
    }
}

Machine MachineBuilder::build(FirmwareLayout* layout) const
{
    checkRegisterCount();
    Machine machine;
    machine.description = description_;

    std::uint64_t listedMask = 0;
    for (const auto& [number, listed] : processors_) {
        machine.processors.push_back(assemble(number, listed));
        listedMask |= std::uint64_t{1} << number;
    }
    machine.reportedCount = reported_.value_or(static_cast<unsigned>(processors_.size()));
    machine.affinityMask = affinity_.value_or(listedMask);
    // Finds bits outside the list: with processors 0 and 2 the listed mask is 5, so an affinity of
    // 7 leaves bit 1 and is refused. An explicit mask of 0 passes.
    if (machine.affinityMask & ~listedMask)
        throw MachineError(
            "affinity mask " + hex(machine.affinityMask) + " names processors that are not listed",
            "processors.affinity");

    for (const auto& [address, dwords] : pci_) {
        PciConfigSpace& space = machine.pci[address];
        // Bytes that no dword covers must read as 0. Each dword is then stored lowest byte first,
        // so 11223344h becomes 44 33 22 11.
        space.fill(0);
        for (const auto& [offset, value] : dwords)
            for (int i = 0; i < 4; ++i)
                space[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    machine.ioPorts = io_;
    addPortDevices(machine);
    placeMemory(machine);
    machine.mmconfigBase = mmconfig_;
    machine.driverPresent = driverPresent_;
    machine.wow64 = wow64_;

    // Kept local until every check has passed, so a failed build leaves the caller's layout
    // untouched.
    FirmwareLayout placed;
    if (acpi_) {
        AcpiBuilder(*acpi_).build(machine.memory, placed);
        // How many pages the tables take is known only after they are written, so the bound is
        // checked afterwards; on failure the whole machine is dropped.
        if (machine.memory.pageCount() > kMaxMemoryPages)
            throw MachineError("memory and ACPI tables would take " + pageBound(), "acpi");
    }
    if (smbios_) {
        SmbiosBuilder(*smbios_).build(machine.memory, placed);
        if (machine.memory.pageCount() > kMaxMemoryPages)
            throw MachineError("memory, ACPI tables and SMBIOS would take " + pageBound(), "smbios");
    }
    std::vector<Extent> extents = firmwareExtents(placed);
    // Runs before the memory blocks join the list, so firmware is compared only with firmware. A
    // block under a firmware piece is accepted, and the firmware, written later, wins.
    checkFirmwareOverlap(extents);

    // What the window covers is configuration space: bytes placed there could never be read.
    if (mmconfig_) {
        // A base of E0000000h covers everything up to EFFFFFFFh. Empty memory blocks inside it are
        // no conflict, since overlaps ignores them.
        const Extent window{*mmconfig_, PhysicalSpace::kWindowSize, "mmconfig.base"};
        for (std::size_t i = 0; i < memory_.size(); ++i)
            extents.push_back(
                {memory_[i].first, memory_[i].second.size(), "memory[" + std::to_string(i) + "]"});
        for (const Extent& extent : extents)
            if (window.overlaps(extent))
                throw MachineError("the configuration window from " + hex(window.address) + " to " +
                                       hex(window.last()) + " hides " + extent.field + " at " +
                                       hex(extent.address),
                                   "mmconfig.base");
    }
    if (layout) *layout = std::move(placed);
    return machine;
}

}  // namespace sim
