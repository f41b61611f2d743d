#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/model/Machine.h"
#include "sim/model/smbus/SmbusSegment.h"

namespace sim {

// One register set of an SMBus controller and the devices on its bus.
struct SmbusPortSpec {
    struct Eeprom {
        std::uint8_t address = 0x50;      // 7-bit slave address
        std::vector<std::uint8_t> bytes;  // 1 to 256; the rest reads FFh
    };
    std::uint16_t base = 0;
    std::vector<Eeprom> eeproms;
    SmbusFault fault = SmbusFault::None;
};

// An SMBus controller of a south bridge or I/O hub: a PCI function with the chip's identity,
// whose configuration space (or power-management registers) holds the I/O base of its
// registers, and the controller's register set at that base.
struct SmbusSpec {
    std::string chip;  // a name of SmbusChip::names()
    PciAddress address;
    std::optional<std::uint8_t> revision;  // the chip's usual one when not given
    SmbusPortSpec main;
    std::optional<SmbusPortSpec> second;  // chips with a second register set only
};

// What the simulator knows of each chip it can put into a machine. It names the chips and
// their registers itself, apart from the tool, on purpose: it is the oracle the tool is
// checked against.
class SmbusChip {
public:
    // Throws MachineError (field "controller") for a name it does not know.
    static const SmbusChip& named(const std::string& name);
    // "vask, vask20, hx10, ..." for messages and documentation.
    static std::string names();

    // Checks the description; throws MachineError naming its field ("base", "second.base",
    // "devices[1].address", ...).
    void check(const SmbusSpec& spec) const;
    // Configuration dwords of the function, by offset.
    std::map<std::uint16_t, std::uint32_t> configuration(const SmbusSpec& spec) const;
    // Power-management registers the chip's bases live in, by index; none for most chips.
    std::map<std::uint8_t, std::uint8_t> powerManagement(const SmbusSpec& spec) const;
    // The register sets, main first.
    std::vector<std::unique_ptr<PortDevice>> controllers(const SmbusSpec& spec) const;

    enum class Layout { Vask, VaskIndex, Host4To2, Host5To2, HostE0, Nvidia };

    const char* name;
    std::uint16_t vendorId;
    std::uint16_t deviceId;
    std::uint8_t revision;
    Layout layout;
    std::uint16_t baseRegister;  // configuration offset of the main base
    std::optional<std::uint16_t> secondBaseRegister;
    std::uint16_t alignment;  // bases are multiples of this
    // From this revision on, both bases live in power-management registers 2Ch/2Dh and
    // 28h/29h instead of configuration space.
    std::optional<std::uint8_t> powerManagementFromRevision;

private:
    bool basesInPowerManagement(const SmbusSpec& spec) const;
    void checkPort(const SmbusPortSpec& port, const std::string& field) const;
    std::unique_ptr<PortDevice> controller(const SmbusPortSpec& port) const;
};

}  // namespace sim
