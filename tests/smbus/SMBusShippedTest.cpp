#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "sim/driver/Catalogue.h"
#include "sim/launcher/MachineCatalog.h"
#include "smbus/SMBusMachine.h"
#include "support/ToolProcess.h"
#include "support/Trace.h"

// The shipped machines with SMBus controllers (machines/README.md, "SMBus south bridges"): each
// chip found through the registry, the SPD EEPROMs read where the profile puts them, and the
// tool's start leaving their ports alone.
namespace {

sim::MachineCatalog catalog()
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR});
}

struct Eeprom {
    int port;
    std::uint8_t address;
    std::uint8_t serial;  // SPD byte 59h, the last of the module's serial number
};

struct Shipped {
    const char* machine;
    std::uint16_t vendorId, deviceId;
    const char* name;
    int ports;
    std::vector<Eeprom> eeproms;
};

const Shipped kShipped[] = {
    {"family-10h-vask", 0x1022, 0x746B, "QVR Vask SouthBridge", 1, {{0, 0x50, 1}, {0, 0x51, 2}}},
    {"family-10h-vask20", 0x1022, 0x746A, "QVR Vask SouthBridge", 1, {{0, 0x50, 1}, {0, 0x51, 2}}},
    {"family-10h-hx40",
     0x1002,
     0x4385,
     "QVR HX20/HX30/HX40 I/O Communication Processor",
     4,
     {{0, 0x50, 1}, {0, 0x51, 2}}},
    {"family-10h-mcp55",
     0x10DE,
     0x0368,
     "NVIDIA MCP55 Media & Communications Processor",
     2,
     {{0, 0x50, 1}, {1, 0x50, 2}}},
};

bool hasSmbus(const sim::Machine& machine)
{
    for (const auto& device : machine.portDevices)
        if (dynamic_cast<const sim::SmbusController*>(device.get())) return true;
    return false;
}

TEST(SMBusShipped, EveryMachineWithAControllerIsKnownHere)
{
    for (const auto& entry : catalog().list()) {
        bool known = false;
        for (const Shipped& shipped : kShipped) known = known || entry.name == shipped.machine;
        EXPECT_EQ(hasSmbus(catalog().load(entry.name).machine), known) << entry.name << " needs a row";
    }
}

// SPD bytes 0 to 2 of both modules: 80h bytes written, 256-byte part (08h), DDR2 (08h).
TEST(SMBusShipped, TheSpdOfEveryModuleIsReadWhereTheProfilePutsIt)
{
    for (const Shipped& shipped : kShipped) {
        SCOPED_TRACE(shipped.machine);
        smbustest::System system(catalog().load(shipped.machine).machine);
        const auto smbus = system.create(shipped.vendorId, shipped.deviceId);
        ASSERT_NE(smbus, nullptr);
        EXPECT_EQ(smbus->getName(), shipped.name);
        EXPECT_EQ(smbus->getPortCount(), shipped.ports);
        for (const Eeprom& eeprom : shipped.eeproms) {
            ASSERT_TRUE(smbus->selectPort(eeprom.port));
            std::uint16_t word = 0;
            std::uint8_t byte = 0;
            ASSERT_TRUE(smbus->readWord(eeprom.address, 0x00, word));
            EXPECT_EQ(word, 0x0880);
            ASSERT_TRUE(smbus->readByte(eeprom.address, 0x02, byte));
            EXPECT_EQ(byte, 0x08);
            ASSERT_TRUE(smbus->readByte(eeprom.address, 0x59, byte));
            EXPECT_EQ(byte, eeprom.serial);
        }
    }
}

// No face uses the controllers: the console face's whole run sends no request to their ports
// (nor to the power-management pair some chips keep their bases in).
TEST(SMBusShipped, TheConsoleFaceLeavesTheControllersPortsAlone)
{
    for (const Shipped& shipped : kShipped) {
        SCOPED_TRACE(shipped.machine);
        const sim::Machine machine = catalog().load(shipped.machine).machine;
        QTemporaryDir dir;
        const QString traceFile = dir.filePath(QStringLiteral("trace.txt"));
        const support::ToolRun run =
            support::ToolProcess().run({QStringLiteral("--machine"), QString::fromUtf8(shipped.machine),
                                        QStringLiteral("--trace"), traceFile, QStringLiteral("-all")});
        ASSERT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();

        std::ifstream in(traceFile.toStdString());
        std::stringstream text;
        text << in.rdbuf();
        const auto lines = support::parseTrace(text.str());
        ASSERT_FALSE(lines.empty()) << "the tool ran";
        for (const auto& line : lines) {
            if (line.code != support::codeText(sim::code::kPortRead) &&
                line.code != support::codeText(sim::code::kPortWrite))
                continue;
            const auto port = base::loadLittle<std::uint16_t>(line.in.data(), 0);
            for (const auto& device : machine.portDevices)
                EXPECT_FALSE(device->claims(port))
                    << "request " << line.number << " to port " << std::hex << port;
        }
    }
}

}  // namespace
