#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "smbus/SMBusMachine.h"
#include "smbus/StatusText.h"
#include "support/Presets.h"

// Transfers through each register layout, on simulated controllers with an SPD EEPROM at 50h.
// Expected port accesses follow from the register descriptions and the simulated bus: a byte
// read takes 380 us on the bus, so the first look after the start sees it running and the look
// after one 1 ms wait sees it done.
namespace {

using sim::SmbusFault;
using smbustest::kSpd;
using smbustest::machineWith;
using smbustest::PortAccess;
using smbustest::System;
using Ports = std::vector<PortAccess>;

struct Layout {
    const char* chip;
    std::uint16_t base;
    std::uint16_t vendorId, deviceId;
    // readByte(50h, 0Ch): every port access, in order, and the waits.
    Ports readByte;
    unsigned readByteWaits;
    // The port of the data register; how the trace shows it being read (the index interface
    // selects it as register 4); the status text after a success.
    std::uint16_t dataPort;
    const char* dataAccess;
    const char* okText;
    // Failed transfers: the address nobody answers, a device error, a collision, a controller
    // stuck busy (and the waits it costs).
    const char* missingText;
    const char* deviceErrorText;
    const char* collisionText;
    const char* stuckText;
    unsigned stuckWaits;
    bool sendReceive;  // offers receiveByte and sendByte
};

const Layout kLayouts[] = {
    {"vask",
     0x0B00,
     0x1022,
     0x746B,
     {"r 0BE0 2 0000", "w 0BE0 2 0000", "w 0BE4 2 00A1", "w 0BE2 2 0002", "w 0BE8 2 000C", "w 0BE2 2 000A",
      "r 0BE0 2 0808", "r 0BE0 2 0010", "r 0BE6 2 0082"},
     1,
     0x0BE6,
     "r 0BE6",
     "Host cycle complete. ",
     "Protocol error. Host cycle complete. ",
     "Protocol error. Host cycle complete. ",
     "Host collision. Host cycle complete. ",
     "SMBus busy. ",
     101,
     true},
    {"vask20",
     0x0B20,
     0x1022,
     0x746A,
     {"w 0B24 1 80", "w 0B20 1 01", "r 0B20 1 00",                 // status
      "r 0B24 1 80", "w 0B24 1 81", "w 0B20 1 02", "w 0B20 1 A0",  // address
      "r 0B24 1 81", "w 0B24 1 81", "w 0B20 1 03", "w 0B20 1 0C",  // command
      "r 0B24 1 81", "w 0B24 1 81", "w 0B20 1 00", "w 0B20 1 07",  // read byte: start
      "w 0B24 1 80", "w 0B20 1 01", "r 0B20 1 00",                 // running
      "w 0B24 1 80", "w 0B20 1 01", "r 0B20 1 80",                 // done
      "w 0B24 1 80", "w 0B20 1 04", "r 0B20 1 82"},                // data low
     1,
     0x0B20,
     "w 0B20 1 04",
     "SMBus OK.",
     "Slave address was not acknowledged.",
     "Device error detected.",
     "Busy or arbitration lost.",
     "Busy or arbitration lost.",
     0,
     true},
    {"hx10",
     0x0B00,
     0x1002,
     0x4372,
     {"r 0B00 1 00", "r 0B01 1 00", "w 0B00 1 00", "w 0B04 1 A1", "r 0B02 1 00", "w 0B02 1 08", "w 0B03 1 0C",
      "w 0B02 1 48", "r 0B00 1 01", "r 0B01 1 00", "r 0B00 1 02", "r 0B01 1 00", "r 0B05 1 82",
      "w 0B00 1 FF"},
     1,
     0x0B05,
     "r 0B05",
     "SMBusInterrupt. ",
     "DeviceErr. ",
     "DeviceErr. ",
     "BusCollision. ",
     "HostBusy. ",
     101,
     true},
    {"ht1000",
     0x0B00,
     0x1166,
     0x0205,
     {"r 0B00 1 00", "w 0B03 1 0C", "w 0B04 1 A1", "r 0B00 1 00", "w 0B02 1 48", "r 0B00 1 01", "r 0B00 1 02",
      "r 0B00 1 02", "w 0B00 1 02", "r 0B05 1 82"},
     1,
     0x0B05,
     "r 0B05",
     "SMBus Interrupt. ",
     "Device Error. ",
     "Device Error. ",
     "BUS Collision. ",
     "Host Busy. ",
     10,
     true},
    {"vt8237",
     0x0400,
     0x1106,
     0x3227,
     {"r 0400 1 00", "r 0401 1 00", "w 0400 1 00", "w 0404 1 A1", "r 0402 1 00", "w 0402 1 08", "w 0403 1 0C",
      "w 0402 1 48", "r 0400 1 01", "r 0401 1 00", "r 0400 1 02", "r 0401 1 00", "r 0405 1 82"},
     1,
     0x0405,
     "r 0405",
     "SMBusInterrupt. ",
     "DeviceError. ",
     "DeviceError. ",
     "BusCollision. ",
     "HostBusy. ",
     101,
     false},
    {"sis964",
     0x0C00,
     0x1039,
     0x0964,
     {"w 0CE0 1 FE", "r 0CE0 1 00", "r 0CE2 1 00", "w 0CE0 1 FE", "w 0CE4 1 A1", "r 0CE3 1 00", "w 0CE3 1 02",
      "w 0CE5 1 0C", "w 0CE3 1 12", "r 0CE0 1 00", "r 0CE2 1 01", "r 0CE0 1 09", "r 0CE2 1 00",
      "r 0CE8 1 82"},
     1,
     0x0CE8,
     "r 0CE8",
     "SMBusInterrupt. TransactionComplete. ",
     "SMBusInterrupt. DeviceError. ",
     "SMBusInterrupt. DeviceError. ",
     "SMBusInterrupt. BusCollision. ",
     "",  // busy shows in E2h, not in the status
     101,
     false},
    {"mcp2",
     0x0C40,
     0x10DE,
     0x0064,
     {"r 0C41 1 00", "w 0C40 1 00", "w 0C41 1 00", "w 0C41 1 1F", "w 0C42 1 A0", "w 0C43 1 0C", "r 0C40 1 00",
      "w 0C40 1 07", "r 0C41 1 80", "r 0C44 1 82"},
     2,
     0x0C44,
     "r 0C44",
     "SMBus OK. DONE. ",
     "SMBus Device Address Not Acknowledged. ",
     "SMBus Device Error Detected. ",
     "SMBus Busy. ",
     "SMBus Busy. ",
     100,
     false},
    {"mcp55",
     0x0C40,
     0x10DE,
     0x0368,
     {"r 0C41 1 00", "w 0C43 1 0C", "w 0C42 1 A0", "w 0C40 1 07", "r 0C41 1 80", "r 0C44 1 82"},
     1,
     0x0C44,
     "r 0C44",
     "STATUS_OK. DONE_OK. ",
     "STATUS_NACK. DONE_NOTOK. ",
     "DONE_NOTOK. ",  // the table has no text for code 11h
     "STATUS_SMBUS_BUSY. DONE_NOTOK. ",
     "STATUS_SMBUS_BUSY. DONE_NOTOK. ",
     10,
     true},
};

// The machine of a layout; two register sets where the chip has a second.
sim::MachineBuilder machineOf(const Layout& layout, SmbusFault fault = SmbusFault::None)
{
    sim::SmbusSpec spec = smbustest::spec(layout.chip, layout.base, fault);
    if (std::string(layout.chip) == "mcp55") spec.second = sim::SmbusPortSpec{0x0C80, {}, {}};
    sim::MachineBuilder builder = presets::family10h(1);
    builder.smbus(spec);
    return builder;
}

bool accesses(const Ports& ports, const std::string& prefix)
{
    for (const auto& access : ports)
        if (access.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(SMBusTransaction, AByteReadThroughEachLayout)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.chip);
        System system(machineOf(layout));
        const auto smbus = system.create(layout.vendorId, layout.deviceId);
        ASSERT_NE(smbus, nullptr);
        system.clear();
        std::uint8_t value = 0;
        ASSERT_TRUE(smbus->readByte(0x50, 0x0C, value));
        EXPECT_EQ(value, kSpd[0x0C]);
        EXPECT_EQ(system.ports(), layout.readByte);
        EXPECT_EQ(system.sleeps(), layout.readByteWaits);
        EXPECT_EQ(smbus->getStatusText(), layout.okText);

        // Slave addresses have seven bits; a wider one touches nothing.
        system.clear();
        EXPECT_FALSE(smbus->readByte(0x80, 0, value));
        EXPECT_FALSE(smbus->writeWord(0xD0, 0, 0));
        EXPECT_EQ(system.ports(), Ports{});
    }
}

TEST(SMBusTransaction, WordsWritesAndWhatEachLayoutLacks)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.chip);
        System system(machineOf(layout));
        const auto smbus = system.create(layout.vendorId, layout.deviceId);
        ASSERT_NE(smbus, nullptr);

        // SMBus sends a word low byte first: bytes 16h and 17h of the EEPROM.
        std::uint16_t word = 0;
        system.clear();
        ASSERT_TRUE(smbus->readWord(0x50, 0x16, word));
        EXPECT_EQ(word, kSpd[0x16] | kSpd[0x17] << 8);
        char dataRead[32];
        std::snprintf(dataRead, sizeof dataRead, "r %04X 2 %04X", layout.dataPort, word);
        if (std::string(layout.chip) != "vask20") {  // the index interface reads the bytes one by one
            EXPECT_TRUE(accesses(system.ports(), dataRead)) << "the word at once";
        }

        ASSERT_TRUE(smbus->writeWord(0x50, 0x40, 0xBEEF));
        ASSERT_TRUE(smbus->writeByte(0x50, 0x42, 0x5A));
        std::uint8_t byte = 0;
        ASSERT_TRUE(smbus->readWord(0x50, 0x40, word));
        ASSERT_TRUE(smbus->readByte(0x50, 0x42, byte));
        EXPECT_EQ(word, 0xBEEF);
        EXPECT_EQ(byte, 0x5A);
        const auto& eeprom = system.controller(layout.base).segment().devices.at(0x50).contents();
        EXPECT_EQ(eeprom[0x40], 0xEF);
        EXPECT_EQ(eeprom[0x41], 0xBE);
        EXPECT_EQ(eeprom[0x42], 0x5A);

        // Send byte moves the EEPROM's pointer, receive byte reads there.
        system.clear();
        EXPECT_EQ(smbus->sendByte(0x50, 0x08), layout.sendReceive);
        EXPECT_EQ(smbus->receiveByte(0x50, byte), layout.sendReceive);
        if (layout.sendReceive) {
            EXPECT_EQ(byte, kSpd[0x08]);
        } else {
            EXPECT_EQ(system.ports(), Ports{}) << "an operation the controller lacks touches nothing";
        }

        // Only the south bridge has block transfers.
        if (std::string(layout.chip) == "hx10") continue;
        system.clear();
        std::uint8_t buffer[8] = {};
        std::uint32_t length = 8;
        EXPECT_FALSE(smbus->blockRead(0x50, 0, buffer, length));
        EXPECT_FALSE(smbus->blockWrite(0x50, 0, buffer, 8));
        EXPECT_FALSE(smbus->blockProcessCall(0x50, 0, buffer, 8, buffer, length));
        EXPECT_EQ(system.ports(), Ports{});
    }
}

// One controller per layout goes through the failures in turn, each left behind by the one
// before, as a controller in use would be.
TEST(SMBusTransaction, FailuresAnswerFalseWithTheLayoutsStatusText)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.chip);
        System system(machineOf(layout));
        const auto smbus = system.create(layout.vendorId, layout.deviceId);
        ASSERT_NE(smbus, nullptr);
        const struct {
            const char* what;
            SmbusFault fault;
            std::uint8_t address;
            const char* text;
            std::optional<unsigned> waits;
        } cases[] = {
            // First, while the status holds nothing: a busy controller with an error bit from
            // an earlier transfer gives up at once on some layouts.
            {"stuck busy", SmbusFault::StuckBusy, 0x50, layout.stuckText, layout.stuckWaits},
            {"missing device", SmbusFault::None, 0x51, layout.missingText, {}},
            {"device error", SmbusFault::DeviceError, 0x50, layout.deviceErrorText, {}},
            {"collision", SmbusFault::Collision, 0x50, layout.collisionText, {}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            system.controller(layout.base).setFault(c.fault);
            system.clear();
            std::uint8_t value = 0xEE;
            EXPECT_FALSE(smbus->readByte(c.address, 0x0C, value));
            EXPECT_EQ(value, 0xEE) << "nothing delivered";
            EXPECT_EQ(smbus->getStatusText(), c.text);
            EXPECT_FALSE(accesses(system.ports(), layout.dataAccess)) << "no data read before a success";
            if (c.waits) {
                EXPECT_EQ(system.sleeps(), *c.waits) << "a bounded wait";
            }
            // A write fails the same way, whatever the layout's write path.
            EXPECT_FALSE(smbus->writeByte(c.address, 0x0C, 0x11));
            EXPECT_EQ(smbus->getStatusText(), c.text);
        }
    }
}

// A transfer still running after the first wait is not a success: the poll goes on until the
// controller says done (here a bus ten times slower: 3.8 ms for a byte read).
TEST(SMBusTransaction, ASlowTransferIsWaitedForNotTakenAsDone)
{
    for (const Layout& layout : kLayouts) {
        if (std::string(layout.chip) == "mcp55") continue;  // looks twice at most, by design
        SCOPED_TRACE(layout.chip);
        System system(machineOf(layout));
        system.controller(layout.base).segment().kilohertz = 10;
        const auto smbus = system.create(layout.vendorId, layout.deviceId);
        ASSERT_NE(smbus, nullptr);
        std::uint8_t value = 0;
        system.clear();
        ASSERT_TRUE(smbus->readByte(0x50, 0x0D, value));
        EXPECT_EQ(value, kSpd[0x0D]);
        EXPECT_EQ(system.sleeps(), layout.readByteWaits + 3);
    }
}

class BlockTransfer : public ::testing::Test {
protected:
    BlockTransfer() : system(machineWith("hx10", 0x0B00)), smbus(system.create(0x1002, 0x4372))
    {
        system.clear();
    }
    System system;
    std::unique_ptr<SMBus> smbus;
};

// The EEPROM answers a block read with 32 bytes: a caller's buffer of 8 takes the first 8, the
// rest is read from the controller and dropped.
TEST_F(BlockTransfer, ABlockLongerThanTheBufferFillsItAndIsReadWhole)
{
    ASSERT_NE(smbus, nullptr);
    std::array<std::uint8_t, 10> buffer{};
    buffer.fill(0xEE);
    std::uint32_t length = 8;
    ASSERT_TRUE(smbus->blockRead(0x50, 0x04, buffer.data(), length));
    EXPECT_EQ(length, 8u);
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(buffer[i], kSpd[4 + i]) << i;
    EXPECT_EQ(buffer[8], 0xEE) << "nothing past the buffer";

    const Ports ports = system.ports();
    EXPECT_EQ(std::count(ports.begin(), ports.end(), "w 0B02 1 54"), 1) << "block protocol 14h and start";
    EXPECT_EQ(std::count(ports.begin(), ports.end(), "r 0B05 1 20"), 1) << "the count, 32";
    EXPECT_EQ(std::count_if(ports.begin(), ports.end(),
                            [](const PortAccess& a) { return a.rfind("r 0B07", 0) == 0; }),
              32);
    // 326 clocks at 100 kHz: four waits.
    EXPECT_EQ(system.sleeps(), 4u);
}

TEST_F(BlockTransfer, WholeBlocksAndTheirLimit)
{
    ASSERT_NE(smbus, nullptr);
    std::array<std::uint8_t, 40> buffer{};
    std::uint32_t length = 32;
    ASSERT_TRUE(smbus->blockRead(0x50, 0x00, buffer.data(), length));
    ASSERT_EQ(length, 32u);
    for (unsigned i = 0; i < 32; ++i) EXPECT_EQ(buffer[i], i < kSpd.size() ? kSpd[i] : 0xFF) << i;

    system.clear();
    length = 33;
    EXPECT_FALSE(smbus->blockRead(0x50, 0x00, buffer.data(), length));
    EXPECT_EQ(length, 33u);
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(smbus->blockWrite(0x50, 0x60, bytes, 33));
    EXPECT_EQ(system.ports(), Ports{}) << "more than 32 bytes fail before the controller is touched";

    ASSERT_TRUE(smbus->blockWrite(0x50, 0x60, bytes, 5));
    length = 5;
    ASSERT_TRUE(smbus->blockRead(0x50, 0x60, buffer.data(), length));
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 5),
              std::vector<std::uint8_t>({1, 2, 3, 4, 5}));

    length = 4;
    EXPECT_FALSE(smbus->blockRead(0x51, 0x00, buffer.data(), length)) << "nobody at 51h";
    EXPECT_EQ(smbus->getStatusText(), "DeviceErr. ");
}

// Status registers have more bits than some tables have texts; those bits get none.
TEST(SMBusStatusText, BitsBeyondTheTableHaveNoText)
{
    const char* const texts[] = {"A", "B", "C"};
    EXPECT_EQ(bitTexts(0xFFFFFFF5, texts), "A. C. ");
    EXPECT_EQ(bitTexts(0, texts), "");
}

}  // namespace
