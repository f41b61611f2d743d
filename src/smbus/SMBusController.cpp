/*
 * Maps the six byte and word calls onto the one virtual transfer a controller implements, and
 * finds the chip and the I/O base of its registers. The port accesses add their offsets to base_,
 * so a base has to be set, as locate does, before the first transfer. The calls check the address
 * first, and the reads hand a value out only after transfer succeeded.
 */
#include "smbus/SMBusController.h"

#include <stdexcept>

#include "hw/accessors.h"
#include "platform/Platform.h"

namespace {
constexpr unsigned kLastPort = 0xFFFF;
constexpr unsigned kWaitMilliseconds = 1;
}  // namespace

std::optional<SMBusController::Found> SMBusController::find(const PCIDeviceList& devices,
                                                            std::span<const SMBusDeviceId> ids)
{
    // The order of ids decides, not the order of the devices. The result points into the caller's
    // list and table, so both must outlive it.
    for (const SMBusDeviceId& id : ids) {
        const auto device = devices.find(id.vendorId, id.deviceId);
        if (device != devices.end()) return Found{&*device, &id};
    }
    return std::nullopt;
}

std::optional<std::uint16_t> SMBusController::ioBase(bool readOk, std::uint32_t value, std::uint16_t mask,
                                                     unsigned lastRegister)
{
    const auto base = static_cast<std::uint16_t>(value & mask);
    // The sum is taken wider than 16 bits, so it cannot wrap past the check: base FFF0h with last
    // register 10h gives 10000h and is refused, with 0Fh it gives FFFFh and passes.
    if (!readOk || base == 0 || base + lastRegister > kLastPort) return std::nullopt;
    return base;
}

std::optional<std::uint16_t> SMBusController::wordBase(PCI& pci, const PCIDeviceList::Device& device,
                                                       std::uint32_t offset, std::uint16_t mask,
                                                       unsigned lastRegister)
{
    std::uint16_t value = 0;
    const bool read = pci.read16(device.bus, device.device, device.function, offset, value);
    return ioBase(read, value, mask, lastRegister);
}

SMBusController::Found SMBusController::locate(PCI& pci, const PCIDeviceList& devices,
                                               std::span<const SMBusDeviceId> ids, std::uint32_t offset,
                                               std::uint16_t mask, unsigned lastRegister,
                                               const char* notFound)
{
    const auto found = find(devices, ids);
    if (!found) throw std::runtime_error(notFound);
    const auto base = wordBase(pci, *found->device, offset, mask, lastRegister);
    if (!base) throw std::runtime_error(notFound);
    // Set only after both checks, so a throw leaves the old base in place.
    base_ = *base;
    return *found;
}

bool SMBusController::in8(unsigned offset, std::uint8_t& value)
{
    // The cast would wrap an offset that runs past FFFFh; ioBase rules that out only up to the
    // lastRegister it was given.
    return io_.read8(static_cast<std::uint16_t>(base_ + offset), value);
}

bool SMBusController::out8(unsigned offset, std::uint8_t value)
{
    return io_.write8(static_cast<std::uint16_t>(base_ + offset), value);
}

bool SMBusController::in16(unsigned offset, std::uint16_t& value)
{
    return io_.read16(static_cast<std::uint16_t>(base_ + offset), value);
}

bool SMBusController::out16(unsigned offset, std::uint16_t value)
{
    return io_.write16(static_cast<std::uint16_t>(base_ + offset), value);
}

void SMBusController::wait()
{
    // poll also waits after its last look, so 101 looks without an answer sleep 101 times.
    platform::current().sleep(kWaitMilliseconds);
}

bool SMBusController::receiveByte(std::uint8_t address, std::uint8_t& value)
{
    std::uint16_t result = 0;
    // The address test comes first and short-circuits, so a bad address never reaches transfer. On
    // failure the caller's value stays untouched.
    if (!validAddress(address) || !transfer(Operation::ReceiveByte, address, 0, 0, result)) return false;
    value = static_cast<std::uint8_t>(result);
    return true;
}

bool SMBusController::sendByte(std::uint8_t address, std::uint8_t value)
{
    std::uint16_t unused = 0;
    // The byte travels as data with command 0; a controller that sends it through its command
    // register moves it there itself.
    return validAddress(address) && transfer(Operation::SendByte, address, 0, value, unused);
}

bool SMBusController::readByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value)
{
    std::uint16_t result = 0;
    if (!validAddress(address) || !transfer(Operation::ReadByte, address, command, 0, result)) return false;
    value = static_cast<std::uint8_t>(result);
    return true;
}

bool SMBusController::writeByte(std::uint8_t address, std::uint8_t command, std::uint8_t value)
{
    std::uint16_t unused = 0;
    return validAddress(address) && transfer(Operation::WriteByte, address, command, value, unused);
}

bool SMBusController::readWord(std::uint8_t address, std::uint8_t command, std::uint16_t& value)
{
    std::uint16_t result = 0;
    if (!validAddress(address) || !transfer(Operation::ReadWord, address, command, 0, result)) return false;
    // All 16 bits count here: low byte 34h and high byte 12h arrive as 1234h.
    value = result;
    return true;
}

bool SMBusController::writeWord(std::uint8_t address, std::uint8_t command, std::uint16_t value)
{
    std::uint16_t unused = 0;
    return validAddress(address) && transfer(Operation::WriteWord, address, command, value, unused);
}
