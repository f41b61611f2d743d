/*
 * Checks ToolsInterface against a simulated four-processor machine: the bytes each call sends, how
 * replies are decoded and how failures reach the caller. The Channel fixture opens a channel and
 * clears the recorded trace, so a test sees only its own requests; NoDriver covers a machine whose
 * driver is absent. Tests call the channel, then compare the recorded requests or the machine's
 * memory with what they expect, while hooks on the simulator alter replies or force errors. Two
 * outcomes are kept apart throughout: whether the request went through, given by the return value
 * and systemError, and what the driver said about it, given by driverStatus.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "base/LittleEndian.h"
#include "hw/SimFixture.h"
#include "hw/tools_interface.h"

using base::loadLittle;
using base::storeLittle;
using support::Bytes;
using support::codeText;

namespace {

// Request code of the block read, shared by the tests that pick out its replies or make it fail.
constexpr std::uint32_t kReadMemory = 0xFFF0281C;

// The channel belongs to the derived class, so it is destroyed, and its device closed, before the
// simulated machine in the base goes away.
class Channel : public hwtest::SimTest {
protected:
    Channel()
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // open is recorded and the test body still runs.
        EXPECT_TRUE(channel.open());
        // Drops the record of the open above; tests that count trace lines rely on starting from
        // an empty list.
        clearRecords();
    }
    ToolsInterface channel;
};

sim::Machine withoutDriver()
{
    sim::Machine machine = hwtest::fourProcessors();
    machine.driverPresent = false;
    return machine;
}

// Derives from SimTest and not from Channel, whose constructor expects the open to succeed.
class NoDriver : public hwtest::SimTest {
protected:
    NoDriver() : SimTest(withoutDriver()) {}
};

TEST_F(NoDriver, OpenFailsAndRequestsNeverReachTheDriver)
{
    ToolsInterface channel;
    // Filled with nonzero values and true, so the zero code and the false success checked below
    // can only have been written by open.
    RequestResult result{7, 7, 7, true};
    EXPECT_FALSE(channel.open(&result));
    EXPECT_EQ(result.controlCode, 0u);
    EXPECT_EQ(result.systemError, static_cast<std::uint32_t>(ENOENT));
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(channel.isOpen());

    // When the implicit open fails, the output keeps its old value. This differs from an MSR read
    // that was sent and failed, which zeroes both halves.
    std::uint32_t value = 0x5A5A5A5A;
    result = {};
    EXPECT_FALSE(channel.readPort(0x80, 1, value, &result));
    EXPECT_EQ(value, 0x5A5A5A5Au);
    EXPECT_EQ(result.controlCode, 0u);  // the open failed, not the request
    EXPECT_EQ(result.systemError, static_cast<std::uint32_t>(ENOENT));
    EXPECT_TRUE(requests().empty());
}

TEST_F(Channel, RequestOnAClosedChannelOpensSendsAndClosesAgain)
{
    // A second channel beside the fixture's open one. The three trace lines are all its own, since
    // the fixture's open was cleared.
    ToolsInterface closed;
    ASSERT_FALSE(closed.isOpen());
    std::uint32_t low = 0, high = 0;
    RequestResult result;
    EXPECT_TRUE(closed.readMsr(0xC0010015, 0, 0, low, high, &result));
    // Processor 0 answers: its MSR holds 0x1111000000000000 + 0x2222, which splits into a high
    // half of 0x11110000 and a low half of 0x2222.
    EXPECT_EQ(high, 0x11110000u);
    EXPECT_EQ(low, 0x2222u);
    EXPECT_EQ(result.controlCode, 0xFFF02804u);
    EXPECT_TRUE(result.success);

    const auto lines = trace();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].code, "open");
    EXPECT_EQ(lines[1].code, "0xFFF02804");
    EXPECT_EQ(lines[2].code, "close");
    EXPECT_FALSE(closed.isOpen());
}

TEST_F(Channel, DestructionClosesTheDevice)
{
    // The fixture's channel is already open, so the count is compared with this starting value and
    // not with zero.
    const unsigned before = sim_.openHandleCount();
    {
        ToolsInterface other;
        ASSERT_TRUE(other.open());
        EXPECT_EQ(sim_.openHandleCount(), before + 1);
    }
    EXPECT_EQ(sim_.openHandleCount(), before);
}

// Each request as the driver receives it: code and input bytes, sizes included.
TEST_F(Channel, RequestsCarryTheCatalogueLayouts)
{
    // Targets for the outputs of the calls below. The lambdas capture them by reference and
    // several cases share one; their values are not checked in this test.
    std::uint32_t u32 = 0, v32 = 0;
    std::uint8_t u8 = 0;
    std::uint64_t a = 0, b = 0;
    std::array<std::uint8_t, 3> three{};
    ToolsInterface::Record46 record{1, 2, 3, 4, 5, 6};
    MappingRecord reply;
    struct Case {
        const char* what;
        std::function<void()> send;
        std::uint32_t code;
        Bytes in;
    };
    // Fields are little-endian, so MSR 0xC0010015 goes out as 15 00 01 C0. Written values are cut
    // to the access width: 0x1234AB to a port with width 1 becomes AB 00 00 00, and 0xABCD1234 to
    // configuration space with width 2 becomes 34 12 00 00. The two extra arguments of the MSR
    // read change places on the way: 0x22222222 lands at offset 12 and 0x11111111 at 16. The
    // mapping request is 33 bytes long, with its flag in the last byte.
    const std::vector<Case> cases = {
        {"MSR read",
         [&] { channel.readMsr(0xC0010015, 0x11111111, 0x22222222, u32, v32); },
         0xFFF02804,
         {0x15, 0x00, 0x01, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0x22, 0x22, 0x22, 0x22, 0x11, 0x11, 0x11, 0x11}},
        {"MSR write",
         [&] { channel.writeMsr(0xC0010015, 0, 0, 0x0123456789ABCDEFull); },
         0xFFF02808,
         {0x15, 0x00, 0x01, 0xC0, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"port read", [&] { channel.readPort(0x80, 2, u32); }, 0xFFF02814, {0x80, 0, 2, 0, 0, 0, 0, 0}},
        {"port write",
         [&] { channel.writePort(0x80, 1, 0x1234AB); },
         0xFFF02818,
         {0x80, 0, 1, 0, 0xAB, 0, 0, 0}},
        {"configuration read",
         [&] { channel.readPciConfig(0, 0x18, 3, 0xE8, 4, u32); },
         0xFFF0282C,
         {0, 0x18, 3, 4, 0xE8, 0, 0, 0, 0, 0}},
        {"configuration write",
         [&] { channel.writePciConfig(1, 2, 3, 0x41, 2, 0xABCD1234); },
         0xFFF02830,
         {1, 2, 3, 2, 0x41, 0, 0x34, 0x12, 0, 0}},
        {"extended configuration read",
         [&] { channel.readPciConfigExt(0, 0, 0x18, 3, 0x1E0, 4, u32); },
         0xFFF02890,
         {0, 0, 0x18, 3, 4, 0, 0xE0, 0x01, 0, 0, 0, 0}},
        {"extended configuration write",
         [&] { channel.writePciConfigExt(2, 1, 0x18, 4, 0x104, 1, 0x1FF); },
         0xFFF02894,
         {2, 1, 0x18, 4, 1, 0, 0x04, 0x01, 0xFF, 0, 0, 0}},
        {"APIC read", [&] { channel.readApic(0x20, u8, u32); }, 0xFFF02880, {0x20, 0, 0, 0, 0, 0, 0, 0}},
        {"APIC write", [&] { channel.writeApic(0x80, 0x10); }, 0xFFF02884, {0x80, 0, 0, 0, 0x10, 0, 0, 0}},
        {"mapping",
         [&] { channel.mapPhysical(0x1'FED00000ull, 4, true, reply); },
         0xFFF028A4,
         {0, 0, 0xD0, 0xFE, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"unmapping by handle",
         [&] { channel.unmapPhysical(MappingRecord::forHandle(0x0102030405060708ull)); },
         0xFFF028A8,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Requests no accessor sends: one of each layout.
        {"A0A",
         [&] { channel.requestA0A(0x1234, 0x5678, three); },
         0xFFF02828,
         {0x34, 0x12, 0x78, 0x56, 0, 0, 0, 0}},
        {"A0D",
         [&] {
             // The five bytes open a 22-byte record and byte 5 stays zero. The two 64-bit places
             // at offsets 6 and 14 go out as zero and are where the results are read from in the
             // reply.
             channel.requestA0D({1, 2, 3, 4, 5}, a, b);
         },
         0xFFF02834,
         {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"A0E", [&] { channel.requestA0E(0x0102030405060708ull); }, 0xFFF02838, {0, 0, 0, 0, 0, 0, 8, 7,
                                                                                 6, 5, 4, 3, 2, 1, 0, 0,
                                                                                 0, 0, 0, 0, 0, 0}},
        {"A11", [&] { channel.requestA11(0x0102, 0x0304, 0x0506); }, 0xFFF02844, {2, 1, 4, 3, 6, 5}},
        {"A12", [&] { channel.requestA12(1, 2, u8); }, 0xFFF02848, {1, 2, 0}},
        {"A13", [&] { channel.requestA13(1, 2, 3); }, 0xFFF0284C, {1, 2, 3}},
        {"A14", [&] { channel.requestA14(9, u8); }, 0xFFF02850, {9, 0}},
        {"A15", [&] { channel.requestA15(1, 2); }, 0xFFF02854, {1, 2}},
        {"A16", [&] { channel.requestA16(7); }, 0xFFF02858, {7}},
        {"A17", [&] { channel.requestA17(0x0102030405060708ull, a); }, 0xFFF0285C, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"A18", [&] { channel.requestA18(0x0102, a); }, 0xFFF02860, {0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0}},
        {"A19",
         [&] { channel.requestA19(0x0102030405060708ull, 0x0A0B, 0x0C, 0x0D); },
         0xFFF02864,
         {8, 7, 6, 5, 4, 3, 2, 1, 0x0B, 0x0A, 0x0C, 0x0D}},
        {"A1A", [&] { channel.requestA1A(record); }, 0xFFF02868, {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0,
                                                                  0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,
                                                                  4, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0,
                                                                  0, 0, 0, 0, 6, 0, 0, 0, 0, 0}},
        {"A1B",
         [&] { channel.requestA1B(0x0102030405060708ull); },
         0xFFF0286C,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0}},
        {"A22",
         [&] {
             // The record is built with its flag set, yet only 32 bytes go out: the 33rd byte,
             // which carries the flag in the mapping request above, is not part of this layout.
             MappingRecord m = MappingRecord::request(0x1000, 4, true);
             channel.requestA22(m);
         },
         0xFFF02888,
         {0, 0x10, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the requests of earlier cases would still be in the list, and the count of
        // one would fail from the second case on.
        clearRecords();
        c.send();
        const auto lines = requests();
        // Stops the whole test and not just this case, because the checks after it index the first
        // line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].code, codeText(c.code));
        EXPECT_EQ(lines[0].in, c.in);
        EXPECT_TRUE(lines[0].ok);
    }
}

// Pins the field offsets of the search request, the largest one sent in these tests.
TEST_F(Channel, SearchRequestLayout)
{
    // The array also holds a terminating zero, so the length is passed as 8 and not taken from
    // sizeof.
    const char pattern[] = "RSD PTR ";
    std::uint64_t match = 1;
    std::uint8_t found[20];
    channel.searchPhysical(0x000E0000, 0x20000, pattern, 8, 16, match, found, sizeof found);
    const auto lines = requests();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].code, "0xFFF02824");
    const Bytes& in = lines[0].in;
    // The size is fixed whatever the arguments: 34 bytes before the pattern, 256 for the longest
    // pattern and 8192 for the largest copy, 8482 together.
    ASSERT_EQ(in.size(), 8482u);
    EXPECT_EQ(loadLittle<std::uint64_t>(in.data(), 0), 0x000E0000u);
    EXPECT_EQ(loadLittle<std::uint32_t>(in.data(), 16), 0x20000u);
    EXPECT_EQ(loadLittle<std::uint32_t>(in.data(), 20), 16u);
    EXPECT_EQ(loadLittle<std::uint32_t>(in.data(), 24), 8u);
    EXPECT_EQ(loadLittle<std::uint32_t>(in.data(), 28), 20u);
    // The pattern starts at offset 34, not at a multiple of four, so the structure must be packed.
    EXPECT_EQ(std::memcmp(in.data() + 34, pattern, 8), 0);
}

// The requests no accessor sends still go out with their code and sizes; the simulated driver
// refuses a request whose sizes are not the catalogue's.
TEST_F(Channel, RequestsNoAccessorSendsHaveTheirCodesAndSizes)
{
    std::uint32_t u32 = 0;
    std::uint64_t a = 0, b = 0;
    std::uint8_t x = 0, y = 0;
    std::array<std::uint8_t, 3> three{};
    std::array<std::uint8_t, 120> big{};
    ToolsInterface::Record46 record;
    MappingRecord mapping;
    std::uint8_t buffer[16] = {};
    const std::uint8_t input[8] = {};
    struct Case {
        std::uint32_t code;
        std::function<bool()> send;
        // Expected sizes in bytes of the input sent and of the output recorded.
        std::size_t in, out;
    };
    // Input and output sizes differ for A00 (0 and 4), A14 (2 and 8), A16 (1 and 0) and A31 (8 and
    // 120); in the other cases they are equal, and zero for the requests that carry no data.
    const std::vector<Case> cases = {
        {0xFFF02800, [&] { return channel.requestA00(u32); }, 0, 4},
        {0xFFF0280C, [&] { return channel.requestA03(); }, 0, 0},
        {0xFFF02810, [&] { return channel.requestA04(); }, 0, 0},
        {0xFFF02828, [&] { return channel.requestA0A(1, 2, three); }, 8, 8},
        {0xFFF02834,
         [&] {
             return channel.requestA0D({1, 2, 3, 4, 5}, a, b);
         },
         22, 22},
        {0xFFF02838, [&] { return channel.requestA0E(7); }, 22, 22},
        {0xFFF0283C,
         [&] {
             // Same arguments and sizes as A0D; the request code is what tells the two apart.
             return channel.requestA0F({1, 2, 3, 4, 5}, a, b);
         },
         22, 22},
        {0xFFF02840, [&] { return channel.requestA10(7); }, 22, 22},
        {0xFFF02844, [&] { return channel.requestA11(1, 2, 3); }, 6, 6},
        {0xFFF02848, [&] { return channel.requestA12(1, 2, x); }, 3, 3},
        {0xFFF0284C, [&] { return channel.requestA13(1, 2, 3); }, 3, 3},
        {0xFFF02850, [&] { return channel.requestA14(1, x); }, 2, 8},
        {0xFFF02854, [&] { return channel.requestA15(1, 2); }, 2, 2},
        {0xFFF02858, [&] { return channel.requestA16(1); }, 1, 0},
        {0xFFF0285C, [&] { return channel.requestA17(1, a); }, 8, 8},
        {0xFFF02860, [&] { return channel.requestA18(1, a); }, 12, 12},
        {0xFFF02864, [&] { return channel.requestA19(1, 2, 3, 4); }, 12, 12},
        {0xFFF02868, [&] { return channel.requestA1A(record); }, 46, 46},
        {0xFFF0286C, [&] { return channel.requestA1B(9); }, 46, 46},
        {0xFFF02870, [&] { return channel.requestA1C(1, a); }, 12, 12},
        {0xFFF02874, [&] { return channel.requestA1D(1, 2, 3, 4); }, 12, 12},
        {0xFFF0287C, [&] { return channel.requestA1F(); }, 0, 0},
        {0xFFF02888, [&] { return channel.requestA22(mapping); }, 32, 32},
        {0xFFF0288C, [&] { return channel.requestA23(mapping); }, 32, 32},
        {0xFFF02898, [&] { return channel.requestA26(x, y); }, 12, 12},
        {0xFFF0289C, [&] { return channel.requestA27(record); }, 46, 46},
        {0xFFF028A0, [&] { return channel.requestA28(9); }, 46, 46},
        {0xFFF028C0, [&] { return channel.requestA30(buffer, sizeof buffer); }, 16, 16},
        {0xFFF028C4, [&] { return channel.requestA31(input, sizeof input, big); }, 8, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(codeText(c.code));
        clearRecords();
        // The return value matters here as well: the sizes were accepted, not merely recorded.
        EXPECT_TRUE(c.send());
        const auto lines = requests();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].code, codeText(c.code));
        EXPECT_EQ(lines[0].in.size(), c.in);
        EXPECT_EQ(lines[0].out.size(), c.out);
    }
}

// Outputs of the requests no accessor sends are taken from their places in the reply, which
// here carries 1, 2, 3, ... in its bytes.
TEST_F(Channel, RequestsNoAccessorSendsDecodeTheirReplies)
{
    // The byte at offset i holds i + 1, so an expected value shows where it was taken from:
    // 0x04030201 comes from offsets 0 to 3. The largest reply used here is 46 bytes, so no value
    // wraps or repeats.
    sim_.rewriteReplies([](std::uint32_t, void* out, std::uint32_t outSize) {
        for (std::uint32_t i = 0; i < outSize; ++i)
            static_cast<std::uint8_t*>(out)[i] = static_cast<std::uint8_t>(i + 1);
    });
    std::uint32_t u32 = 0;
    std::uint64_t a = 0, b = 0;
    std::uint8_t x = 0, y = 0;
    std::array<std::uint8_t, 3> three{};
    ToolsInterface::Record46 record;
    struct Case {
        const char* what;
        std::function<bool()> send;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"A00", [&] { return channel.requestA00(u32); }, [&] { EXPECT_EQ(u32, 0x04030201u); }},
        {"A0A", [&] { return channel.requestA0A(0, 0, three); },
         [&] {
             // The bytes 5, 6, 7 mean that the three results lie at offsets 4 to 6, after the two
             // 16-bit arguments.
             EXPECT_EQ(three, (std::array<std::uint8_t, 3>{5, 6, 7}));
         }},
        {"A0D", [&] { return channel.requestA0D({}, a, b); },
         [&] {
             // The lowest byte gives the offset: 0x07 puts the first result at 6, and 0x0F puts
             // the second at 14, directly behind it.
             EXPECT_EQ(a, 0x0E0D0C0B0A090807ull);
             EXPECT_EQ(b, 0x161514131211100Full);
         }},
        {"A12", [&] { return channel.requestA12(0, 0, x); }, [&] { EXPECT_EQ(x, 3u); }},
        {"A14", [&] { return channel.requestA14(0, x); }, [&] { EXPECT_EQ(x, 2u); }},
        {"A17", [&] { return channel.requestA17(0, a); }, [&] { EXPECT_EQ(a, 0x0807060504030201ull); }},
        {"A18", [&] { return channel.requestA18(0, a); }, [&] { EXPECT_EQ(a, 0x0807060504030201ull); }},
        {"A1A", [&] { return channel.requestA1A(record); },
         [&] {
             // The numbers in the field names are byte offsets: value16 starts with 0x11, which is
             // 16 + 1. The last field takes four bytes, 40 to 43, so the final two bytes of the 46
             // are not in it.
             EXPECT_EQ(record.value16, 0x1817161514131211ull);
             EXPECT_EQ(record.value24, 0x201F1E1D1C1B1A19ull);
             EXPECT_EQ(record.value32, 0x2827262524232221ull);
             EXPECT_EQ(record.value40, 0x2C2B2A29u);
         }},
        {"A26", [&] { return channel.requestA26(x, y); },
         [&] {
             EXPECT_EQ(x, 1u);
             EXPECT_EQ(y, 2u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check reads variables that this call fills, so it makes sense only after a success.
        ASSERT_TRUE(c.send());
        c.check();
    }
}

TEST_F(Channel, ReadsAreDecodedFromTheReply)
{
    // Four single bytes in ascending order, read below at several offsets and widths. All four
    // give 0x12345678, two from 0xE9 give 0x3456, and one from 0xEB gives 0x12.
    sim_.machine().pci[{0, 0x18, 3}][0xE8] = 0x78;
    sim_.machine().pci[{0, 0x18, 3}][0xE9] = 0x56;
    sim_.machine().pci[{0, 0x18, 3}][0xEA] = 0x34;
    sim_.machine().pci[{0, 0x18, 3}][0xEB] = 0x12;
    std::uint32_t value = 0;
    EXPECT_TRUE(channel.readPciConfig(0, 0x18, 3, 0xE8, 4, value));
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_TRUE(channel.readPciConfig(0, 0x18, 3, 0xE9, 2, value));
    // The variable still held 0x12345678, so this also shows that a narrow read clears the upper
    // bits.
    EXPECT_EQ(value, 0x3456u);
    EXPECT_TRUE(channel.readPciConfigExt(0, 0, 0x18, 3, 0xEB, 1, value));
    EXPECT_EQ(value, 0x12u);

    // A nonzero start shows that the extra byte is taken from the reply and not left as it was.
    std::uint8_t extra = 0xEE;
    EXPECT_TRUE(channel.readApic(0x20, extra, value));
    EXPECT_EQ(value, 0u);  // processor 0's APIC ID register
    EXPECT_EQ(extra, 0u);
}

TEST_F(Channel, FailingMsrReadGivesZeroInBothHalves)
{
    sim_.driver().failMsr(0xC0010015);
    // Nonzero starting values, so that the zeros below must come from the failed read. A caller
    // that ignores the return value then sees zero and not stale data.
    std::uint32_t low = 0xDEAD, high = 0xBEEF;
    RequestResult result;
    EXPECT_FALSE(channel.readMsr(0xC0010015, 0, 0, low, high, &result));
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(result.controlCode, 0xFFF02804u);
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.systemError, 0u);
}

TEST_F(Channel, DriverStatusReachesTheCaller)
{
    // The request itself still completes; only the status inside its reply changes. Hence the call
    // returns true, and a caller that needs the data must look at driverStatus too.
    sim_.driver().setDriverStatus(0xFFF0282C, 3);
    std::uint32_t value = 0;
    RequestResult result;
    EXPECT_TRUE(channel.readPciConfig(0, 0x18, 3, 0, 4, value, &result));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.driverStatus, 3u);
    EXPECT_EQ(result.controlCode, 0xFFF0282Cu);
}

// Test data in which neighbouring bytes differ: 1, 8, 15 and so on, wrapping at 256. The sequence
// repeats after 256 bytes, so it reveals a shift within a block, while whole blocks are told apart
// by the addresses in their requests.
Bytes counting(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

TEST_F(Channel, PhysicalReadGoesIn256ByteRequests)
{
    const std::uint64_t a = 0x000F0000;
    const Bytes data = counting(600);
    sim_.machine().memory.write(a, data.data(), data.size());
    Bytes read(600);
    EXPECT_TRUE(channel.readPhysical(a, 600, read.data()));
    EXPECT_EQ(read, data);

    const auto lines = requests();
    ASSERT_EQ(lines.size(), 3u);
    // 600 bytes split into 256, 256 and 88, each request starting where the one before it ended.
    const std::uint64_t addresses[] = {a, a + 256, a + 512};
    const std::uint16_t lengths[] = {256, 256, 88};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].code, codeText(kReadMemory));
        // The input is 12 bytes of header and a 256-byte data area, even for the last request,
        // which asks for only 88 bytes.
        ASSERT_EQ(lines[i].in.size(), 268u);
        EXPECT_EQ(loadLittle<std::uint64_t>(lines[i].in.data(), 0), addresses[i]);
        EXPECT_EQ(loadLittle<std::uint16_t>(lines[i].in.data(), 8), lengths[i]);
    }
}

TEST_F(Channel, PhysicalAddressCarriesIntoTheHighHalf)
{
    // The second block starts at 0xFFFFFF80 + 0x100 = 0x100000080. Adding to the low 32 bits alone
    // would wrap and read from address 0x80.
    Bytes read(300);
    EXPECT_TRUE(channel.readPhysical(0xFFFFFF80ull, 300, read.data()));
    const auto lines = requests();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(loadLittle<std::uint64_t>(lines[1].in.data(), 0), 0x1'00000080ull);
}

TEST_F(Channel, PhysicalWriteLandsInMemory)
{
    const Bytes data = counting(300);
    EXPECT_TRUE(channel.writePhysical(0x00100010, 300, data.data()));
    const auto lines = requests();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].code, "0xFFF02820");
    // The data follows the 12-byte header, and the first request carries a full 256 bytes of the
    // 300; the second takes the other 44.
    EXPECT_EQ(Bytes(lines[0].in.begin() + 12, lines[0].in.end()), Bytes(data.begin(), data.begin() + 256));
    Bytes back(300);
    // Memory is read directly from the machine, so this check does not depend on readPhysical.
    sim_.machine().memory.read(0x00100010, back.data(), back.size());
    EXPECT_EQ(back, data);
}

TEST_F(Channel, ZeroLengthBlockSendsNothing)
{
    // With a length of zero the null buffer is never touched, and doing nothing counts as success.
    EXPECT_TRUE(channel.readPhysical(0x1000, 0, nullptr));
    EXPECT_TRUE(requests().empty());
}

TEST_F(Channel, PhysicalReadStopsAtTheFirstFailedRequest)
{
    // The error applies to every block read, so a loop that carried on would record three requests
    // where one is expected.
    sim_.driver().failRequest(kReadMemory, EIO);
    Bytes read(600);
    RequestResult result;
    EXPECT_FALSE(channel.readPhysical(0x1000, 600, read.data(), &result));
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_EQ(result.systemError, static_cast<std::uint32_t>(EIO));
}

// A block the driver refused ends the read there: its bytes are not copied, nothing after it
// is asked for, and its status reaches the caller, so a later good block cannot hide it.
TEST_F(Channel, PhysicalReadStopsAtABlockWithADriverStatus)
{
    int blocks = 0;
    sim_.rewriteReplies([&](std::uint32_t code, void* out, std::uint32_t) {
        // Offset 10 of a block reply holds the driver status. Only the second block gets one, so
        // the first is copied as usual.
        if (code == kReadMemory && ++blocks == 2) storeLittle<std::uint16_t>(out, 10, 5);
    });
    // The filler 0xEE marks the bytes that the read never wrote.
    Bytes read(600, 0xEE);
    RequestResult result;
    EXPECT_TRUE(channel.readPhysical(0x1000, 600, read.data(), &result));  // the request went through
    EXPECT_EQ(result.driverStatus, 5u);
    EXPECT_EQ(result.controlCode, kReadMemory);
    EXPECT_EQ(requests().size(), 2u);
    // Byte 255 is the last of the good block, zero because nothing was stored at that address;
    // byte 256 is the first of the refused block and keeps its filler.
    EXPECT_EQ(read[255], 0u);
    EXPECT_EQ(read[256], 0xEEu);
}

// A block reply whose length field is zero would never finish; one larger than asked would
// overrun the caller's buffer. Both are failed requests.
TEST_F(Channel, BlockReplyWithImpossibleLengthIsAFailure)
{
    // Zero, one more than the 256 asked for, and the largest value the 16-bit field can hold.
    for (std::uint16_t bogus : {std::uint16_t{0}, std::uint16_t{257}, std::uint16_t{0xFFFF}}) {
        SCOPED_TRACE(bogus);
        clearRecords();
        // The value is captured by copy because the simulator keeps the hook after this pass of
        // the loop has ended.
        sim_.rewriteReplies([bogus](std::uint32_t code, void* out, std::uint32_t) {
            if (code == kReadMemory) storeLittle<std::uint16_t>(out, 8, bogus);
        });
        auto read = std::make_unique<std::uint8_t[]>(256);  // exactly what was asked: ASan sees overruns
        RequestResult result;
        EXPECT_FALSE(channel.readPhysical(0x1000, 256, read.get(), &result));
        EXPECT_FALSE(result.success);
        EXPECT_NE(result.systemError, 0u);
        EXPECT_EQ(requests().size(), 1u);
    }
}

// Should a driver move less than asked, the next request starts where the data stopped.
TEST_F(Channel, ShortBlockReplyKeepsAddressAndDataInStep)
{
    const Bytes data = counting(300);
    sim_.machine().memory.write(0x2000, data.data(), data.size());
    bool shortened = false;
    sim_.rewriteReplies([&](std::uint32_t code, void* out, std::uint32_t) {
        // Only the first reply is shortened, from 256 to 100 bytes. The second request then starts
        // at 0x2064 and fetches the remaining 200, so two requests are enough.
        if (code == kReadMemory && !shortened) {
            storeLittle<std::uint16_t>(out, 8, 100);
            shortened = true;
        }
    });
    Bytes read(300);
    EXPECT_TRUE(channel.readPhysical(0x2000, 300, read.data()));
    EXPECT_EQ(read, data);
    const auto lines = requests();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(loadLittle<std::uint64_t>(lines[1].in.data(), 0), 0x2000u + 100);
}

TEST_F(Channel, SearchFindsThePatternAndCopiesFromTheMatch)
{
    // The hex escape ends after 42 because X is not a hexadecimal digit. The 20 bytes stored at
    // 0x000F0010 are the same number that the search copies from the match.
    const char signature[] = "RSD PTR \x42XXXXXXXXXXXYZ";
    sim_.machine().memory.write(0x000F0010, signature, 20);
    std::uint64_t match = 0;
    std::uint8_t found[20] = {};
    RequestResult result;
    EXPECT_TRUE(channel.searchPhysical(0x000E0000, 0x20000, "RSD PTR ", 8, 16, match, found, 20, &result));
    EXPECT_EQ(result.driverStatus, 0u);
    EXPECT_EQ(match, 0x000F0010u);
    EXPECT_EQ(std::memcmp(found, signature, 20), 0);

    // Not found: the request went through, the status says so, the match address stays zero.
    match = 5;
    // The first search covered 0xE0000 up to 0x100000. This one starts right at that end, so the
    // stored signature lies outside it.
    EXPECT_TRUE(channel.searchPhysical(0x00100000, 0x1000, "RSD PTR ", 8, 16, match, found, 20, &result));
    EXPECT_NE(result.driverStatus, 0u);
    EXPECT_EQ(match, 0u);
}

TEST_F(Channel, OversizedSearchIsRefusedBeforeSending)
{
    // Both buffers are larger than the lengths tried below, so a refusal must come from the limits
    // and not from running past the test's own memory.
    const Bytes pattern(300, 'A');
    std::vector<std::uint8_t> found(9000);
    struct Case {
        const char* what;
        std::uint32_t patternLength, copyCount;
    };
    for (const Case& c : {Case{"pattern of 257 bytes", 257, 20}, Case{"copy count of 8193", 8, 8193}}) {
        SCOPED_TRACE(c.what);
        std::uint64_t match = 7;
        RequestResult result;
        EXPECT_FALSE(channel.searchPhysical(0, 0x1000, pattern.data(), c.patternLength, 16, match,
                                            found.data(), c.copyCount, &result));
        EXPECT_FALSE(result.success);
        // The match address is zeroed even though nothing was sent, so the old 7 cannot pass for a
        // result.
        EXPECT_EQ(match, 0u);
    }
    // Must come before the call below, which does send a request.
    EXPECT_TRUE(requests().empty());
    // The limits themselves are allowed.
    std::uint64_t match = 0;
    // A pattern of 256 bytes and a copy of 8192 exactly fill their areas in the request. Whether
    // the pattern is found is not checked, as that would show in the driver status and not in the
    // return value.
    EXPECT_TRUE(channel.searchPhysical(0, 0x1000, pattern.data(), 256, 16, match, found.data(), 8192));
}

TEST_F(Channel, MappingHandsOutTheReplyAndUnmapsWithIt)
{
    const std::uint32_t value = 0xCAFEF00D;
    sim_.machine().memory.write(0x00200000, &value, 4);
    MappingRecord reply;
    RequestResult result;
    ASSERT_TRUE(channel.mapPhysical(0x00200000, 4, false, reply, &result));
    // These two must hold before the address is read: a mapping the driver refused still returns
    // true, and its address could not be used.
    ASSERT_EQ(result.driverStatus, 0u);
    ASSERT_NE(reply.address(), 0u);
    std::uint32_t seen = 0;
    // The address is valid in this process, so the physical bytes are read straight through it and
    // not by another request.
    std::memcpy(&seen, reinterpret_cast<const void*>(reply.address()), 4);
    EXPECT_EQ(seen, value);
    // The reply is passed back whole, since it identifies the mapping to remove. It must not be
    // read through after this call.
    EXPECT_TRUE(channel.unmapPhysical(reply, &result));
    EXPECT_EQ(result.driverStatus, 0u);
    // Asks the simulated driver itself, which shows that the mapping is really gone and not just
    // reported as removed.
    EXPECT_EQ(sim_.driver().mappingCount(), 0u);
}

}  // namespace
