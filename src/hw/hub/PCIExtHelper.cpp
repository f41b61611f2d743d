/*
 * Reads and writes 32-bit PCI configuration registers through the configuration ports or through
 * mapped memory. The constructor checks the first processor's accessors, identifies the processor,
 * tries to load the ACPI tables and then selects an access type. Selecting a type runs its
 * preparation, which goes through the processors of the topology, and records the type only on
 * success. Later accesses pass one range check, are dispatched on the recorded type and use the
 * first processor's accessors.
 */
#include "hw/hub/PCIExtHelper.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "base/Bits.h"
#include "base/ByteReader.h"
#include "base/Halves.h"
#include "cpu/CPUFeatures.h"
#include "cpu/CPUTopology.h"
#include "firmware/ACPITables.h"
#include "hw/hub/system_accessor.h"
#include "hw/regs/msr.h"
#include "platform/Platform.h"

namespace {

// Makes each address/data pair on the configuration ports atomic for the whole process.
std::mutex portRouteMutex;

// Configuration mechanism #1.
constexpr std::uint16_t kConfigAddressPort = 0xCF8;
constexpr std::uint16_t kConfigDataPort = 0xCFC;
constexpr std::uint32_t kConfigEnable = 0x80000000;

// The memory-mapped configuration base MSR: base bits 47:32 in the high half, 31:20 in the low.
constexpr std::uint32_t kBaseHighMask = 0x0000FFFF;
constexpr std::uint32_t kBaseLowMask = 0xFFF00000;
// The part of the register's low half that survives when a new base is programmed.
constexpr std::uint32_t kBaseLowKeep = 0x000FFFFF;
constexpr std::uint32_t kBaseEnableAll = 0x0D;  // enable, 256 buses

// MCFG: base address of the first allocation entry.
constexpr std::size_t kMcfgFirstBase = 44;

constexpr std::uint64_t kHighestBase = 0x3FFF000000;
// The last address below 4 GB, so a base is above the limit only when it is greater than this.
constexpr std::uint64_t k4GB = 0xFFFFFFFF;
constexpr char kAbove4GBWarning[] = "Warning: MMIO config space base address is above 4 GB\n";

constexpr int kFirstFamilyWithExtensions = CPUFeatures::Family10h;

constexpr std::uint32_t kMaxDevice = 31;
constexpr std::uint32_t kMaxFunction = 7;

}  // namespace

PCIExtHelper::PCIExtHelper(SystemAccessor& hub, int accessType) : hub_(hub)
{
    const auto& cpus = hub_.getTopology()->cpus;
    if (!cpus.empty()) first_ = cpus.front();
    // With an empty topology first_ stays null and the first check throws, so the code below may
    // dereference first_ freely.
    const auto lacks = [&](auto get) { return first_ == nullptr || (hub_.*get)(*first_) == nullptr; };
    if (lacks(&SystemAccessor::getCPUID)) throw std::runtime_error("PCIExtHelper: Cannot access CPUID.");
    if (lacks(&SystemAccessor::getIO)) throw std::runtime_error("PCIExtHelper: Cannot accesss IO.");
    if (lacks(&SystemAccessor::getMemory)) throw std::runtime_error("PCIExtHelper: Cannot accesss Memory.");
    if (lacks(&SystemAccessor::getMMIO)) throw std::runtime_error("PCIExtHelper: Cannot accesss MMIO.");
    if (lacks(&SystemAccessor::getMSR)) throw std::runtime_error("PCIExtHelper: Cannot accesss MSR.");

    // This and acpi_ have to be set before setAccessType is called, because the preparation of
    // both access types uses identification_ or acpi_.
    identification_ = std::make_unique<CPUFeatures>(*hub_.getCPUID(*first_));
    try {
        acpi_ = std::make_unique<ACPITables>(*hub_.getMemory(*first_));
    } catch (const std::exception&) {
        // Without readable tables the base comes from the processor instead.
    }
    if (!setAccessType(accessType, 0))
        throw std::runtime_error("PCIExtHelper: Could not set specified accessType");
}

// Defined here because the header only declares CPUFeatures and ACPITables, and unique_ptr needs
// complete types to delete them.
PCIExtHelper::~PCIExtHelper() = default;

bool PCIExtHelper::setAccessType(int type, std::uint64_t hint)
{
    // A type already in use is not prepared again. kAutomatic is excluded because type_ starts
    // with that value, and returning here would report success with nothing chosen.
    if (type == type_ && type != kAutomatic) return true;
    switch (type) {
        case kAutomatic:
            // The nested call records the candidate that worked, so type_ never becomes kAutomatic
            // through this path. kUnavailable ends in the default branch and is refused.
            for (int candidate : {kMemoryMapped, kPort, kUnavailable})
                if (setAccessType(candidate, 0)) return true;
            return false;
        case kPort:
            if (!enablePortExtension()) return false;
            break;
        case kMemoryMapped:
            if (!findConfigurationBase(hint)) return false;
            break;
        default:
            return false;
    }
    // Reached only after the preparation succeeded; a refused type leaves the previous one in use.
    type_ = type;
    return true;
}

// Makes sure the extended configuration bit is set in the NbCfg MSR of the processors, which
// portAccess needs for offsets above 0xFF. The register is written only where the bit is still
// clear.
bool PCIExtHelper::enablePortExtension()
{
    if (!identification_->isQVR() || identification_->getFamilyId() < kFirstFamilyWithExtensions)
        return false;
    // Only the last processor's outcome counts, as the hardware it configures is the same
    // northbridge setting on every core.
    bool enabled = false;
    for (const CPU* cpu : hub_.getTopology()->cpus) {
        MSR* msr = hub_.getMSR(*cpu);
        if (msr == nullptr || hub_.getIO(*cpu) == nullptr) return false;
        std::uint32_t hi = 0;
        std::uint32_t lo = 0;
        enabled = msr->read(regs::NbCfg::kNumber, hi, lo);
        const std::uint64_t value = base::joinHalves(hi, lo);
        // A value that could not be read is never written back.
        if (enabled && !base::bit(value, regs::NbCfg::kExtendedConfigPorts)) {
            const std::uint64_t extended = base::withBit(value, regs::NbCfg::kExtendedConfigPorts);
            enabled = msr->write(regs::NbCfg::kNumber, base::highHalf(extended), base::lowHalf(extended));
        }
    }
    return enabled;
}

// An MCFG table, when found, decides the base alone: if its field cannot be read the result is 0,
// with no second try through the MSR. base_ is assigned only at the end, so a failure keeps the
// old base.
bool PCIExtHelper::findConfigurationBase(std::uint64_t hint)
{
    for (const CPU* cpu : hub_.getTopology()->cpus)
        if (hub_.getMMIO(*cpu) == nullptr) return false;

    std::uint64_t found = 0;
    const ACPITable* mcfg = acpi_ ? acpi_->findTable("MCFG") : nullptr;
    if (mcfg != nullptr)
        found = base::ByteReader(mcfg->data()).at<std::uint64_t>(kMcfgFirstBase).value_or(0);
    else if (identification_->isQVR())
        found = baseFromMSR(hint);
    else if (!identification_->isIntel())
        return false;
    // Zero means that no base was found, whichever source was asked.
    if (found == 0) return false;

    if (!platform::current().isWow64Process()) {
        // 0x100000000 is accepted with a warning, while 0x4000000000 lies above kHighestBase and
        // is refused.
        if (found > kHighestBase) return false;
        if (found > k4GB) std::perror(kAbove4GBWarning);
    }
    base_ = found;
    return true;
}

// Returns the base on which all processors agree, or 0 when the family is too low, an MSR accessor
// is missing or two processors differ. A non-zero hint is written to each processor before its
// register is read for the comparison.
std::uint64_t PCIExtHelper::baseFromMSR(std::uint64_t hint)
{
    if (identification_->getFamilyId() < kFirstFamilyWithExtensions) return 0;
    std::uint64_t common = 0;
    bool first = true;
    for (const CPU* cpu : hub_.getTopology()->cpus) {
        MSR* msr = hub_.getMSR(*cpu);
        if (msr == nullptr) return 0;
        std::uint32_t hi = 0;
        std::uint32_t lo = 0;
        if (hint != 0) {
            msr->read(regs::MmioConfigBase::kNumber, hi, lo);
            // A hint of 0xE0000000 over a low half of 0 writes 0xE000000D. The low 20 bits of the
            // hint are dropped, and those of the register are kept with the enable bits added.
            msr->write(regs::MmioConfigBase::kNumber, base::highHalf(hint) & kBaseHighMask,
                       (lo & kBaseLowKeep) | (base::lowHalf(hint) & kBaseLowMask) | kBaseEnableAll);
        }
        msr->read(regs::MmioConfigBase::kNumber, hi, lo);
        const std::uint64_t programmed = base::joinHalves(hi & kBaseHighMask, lo & kBaseLowMask);
        // A separate flag marks the first processor, because a common value of 0 can also be what
        // a register holds.
        if (first) {
            common = programmed;
            first = false;
        } else if (programmed != common) {
            return 0;
        }
    }
    return common;
}

bool PCIExtHelper::readConfig(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                              std::uint32_t function, std::uint32_t offset, std::uint32_t& value)
{
    // A separate variable takes the reply, so the caller's value stays unchanged when the access
    // fails.
    std::uint32_t read = 0;
    if (!access(segment, bus, device, function, offset, read, false)) return false;
    value = read;
    return true;
}

bool PCIExtHelper::writeConfig(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                               std::uint32_t function, std::uint32_t offset, std::uint32_t value)
{
    return access(segment, bus, device, function, offset, value, true);
}

// value is the output of a read and the input of a write, which lets both share the checks here.
// Bus, segment and offset are masked rather than refused, so bus 0x100 becomes bus 0.
bool PCIExtHelper::access(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                          std::uint32_t function, std::uint32_t offset, std::uint32_t& value, bool write)
{
    // Out-of-range device or function numbers would spill into the neighbouring address
    // fields and reach another function.
    if (device > kMaxDevice || function > kMaxFunction) return false;
    switch (type_) {
        case kPort:
            // The port address has no field for a segment, so the segment number is ignored on
            // this route.
            return portAccess(bus & 0xFF, device, function, offset & 0xFFF, value, write);
        case kMemoryMapped:
            return mappedAccess(segment & 0xFF, bus & 0xFF, device, function, offset & 0xFFF, value, write);
        default:
            return false;
    }
}

bool PCIExtHelper::portAccess(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                              std::uint32_t offset, std::uint32_t& value, bool write)
{
    // Bus 1, device 2, function 3, offset 0x104 gives 0x81011304: offset bits 11:8 go to bits
    // 27:24 and the rest stays in the low byte. The two lowest offset bits are dropped, so 0x106
    // reaches the same register as 0x104.
    const std::uint32_t address = kConfigEnable | (base::bits(offset, 11, 8) << 24) | (bus << 16) |
                                  (device << 11) | (function << 8) | (offset & 0xFC);
    IO* io = hub_.getIO(*first_);
    // Held until the data access returns; another thread's address write in between would send
    // that access to a different register.
    const std::lock_guard lock(portRouteMutex);
    if (!io->write32(kConfigAddressPort, address, true)) return false;
    return write ? io->write32(kConfigDataPort, value, true) : io->read32(kConfigDataPort, value, true);
}

bool PCIExtHelper::mappedAccess(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                                std::uint32_t function, std::uint32_t offset, std::uint32_t& value,
                                bool write)
{
    // Each function takes 4 KB, each device 32 KB, each bus 1 MB and each segment 256 MB. With
    // base 0xE0000000, segment 0, bus 1, device 2, function 3 and offset 0x104 the address is
    // 0xE0113104. The fields are widened first because segment 16 and above would be shifted out
    // of 32 bits.
    const std::uint64_t address = base_ + (std::uint64_t{segment} << 28) + (std::uint64_t{bus} << 20) +
                                  (std::uint64_t{device} << 15) + (std::uint64_t{function} << 12) + offset;
    MMIO* mmio = hub_.getMMIO(*first_);
    return write ? mmio->write32(base::highHalf(address), base::lowHalf(address), value, true)
                 : mmio->read32(base::highHalf(address), base::lowHalf(address), value, true);
}
