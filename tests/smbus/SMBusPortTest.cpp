/*
 * Checks port selection: how many ports a chip generation reports, what selectPort changes in the
 * hardware and whether later transfers reach the chosen bus. The machines from twoPorts carry an
 * EEPROM at 50h on the first bus and another at 52h on the second, so the address that answers
 * tells which bus was reached. Where a test inspects the trace or the configuration writes, it
 * calls system.clear() just before the step in question, so that making the controller or an
 * earlier step does not show up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/model/PowerManagementPorts.h"
#include "smbus/SMBusMachine.h"
#include "support/Presets.h"

// Controllers with more than one port: the second register set (its own bus, an EEPROM at 52h
// there) and, on the south bridge, the ports the main register set switches between.
namespace {

using smbustest::kSpd;
using smbustest::System;

// The five bytes differ from each other and from kSpd at the same offsets, so a value read
// identifies both the EEPROM and the offset.
const std::vector<std::uint8_t> kSecondEeprom = {0xA5, 0x5A, 0xC3, 0x3C, 0x99};

sim::MachineBuilder twoPorts(const std::string& chip, std::uint16_t base, std::uint16_t second,
                             std::optional<std::uint8_t> revision = std::nullopt)
{
    sim::SmbusSpec spec = smbustest::spec(chip, base, sim::SmbusFault::None, revision);
    spec.second = sim::SmbusPortSpec{second, {{0x52, kSecondEeprom}}, {}};
    sim::MachineBuilder builder = presets::family10h(1);
    builder.smbus(spec);
    return builder;
}

bool onPort(const std::vector<std::string>& ports, const char* prefix)
{
    // Matching starts at position 2, past the direction letter and the space, so reads and writes
    // both count. Three digits cover sixteen ports: "0C8" stands for 0C80h to 0C8Fh.
    for (const auto& access : ports)
        if (access.rfind(prefix, 2) == 2) return true;
    return false;
}

TEST(SMBusPort, TheMediaProcessorsSecondPortIsItsSecondBase)
{
    System system(twoPorts("mcp55", 0x0C40, 0x0C80));
    const auto smbus = system.create(0x10DE, 0x0368);
    ASSERT_NE(smbus, nullptr);
    std::uint8_t value = 0;
    EXPECT_FALSE(smbus->readByte(0x52, 0x01, value)) << "52h is on the other bus";

    ASSERT_TRUE(smbus->selectPort(1));
    EXPECT_EQ(smbus->getCurrentPort(), 1);
    system.clear();
    ASSERT_TRUE(smbus->readByte(0x52, 0x01, value));
    EXPECT_EQ(value, 0x5A);
    EXPECT_TRUE(onPort(system.ports(), "0C8")) << "through the second base";
    EXPECT_FALSE(onPort(system.ports(), "0C4"));

    // A refused port number must leave the earlier choice in force, here port 1.
    EXPECT_FALSE(smbus->selectPort(2));
    EXPECT_EQ(smbus->getCurrentPort(), 1);
    ASSERT_TRUE(smbus->selectPort(0));
    EXPECT_EQ(smbus->getCurrentPort(), 0);
    ASSERT_TRUE(smbus->readByte(0x50, 0x01, value));
    EXPECT_EQ(value, kSpd[0x01]);
}

// Generation 2 (revision 3Ah): port 1 is the second base; ports 0, 2 and 3 are the main base
// with configuration byte D2h bits 7:6 at 00b, 01b and 10b. The byte's other bits stay.
TEST(SMBusPort, TheSouthBridgePicksMainBasePortsInConfigurationByteD2h)
{
    // The value puts 05h in byte D2h, so the bits outside 7:6 have something to lose: port 2 must
    // give 05h + 40h = 45h and port 3 05h + 80h = 85h.
    System system(twoPorts("hx20", 0x0B00, 0x0B20, 0x3A).pciConfig({0, 0x14, 0}, 0xD0, 0x00050000));
    const auto smbus = system.create(0x1002, 0x4385);
    ASSERT_NE(smbus, nullptr);
    EXPECT_EQ(smbus->getPortCount(), 4);

    // Port 0 comes last so that it has to clear what port 3 set, from 85h back to 05h. Tried
    // first, it would find the bits already zero and prove nothing.
    const struct {
        int port;
        std::uint8_t d2h;
    } ports[] = {{2, 0x45}, {3, 0x85}, {0, 0x05}};
    for (const auto& p : ports) {
        system.clear();
        ASSERT_TRUE(smbus->selectPort(p.port)) << p.port;
        const auto writes = system.configWrites();
        ASSERT_EQ(writes.size(), 1u) << p.port;
        EXPECT_EQ(writes[0].offset, 0xD2u);
        EXPECT_EQ(writes[0].value & 0xFF, p.d2h) << p.port;
        EXPECT_EQ(smbus->getCurrentPort(), p.port);
    }

    // Port 1 is a base of its own and not a setting of D2h, so it is checked by its data: C3h is
    // at offset 2 of the EEPROM on the second bus.
    ASSERT_TRUE(smbus->selectPort(1));
    EXPECT_EQ(smbus->getCurrentPort(), 1);
    std::uint8_t value = 0;
    ASSERT_TRUE(smbus->readByte(0x52, 0x02, value));
    EXPECT_EQ(value, 0xC3);
    EXPECT_FALSE(smbus->selectPort(4));
    EXPECT_FALSE(smbus->selectPort(-1));
}

TEST(SMBusPort, PortCountsOfTheEarlierGenerations)
{
    System first(smbustest::machineWith("hx10", 0x0B00));
    const auto gen0 = first.create(0x1002, 0x4372);
    ASSERT_NE(gen0, nullptr);
    EXPECT_EQ(gen0->getPortCount(), 1);
    EXPECT_FALSE(gen0->selectPort(1));
    // Selecting the port that is already current must succeed, even on a controller with a single
    // port.
    EXPECT_TRUE(gen0->selectPort(0));

    System second(twoPorts("hx20", 0x0B00, 0x0B20, 0x12));
    // This is the chip that has four ports at revision 3Ah. At 12h only the two bases count, and
    // port 2 is refused.
    const auto gen1 = second.create(0x1002, 0x4385);
    ASSERT_NE(gen1, nullptr);
    EXPECT_EQ(gen1->getPortCount(), 2);
    EXPECT_FALSE(gen1->selectPort(2));
    ASSERT_TRUE(gen1->selectPort(1));
    EXPECT_EQ(gen1->getCurrentPort(), 1);
    std::uint8_t value = 0;
    ASSERT_TRUE(gen1->readByte(0x52, 0x03, value));
    EXPECT_EQ(value, 0x3C);
}

// Generation 3 (revision 40h): the port number goes into bits 2:1 of power-management
// register 2Eh when bit 0 of 2Fh is set, of 2Ch otherwise.
TEST(SMBusPort, TheLatestGenerationPicksPortsInPowerManagementRegisters)
{
    System system(twoPorts("hx20", 0x0B00, 0x0B20, 0x40));
    // The reference leads to the machine's own device, so the test sees what the controller code
    // wrote and can change registers between calls.
    auto& pm = [&]() -> sim::PowerManagementPorts& {
        for (const auto& device : system.on.machine().portDevices)
            if (auto* found = dynamic_cast<sim::PowerManagementPorts*>(device.get())) return *found;
        throw std::logic_error("no power-management registers");
    }();
    const auto smbus = system.create(0x1002, 0x4385);
    ASSERT_NE(smbus, nullptr);
    EXPECT_EQ(smbus->getPortCount(), 4);

    // Port 3 shifted left by one is 06h, and the enable bit makes it 07h. The register pair
    // 2Dh/2Ch now reads 0B07h, while transfers must still go to 0B00h.
    ASSERT_TRUE(smbus->selectPort(3));
    EXPECT_EQ(pm.at(0x2C), 0x07) << "base 0B00h, enable bit 0, port 3 in bits 2:1";
    EXPECT_EQ(smbus->getCurrentPort(), 3);
    std::uint8_t value = 0;
    ASSERT_TRUE(smbus->readByte(0x50, 0x04, value)) << "the main base, whatever its low bits say";
    EXPECT_EQ(value, kSpd[0x04]);

    // The bit changes after the controller was made, so the choice between 2Eh and 2Ch has to be
    // made at selection and not once at creation. Port 2 shifted left by one gives the 04h
    // expected in 2Eh.
    pm.at(0x2F) = 0x01;
    ASSERT_TRUE(smbus->selectPort(2));
    EXPECT_EQ(pm.at(0x2E), 0x04);
    EXPECT_EQ(pm.at(0x2C), 0x07) << "left alone";
    EXPECT_EQ(smbus->getCurrentPort(), 2);

    ASSERT_TRUE(smbus->selectPort(1));
    EXPECT_EQ(smbus->getCurrentPort(), 1);
    ASSERT_TRUE(smbus->readByte(0x52, 0x00, value));
    EXPECT_EQ(value, 0xA5);
}

// The process call goes through the second register set only: it sends a block and reads the
// answer (the EEPROM stores the bytes and answers 32 from the command).
TEST(SMBusPort, TheBlockProcessCallIsOnTheSecondPortOnly)
{
    System system(twoPorts("hx20", 0x0B00, 0x0B20, 0x3A));
    const auto smbus = system.create(0x1002, 0x4385);
    ASSERT_NE(smbus, nullptr);
    const std::uint8_t sent[] = {0x09, 0x08, 0x07};
    std::uint8_t answer[6] = {};
    // Goes in as the room the caller offers and comes back as the number of bytes delivered. Of
    // the 32 bytes answered, only 4 are wanted.
    std::uint32_t length = 4;
    system.clear();
    // Port 0 is still selected here. The refusal has to come before any register access, hence the
    // empty trace.
    EXPECT_FALSE(smbus->blockProcessCall(0x52, 0x01, sent, 3, answer, length));
    EXPECT_EQ(system.ports(), std::vector<std::string>{});

    ASSERT_TRUE(smbus->selectPort(1));
    system.clear();
    ASSERT_TRUE(smbus->blockProcessCall(0x52, 0x01, sent, 3, answer, length));
    EXPECT_EQ(length, 4u);
    // The three bytes sent are stored from offset 1, and the answer starts at the same offset. It
    // therefore returns them first, then the untouched 99h at offset 4.
    EXPECT_EQ(std::vector<std::uint8_t>(answer, answer + 4),
              std::vector<std::uint8_t>({0x09, 0x08, 0x07, 0x99}));
    // 0B22h and 0B25h are the second base, 0B20h, plus 2 and 5. Protocol 18h with start bit 40h
    // gives 58h.
    const auto ports = system.ports();
    EXPECT_NE(std::find(ports.begin(), ports.end(), "w 0B22 1 58"), ports.end()) << "protocol 18h and start";
    EXPECT_NE(std::find(ports.begin(), ports.end(), "w 0B25 1 03"), ports.end()) << "the length";
}

}  // namespace
