/*
 * Drives the simulated driver through its device-control interface and checks the replies together
 * with the machine state behind them. A test builds a request buffer with a fixed byte layout,
 * sends it under a control code and reads the reply from the same buffer. Failure shows on two
 * levels: the call itself may fail with an error code, or it may succeed and carry a nonzero
 * status inside the reply. Requests that depend on a processor use the one the calling thread is
 * pinned to, so changing the affinity mask redirects what follows. Each test opens its own session
 * and alters that session's machine freely.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "sim/TestMachine.h"

using simtest::Buffer;
using simtest::Session;

namespace {

// The read and write codes of a pair share one buffer layout, so a single builder below serves
// both directions.
constexpr std::uint32_t kMsrRead = 0xFFF02804, kMsrWrite = 0xFFF02808;
constexpr std::uint32_t kPortRead = 0xFFF02814, kPortWrite = 0xFFF02818;
constexpr std::uint32_t kMemRead = 0xFFF0281C, kMemWrite = 0xFFF02820, kMemSearch = 0xFFF02824;
constexpr std::uint32_t kCfgRead = 0xFFF0282C, kCfgWrite = 0xFFF02830;
constexpr std::uint32_t kApicRead = 0xFFF02880, kApicWrite = 0xFFF02884;
constexpr std::uint32_t kExtRead = 0xFFF02890, kExtWrite = 0xFFF02894;
constexpr std::uint32_t kMap = 0xFFF028A4, kUnmap = 0xFFF028A8;

// The value is split into two dwords: 0x1234567800000042 puts 42h at byte 4 and 12345678h at byte
// 8. A read returns its halves in the same places.
Buffer msrRequest(std::uint32_t msr, std::uint64_t value = 0)
{
    Buffer b(20);
    b.put<std::uint32_t>(0, msr).put<std::uint32_t>(4, static_cast<std::uint32_t>(value));
    b.put<std::uint32_t>(8, static_cast<std::uint32_t>(value >> 32));
    return b;
}

// The argument types set the field sizes: two bytes each for port and width, four for the value.
// Changing a parameter type would change the layout.
Buffer portRequest(std::uint16_t port, std::uint16_t width, std::uint32_t value = 0)
{
    Buffer b(8);
    b.put(0, port).put(2, width).put(4, value);
    return b;
}

// Byte 5 is left out because the driver answers its status there. The value therefore starts at
// byte 6, off dword alignment.
Buffer configRequest(sim::PciAddress f, std::uint8_t width, std::uint8_t offset, std::uint32_t value = 0)
{
    Buffer b(10);
    b.put(0, f.bus).put(1, f.device).put(2, f.function).put(3, width).put(4, offset).put(6, value);
    return b;
}

// The leading segment byte shifts the address fields by one compared with the legacy request. The
// 16-bit offset reaches registers above FFh; byte 5 is again the status.
Buffer extRequest(sim::PciAddress f, std::uint8_t width, std::uint16_t offset, std::uint32_t value = 0,
                  std::uint8_t segment = 0)
{
    Buffer b(12);
    b.put(0, segment)
        .put(1, f.bus)
        .put(2, f.device)
        .put(3, f.function)
        .put(4, width)
        .put(6, offset)
        .put(8, value);
    return b;
}

// The caller fills only address and length. The reply adds a status at byte 12, a handle at 16 and
// a usable pointer at 24, and the same 33-byte record serves for unmapping.
Buffer mapRequest(std::uint64_t address, std::uint32_t length)
{
    Buffer b(33);
    b.put(0, address).put(8, length);
    return b;
}

// Uses EXPECT because an ASSERT cannot be used in a function that returns a value; after a failure
// the caller still gets whatever bytes 4 to 7 hold.
std::uint32_t readPort(Session& s, std::uint16_t port, std::uint16_t width)
{
    Buffer b = portRequest(port, width);
    EXPECT_TRUE(s.send(kPortRead, b).ok);
    return b.get<std::uint32_t>(4);
}

void writePort(Session& s, std::uint16_t port, std::uint16_t width, std::uint32_t value)
{
    Buffer b = portRequest(port, width, value);
    EXPECT_TRUE(s.send(kPortWrite, b).ok);
}

// Offset bits 11:8 go to bits 27:24, beside the enable bit 31. Bus 0, device 18h, function 3,
// offset 1E0h gives 8100C3E0h. The two lowest offset bits are dropped; a byte within the dword is
// chosen by the data port, 0CFCh to 0CFFh.
std::uint32_t configAddress(sim::PciAddress f, unsigned offset)
{
    return 0x80000000u | ((offset >> 8 & 0xF) << 24) | (unsigned{f.bus} << 16) | (unsigned{f.device} << 11) |
           (unsigned{f.function} << 8) | (offset & 0xFC);
}

}  // namespace

TEST(SimDriverMsr, ActsOnTheProcessorTheThreadIsPinnedTo)
{
    Session s;
    Buffer read = msrRequest(simtest::kPStateMsr);
    auto outcome = s.send(kMsrRead, read);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.bytesReturned, 20u);
    EXPECT_EQ(read.get<std::uint32_t>(4), 0u);  // processor 0, the lowest of the process mask
    EXPECT_EQ(read.get<std::uint32_t>(8), 0x80000000u);

    // The mask bit is the processor number, not its place in the vector: bit 2 selects processor
    // 2, which is processors[1] in this machine.
    ASSERT_TRUE(s.platform.setThreadAffinityMask(0b100));
    Buffer write = msrRequest(simtest::kPStateMsr, 0x1234567800000042ull);
    ASSERT_TRUE(s.send(kMsrWrite, write).ok);
    read = msrRequest(simtest::kPStateMsr);
    ASSERT_TRUE(s.send(kMsrRead, read).ok);
    EXPECT_EQ(read.get<std::uint32_t>(4), 0x42u);
    EXPECT_EQ(read.get<std::uint32_t>(8), 0x12345678u);
    // The write must have reached processor 2 alone, so processor 0 keeps its original value.
    EXPECT_EQ(s.platform.machine().processors[0].msrs.at(simtest::kPStateMsr), 0x8000000000000000ull);
}

TEST(SimDriverMsr, AbsentMsrFailsAndLeavesTheBufferAlone)
{
    Session s;
    for (std::uint32_t code : {kMsrRead, kMsrWrite}) {
        Buffer b = msrRequest(0xC0011234, 0x5555);
        // The reply overwrites the request in place, so a copy is needed to show that a failed
        // call changed nothing.
        const Buffer sent = b;
        auto outcome = s.send(code, b);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, static_cast<std::uint32_t>(EIO));
        EXPECT_EQ(outcome.bytesReturned, 0u);
        EXPECT_EQ(b.bytes, sent.bytes);
    }
    // A failed write must not create the register either.
    EXPECT_EQ(s.platform.machine().processors[0].msrs.count(0xC0011234), 0u);
}

TEST(SimDriverPorts, PlainPortsAreByteStorageReadingFFUntilWritten)
{
    Session s;
    EXPECT_EQ(readPort(s, 0x80, 1), 0xFFu);
    EXPECT_EQ(readPort(s, 0x80, 2), 0xFFFFu);
    EXPECT_EQ(readPort(s, 0x80, 4), 0xFFFFFFFFu);
    EXPECT_EQ(readPort(s, 0x0CD6, 1), 0x12u);  // given by the machine

    // The low byte goes to the lower port: EFh to 81h and BEh to 82h. A dword read at 80h then
    // sees FF, EF, BE, FF in rising order, which is FFBEEFFFh.
    writePort(s, 0x81, 2, 0xBEEF);
    EXPECT_EQ(readPort(s, 0x80, 4), 0xFFBEEFFFu);
    EXPECT_EQ(readPort(s, 0x82, 1), 0xBEu);

    // Port, width and value fill all eight bytes and leave no room for a status, so a bad width
    // has to fail the call itself.
    Buffer bad = portRequest(0x80, 3);
    EXPECT_FALSE(s.send(kPortRead, bad).ok);
}

// The address port selects a dword, and the offset within the data port selects the bytes of it
// that take part.
TEST(SimDriverPorts, ConfigurationMechanismWithByteLanes)
{
    Session s;
    writePort(s, 0x0CF8, 4, configAddress(simtest::kNorthbridge, 0x44));
    EXPECT_EQ(readPort(s, 0x0CF8, 4), configAddress(simtest::kNorthbridge, 0x44));
    EXPECT_EQ(readPort(s, 0x0CFC, 4), 0xAABBCCDDu);
    // Offset 2 within the data port reaches the upper half of AABBCCDDh; offset 1 below reaches
    // CCh.
    EXPECT_EQ(readPort(s, 0x0CFE, 2), 0xAABBu);
    EXPECT_EQ(readPort(s, 0x0CFD, 1), 0xCCu);

    // One byte at the last lane replaces only bits 31:24 and leaves the other three as they were.
    writePort(s, 0x0CFF, 1, 0x11);
    EXPECT_EQ(readPort(s, 0x0CFC, 4), 0x11BBCCDDu);

    // An absent function answers all ones; with the enable bit clear the data port is a plain port.
    writePort(s, 0x0CF8, 4, configAddress({0, 5, 0}, 0));
    EXPECT_EQ(readPort(s, 0x0CFC, 4), 0xFFFFFFFFu);
    writePort(s, 0x0CF8, 4, configAddress(simtest::kNorthbridge, 0) & 0x7FFFFFFF);
    // These ones come from port storage. The earlier byte written to 0CFFh went to configuration
    // space, so the plain ports are still untouched.
    EXPECT_EQ(readPort(s, 0x0CFC, 4), 0xFFFFFFFFu);
}

// The same latched address is read by two processors, and only the reader's own MSR decides
// whether bits 27:24 count.
TEST(SimDriverPorts, ExtendedRegisterBitsFollowMsrBit46OfTheAccessingProcessor)
{
    Session s;
    auto& procs = s.platform.machine().processors;
    procs[1].msrs[simtest::kNbConfigMsr] = std::uint64_t{1} << 46;  // processor 2 only

    writePort(s, 0x0CF8, 4, configAddress(simtest::kMiscControl, 0x1E0));
    EXPECT_EQ(readPort(s, 0x0CFC, 4), 0u) << "processor 0 ignores bits 27:24 and reads register E0h";

    // The address port is not written again: switching processors alone turns the access from
    // register E0h into 1E0h.
    ASSERT_TRUE(s.platform.setThreadAffinityMask(0b100));
    EXPECT_EQ(readPort(s, 0x0CFC, 4), 0x800001A8u);
    // A two-byte write replaces the low half only, turning 800001A8h into 80001234h.
    writePort(s, 0x0CFC, 2, 0x1234);
    std::uint32_t stored = 0;
    std::memcpy(&stored, s.platform.machine().pci.at(simtest::kMiscControl).data() + 0x1E0, 4);
    EXPECT_EQ(stored, 0x80001234u);
}

TEST(SimDriverMemory, BlocksOf256BytesReportTheLengthMoved)
{
    Session s;
    // 12 header bytes and 256 data bytes; address at 0, length at 8, status at 10.
    Buffer write(268);
    // The block starts 80h bytes below a 4 KiB boundary, so the transfer has to carry on across
    // it.
    write.put<std::uint64_t>(0, 0x12345F80).put<std::uint16_t>(8, 256);
    for (int i = 0; i < 256; ++i) write.bytes[12 + i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(s.send(kMemWrite, write).ok);
    EXPECT_EQ(write.get<std::uint16_t>(8), 256u);
    EXPECT_EQ(write.get<std::uint16_t>(10), 0u);

    Buffer read(268);
    // Starting 200 bytes in leaves 56 written bytes, valued 200 to 255, followed by 32 that were
    // never placed.
    read.put<std::uint64_t>(0, 0x12345F80 + 200).put<std::uint16_t>(8, 88);
    ASSERT_TRUE(s.send(kMemRead, read).ok);
    EXPECT_EQ(read.get<std::uint16_t>(8), 88u);
    EXPECT_EQ(read.get<std::uint16_t>(10), 0u);
    for (int i = 0; i < 56; ++i) EXPECT_EQ(read.bytes[12 + i], 200 + i);
    for (int i = 56; i < 88; ++i) EXPECT_EQ(read.bytes[12 + i], 0) << "bytes nobody placed read as zero";

    // Zero bytes or more than the block holds fail: a success that moved nothing would leave a
    // caller advancing by the length field looping.
    for (std::uint16_t bad : {0, 257}) {
        for (std::uint32_t code : {kMemRead, kMemWrite}) {
            Buffer b(268);
            b.put<std::uint64_t>(0, 0x1000).put<std::uint16_t>(8, bad);
            EXPECT_FALSE(s.send(code, b).ok) << "length " << bad;
        }
    }
}

TEST(SimDriverMemory, BlockInsideTheMmconfigWindowReachesConfigurationSpace)
{
    Session s;
    Buffer read(268);
    // In the window a device takes 32 KiB and a function 4 KiB, so device 18h, function 3 starts
    // C3000h above the base. The first dword there holds vendor 1022h and device 1203h.
    read.put<std::uint64_t>(0, simtest::kMmconfigBase + (0x18 << 15) + (3 << 12)).put<std::uint16_t>(8, 4);
    ASSERT_TRUE(s.send(kMemRead, read).ok);
    EXPECT_EQ(read.get<std::uint32_t>(12), 0x12031022u);
}

TEST(SimDriverMemory, SearchFindsThePatternOnStepPositions)
{
    Session s;
    // The address of the match comes back at byte 8 and the status at 32. The pattern starts at 34
    // and the bytes copied from the match at 290, which leaves 256 bytes for the pattern and 8192
    // for the copy.
    auto search = [&](std::uint64_t start, std::uint32_t region, std::uint32_t step, const char* pattern,
                      std::uint32_t count) {
        Buffer b(8482);
        const auto length = static_cast<std::uint32_t>(std::strlen(pattern));
        b.put(0, start).put(16, region).put(20, step).put(24, length).put(28, count);
        std::memcpy(b.bytes.data() + 34, pattern, length);
        EXPECT_TRUE(s.send(kMemSearch, b).ok);
        return b;
    };
    Buffer found = search(0xE0000, 0x20000, 16, "RSD PTR ", 9);
    EXPECT_EQ(found.get<std::uint16_t>(32), 0u);
    // The match lies 10010h past the start, a multiple of the step of 16.
    EXPECT_EQ(found.get<std::uint64_t>(8), 0xF0010u);
    EXPECT_EQ(std::memcmp(found.bytes.data() + 290, "RSD PTR \x42", 9), 0);
    // Nine bytes were asked for, so the copy fills 290 to 298 and the next byte stays zero.
    EXPECT_EQ(found.bytes[299], 0);

    // From E0008h the search tests only addresses ending in 8, and so passes over F0010h.
    EXPECT_NE(search(0xE0008, 0x20000, 16, "RSD PTR ", 9).get<std::uint16_t>(32), 0u)
        << "match off the step grid";
    // A region of 10010h bytes ends just before F0010h, where the match begins.
    EXPECT_NE(search(0xE0000, 0x10010, 16, "RSD PTR ", 9).get<std::uint16_t>(32), 0u)
        << "match beyond the region";
    EXPECT_NE(search(0xE0000, 0x20000, 0, "RSD PTR ", 9).get<std::uint16_t>(32), 0u) << "step 0";

    // Large regions are scanned piecewise; matches beyond the first 64 KiB, with small and
    // large steps, are still found.
    s.platform.machine().memory.write(0x1010003, "_SM_", 4);
    s.platform.machine().memory.write(0x1030000, "_DMI_", 5);
    // The match is 10003h bytes in, three past the first 64 KiB, and a step of 1 has to reach it.
    Buffer far = search(0x1000000, 0x40000, 1, "_SM_", 4);
    EXPECT_EQ(far.get<std::uint16_t>(32), 0u);
    EXPECT_EQ(far.get<std::uint64_t>(8), 0x1010003u);
    // With a step equal to 64 KiB the match is on the third step after the start, so the grid has
    // to carry over from piece to piece.
    Buffer stepped = search(0x1000000, 0x40000, 0x10000, "_DMI_", 5);
    EXPECT_EQ(stepped.get<std::uint16_t>(32), 0u);
    EXPECT_EQ(stepped.get<std::uint64_t>(8), 0x1030000u);
}

struct ConfigCase {
    std::uint8_t width;
    // Wide enough for extended offsets; the legacy loop narrows it to a byte, so legacy cases must
    // stay below 100h.
    std::uint16_t offset;
    std::uint32_t expected;
};

TEST(SimDriverConfig, LegacyAndExtendedReadsOfEachWidth)
{
    Session s;
    // Bytes 44h to 47h hold DD, CC, BB, AA. The last case reads two bytes from the odd offset 45h
    // and gets BBCCh.
    const ConfigCase legacy[] = {
        {4, 0x44, 0xAABBCCDD}, {2, 0x46, 0xAABB}, {1, 0x45, 0xCC}, {2, 0x45, 0xBBCC}};
    for (const auto& c : legacy) {
        // The value field is filled beforehand so that a narrow read must clear it: a one-byte
        // read has to return 000000CCh, not 999999CCh.
        Buffer b =
            configRequest(simtest::kNorthbridge, c.width, static_cast<std::uint8_t>(c.offset), 0x99999999);
        ASSERT_TRUE(s.send(kCfgRead, b).ok);
        EXPECT_EQ(b.get<std::uint8_t>(5), 0u);
        EXPECT_EQ(b.get<std::uint32_t>(6), c.expected) << "width " << int{c.width} << " offset " << c.offset;
    }
    const ConfigCase extended[] = {
        {4, 0x1E0, 0x800001A8}, {2, 0x1E2, 0x8000}, {1, 0x1E0, 0xA8}, {4, 0x000, 0x12031022}};
    for (const auto& c : extended) {
        Buffer b = extRequest(simtest::kMiscControl, c.width, c.offset);
        ASSERT_TRUE(s.send(kExtRead, b).ok);
        EXPECT_EQ(b.get<std::uint8_t>(5), 0u);
        EXPECT_EQ(b.get<std::uint32_t>(8), c.expected) << "width " << int{c.width} << " offset " << c.offset;
    }
}

TEST(SimDriverConfig, AbsentFunctionReadsAllOnesAndSucceeds)
{
    Session s;
    for (std::uint8_t width : {1, 2, 4}) {
        Buffer b = configRequest({0, 0x1F, 7}, width, 0);
        ASSERT_TRUE(s.send(kCfgRead, b).ok);
        // Ones fill only the width asked for: FFh for one byte, FFFFh for two. Width 4 is handled
        // apart because shifting a 32-bit value by 32 is undefined.
        EXPECT_EQ(b.get<std::uint32_t>(6), width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1);
        Buffer e = extRequest({0, 0x18, 0}, width, 0x100, 0, 1);  // the machine has no segment 1
        ASSERT_TRUE(s.send(kExtRead, e).ok);
        EXPECT_EQ(e.get<std::uint32_t>(8), width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1);
    }
}

// Writes by one kind of request and reads back by the other, which shows that both reach the same
// configuration space.
TEST(SimDriverConfig, WritesAreStoredAndBadRequestsCarryAStatus)
{
    Session s;
    // Replaces the top byte of the dword at 44h, so AABBCCDDh reads back as 77BBCCDDh.
    Buffer w1 = configRequest(simtest::kNorthbridge, 1, 0x47, 0x77);
    ASSERT_TRUE(s.send(kCfgWrite, w1).ok);
    Buffer w2 = extRequest(simtest::kNorthbridge, 2, 0x2FE, 0xCAFE);
    ASSERT_TRUE(s.send(kExtWrite, w2).ok);
    Buffer r = extRequest(simtest::kNorthbridge, 4, 0x44);
    ASSERT_TRUE(s.send(kExtRead, r).ok);
    EXPECT_EQ(r.get<std::uint32_t>(8), 0x77BBCCDDu);
    // Reads from two bytes below the write, so CAFEh appears in the upper half over zeros.
    Buffer r2 = extRequest(simtest::kNorthbridge, 4, 0x2FC);
    ASSERT_TRUE(s.send(kExtRead, r2).ok);
    EXPECT_EQ(r2.get<std::uint32_t>(8), 0xCAFE0000u);

    // The remaining widths: a whole dword by the legacy request, one byte in extended space.
    Buffer w4 = configRequest(simtest::kNorthbridge, 4, 0x48, 0x01020304);
    ASSERT_TRUE(s.send(kCfgWrite, w4).ok);
    Buffer w1ext = extRequest(simtest::kNorthbridge, 1, 0x2FD, 0x11);
    ASSERT_TRUE(s.send(kExtWrite, w1ext).ok);
    const auto& space = s.platform.machine().pci.at(simtest::kNorthbridge);
    // Looks at the stored bytes themselves, so a byte-order error that cancels out between write
    // and read would still show.
    EXPECT_EQ(std::vector<std::uint8_t>(space.begin() + 0x48, space.begin() + 0x4C),
              (std::vector<std::uint8_t>{0x04, 0x03, 0x02, 0x01}));
    // The byte written at 2FDh sits beside FEh and CAh from the earlier word, which must survive
    // it.
    EXPECT_EQ(std::vector<std::uint8_t>(space.begin() + 0x2FC, space.begin() + 0x300),
              (std::vector<std::uint8_t>{0x00, 0x11, 0xFE, 0xCA}));

    Buffer absent = configRequest({0, 3, 0}, 4, 0, 1);
    EXPECT_TRUE(s.send(kCfgWrite, absent).ok);
    // The write is dropped: it succeeds, yet must not bring the function into being.
    EXPECT_EQ(s.platform.machine().pci.count({0, 3, 0}), 0u);

    // Unlike a port request, a bad width here lets the call succeed and puts the error in the
    // status byte.
    Buffer badWidth = configRequest(simtest::kNorthbridge, 3, 0);
    ASSERT_TRUE(s.send(kCfgRead, badWidth).ok);
    EXPECT_NE(badWidth.get<std::uint8_t>(5), 0u);
    // Four bytes from FFEh would end at 1002h, past the 4 KiB of a function.
    Buffer pastEnd = extRequest(simtest::kNorthbridge, 4, 0xFFE);
    ASSERT_TRUE(s.send(kExtRead, pastEnd).ok);
    EXPECT_NE(pastEnd.get<std::uint8_t>(5), 0u);
}

TEST(SimDriverApic, ReadsAndWritesTheCurrentProcessorsRegisters)
{
    Session s;
    Buffer r(8);
    // The register offset is at byte 0, the status at 2 and the value at 4.
    r.put<std::uint16_t>(0, 0x30).put<std::uint8_t>(3, 0x5A);
    ASSERT_TRUE(s.send(kApicRead, r).ok);
    EXPECT_EQ(r.get<std::uint8_t>(2), 0u);
    EXPECT_EQ(r.get<std::uint32_t>(4), 0x80050010u);

    ASSERT_TRUE(s.platform.setThreadAffinityMask(0b100));
    Buffer id(8);
    id.put<std::uint16_t>(0, 0x20);
    ASSERT_TRUE(s.send(kApicRead, id).ok);
    // The APIC ID occupies bits 31:24, so an ID of 12h reads as 12000000h.
    EXPECT_EQ(id.get<std::uint32_t>(4), 0x12u << 24) << "the ID register reflects the processor's APIC ID";

    Buffer w(8);
    w.put<std::uint16_t>(0, 0x80).put<std::uint32_t>(4, 0x20);
    ASSERT_TRUE(s.send(kApicWrite, w).ok);
    // The write shows on processor 2 and leaves processor 0 without the register.
    EXPECT_EQ(s.platform.machine().processors[1].apic.at(0x80), 0x20u);
    EXPECT_EQ(s.platform.machine().processors[0].apic.count(0x80), 0u);

    Buffer misaligned(8);
    // APIC registers lie 16 bytes apart, so 34h names none and is answered with a status.
    misaligned.put<std::uint16_t>(0, 0x34);
    ASSERT_TRUE(s.send(kApicRead, misaligned).ok);
    EXPECT_NE(misaligned.get<std::uint8_t>(2), 0u);
}

TEST(SimDriverMapping, MappedMemoryIsRealAndWrittenBackOnUnmap)
{
    Session s;
    // Nine bytes take in the signature and the byte after it, so mapped[8] below is address
    // F0018h.
    Buffer m = mapRequest(0x000F0010, 9);
    ASSERT_TRUE(s.send(kMap, m).ok);
    EXPECT_EQ(m.get<std::uint16_t>(12), 0u);
    // The reply gives the pointer as a 64-bit integer. It is good only until the unmap, so the
    // check after that goes through the machine's memory.
    auto* mapped = reinterpret_cast<std::uint8_t*>(m.get<std::uint64_t>(24));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, "RSD PTR \x42", 9), 0);
    mapped[8] = 0x43;

    // Unmapping by a record that holds only the handle.
    Buffer u(33);
    u.put<std::uint64_t>(16, m.get<std::uint64_t>(16));
    ASSERT_TRUE(s.send(kUnmap, u).ok);
    EXPECT_EQ(u.get<std::uint16_t>(12), 0u);
    std::uint8_t byte = 0;
    s.platform.machine().memory.read(0x000F0018, &byte, 1);
    EXPECT_EQ(byte, 0x43);
    EXPECT_EQ(s.platform.driver().mappingCount(), 0u);

    // A second unmap with the same handle succeeds as a call but must report a status, as must the
    // zero-length mapping below.
    ASSERT_TRUE(s.send(kUnmap, u).ok);
    EXPECT_NE(u.get<std::uint16_t>(12), 0u) << "the handle is gone";
    Buffer empty = mapRequest(0x1000, 0);
    ASSERT_TRUE(s.send(kMap, empty).ok);
    EXPECT_NE(empty.get<std::uint16_t>(12), 0u);
}

TEST(SimDriverMapping, MappedRegisterInsideTheWindowIsConfigurationSpace)
{
    Session s;
    // The register lies C31E0h above the window base: C0000h for the device, 3000h for the
    // function and 1E0h within it.
    const std::uint64_t reg = simtest::kMmconfigBase + (0x18 << 15) + (3 << 12) + 0x1E0;
    Buffer m = mapRequest(reg, 4);
    ASSERT_TRUE(s.send(kMap, m).ok);
    // Volatile makes the compiler carry out the read and the write as they stand, as it would for
    // a device register.
    auto* value = reinterpret_cast<volatile std::uint32_t*>(m.get<std::uint64_t>(24));
    EXPECT_EQ(*value, 0x800001A8u);
    *value = 0x800001FF;
    ASSERT_TRUE(s.send(kUnmap, m).ok);  // the complete mapping reply sent back

    // Reading by another route after the unmap shows that the change reached configuration space
    // itself.
    Buffer r = extRequest(simtest::kMiscControl, 4, 0x1E0);
    ASSERT_TRUE(s.send(kExtRead, r).ok);
    EXPECT_EQ(r.get<std::uint32_t>(8), 0x800001FFu);
}

TEST(SimDriverCatalogue, WrongSizesAndUnknownCodesAreRefused)
{
    Session s;
    struct Case {
        std::uint32_t code;
        std::uint32_t in, out;
    };
    // Both sizes must match exactly. The two configuration reads are given each other's sizes, the
    // map request is one byte short, and the last two codes are unknown.
    const Case cases[] = {{kMsrRead, 16, 20},   {kMsrRead, 20, 16}, {kCfgRead, 12, 12}, {kExtRead, 10, 10},
                          {kMemRead, 264, 268}, {kMap, 32, 32},     {0xFFF02878, 0, 0}, {0x12345678, 0, 0}};
    for (const auto& c : cases) {
        // The output is filled with ABh so that a refused call which still wrote to it would be
        // noticed.
        std::vector<std::uint8_t> in(c.in, 0), out(c.out, 0xAB);
        auto outcome = s.platform.deviceIoControl(s.handle, c.code, in.data(), c.in, out.data(), c.out);
        EXPECT_FALSE(outcome.ok) << std::hex << c.code << " " << c.in << "/" << c.out;
        EXPECT_EQ(outcome.error, static_cast<std::uint32_t>(EINVAL));
        EXPECT_EQ(out, std::vector<std::uint8_t>(c.out, 0xAB));
    }
}

TEST(SimDriverCatalogue, RequestsTheToolNeverSendsAnswerZeroedOutputs)
{
    Session s;
    std::uint32_t value = 0xFFFFFFFF;
    auto outcome = s.platform.deviceIoControl(s.handle, 0xFFF02800, nullptr, 0, &value, 4);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.bytesReturned, 4u);
    EXPECT_EQ(value, 0u);

    Buffer b(46);
    std::memset(b.bytes.data(), 0x77, 46);
    EXPECT_TRUE(s.send(0xFFF02868, b).ok);
    EXPECT_EQ(b.bytes, std::vector<std::uint8_t>(46, 0));

    // Input and output are separate here and differ in size, so the driver must clear the whole
    // output and not just the first eight bytes.
    std::uint8_t in[8] = {1, 2, 3}, out[120];
    std::memset(out, 0x55, sizeof out);
    EXPECT_TRUE(s.platform.deviceIoControl(s.handle, 0xFFF028C4, in, 8, out, 120).ok);
    EXPECT_EQ(std::count(out, out + 120, 0), 120);
}

// Faults are added one after another and overlap in time, so each step checks both that its fault
// strikes and that neighbouring requests still pass.
TEST(SimDriverFaults, InjectedFailuresReachTheCaller)
{
    Session s;
    sim::SimDriver& driver = s.platform.driver();

    driver.failRequest(kPortRead, 1234);
    Buffer port = portRequest(0x80, 1);
    auto outcome = s.send(kPortRead, port);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, 1234u);

    // MSR fault on processor 2 only, reads only.
    driver.failMsr(simtest::kPStateMsr, sim::MsrAccess::Read, 2);
    Buffer msr = msrRequest(simtest::kPStateMsr);
    // This runs while the thread still uses processor 0, which the fault does not cover.
    EXPECT_TRUE(s.send(kMsrRead, msr).ok);
    ASSERT_TRUE(s.platform.setThreadAffinityMask(0b100));
    EXPECT_FALSE(s.send(kMsrRead, msr).ok);
    EXPECT_TRUE(s.send(kMsrWrite, msr).ok);

    // A configuration read fault on the driver route leaves the window route working.
    driver.failConfigRead(simtest::kNorthbridge, 0x00);
    // The fault is set for register 0, yet a two-byte read at offset 2 fails as well: it touches
    // the same dword.
    Buffer cfg = configRequest(simtest::kNorthbridge, 2, 2);
    EXPECT_FALSE(s.send(kCfgRead, cfg).ok);
    Buffer other = configRequest(simtest::kNorthbridge, 4, 0x44);
    EXPECT_TRUE(s.send(kCfgRead, other).ok);
    // Only reads are made to fail, so a write to that very register goes through.
    Buffer write = configRequest(simtest::kNorthbridge, 4, 0, 0x12001022);
    EXPECT_TRUE(s.send(kCfgWrite, write).ok);
    Buffer mapped = mapRequest(simtest::kMmconfigBase + (0x18 << 15), 4);
    EXPECT_TRUE(s.send(kMap, mapped).ok);
    EXPECT_TRUE(s.send(kUnmap, mapped).ok);

    // With no register named, the fault also covers offset 40h, which is tried below by the two
    // routes given.
    driver.failConfigRead(simtest::kMiscControl, std::nullopt,
                          sim::ConfigRoute::Ports | sim::ConfigRoute::Mapped);
    // Selecting the register is a plain address write and succeeds; the failure comes with the
    // data read that follows.
    writePort(s, 0x0CF8, 4, configAddress(simtest::kMiscControl, 0x40));
    Buffer data = portRequest(0x0CFC, 4);
    EXPECT_FALSE(s.send(kPortRead, data).ok);
    Buffer mappedMisc = mapRequest(simtest::kMmconfigBase + (0x18 << 15) + (3 << 12) + 0x40, 4);
    // The mapping request itself fails, so the caller never receives a pointer to read from.
    EXPECT_FALSE(s.send(kMap, mappedMisc).ok);

    // This fault leaves the call successful and shows only in the reply, so a caller that checks
    // nothing but the outcome would miss it.
    driver.setDriverStatus(kMemRead, 0x0C);
    Buffer mem(268);
    mem.put<std::uint64_t>(0, 0xF0010).put<std::uint16_t>(8, 16);
    EXPECT_TRUE(s.send(kMemRead, mem).ok);
    EXPECT_EQ(mem.get<std::uint16_t>(10), 0x0Cu);
    EXPECT_EQ(mem.get<std::uint16_t>(8), 16u) << "the length field stays, so a caller still moves on";

    driver.clearFaults();
    EXPECT_TRUE(s.send(kPortRead, port).ok);
}

TEST(SimDriverThreads, ConcurrentCallersEachGetTheirOwnProcessorAndConsistentReplies)
{
    Session s;
    // Set before the threads start, because nothing here guards the machine against changes while
    // they run.
    s.platform.machine().processors[1].msrs[simtest::kNbConfigMsr] = std::uint64_t{1} << 46;
    // The low MSR half differs between the processors, 0 on the first and 2 on the second, so a
    // reply served for the wrong one is detected. The loop stops at the first bad reply, and the
    // result is only recorded here, to be checked on the main thread.
    auto worker = [&](std::uint64_t mask, std::uint32_t expectedMsrLow, bool& good) {
        good = s.platform.setThreadAffinityMask(mask);
        for (int i = 0; i < 2000 && good; ++i) {
            Buffer msr = msrRequest(simtest::kPStateMsr);
            Buffer cfg = extRequest(simtest::kMiscControl, 4, 0x1E0);
            good = s.send(kMsrRead, msr).ok && msr.get<std::uint32_t>(4) == expectedMsrLow &&
                   s.send(kExtRead, cfg).ok && cfg.get<std::uint32_t>(8) == 0x800001A8u;
        }
    };
    bool first = false, second = false;
    // std::thread copies its arguments, so std::ref is needed to bind the flags themselves. They
    // are read only after both joins, when no worker can still be writing them.
    std::thread a(worker, 0b001, 0u, std::ref(first));
    std::thread b(worker, 0b100, 2u, std::ref(second));
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}
