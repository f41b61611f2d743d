/*
 * Holds the simulator's table of SMBus controller chips and turns a machine description into what
 * a chip would show: configuration dwords, power-management registers and port devices. A caller
 * looks up the chip by name and should run check first, because the methods that produce these
 * take the bases as given. The bases appear either in configuration space or in power-management
 * registers; one shared test on the revision decides which, so the two maps never both carry them.
 */
#include "sim/profile/SmbusSpec.h"

#include <cstdio>
#include <set>

#include "sim/model/smbus/HostController.h"
#include "sim/model/smbus/NvidiaController.h"
#include "sim/model/smbus/VaskController.h"
#include "sim/model/smbus/VaskIndexController.h"
#include "sim/profile/MachineError.h"

namespace sim {

namespace {

using Layout = SmbusChip::Layout;

// Each row follows the member order of SmbusChip: name, vendor, device, usual revision, layout,
// main base register, second base register, alignment, and the revision from which the bases move.
// Reordering the members would silently change what the numbers mean. The order of rows is the
// order names() prints.
const SmbusChip kChips[] = {
    {"vask", 0x1022, 0x746B, 0x00, Layout::Vask, 0x58, std::nullopt, 0x10, std::nullopt},
    {"vask20", 0x1022, 0x746A, 0x00, Layout::VaskIndex, 0x10, std::nullopt, 0x20, std::nullopt},
    {"hx10", 0x1002, 0x4372, 0x03, Layout::Host4To2, 0x90, std::nullopt, 0x10, std::nullopt},
    {"hx20", 0x1002, 0x4385, 0x3A, Layout::Host4To2, 0x90, 0x58, 0x10, 0x40},
    {"ht1000", 0x1166, 0x0205, 0x00, Layout::Host4To2, 0x90, std::nullopt, 0x10, std::nullopt},
    {"crush", 0x10DE, 0x00D4, 0x00, Layout::Nvidia, 0x50, std::nullopt, 0x10, std::nullopt},
    {"mcp2", 0x10DE, 0x0064, 0x00, Layout::Nvidia, 0x50, std::nullopt, 0x10, std::nullopt},
    {"mcp3", 0x10DE, 0x00E4, 0x00, Layout::Nvidia, 0x50, std::nullopt, 0x10, std::nullopt},
    {"mcp55", 0x10DE, 0x0368, 0x00, Layout::Nvidia, 0x20, 0x24, 0x40, std::nullopt},
    {"crush-0f", 0x10DE, 0x0052, 0x00, Layout::Nvidia, 0x20, 0x24, 0x40, std::nullopt},
    {"sis964", 0x1039, 0x0964, 0x00, Layout::HostE0, 0x74, std::nullopt, 0x100, std::nullopt},
    {"vt8235", 0x1106, 0x3177, 0x00, Layout::Host5To2, 0xD0, std::nullopt, 0x10, std::nullopt},
    {"vt8237", 0x1106, 0x3227, 0x00, Layout::Host5To2, 0xD0, std::nullopt, 0x10, std::nullopt},
};

// Identification, command (I/O space on), revision and class (SMBus, 0C0500h).
constexpr std::uint16_t kIdRegister = 0x00, kCommandRegister = 0x04, kClassRegister = 0x08;
constexpr std::uint32_t kIoSpaceEnabled = 0x0001;
// The low byte is zero because configuration() puts the revision there.
constexpr std::uint32_t kSmbusClass = 0x0C050000;
// Bit 0 of a base register says I/O space (or enabled); the base is above it.
constexpr std::uint32_t kIoBaseFlag = 0x1;
// Power-management registers of the bases: low byte, then high byte.
constexpr std::uint8_t kPmMainBase = 0x2C, kPmSecondBase = 0x28;
constexpr unsigned kLastPort = 0xFFFF;

// Ports from the base to the last register of each layout.
unsigned registerSpan(Layout layout)
{
    switch (layout) {
        // These registers start some way above the base, so the span is that offset plus their
        // count; HostE0 is reckoned the same way.
        case Layout::Vask:
            return VaskController::kRegisterOffset + VaskController::kPortCount;
        case Layout::VaskIndex:
            return VaskIndexController::kPortCount;
        case Layout::Nvidia:
            return NvidiaController::kPortCount;
        case Layout::Host4To2:
            return HostController::layout(HostController::Variant::ProtocolBits4To2).portCount;
        case Layout::Host5To2:
            return HostController::layout(HostController::Variant::ProtocolBits5To2).portCount;
        case Layout::HostE0: {
            const auto& layout = HostController::layout(HostController::Variant::RegistersAtE0);
            return layout.registerOffset + layout.portCount;
        }
    }
    // Reached only by a Layout value without a case. A new layout needs one here and in
    // controller(), which would otherwise return a null device.
    return 0;
}

// Pads with zeros to at least the given number of digits and never cuts: with two digits, 5 gives
// "05h" and 100h gives "100h".
std::string hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*Xh", digits, value);
    return text;
}

}  // namespace

// The match is exact, case included. The reference points into the static table, so it stays valid
// while the program runs.
const SmbusChip& SmbusChip::named(const std::string& name)
{
    for (const SmbusChip& chip : kChips)
        if (name == chip.name) return chip;
    throw MachineError("unknown SMBus controller \"" + name + "\" (known: " + names() + ")", "controller");
}

std::string SmbusChip::names()
{
    std::string text;
    for (const SmbusChip& chip : kChips) text += (text.empty() ? "" : ", ") + std::string(chip.name);
    return text;
}

// A revision in the description overrides the chip's usual one. For hx20 the limit is 40h: its
// usual 3Ah keeps the bases in configuration space, while a given 40h moves them. A chip without a
// limit never moves them.
bool SmbusChip::basesInPowerManagement(const SmbusSpec& spec) const
{
    return powerManagementFromRevision && spec.revision.value_or(revision) >= *powerManagementFromRevision;
}

// An empty field stands for the main port and gives plain names such as "base"; "second" gives
// "second.base".
void SmbusChip::checkPort(const SmbusPortSpec& port, const std::string& field) const
{
    const std::string prefix = field.empty() ? "" : field + ".";
    // Needs its own test, since 0 is a multiple of any alignment and would pass the next one.
    if (port.base == 0) throw MachineError("the I/O base must not be 0", prefix + "base");
    // The alignments in the table are 10h or more, so bit 0 of an accepted base is clear and free
    // for the I/O flag.
    if (port.base % alignment != 0)
        throw MachineError(
            "the I/O base of " + std::string(name) + " must be a multiple of " + hex(alignment, 2),
            prefix + "base");
    // Computed as unsigned int, so a base near FFFFh does not wrap. The -1 gives the last port
    // used, which may be FFFFh itself.
    if (port.base + registerSpan(layout) - 1 > kLastPort)
        throw MachineError("the registers from this base run past port FFFFh", prefix + "base");
    // Made anew for each port, so the main and second bus may both have a device at the same
    // address.
    std::set<std::uint8_t> seen;
    for (std::size_t i = 0; i < port.eeproms.size(); ++i) {
        const auto& eeprom = port.eeproms[i];
        const std::string at = prefix + "devices[" + std::to_string(i) + "]";
        if (eeprom.address > 0x7F)
            throw MachineError("a slave address must be from 00 to 7F", at + ".address");
        if (!seen.insert(eeprom.address).second)
            throw MachineError("two devices answer at " + hex(eeprom.address, 2), at + ".address");
        if (eeprom.bytes.empty() || eeprom.bytes.size() > SmbusEeprom::kSize)
            throw MachineError("an EEPROM holds 1 to 256 bytes", at + ".eeprom");
    }
}

void SmbusChip::check(const SmbusSpec& spec) const
{
    checkPort(spec.main, "");
    if (!spec.second) return;
    // Either place for a second base will do: a configuration register or the power-management
    // pair.
    if (!secondBaseRegister && !powerManagementFromRevision)
        throw MachineError(std::string(name) + " has no second register set", "second");
    checkPort(*spec.second, "second");
}

std::map<std::uint16_t, std::uint32_t> SmbusChip::configuration(const SmbusSpec& spec) const
{
    // Keys are byte offsets of whole dwords. The device ID takes the upper half of the first one,
    // so vask reads 746B1022h.
    std::map<std::uint16_t, std::uint32_t> dwords{
        {kIdRegister, std::uint32_t{deviceId} << 16 | vendorId},
        {kCommandRegister, kIoSpaceEnabled},
        {kClassRegister, kSmbusClass | spec.revision.value_or(revision)},
    };
    // Past the limit the base registers are left out altogether; powerManagement() supplies the
    // bases instead.
    if (basesInPowerManagement(spec)) return dwords;
    dwords[baseRegister] = spec.main.base | kIoBaseFlag;
    if (spec.second && secondBaseRegister) dwords[*secondBaseRegister] = spec.second->base | kIoBaseFlag;
    return dwords;
}

std::map<std::uint8_t, std::uint8_t> SmbusChip::powerManagement(const SmbusSpec& spec) const
{
    std::map<std::uint8_t, std::uint8_t> registers;
    if (!basesInPowerManagement(spec)) return registers;
    // Splits a base over two byte registers, with the I/O flag in the low one. A main base of
    // 0B00h puts 01h in 2Ch and 0Bh in 2Dh.
    const auto place = [&](std::uint8_t index, std::uint16_t base) {
        registers[index] = static_cast<std::uint8_t>(base | kIoBaseFlag);
        registers[static_cast<std::uint8_t>(index + 1)] = static_cast<std::uint8_t>(base >> 8);
    };
    place(kPmMainBase, spec.main.base);
    if (spec.second) place(kPmSecondBase, spec.second->base);
    return registers;
}

// Builds a new segment on each call and moves it into the device, so controllers share no bus
// state.
std::unique_ptr<PortDevice> SmbusChip::controller(const SmbusPortSpec& port) const
{
    SmbusSegment segment;
    for (const auto& eeprom : port.eeproms)
        segment.devices.emplace(eeprom.address, SmbusEeprom(eeprom.bytes));
    switch (layout) {
        case Layout::Vask:
            return std::make_unique<VaskController>(name, port.base, std::move(segment), port.fault);
        case Layout::VaskIndex:
            return std::make_unique<VaskIndexController>(name, port.base, std::move(segment), port.fault);
        case Layout::Nvidia:
            return std::make_unique<NvidiaController>(name, port.base, std::move(segment), port.fault);
        case Layout::Host4To2:
            return std::make_unique<HostController>(name, HostController::Variant::ProtocolBits4To2,
                                                    port.base, std::move(segment), port.fault);
        case Layout::Host5To2:
            return std::make_unique<HostController>(name, HostController::Variant::ProtocolBits5To2,
                                                    port.base, std::move(segment), port.fault);
        case Layout::HostE0:
            return std::make_unique<HostController>(name, HostController::Variant::RegistersAtE0, port.base,
                                                    std::move(segment), port.fault);
    }
    return nullptr;
}

// Does not ask whether the chip has a second register set; check() does that.
std::vector<std::unique_ptr<PortDevice>> SmbusChip::controllers(const SmbusSpec& spec) const
{
    std::vector<std::unique_ptr<PortDevice>> devices;
    devices.push_back(controller(spec.main));
    if (spec.second) devices.push_back(controller(*spec.second));
    return devices;
}

}  // namespace sim
