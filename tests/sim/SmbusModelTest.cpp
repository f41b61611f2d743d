/*
 * Drives simulated SMBus controllers through raw port reads and writes and compares the status and
 * data they show. machineWith() builds a machine with one controller and one EEPROM, Ports gives
 * byte access to its ports and moves its time on, and kLayouts describes how each chip starts a
 * read and reports the result. The shared tests run the same steps over every layout, while the
 * later ones check behaviour of single chips. A transfer makes progress only through elapse(), so
 * each test starts it, lets time pass and then reads the status.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "sim/model/IoPorts.h"
#include "sim/profile/MachineBuilder.h"

// The simulated SMBus controllers driven register by register, as their descriptions say a
// driver does: these are the oracle the tool's controllers are checked against.
namespace sim {
namespace {

// The first bytes of a DDR2 module's SPD.
const std::vector<std::uint8_t> kSpd = {0x80, 0x08, 0x08, 0x0E, 0x0A, 0x60, 0x40, 0x00, 0x05, 0x30, 0x45,
                                        0x00, 0x82, 0x08, 0x00, 0x00, 0x0C, 0x04, 0x38, 0x01, 0x02, 0x00,
                                        0x07, 0x3D, 0x50, 0x50, 0x60, 0x3C, 0x1E, 0x3C, 0x2D, 0x01, 0x20,
                                        0x27, 0x10, 0x17, 0x3C, 0x1E, 0x1E, 0x00, 0x06, 0x3C, 0x7F, 0x80};

// Puts the controller at PCI 00:14.0 and a single EEPROM at address 0x50, so any other address on
// the bus goes unanswered. The fault applies to the main segment; without a revision the field
// stays empty for the builder to deal with.
Machine machineWith(const char* chip, std::uint16_t base, SmbusFault fault = SmbusFault::None,
                    std::optional<std::uint8_t> revision = std::nullopt)
{
    MachineBuilder builder;
    builder.processor(0, 0);
    SmbusSpec spec;
    spec.chip = chip;
    spec.address = {0, 0x14, 0};
    spec.revision = revision;
    spec.main.base = base;
    spec.main.eeproms = {{0x50, kSpd}};
    spec.main.fault = fault;
    builder.smbus(spec);
    return builder.build();
}

class Ports {
public:
    explicit Ports(Machine machine) : machine_(std::move(machine)), io_(machine_) {}
    std::uint8_t in(std::uint16_t port) { return static_cast<std::uint8_t>(io_.read(port, 1, false)); }
    void out(std::uint16_t port, std::uint8_t value) { io_.write(port, 1, value, false); }
    void elapse(std::uint64_t microseconds) { io_.elapse(microseconds); }
    Machine& machine() { return machine_; }

private:
    // Must stay ahead of io_: members are initialised in declaration order, and io_ is built from
    // this member, not from the constructor's moved-from parameter.
    Machine machine_;
    IoPorts io_;
};

// One layout driven through a byte-data read: how to start it, how to read its status (the
// busy register above the status where they are apart) and its data.
struct Layout {
    const char* chip;
    std::uint16_t base;
    // The address is the 7-bit bus address, which each layout shifts and completes for its own
    // register. The command is the offset of the byte in the EEPROM.
    std::function<void(Ports&, std::uint8_t address, std::uint8_t command)> startRead;
    // Where two registers are read, the status fills bits 7:0 and the busy register bits 15:8, so
    // one number can be compared for both.
    std::function<unsigned(Ports&)> status;
    std::function<std::uint8_t(Ports&)> data;
    // Expected status: running, done, not acknowledged, device error, collision, stuck busy.
    unsigned running, done, notAcknowledged, deviceError, collision, stuck;
};

// The index interface: command port 81h/80h, then index and value through the data port.
void indexWrite(Ports& p, std::uint16_t base, std::uint8_t index, std::uint8_t value)
{
    // Index and value go through the same port, so only their order tells them apart. The mode has
    // to be written first for each access.
    p.out(base + 4, 0x81);
    p.out(base, index);
    p.out(base, value);
}
std::uint8_t indexRead(Ports& p, std::uint16_t base, std::uint8_t index)
{
    p.out(base + 4, 0x80);
    p.out(base, index);
    return p.in(base);
}

const Layout kLayouts[] = {
    {"vask", 0x0B00,
     [](Ports& p, std::uint8_t address, std::uint8_t command) {
         // Bit 0 of the address register is the direction, with 1 for a read: 0x50 becomes 0xA1.
         p.out(0x0BE4, static_cast<std::uint8_t>(address << 1 | 1));
         p.out(0x0BE8, command);
         // Writing control starts the transfer, so address and command must already be in place.
         // The other layouts follow the same order.
         p.out(0x0BE2, 0x0A);  // byte data, start
     },
     [](Ports& p) { return unsigned{p.in(0x0BE0)} | unsigned{p.in(0x0BE1)} << 8; },
     [](Ports& p) { return p.in(0x0BE6); }, 0x0808, 0x0010, 0x0014, 0x0014, 0x0012, 0x0800},
    {"vask20", 0x0B20,
     [](Ports& p, std::uint8_t address, std::uint8_t command) {
         // The direction bit stays 0 here, so 0x50 becomes 0xA0; the protocol value 7, written
         // last, is what makes this a read.
         indexWrite(p, 0x0B20, 2, static_cast<std::uint8_t>(address << 1));
         indexWrite(p, 0x0B20, 3, command);
         indexWrite(p, 0x0B20, 0, 7);  // read byte
     },
     [](Ports& p) { return unsigned{indexRead(p, 0x0B20, 1)}; },
     [](Ports& p) { return indexRead(p, 0x0B20, 4); }, 0x00, 0x80, 0x90, 0x91, 0x9A, 0x1A},
    {"hx10", 0x0B00,
     [](Ports& p, std::uint8_t address, std::uint8_t command) {
         p.out(0x0B04, static_cast<std::uint8_t>(address << 1 | 1));
         p.out(0x0B03, command);
         // 0x48 is bit 6, the start, plus the value 2 shifted into bits 4:2.
         p.out(0x0B02, 0x48);  // byte data in bits 4:2, start
     },
     [](Ports& p) { return unsigned{p.in(0x0B00)}; }, [](Ports& p) { return p.in(0x0B05); }, 0x01, 0x02, 0x04,
     0x04, 0x08, 0x01},
    {"vt8237", 0x0400,
     [](Ports& p, std::uint8_t address, std::uint8_t command) {
         p.out(0x0404, static_cast<std::uint8_t>(address << 1 | 1));
         p.out(0x0403, command);
         p.out(0x0402, 0x48);  // byte data in bits 5:2, start
     },
     [](Ports& p) { return unsigned{p.in(0x0400)}; }, [](Ports& p) { return p.in(0x0405); }, 0x01, 0x02, 0x04,
     0x04, 0x08, 0x01},
    {"sis964", 0x0C00,
     [](Ports& p, std::uint8_t address, std::uint8_t command) {
         p.out(0x0CE4, static_cast<std::uint8_t>(address << 1 | 1));
         p.out(0x0CE5, command);
         // 0x12 is the start in bit 4 plus the value 2 in bits 2:0.
         p.out(0x0CE3, 0x12);  // byte data in bits 2:0, start bit 4
     },
     [](Ports& p) { return unsigned{p.in(0x0CE0)} | unsigned{p.in(0x0CE2)} << 8; },
     [](Ports& p) { return p.in(0x0CE8); }, 0x0100, 0x0009, 0x0003, 0x0003, 0x0005, 0x0100},
    {"mcp55", 0x0C40,
     [](Ports& p, std::uint8_t address, std::uint8_t command) {
         // The registers keep the order of vask20's indexes (protocol, status, address, command,
         // data at 0 to 4), but each has a port of its own.
         p.out(0x0C42, static_cast<std::uint8_t>(address << 1));
         p.out(0x0C43, command);
         p.out(0x0C40, 0x07);  // read byte
     },
     [](Ports& p) { return unsigned{p.in(0x0C41)}; }, [](Ports& p) { return p.in(0x0C44); }, 0x00, 0x80, 0x10,
     0x11, 0x1A, 0x1A},
};

TEST(SmbusModel, AByteReadRunsForItsBusTimeThenShowsTheEepromByte)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.chip);
        Ports p(machineWith(layout.chip, layout.base));
        layout.startRead(p, 0x50, 0x0C);
        EXPECT_EQ(layout.status(p), layout.running);
        // Address, command, address, data: 38 clocks at 100 kHz.
        p.elapse(379);
        EXPECT_EQ(layout.status(p), layout.running);
        // A clock lasts 10 microseconds at 100 kHz, so 38 clocks take 380. The status must still
        // show running at 379 and change on the next microsecond.
        p.elapse(1);
        EXPECT_EQ(layout.status(p), layout.done);
        EXPECT_EQ(layout.data(p), kSpd[0x0C]);
    }
}

TEST(SmbusModel, EachFailureEndsWithItsLayoutsStatus)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.chip);
        // The first case injects no fault: it addresses 0x51, where there is no device, to get a
        // missing acknowledge. The others address the real EEPROM and let the injected fault
        // decide the outcome.
        const struct {
            SmbusFault fault;
            std::uint8_t address;
            unsigned expected;
        } cases[] = {{SmbusFault::None, 0x51, layout.notAcknowledged},
                     {SmbusFault::DeviceError, 0x50, layout.deviceError},
                     {SmbusFault::Collision, 0x50, layout.collision},
                     {SmbusFault::StuckBusy, 0x50, layout.stuck}};
        for (const auto& c : cases) {
            // A new machine for each case keeps one failure's status bits out of the next. The
            // 1000 microseconds exceed the 380 of a full byte read, so a status that is still busy
            // means stuck and not slow.
            Ports p(machineWith(layout.chip, layout.base, c.fault));
            layout.startRead(p, c.address, 0);
            p.elapse(1000);
            EXPECT_EQ(layout.status(p), c.expected) << "fault " << static_cast<int>(c.fault);
        }
    }
}

TEST(SmbusModel, BlockReadCountsAndBlockIndexOfTheHostLayout)
{
    Ports p(machineWith("hx10", 0x0B00));
    p.out(0x0B04, 0xA1);
    p.out(0x0B03, 0x04);
    p.out(0x0B02, 0x54);  // block (5 in bits 4:2), start
    // Address, command, address, count and 32 bytes: 326 clocks.
    p.elapse(3259);
    EXPECT_EQ(p.in(0x0B00), 0x01);
    p.elapse(1);
    ASSERT_EQ(p.in(0x0B00), 0x02);
    // Has to come before the loop, because each read of 0x0B07 moves on to the next byte of the
    // block.
    p.in(0x0B02);  // reading control resets the block index
    ASSERT_EQ(p.in(0x0B05), 32);
    for (unsigned i = 0; i < 32; ++i) {
        // The block starts at the command, 4, so the offsets run from 4 to 35 and stay inside the
        // 44 bytes of kSpd. The 0xFF matters only if that table is shortened.
        const std::size_t at = 4 + i;
        EXPECT_EQ(p.in(0x0B07), at < kSpd.size() ? kSpd[at] : 0xFF) << "byte " << i;
    }
}

TEST(SmbusModel, WritesReachTheEepromAndStatusBitsClearWhenWrittenWithOne)
{
    Ports p(machineWith("vt8237", 0x0400));
    p.out(0x0404, 0xA0);  // 50h, write
    p.out(0x0403, 0x30);
    // The word 0x1234 goes out low byte first: 0x34 in the first data register and 0x12 in the
    // second.
    p.out(0x0405, 0x34);
    p.out(0x0406, 0x12);
    p.out(0x0402, 0x4C);  // word data, start
    p.elapse(1000);
    EXPECT_EQ(p.in(0x0400), 0x02);
    // 0x1E has bits 4:1 set, which covers the done bit 0x02, so the status drops to zero.
    p.out(0x0400, 0x1E);
    EXPECT_EQ(p.in(0x0400), 0x00);

    // Only the address register changes, now with the read bit. The command register still holds
    // 0x30, so the read returns to the offset just written.
    p.out(0x0404, 0xA1);
    p.out(0x0402, 0x4C);
    p.elapse(1000);
    EXPECT_EQ(p.in(0x0405), 0x34);
    EXPECT_EQ(p.in(0x0406), 0x12);
}

TEST(SmbusModel, ACopiedMachineKeepsItsOwnControllerState)
{
    Ports original(machineWith("mcp55", 0x0C40));
    // machine() returns a reference, so this constructs a copy. If controller state were shared,
    // the transfer run on the copy would show 0x80 in the original too.
    Ports copy(original.machine());
    copy.out(0x0C42, 0xA0);
    copy.out(0x0C40, 0x07);
    copy.elapse(1000);
    EXPECT_EQ(copy.in(0x0C41), 0x80);
    EXPECT_EQ(original.in(0x0C41), 0x00);
}

TEST(SmbusModel, LaterHubGenerationsKeepTheirBasesInPowerManagementRegisters)
{
    MachineBuilder builder;
    builder.processor(0, 0);
    SmbusSpec spec{"hx20", {0, 0x14, 0}, 0x40, {0x0B00, {}, SmbusFault::None}, SmbusPortSpec{0x0B20, {}, {}}};
    builder.smbus(spec);
    Ports p(builder.build());
    // The index goes to 0x0CD6 and the selected register is then read at 0x0CD7, so the write has
    // to come first.
    const auto pm = [&](std::uint8_t index) {
        p.out(0x0CD6, index);
        return p.in(0x0CD7);
    };
    EXPECT_EQ(pm(0x2C), 0x01);  // base 0B00h, bit 0 the enable
    EXPECT_EQ(pm(0x2D), 0x0B);
    // The second port follows the same pattern: 0x0B20 with enable bit 0 gives 0x21 in the low
    // byte and 0x0B in the high byte.
    EXPECT_EQ(pm(0x28), 0x21);
    EXPECT_EQ(pm(0x29), 0x0B);
    const PciConfigSpace& config = p.machine().pci.at({0, 0x14, 0});
    // Offset 0x08 is the PCI revision ID, which must carry the 0x40 given in the spec.
    EXPECT_EQ(config[0x08], 0x40);
    EXPECT_EQ(config[0x90], 0x00) << "no base in configuration space";
    EXPECT_EQ(config[0x58], 0x00);
}

}  // namespace
}  // namespace sim
