/*
 * Checks how a controller object is made from a PCI vendor and device ID: what comes back, which
 * text a refusal carries and what the making writes to the hardware. A typical test builds a
 * simulated machine, wraps it in a System, calls create and looks at the object, or at the
 * exception's text through failure(). The table kKinds drives the tests that sweep over the chips.
 * The others set up single machines for cases such as two hubs at once, a missing accessor or a
 * revision nobody knows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "sim/model/PowerManagementPorts.h"
#include "smbus/SMBusMachine.h"
#include "support/Presets.h"

// The factories are found only through the registry: this test names no controller class, so
// it passes only when the library's registrations survived the link, as in the executables.
namespace {

using smbustest::machineWith;
using smbustest::System;

// Turns the outcome of a call into a string, so one comparison checks both that it threw and what
// it said. A run that returns normally gives a text that matches no expected message. An exception
// not derived from std::runtime_error passes through and fails the test.
std::string failure(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no exception)";
}

// One row holds how to simulate the chip (chip, base, revision), the identity to ask for and the
// expected results. A chip may have several rows when its revision changes the outcome. An empty
// revision is handed on as unset.
struct Kind {
    const char* chip;
    std::uint16_t base;
    std::uint16_t vendorId, deviceId;
    std::optional<std::uint8_t> revision;
    const char* name;
    int ports;
    const char* notFound;
};

// Kinds that share one of these constants must fail with the same message, so the text does not
// tell which of them was asked for.
const char kVask[] = "Could not find QVR Vask on this system.";
const char kNyl[] = "Could not find NYL HX10/HX20/HX30/HX40 on this system.";
const char kHt1000[] = "Could not find ServerWorks HT-1000 on this system.";
const char kMcp2[] = "Could not find NVIDIA MCP2/MCP3 on this system.";
const char kMcp55[] = "Could not find NVIDIA MCP55 / CrushFam0F-04 on this system.";
const char kSis[] = "Could not find SIS 964 on this system.";
const char kVia[] = "Could not find VIA VT8235/VT8237 on this system.";

// The three hx20 rows differ only in revision and the port count that follows from it: 12h has 2
// ports, 3Ch and 41h have 4.
const Kind kKinds[] = {
    {"vask", 0x0B00, 0x1022, 0x746B, {}, "QVR Vask SouthBridge", 1, kVask},
    {"vask20", 0x0B20, 0x1022, 0x746A, {}, "QVR Vask SouthBridge", 1, kVask},
    {"hx10", 0x0B00, 0x1002, 0x4372, 0x82, "QVR HX10/HX15 I/O Communication Processor", 1, kNyl},
    {"hx20", 0x0B00, 0x1002, 0x4385, 0x12, "QVR HX20/HX30/HX40 I/O Communication Processor", 2, kNyl},
    {"hx20", 0x0B00, 0x1002, 0x4385, 0x3C, "QVR HX20/HX30/HX40 I/O Communication Processor", 4, kNyl},
    {"hx20", 0x0B00, 0x1002, 0x4385, 0x41, "QVR HX20/HX30/HX40 I/O Communication Processor", 4, kNyl},
    {"ht1000", 0x0B00, 0x1166, 0x0205, {}, "ServerWorks HT-1000 HyperTransport System I/O Hub", 1, kHt1000},
    {"crush", 0x0C40, 0x10DE, 0x00D4, {}, "NVIDIA Crush Chipset", 1, kMcp2},
    {"mcp2", 0x0C40, 0x10DE, 0x0064, {}, "NVIDIA MCP2/MCP2a Media & Communications Processor", 1, kMcp2},
    {"mcp3", 0x0C40, 0x10DE, 0x00E4, {}, "NVIDIA MCP3/MCP3a Media & Communications Processor", 1, kMcp2},
    {"mcp55", 0x0C40, 0x10DE, 0x0368, {}, "NVIDIA MCP55 Media & Communications Processor", 2, kMcp55},
    {"crush-0f", 0x0C40, 0x10DE, 0x0052, {}, "CrushFam0F-04 Media and Communications Processor", 2, kMcp55},
    {"sis964", 0x0C00, 0x1039, 0x0964, {}, "SIS 964 MuTIOL Media IO", 1, kSis},
    {"vt8235", 0x0400, 0x1106, 0x3177, {}, "VIA VT8235", 1, kVia},
    {"vt8237", 0x0400, 0x1106, 0x3227, {}, "VIA VT8237", 1, kVia},
};

// Two register sets where the chip has a second one, so that every base is usable.
sim::MachineBuilder machineOf(const Kind& kind)
{
    sim::SmbusSpec spec = smbustest::spec(kind.chip, kind.base, sim::SmbusFault::None, kind.revision);
    // The second set lies 80h above the first, so 0C40h is paired with 0CC0h. It gets no EEPROMs,
    // because the tests using it read only through port 0.
    if (kind.ports > 1)
        spec.second = sim::SmbusPortSpec{static_cast<std::uint16_t>(kind.base + 0x80), {}, {}};
    sim::MachineBuilder builder = presets::family10h(1);
    builder.smbus(spec);
    return builder;
}

TEST(SMBusFactory, EachKindIsFoundByItsIdentity)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        System system(machineOf(kind));
        const auto smbus = system.create(kind.vendorId, kind.deviceId);
        ASSERT_NE(smbus, nullptr);
        EXPECT_EQ(smbus->getName(), kind.name);
        EXPECT_EQ(smbus->getPortCount(), kind.ports);
        EXPECT_EQ(smbus->getCurrentPort(), 0);
        std::uint8_t value = 0;
        // The name and counts come from the object alone. Reading 08h from offset 2 of the EEPROM
        // shows that it also took the right base and drives the right registers.
        EXPECT_TRUE(smbus->readByte(0x50, 0x02, value));
        EXPECT_EQ(value, smbustest::kSpd[0x02]);
    }
}

TEST(SMBusFactory, AKindThatIsNotThereIsRefusedWithItsText)
{
    // One machine without a controller serves all rows, and the trace is checked after the loop,
    // so a port access by any of the attempts would show.
    System system(presets::family10h(1));
    for (const Kind& kind : kKinds)
        EXPECT_EQ(failure([&] { system.create(kind.vendorId, kind.deviceId); }), kind.notFound) << kind.name;
    EXPECT_EQ(system.ports(), std::vector<smbustest::PortAccess>{}) << "no controller, no port touched";
}

TEST(SMBusFactory, IdentitiesWithoutAFactoryMakeNothing)
{
    System system(presets::family10h(1));
    // An identity that no factory claims gives a null pointer, while a claimed chip that is absent
    // throws. Callers have to handle both.
    EXPECT_EQ(system.create(0x1022, 0x1200), nullptr) << "the northbridge";
    EXPECT_EQ(system.create(0x0000, 0x0000), nullptr);
    EXPECT_EQ(system.create(0x0205, 0x1166), nullptr) << "vendor and device the wrong way round";
}

// A base that cannot be read, is zero or whose registers would run past port FFFFh would send
// the transactions to unrelated ports: the controller is not found.
TEST(SMBusFactory, AnUnusableBaseIsRefusedWithTheKindsText)
{
    // This must be the address that smbustest::spec gives the chip, or the edits below would
    // change some other function's configuration space.
    const sim::PciAddress function{0, 0x14, 0};
    for (const Kind& kind : kKinds) {
        if (kind.revision && *kind.revision >= 0x40) continue;  // bases in power-management registers
        SCOPED_TRACE(kind.name);
        const std::uint16_t baseRegister = sim::SmbusChip::named(kind.chip).baseRegister;
        System system(machineOf(kind));
        auto& config = system.on.machine().pci.at(function);
        // Both bytes are saved so that the second check starts from a good base again and the
        // failed read is the only thing wrong there.
        const std::uint8_t low = config[baseRegister], high = config[baseRegister + 1u];
        config[baseRegister] = 0x01;  // the I/O space bit alone: base 0
        config[baseRegister + 1u] = 0x00;
        EXPECT_EQ(failure([&] { system.create(kind.vendorId, kind.deviceId); }), kind.notFound) << "base 0";
        config[baseRegister] = low;
        config[baseRegister + 1u] = high;
        system.on.driver().failConfigRead(function, baseRegister);
        EXPECT_EQ(failure([&] { system.create(kind.vendorId, kind.deviceId); }), kind.notFound)
            << "unreadable";
    }
    // Registers from base + E0h to E9h: base FF20h would reach 1_0009h.
    System wrapping(machineWith("vask", 0x0B00).pciConfig(function, 0x58, 0x0000FF21));
    // FF21h in the register is base FF20h with the I/O space bit set, so the refusal comes from
    // the range and not from a missing bit.
    EXPECT_EQ(failure([&] { wrapping.create(0x1022, 0x746B); }), kVask);
    // A second base of zero is as unusable as the first.
    System second(machineWith("mcp55", 0x0C40).pciConfig(function, 0x24, 0x00000001));
    // The first base stays good at 0C40h, so only the second can cause this refusal.
    EXPECT_EQ(failure([&] { second.create(0x10DE, 0x0368); }), kMcp55);
    // The latest south bridge keeps its base in power-management registers 2Ch/2Dh.
    System latest(machineWith("hx20", 0x0B00, sim::SmbusFault::None, 0x41));
    // Register 2Dh holds the high byte of the base, 0Bh for 0B00h. Clearing it leaves zero once
    // the flag bits in 2Ch are masked off.
    for (const auto& device : latest.on.machine().portDevices)
        if (auto* pm = dynamic_cast<sim::PowerManagementPorts*>(device.get())) pm->at(0x2D) = 0x00;
    EXPECT_EQ(failure([&] { latest.create(0x1002, 0x4385); }), kNyl);
}

TEST(SMBusFactory, TheHubLaterGenerationWinsWhenBothArePresent)
{
    sim::MachineBuilder builder = machineWith("vask", 0x0B00);
    sim::SmbusSpec later = smbustest::spec("vask20", 0x0C20);
    // spec() places every chip at 00:14.0, so the second hub needs a device number of its own to
    // exist beside the first.
    later.address = {0, 0x15, 0};
    builder.smbus(later);
    System system(builder);
    // This asks with the earlier hub's device ID, 746Bh, and still expects the later hub at 0C20h.
    // Both EEPROMs hold the same bytes, so only the port trace can tell which hub answered.
    const auto smbus = system.create(0x1022, 0x746B);
    ASSERT_NE(smbus, nullptr);
    std::uint8_t value = 0;
    ASSERT_TRUE(smbus->readByte(0x50, 0x03, value));
    EXPECT_EQ(value, smbustest::kSpd[0x03]);
    EXPECT_EQ(system.ports().front(), "w 0C24 1 80") << "the index interface at the later hub's base";
    EXPECT_EQ(smbus->getStatusText(), "SMBus OK.");
}

TEST(SMBusFactory, AHubWithoutItsPciOrIoAccessorIsRefused)
{
    System system(machineWith("vt8237", 0x0400));
    // The pointer is kept because the second half of the test needs a working PCI route; otherwise
    // the missing PCI accessor could hide the missing I/O accessor.
    PCI* pci = system.hub->getPCI();
    system.hub->setPCI(nullptr);
    EXPECT_EQ(failure([&] { system.create(0x1106, 0x3227); }), "System Accessor getPCI() failed.");
    system.hub->setPCI(pci);

    // A hub whose I/O accessors were never made.
    SystemAccessor bare(system.topology.get(), pci);
    // createFor is called directly because System::create passes the fully equipped hub.
    EXPECT_EQ(failure([&] { SMBusFactory::createFor(bare, *system.devices, 0x1106, 0x3227); }),
              "System Accessor getIO() failed.");
}

TEST(SMBusFactory, AnUnknownRevisionOfTheSouthBridgeIsRefused)
{
    for (const auto& [chip, revision] :
         {std::pair{"hx10", 0x05}, std::pair{"hx20", 0x30}, std::pair{"hx20", 0x42}}) {
        System system(machineWith(chip, 0x0B00, sim::SmbusFault::None, revision));
        // Each chip has its own device ID, and both fail with the same text. Asking with the wrong
        // ID could therefore pass without the revision ever being looked at.
        const std::uint16_t device = std::string(chip) == "hx10" ? 0x4372 : 0x4385;
        EXPECT_EQ(failure([&] { system.create(0x1002, device); }), kNyl) << chip << " " << revision;
    }
}

// The enable bit the constructors set lives in configuration byte D2h; nothing else is written.
TEST(SMBusFactory, EnablingTheHostWritesOnlyConfigurationByteD2h)
{
    for (const auto& [chip, vendor, device] :
         {std::tuple{"vt8237", 0x1106, 0x3227}, std::tuple{"mcp2", 0x10DE, 0x0064}}) {
        SCOPED_TRACE(chip);
        // Stored little-endian from D0h, the value puts 41h 0Ch in D0h and D1h, which is base
        // 0C40h with bit 0 set, and 42h in D2h. Setting bit 0 there gives 43h, and a write that
        // dropped the other bits would give 01h.
        System system(machineWith(chip, 0x0C40).pciConfig({0, 0x14, 0}, 0xD0, 0x00420C41));
        ASSERT_NE(system.create(static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(device)),
                  nullptr);
        // System clears its records at the end of construction, so the one write counted here
        // comes from create.
        const auto writes = system.configWrites();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].offset, 0xD2u);
        EXPECT_EQ(writes[0].width, 1u);
        EXPECT_EQ(writes[0].value & 0xFF, 0x43u) << "bit 0 set, the other bits kept";
    }
}

}  // namespace
