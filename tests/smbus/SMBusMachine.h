#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cpu/CPUTopology.h"
#include "hw/PCI_win.h"
#include "hw/hub/PCIDeviceList.h"
#include "hw/hub/PCI_gen.h"
#include "hw/hub/system_accessor.h"
#include "sim/model/smbus/SmbusController.h"
#include "sim/profile/MachineBuilder.h"
#include "smbus/SMBusFactory.h"
#include "support/OnMachine.h"

namespace smbustest {

// The first bytes of a DDR2 module's SPD; the rest of the EEPROM reads FFh.
extern const std::vector<std::uint8_t> kSpd;

// A family 10h machine with one SMBus controller: `chip` at 00:14.0 with its register set at
// `base` and the SPD EEPROM at 50h behind it.
sim::MachineBuilder machineWith(const std::string& chip, std::uint16_t base,
                                sim::SmbusFault fault = sim::SmbusFault::None,
                                std::optional<std::uint8_t> revision = std::nullopt);
sim::SmbusSpec spec(const std::string& chip, std::uint16_t base,
                    sim::SmbusFault fault = sim::SmbusFault::None,
                    std::optional<std::uint8_t> revision = std::nullopt);

// One port access of the trace: "r 0B00 1 02" reads 02h from port 0B00h, one byte wide;
// "w 0B02 2 000A" writes 000Ah to the word at 0B02h.
using PortAccess = std::string;

// A configuration write through the driver: offset, width and value.
struct ConfigWrite {
    unsigned offset;
    unsigned width;
    std::uint32_t value;
};

// The objects start-up makes on the machine (topology, hub with every accessor, the PCI route
// over the driver) and the hub's list of PCI functions, as a user of the controllers has them.
class System {
public:
    explicit System(sim::Machine machine);
    explicit System(const sim::MachineBuilder& builder) : System(builder.build()) {}

    std::unique_ptr<SMBus> create(std::uint16_t vendorId, std::uint16_t deviceId)
    {
        return SMBusFactory::createFor(*hub, *devices, vendorId, deviceId);
    }

    // Port accesses and configuration writes since the start or the last clear.
    std::vector<PortAccess> ports() const;
    std::vector<ConfigWrite> configWrites() const;
    // Forgets the trace and the platform's records, the sleeps among them.
    void clear() { on.clearRecords(); }
    unsigned sleeps() { return on.sim().sleepCount(); }
    // The simulated controller whose registers begin at or above `firstPort`.
    sim::SmbusController& controller(std::uint16_t firstPort);

    support::OnMachine on;
    std::unique_ptr<CPUTopology> topology;
    std::unique_ptr<SystemAccessor> hub;
    std::unique_ptr<PCI_win> rawPci;
    std::unique_ptr<PCI_gen> pci;
    const PCIDeviceList* devices = nullptr;  // the hub's
};

}  // namespace smbustest
