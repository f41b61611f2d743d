/*
 * Builds simulated machines with an SMBus controller and sets up the hardware access objects on
 * top of them. The driver requests recorded in `on` are the state the trace functions share:
 * ports() and configWrites() decode them afresh on each call without using them up, and clear()
 * empties them. controller() bypasses the driver and hands out the simulated device, so a test can
 * set a fault or look at stored bytes.
 */
#include "smbus/SMBusMachine.h"

#include <cstdio>
#include <stdexcept>

#include "base/LittleEndian.h"
#include "sim/driver/Catalogue.h"
#include "sim/model/smbus/SmbusController.h"
#include "support/Presets.h"

namespace smbustest {

// Tests index this with the offset they read. Some expected port traces also spell out its values,
// such as 82h at offset 0Ch, so a changed byte has to be changed there too.
const std::vector<std::uint8_t> kSpd = {0x80, 0x08, 0x08, 0x0E, 0x0A, 0x60, 0x40, 0x00, 0x05, 0x30, 0x45,
                                        0x00, 0x82, 0x08, 0x00, 0x00, 0x0C, 0x04, 0x38, 0x01, 0x02, 0x00,
                                        0x07, 0x3D, 0x50, 0x50, 0x60, 0x3C, 0x1E, 0x3C, 0x2D, 0x01, 0x20,
                                        0x27, 0x10, 0x17, 0x3C, 0x1E, 0x1E, 0x00, 0x06, 0x3C, 0x7F, 0x80};

sim::SmbusSpec spec(const std::string& chip, std::uint16_t base, sim::SmbusFault fault,
                    std::optional<std::uint8_t> revision)
{
    sim::SmbusSpec s;
    s.chip = chip;
    s.address = {0, 0x14, 0};
    s.revision = revision;
    s.main.base = base;
    s.main.eeproms = {{0x50, kSpd}};
    s.main.fault = fault;
    return s;
}

sim::MachineBuilder machineWith(const std::string& chip, std::uint16_t base, sim::SmbusFault fault,
                                std::optional<std::uint8_t> revision)
{
    sim::MachineBuilder builder = presets::family10h(1);
    builder.smbus(spec(chip, base, fault, revision));
    return builder;
}

System::System(sim::Machine machine) : on(std::move(machine))
{
    topology = std::make_unique<CPUTopologyQVR>();
    hub = std::make_unique<SystemAccessor>(topology.get());
    hub->createAPICAccessors();
    hub->createCPUIDAccessors();
    hub->createIOAccessors();
    hub->createMemoryAccessors();
    hub->createMMIOAccessors();
    hub->createMSRAccessors();
    // The order matters: the route is built from the hub and the raw access, and the hub must be
    // given the route before it is asked for the device list, whose scan needs it.
    rawPci = std::make_unique<PCI_win>();
    pci = std::make_unique<PCI_gen>(*hub, rawPci.get());
    hub->setPCI(pci.get());
    // The scan would fill the trace with 65536 configuration reads; nobody looks at them.
    on.setTracing(false);
    devices = &hub->getPCIDeviceList();
    on.setTracing(true);
    // Drops what the set-up recorded, so that the first trace a test takes holds only its own
    // requests.
    clear();
}

std::vector<PortAccess> System::ports() const
{
    // Port request: port, width, value, little-endian; a read's value is in its output.
    std::vector<PortAccess> accesses;
    for (const auto& line : on.requests()) {
        const bool write = line.code == support::codeText(sim::code::kPortWrite);
        if (!write && line.code != support::codeText(sim::code::kPortRead)) continue;
        const auto port = base::loadLittle<std::uint16_t>(line.in.data(), 0);
        const auto width = base::loadLittle<std::uint16_t>(line.in.data(), 2);
        const auto value = base::loadLittle<std::uint32_t>((write ? line.in : line.out).data(), 4);
        char text[32];
        // The digit count is twice the width in bytes: 0Ah prints as 0A at width 1 and as 000A at
        // width 2. Expected traces are compared as exact strings, so this format is part of the
        // tests.
        std::snprintf(text, sizeof text, "%c %04X %u %0*X", write ? 'w' : 'r', port, width, 2 * width, value);
        accesses.emplace_back(text);
    }
    return accesses;
}

std::vector<ConfigWrite> System::configWrites() const
{
    // Configuration request: bus, device, function, width, offset, status, value.
    std::vector<ConfigWrite> writes;
    // The bus, device and function are left out, so writes to every PCI function appear here. The
    // value is loaded as 32 bits whatever the width; for a byte write, callers mask it with FFh.
    for (const auto& line : on.requests())
        if (line.code == support::codeText(sim::code::kConfigWrite))
            writes.push_back({line.in[4], line.in[3], base::loadLittle<std::uint32_t>(line.in.data(), 6)});
    return writes;
}

sim::SmbusController& System::controller(std::uint16_t firstPort)
{
    // The test is "at or above" because registers may start past the base: vask at base 0B00h is
    // driven from 0BE0h. The first match in the machine's device order wins, not the nearest one.
    for (const auto& device : on.machine().portDevices)
        if (auto* controller = dynamic_cast<sim::SmbusController*>(device.get());
            controller && controller->firstPort() >= firstPort)
            return *controller;
    throw std::logic_error("no SMBus controller there");
}

}  // namespace smbustest
