/*
 * Carries PCI configuration reads, writes and presence checks either to the kernel driver or to a
 * helper that moves whole 32-bit registers. The constructor settles the routes once; afterwards an
 * access is cut to 8-bit coordinates, resolved to a route if it asked for the configured one, and
 * dispatched. On helper routes, bytes and words are picked out of, or merged into, their aligned
 * register. The helper's current access type is shared state that an access may change, so it is
 * compared with the wanted route before each register transfer.
 */
#include "hw/hub/PCI_gen.h"

#include <stdexcept>

#include "base/Bits.h"
#include "cpu/CPUFeatures.h"
#include "cpu/CPUTopology.h"
#include "hw/hub/system_accessor.h"
#include "hw/regs/northbridge.h"

namespace {

// The first northbridge function answers with the maker's vendor ID.
constexpr std::uint32_t kNorthbridgeBus = regs::Northbridge::kBus;
constexpr std::uint32_t kNorthbridgeDevice = regs::Northbridge::kFirstDevice;
constexpr std::uint16_t kProcessorVendor = 0x1022;

// Besides aligning to four bytes, the masks bound the offset to 256 bytes or 4 KB: offset 1A2h
// becomes A0h in a legacy access and 1A0h in an extended one.
constexpr std::uint32_t kLegacyAlign = 0xFC;
constexpr std::uint32_t kExtendedAlign = 0xFFC;

// A configuration read of an absent function gives all ones; zero is counted as absent too.
bool answers(std::uint32_t id)
{
    return id != 0 && id != 0xFFFFFFFF;
}

// Callers pass bus, device, function and segment in 32 bits; only the low 8 count, on every
// route alike.
PCI_gen::Address cut(PCI_gen::Address a)
{
    a.segment &= 0xFF;
    a.bus &= 0xFF;
    a.device &= 0xFF;
    a.function &= 0xFF;
    return a;
}

}  // namespace

// The hub must already hold the CPUID accessor of the first CPU, so its CPUID accessors are
// created before this object.
PCI_gen::PCI_gen(SystemAccessor& hub, PCI* driver) : driver_(driver)
{
    try {
        extension_ = std::make_unique<PCIExtHelper>(hub, PCIExtHelper::kAutomatic);
        extension_->setAccessType(PCIExtHelper::kMemoryMapped);
        // Asks for the type in effect instead of assuming that the switch above succeeded.
        extendedRoute_ = extension_->getAccessType();
    } catch (const std::exception&) {
        extension_.reset();
    }
    if (!extension_ && !driver_) throw std::runtime_error("PCI_gen: No method to access PCI.");

    const auto& cpus = hub.getTopology()->cpus;
    CPUID* cpuid = cpus.empty() ? nullptr : hub.getCPUID(*cpus.front());
    if (cpuid == nullptr) throw std::runtime_error("PCI_gen: Did you build CPUID?");
    // Without a driver this probe fails, because the configured route still resolves to the driver
    // here; the helper must then reach the northbridge.
    if (!CPUFeatures(*cpuid).isQVR() || reachesNorthbridge(kConfigured)) return;

    const char* unreachable = "PCI_gen: Could not access processor PCI config space.";
    if (!extension_) throw std::runtime_error(unreachable);
    override_ = true;
    for (int route : {PCIExtHelper::kMemoryMapped, PCIExtHelper::kPort}) {
        // Probes the helper directly, past resolve(), since processorRoute_ is not settled until a
        // probe succeeds. The memory-mapped route is tried before the ports.
        if (extension_->setAccessType(route) && helperReachesNorthbridge()) {
            processorRoute_ = route;
            return;
        }
    }
    throw std::runtime_error(unreachable);
}

PCI_gen::~PCI_gen() = default;

bool PCI_gen::reachesNorthbridge(int route)
{
    std::uint32_t id = 0;
    return read(route, Address{false, 0, kNorthbridgeBus, kNorthbridgeDevice, 0, 0}, id) &&
           base::bits(id, 15, 0) == kProcessorVendor;
}

bool PCI_gen::helperReachesNorthbridge()
{
    std::uint32_t id = 0;
    return extension_->readConfig(0, kNorthbridgeBus, kNorthbridgeDevice, 0, 0, id) &&
           base::bits(id, 15, 0) == kProcessorVendor;
}

int PCI_gen::resolve(const Address& address) const
{
    // Extended accesses are decided first, so the override affects legacy ones only, even for
    // northbridge devices.
    if (address.extended) return extendedRoute_;
    if (override_ && address.bus == kNorthbridgeBus && address.device >= kNorthbridgeDevice)
        return processorRoute_;
    return legacyRoute_;
}

// Routes 0 to 2 move whole registers: the helper's route is switched when it differs, and
// stays switched for later accesses.
bool PCI_gen::readRegister(int route, const Address& address, std::uint32_t& value)
{
    if (!extension_) return false;
    if (route != extension_->getAccessType() && !extension_->setAccessType(route)) return false;
    const std::uint32_t offset = address.offset & (address.extended ? kExtendedAlign : kLegacyAlign);
    return extension_->readConfig(address.extended ? address.segment : 0, address.bus, address.device,
                                  address.function, offset, value);
}

bool PCI_gen::writeRegister(int route, const Address& address, std::uint32_t value)
{
    if (!extension_) return false;
    if (route != extension_->getAccessType() && !extension_->setAccessType(route)) return false;
    const std::uint32_t offset = address.offset & (address.extended ? kExtendedAlign : kLegacyAlign);
    return extension_->writeConfig(address.extended ? address.segment : 0, address.bus, address.device,
                                   address.function, offset, value);
}

// Byte and word lanes inside the aligned register: a byte at offset bits 1:0, a word in the
// upper half when offset bit 1 is set.
namespace {

// A byte at offset 43h gives shift 24. A word at offset 43h gives 16, the same lane as offset 42h,
// because bit 0 is ignored.
template <typename T>
unsigned laneShift(std::uint32_t offset)
{
    if constexpr (sizeof(T) == 1)
        return (offset & 3) * 8;
    else if constexpr (sizeof(T) == 2)
        return (offset & 2) * 8;
    else
        return 0;
}

template <typename T>
std::uint32_t laneMask(std::uint32_t offset)
{
    // The inner cast to T matters: ~ promotes narrow types to int, and without the cast a byte
    // mask would cover all 32 bits. A word at offset 2 gives FFFF0000h.
    return static_cast<std::uint32_t>(T(~T{0})) << laneShift<T>(offset);
}

}  // namespace

// On a helper route, value is assigned only after the register was read, so a failed read leaves
// it as it was.
template <typename T>
bool PCI_gen::read(int route, const Address& requested, T& value)
{
    const Address address = cut(requested);
    if (route == kConfigured) route = resolve(address);
    // The driver gets the offset unaligned and the access in its own width; lanes concern the
    // helper routes only.
    if (route == kDriver) return driver_ != nullptr && pci::read(*driver_, address, value);
    std::uint32_t reg = 0;
    if (!readRegister(route, address, reg)) return false;
    value = static_cast<T>(reg >> laneShift<T>(address.offset));
    return true;
}

template <typename T>
bool PCI_gen::write(int route, const Address& requested, T value)
{
    const Address address = cut(requested);
    if (route == kConfigured) route = resolve(address);
    if (route == kDriver) return driver_ != nullptr && pci::write(*driver_, address, value);
    std::uint32_t reg = value;
    if constexpr (sizeof(T) < 4) {
        // Narrow writes replace their lane of the register as it is; without it, nothing is written.
        if (!readRegister(route, address, reg)) return false;
        const std::uint32_t mask = laneMask<T>(address.offset);
        // Writing byte ABh at offset 1 over 11223344h: the mask is FF00h and the result 1122AB44h,
        // the other lanes going back as read.
        reg = (reg & ~mask) | ((std::uint32_t{value} << laneShift<T>(address.offset)) & mask);
    }
    return writeRegister(route, address, reg);
}

// The template bodies are visible only in this source file, so other sources can link just these
// three widths; a further width needs its own pair of lines.
template bool PCI_gen::read(int, const Address&, std::uint8_t&);
template bool PCI_gen::read(int, const Address&, std::uint16_t&);
template bool PCI_gen::read(int, const Address&, std::uint32_t&);
template bool PCI_gen::write(int, const Address&, std::uint8_t);
template bool PCI_gen::write(int, const Address&, std::uint16_t);
template bool PCI_gen::write(int, const Address&, std::uint32_t);

// On a helper route the caller's offset is replaced by 0, where the ID register lies, and a failed
// read counts as absent.
bool PCI_gen::present(int route, const Address& requested)
{
    const Address address = cut(requested);
    if (route == kConfigured) route = resolve(address);
    if (route == kDriver) return driver_ != nullptr && pci::present(*driver_, address);
    Address id = address;
    id.offset = 0;
    std::uint32_t value = 0;
    return readRegister(route, id, value) && answers(value);
}
