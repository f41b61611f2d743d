/*
 * Runs the MSR, CPUID, IO, APIC, memory, MMIO and PCI accessors against a simulated machine and
 * checks both the values they return and the driver requests behind them. A typical test builds
 * its accessors, calls clearRecords() so that construction leaves no trace, runs an operation,
 * then reads requests() and sim_.affinityRequests(). Faults set on sim_.driver() make a request
 * fail outright or come back with a driver status, and the tests check what the accessor reports
 * and whether its outputs keep their old values. Expected register values come from
 * hwtest::fourProcessors(), while writes are looked up in sim_.machine().
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "base/LittleEndian.h"
#include "hw/APIC_win.h"
#include "hw/CPUID_win.h"
#include "hw/IO_win.h"
#include "hw/MMIO_win.h"
#include "hw/MSR_win.h"
#include "hw/Memory_win.h"
#include "hw/PCI_win.h"
#include "hw/SimFixture.h"

using base::loadLittle;
using support::Bytes;

namespace {

// Its value has to differ between processors, since comparing a read with msrOf(n) is how the
// tests tell which processor answered.
constexpr std::uint32_t kMsr = 0xC0010015;
// Bits 0 to 3, one for each of the four processors; pinned operations finish by requesting this
// mask.
constexpr std::uint64_t kProcessMask = 0xF;

// Takes the value from the machine description and not from sim_.machine(), which is where the
// tests look for the effect of a write.
std::uint64_t msrOf(int processor)
{
    return hwtest::fourProcessors().processors[processor].msrs.at(kMsr);
}

class Accessors : public hwtest::SimTest {
protected:
    int currentProcessor() { return sim_.currentProcessor(); }
};

TEST_F(Accessors, BoundAccessorsReachTheirOwnProcessor)
{
    MSR_win msr(cpu(2));
    CPUID_win cpuid(cpu(2));
    APIC_win apic(cpu(2));
    // Cleared after construction, so the loop over requests() below sees only the three
    // operations.
    clearRecords();

    std::uint32_t high = 0, low = 0;
    ASSERT_TRUE(msr.read(kMsr, high, low));
    EXPECT_EQ((std::uint64_t{high} << 32) | low, msrOf(2));
    CPUIDResult result;
    ASSERT_TRUE(cpuid.execute(1, result));
    // CPUID leaf 1 returns the initial APIC ID in EBX bits 31:24, and on this machine it equals
    // the processor number.
    EXPECT_EQ(result.ebx >> 24, 2u);
    std::uint32_t id = 0;
    ASSERT_TRUE(apic.read(0x20, id));
    // The APIC ID register at 20h keeps the ID in bits 31:24, so processor 2 reads as 02000000h.
    EXPECT_EQ(id, 2u << 24);
    for (const auto& line : requests()) EXPECT_EQ(line.cpu, 2);

    // Unpinned, the same accessors answer for the processor the thread is on.
    ASSERT_TRUE(msr.read(kMsr, high, low, 0, 0, true));
    // The final true skips pinning. The earlier pinned calls left the thread on the process mask,
    // where it runs on processor 0.
    EXPECT_EQ((std::uint64_t{high} << 32) | low, msrOf(0));
    ASSERT_TRUE(cpuid.execute(1, result, true));
    EXPECT_EQ(result.ebx >> 24, 0u);
}

// Every pinned operation moves the thread to the bound processor and then sets it to the
// process mask, although the thread was held to a narrower mask before.
TEST_F(Accessors, PinnedOperationsEndOnTheProcessMask)
{
    MSR_win msr(cpu(3));
    CPUID_win cpuid(cpu(3));
    IO_win io(cpu(3));
    Memory_win memory(cpu(3));
    MMIO_win mmio(cpu(3));
    APIC_win apic(cpu(3));
    std::uint32_t u32 = 0, high = 0, low = 0;
    std::uint16_t u16 = 0;
    std::uint8_t u8 = 0, block[16] = {};
    std::uint64_t match = 0;
    CPUIDResult result;
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // Return values are ignored because only the thread's placement is under test. The failing MSR
    // read is in the list because the mask has to be set again on the error path too.
    const std::vector<Case> cases = {
        {"MSR read", [&] { msr.read(kMsr, high, low); }},
        {"MSR write", [&] { msr.write(kMsr, 0, 1); }},
        {"failing MSR read", [&] { msr.read(0x12345678, high, low); }},
        {"CPUID", [&] { cpuid.execute(1, result); }},
        {"IO read8", [&] { io.read8(0x80, u8); }},
        {"IO write8", [&] { io.write8(0x80, 1); }},
        {"IO read16", [&] { io.read16(0x80, u16); }},
        {"IO write16", [&] { io.write16(0x80, 1); }},
        {"IO read32", [&] { io.read32(0x80, u32); }},
        {"IO write32", [&] { io.write32(0x80, 1); }},
        {"memory read", [&] { memory.read(0, 0x1000, block, sizeof block); }},
        {"memory write", [&] { memory.write(0, 0x1000, block, sizeof block); }},
        {"memory search", [&] { memory.search(0x1000, 0x100, "x", 1, 1, block, 4, match); }},
        {"MMIO read", [&] { mmio.read32(0, 0x1000, u32); }},
        {"MMIO write", [&] { mmio.write32(0, 0x1000, 5); }},
        {"APIC read", [&] { apic.read(0x20, u32); }},
        {"APIC write", [&] { apic.write(0x80, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Processor 2 alone: neither the bound processor nor the full mask. An accessor that put
        // the previous mask back would end on 0100b and not on 1111b, and the comparison below
        // would show it.
        ASSERT_TRUE(sim_.setThreadAffinityMask(0b0100));  // narrower than the process mask
        clearRecords();
        c.run();
        // Exactly two requests in this order: 1 << 3 = 1000b to reach the bound processor, then
        // the process mask.
        EXPECT_EQ(sim_.affinityRequests(), (std::vector<std::uint64_t>{0b1000, kProcessMask}));
        EXPECT_EQ(currentProcessor(), 0);
        // The driver request has to fall between the two mask changes; sent before or after them
        // it would carry another processor number.
        for (const auto& line : requests()) EXPECT_EQ(line.cpu, 3);
    }
}

TEST_F(Accessors, ProcessorNumbersWrapAt64)
{
    // An affinity mask has 64 bits, so the number is taken modulo 64: 65 becomes 1, and the mask
    // is 10b.
    MSR_win msr(cpu(65));
    clearRecords();
    std::uint32_t high = 0, low = 0;
    ASSERT_TRUE(msr.read(kMsr, high, low));
    EXPECT_EQ((std::uint64_t{high} << 32) | low, msrOf(1));
    EXPECT_EQ(sim_.affinityRequests(), (std::vector<std::uint64_t>{0b10, kProcessMask}));
}

TEST_F(Accessors, OperationsThatNeverPinLeaveTheAffinityAlone)
{
    IO_win boundIo(cpu(3));
    MSR_win unbound;
    CPUID_win unboundCpuid;
    PCI_win pci;
    MMIO_win mmio(cpu(3));
    MSR_win boundMsr(cpu(3));
    std::uint32_t value = 0, high = 0, low = 0;
    std::uint64_t address = 0, handle = 0;
    CPUIDResult result;
    clearRecords();

    // The general read and write do not pin even on a bound accessor, unlike read8 to write32,
    // which do.
    EXPECT_TRUE(boundIo.read(0x80, value));
    EXPECT_TRUE(boundIo.write(0x80, 0x12345678));
    EXPECT_TRUE(unbound.read(kMsr, high, low, 0, 0, false));
    EXPECT_TRUE(unboundCpuid.execute(0, result));
    EXPECT_TRUE(pci.read32(0, 0x18, 0, 0, value));
    // Mapping and unmapping on their own stay on the current processor, although read32 and
    // write32 of a bound MMIO_win pin.
    EXPECT_EQ(mmio.map(0x1000, 4, address, handle, 0), 0u);
    EXPECT_EQ(mmio.unmap(address, handle), 0u);
    // Bound to processor 3, but the last argument turns pinning off for this call.
    EXPECT_TRUE(boundMsr.read(kMsr, high, low, 0, 0, true));
    EXPECT_TRUE(sim_.affinityRequests().empty());
    for (const auto& line : requests()) EXPECT_EQ(line.cpu, 0);
}

TEST_F(Accessors, CpuidFailsWhenTheThreadCannotBePinnedOthersCarryOn)
{
    sim_.refuseAffinity(2);
    CPUID_win cpuid(cpu(2));
    MSR_win msr(cpu(2));
    clearRecords();

    // Nonzero markers, so that a result left alone can be told from one that was cleared.
    CPUIDResult result{1, 2, 3, 4};
    EXPECT_FALSE(cpuid.execute(1, result));
    // CPUID must not run at all here: executed on another processor it would succeed and return
    // that processor's data.
    EXPECT_EQ(sim_.cpuidCount(), 0u);
    EXPECT_EQ(result.eax, 1u);
    EXPECT_EQ(result.edx, 4u);
    // Only the refused attempt is recorded; with the thread never moved, no request for the
    // process mask follows.
    EXPECT_EQ(sim_.affinityRequests(), (std::vector<std::uint64_t>{0b100}));

    clearRecords();
    std::uint32_t high = 0, low = 0;
    EXPECT_TRUE(msr.read(kMsr, high, low));
    EXPECT_EQ((std::uint64_t{high} << 32) | low, msrOf(0));  // ran where the thread was
    // The MSR read ignores the refusal, so it still asks for the process mask afterwards.
    EXPECT_EQ(sim_.affinityRequests(), (std::vector<std::uint64_t>{0b100, kProcessMask}));
}

TEST_F(Accessors, MsrWriteAndFailingRead)
{
    MSR_win msr(cpu(1));
    // The high half comes before the low half, so the register becomes AABBCCDD11223344h.
    EXPECT_TRUE(msr.write(kMsr, 0xAABBCCDD, 0x11223344));
    EXPECT_EQ(sim_.machine().processors[1].msrs.at(kMsr), 0xAABBCCDD11223344ull);
    EXPECT_EQ(sim_.machine().processors[0].msrs.at(kMsr), msrOf(0));

    sim_.driver().failMsr(kMsr);
    // Markers again: a failed MSR read sets both halves to zero, whereas failed IO, MMIO and PCI
    // reads leave the output as it was.
    std::uint32_t high = 0xDEAD, low = 0xBEEF;
    EXPECT_FALSE(msr.read(kMsr, high, low));
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 0u);
    EXPECT_FALSE(msr.auxiliaryFlag());
}

TEST_F(Accessors, MsrCloneKeepsTheBindingWithAChannelOfItsOwn)
{
    MSR_win bound(cpu(2));
    MSR_win unbound;
    const unsigned handles = sim_.openHandleCount();
    const std::unique_ptr<MSR> boundClone = bound.clone();
    const std::unique_ptr<MSR> unboundClone = unbound.clone();
    // One new handle for each clone, so a clone does not share the channel of its source.
    EXPECT_EQ(sim_.openHandleCount(), handles + 2);
    bound.bindProcessor(cpu(0));  // the clone does not follow later rebinding
    clearRecords();

    std::uint32_t high = 0, low = 0;
    ASSERT_TRUE(boundClone->read(kMsr, high, low));
    EXPECT_EQ((std::uint64_t{high} << 32) | low, msrOf(2));
    ASSERT_TRUE(unboundClone->read(kMsr, high, low));
    EXPECT_EQ((std::uint64_t{high} << 32) | low, msrOf(0));
    // Both requests come from the bound clone; the unbound one reads on processor 0 without
    // touching the mask.
    EXPECT_EQ(sim_.affinityRequests(), (std::vector<std::uint64_t>{0b100, kProcessMask}));
}

TEST_F(Accessors, IoWidths)
{
    IO_win io;
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    EXPECT_TRUE(io.read8(0x80, u8));
    EXPECT_EQ(u8, 0xFFu);  // untouched port
    EXPECT_TRUE(io.write16(0x80, 0x1234));
    EXPECT_TRUE(io.read16(0x80, u16));
    EXPECT_EQ(u16, 0x1234u);
    EXPECT_TRUE(io.write32(0x84, 0xA1B2C3D4));
    EXPECT_TRUE(io.read32(0x84, u32));
    EXPECT_EQ(u32, 0xA1B2C3D4u);
    // Ports are little-endian like memory: A1B2C3D4h written at 84h puts D4h at 84h and C3h at
    // 85h.
    EXPECT_TRUE(io.read8(0x85, u8));
    EXPECT_EQ(u8, 0xC3u);
}

TEST_F(Accessors, IoFailureLeavesTheOutputAlone)
{
    IO_win io;
    // read8 and the general read both go through this request code, so one fault covers both.
    sim_.driver().failRequest(0xFFF02814, EIO);
    std::uint8_t u8 = 0x42;
    std::uint32_t u32 = 0x42;
    EXPECT_FALSE(io.read8(0x80, u8));
    EXPECT_FALSE(io.read(0x80, u32));
    EXPECT_EQ(u8, 0x42u);
    EXPECT_EQ(u32, 0x42u);
}

TEST_F(Accessors, MemoryBlocksAreCutInto65535BytePieces)
{
    const std::uint64_t start = 0x0100'0000;
    Bytes data(70000);
    // Mixing in the block number makes neighbouring 256-byte blocks differ (offset 0 holds 00h,
    // offset 256 holds 01h), so a block fetched from or stored at the neighbouring position shows
    // up in the comparison.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    sim_.machine().memory.write(start, data.data(), data.size());
    Memory_win memory;
    clearRecords();

    Bytes read(70000);
    ASSERT_TRUE(memory.read(0, static_cast<std::uint32_t>(start), read.data(), 70000));
    EXPECT_EQ(read, data);

    // 65,535 bytes: 255 requests of 256 and one of 255; then 4,465: 17 of 256 and one of 113.
    const auto lines = requests();
    ASSERT_EQ(lines.size(), 256u + 18u);
    // In a read request the 64-bit physical address starts at byte 0 and the 16-bit length at byte
    // 8.
    auto address = [&](std::size_t i) { return loadLittle<std::uint64_t>(lines[i].in.data(), 0); };
    auto length = [&](std::size_t i) { return loadLittle<std::uint16_t>(lines[i].in.data(), 8); };
    EXPECT_EQ(length(254), 256u);
    EXPECT_EQ(length(255), 255u);
    // The second piece starts where the first ended, at 65,535 and not at the next multiple of
    // 256: 1000000h + FFFFh = 100FFFFh.
    EXPECT_EQ(address(256), start + 65535);
    EXPECT_EQ(length(256), 256u);
    EXPECT_EQ(length(273), 113u);
    EXPECT_EQ(address(273), start + 65535 + 17 * 256);
}

TEST_F(Accessors, MemoryWriteReadAndFailure)
{
    Memory_win memory;
    const Bytes data = {1, 2, 3, 4, 5};
    EXPECT_TRUE(memory.write(1, 0x2000, data.data(), 5));  // 1_00002000h
    Bytes back(5);
    sim_.machine().memory.read(0x1'00002000ull, back.data(), 5);
    EXPECT_EQ(back, data);

    // Two kinds of failure follow: first the request itself fails, then it succeeds but its reply
    // carries a nonzero driver status.
    sim_.driver().failRequest(0xFFF0281C, EIO);
    EXPECT_FALSE(memory.read(1, 0x2000, back.data(), 5));
    // Without this the second read could fail from the earlier fault and prove nothing about the
    // status.
    sim_.driver().clearFaults();
    sim_.driver().setDriverStatus(0xFFF0281C, 1);
    EXPECT_FALSE(memory.read(1, 0x2000, back.data(), 5));
}

// A refused block early in a long read fails the whole read, however the later blocks fare.
TEST_F(Accessors, MemoryReadFailsOnAnyBlockWithADriverStatus)
{
    int blocks = 0;
    sim_.rewriteReplies([&](std::uint32_t code, void* out, std::uint32_t) {
        // Only memory reads are counted, and the second one gets status 1 in the 16-bit field at
        // byte 10 of its reply.
        if (code == 0xFFF0281C && ++blocks == 2) base::storeLittle<std::uint16_t>(out, 10, 1);
    });
    Memory_win memory;
    clearRecords();
    Bytes read(70000);
    EXPECT_FALSE(memory.read(0, 0x1000, read.data(), 70000));
    // The read stops at the refused block; 70,000 bytes would otherwise take 274 requests.
    EXPECT_EQ(requests().size(), 2u);
}

TEST_F(Accessors, MemorySearchHandsOutTheMatchOnlyWhenFound)
{
    // Eight signature bytes and two markers behind them. F0020h is a multiple of 16, as ACPI
    // requires for this signature, and lies within the searched E0000h to FFFFFh.
    sim_.machine().memory.write(0x000F0020, "RSD PTR \x01\x02", 10);
    Memory_win memory;
    std::uint8_t found[20] = {};
    std::uint64_t match = 0;
    ASSERT_TRUE(memory.search(0x000E0000, 0x20000, "RSD PTR ", 8, 16, found, 20, match));
    EXPECT_EQ(match, 0x000F0020u);
    // The output block is copied from the match onwards, so the bytes after the signature arrive
    // as well.
    EXPECT_EQ(found[8], 1u);
    EXPECT_EQ(found[9], 2u);

    match = 0x77;
    // This range begins just past the first one and holds no signature; the marker in match has to
    // survive.
    EXPECT_FALSE(memory.search(0x00100000, 0x1000, "RSD PTR ", 8, 16, found, 20, match));
    EXPECT_EQ(match, 0x77u);
}

TEST_F(Accessors, MmioReadsAndWritesThroughAMapping)
{
    const std::uint32_t value = 0x0BADF00D;
    sim_.machine().memory.write(0x1'00003000ull, &value, 4);
    MMIO_win mmio;
    clearRecords();
    std::uint32_t read = 0;
    ASSERT_TRUE(mmio.read32(1, 0x3000, read));
    EXPECT_EQ(read, value);

    // Mapped and unmapped once each; the unmapping sends back the whole mapping reply.
    auto lines = requests();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].code, "0xFFF028A4");
    EXPECT_EQ(lines[1].code, "0xFFF028A8");
    EXPECT_EQ(lines[1].in, lines[0].out);

    ASSERT_TRUE(mmio.write32(1, 0x3000, 0x600DCAFE));
    std::uint32_t stored = 0;
    sim_.machine().memory.read(0x1'00003000ull, &stored, 4);
    EXPECT_EQ(stored, 0x600DCAFEu);
    // Each access releases its own mapping, so none is left after one read and one write.
    EXPECT_EQ(sim_.driver().mappingCount(), 0u);
}

TEST_F(Accessors, MmioFailedMappingTouchesNothing)
{
    MMIO_win mmio;
    sim_.driver().setDriverStatus(0xFFF028A4, 1);
    clearRecords();
    std::uint32_t value = 0x42;
    EXPECT_FALSE(mmio.read32(0, 0x3000, value));
    EXPECT_EQ(value, 0x42u);
    EXPECT_FALSE(mmio.write32(0, 0x3000, 1));
    // No unmap request (FFF028A8h) may follow a refused mapping, as there is no handle to give
    // back.
    for (const auto& line : requests()) EXPECT_EQ(line.code, "0xFFF028A4");

    std::uint64_t address = 9, handle = 9;
    // map returns the driver's status itself, here 1, and leaves address and handle at their
    // markers.
    EXPECT_EQ(mmio.map(0x3000, 4, address, handle, 0), 1u);
    EXPECT_EQ(address, 9u);
    EXPECT_EQ(handle, 9u);
}

// A mapping request that never reached the driver must not answer status zero.
TEST_F(Accessors, MmioMapRequestThatFailsIsNotReportedAsSuccess)
{
    MMIO_win mmio;
    sim_.driver().failRequest(0xFFF028A4, EIO);
    sim_.driver().failRequest(0xFFF028A8, EIO);
    std::uint64_t address = 9, handle = 9;
    // kNotSent keeps a request that failed on the way apart from status 0, which callers take as a
    // valid mapping.
    EXPECT_EQ(mmio.map(0x3000, 4, address, handle, 1), MMIO_win::kNotSent);
    EXPECT_EQ(address, 9u);
    EXPECT_EQ(mmio.unmap(0, 5), MMIO_win::kNotSent);
}

TEST_F(Accessors, MmioMapModeSelectsTheAlternativeKind)
{
    MMIO_win mmio;
    std::uint64_t address = 0, handle = 0;
    clearRecords();
    for (int mode : {0, 1, 2}) {
        ASSERT_EQ(mmio.map(0x3000, 4, address, handle, mode), 0u);
        EXPECT_NE(address, 0u);
        EXPECT_EQ(mmio.unmap(address, handle), 0u);
    }
    const auto lines = requests();
    // Two requests for each mode: even entries are the mappings, odd ones the unmappings.
    ASSERT_EQ(lines.size(), 6u);
    // Byte 32 of the mapping request selects the kind. Only mode 1 sets it; mode 2 gives 0, just
    // as mode 0 does.
    EXPECT_EQ(lines[0].in[32], 0u);
    EXPECT_EQ(lines[2].in[32], 1u);
    EXPECT_EQ(lines[4].in[32], 0u);
    // Unmapping by handle: all zero but the handle.
    EXPECT_EQ(loadLittle<std::uint64_t>(lines[1].in.data(), 0), 0u);
    // The handle sits at byte 16 in both the mapping reply and the unmapping request.
    EXPECT_EQ(loadLittle<std::uint64_t>(lines[1].in.data(), 16),
              loadLittle<std::uint64_t>(lines[0].out.data(), 16));
}

TEST_F(Accessors, PciReadsWritesAndPresence)
{
    // Held by reference, so the check of offset 44h further down sees what pci.write8 stored.
    auto& config = sim_.machine().pci[{0, 0x18, 3}];
    config[0] = 0x22;
    config[1] = 0x10;
    config[2] = 0x03;
    config[3] = 0x12;
    config[0x1E2] = 0x5A;
    PCI_win pci;
    std::uint32_t u32 = 0;
    std::uint16_t u16 = 0;
    std::uint8_t u8 = 0;
    EXPECT_TRUE(pci.readConfig(0, 0x18, 3, 0, u32));
    // The bytes 22h, 10h, 03h, 12h combine lowest first to 12031022h; the 16-bit read at offset 2
    // takes the upper half, 1203h.
    EXPECT_EQ(u32, 0x12031022u);
    EXPECT_TRUE(pci.read16(0, 0x18, 3, 2, u16));
    EXPECT_EQ(u16, 0x1203u);
    EXPECT_TRUE(pci.read8(0x100, 0x118, 0x103, 0x101, u8));  // cut to 8 bits: 00:18.3 offset 1
    EXPECT_EQ(u8, 0x10u);
    // Offset 1E2h needs the extended call, because read8 cuts offsets to 8 bits and would read
    // E2h.
    EXPECT_TRUE(pci.readExt8(0, 0, 0x18, 3, 0x1E2, u8));
    EXPECT_EQ(u8, 0x5Au);
    EXPECT_TRUE(pci.writeExt16(0, 0, 0x18, 3, 0x1F0, 0xBEEF));
    EXPECT_TRUE(pci.readExt32(0, 0, 0x18, 3, 0x1F0, u32));
    EXPECT_EQ(u32, 0xBEEFu);
    EXPECT_TRUE(pci.write8(0, 0x18, 3, 0x44, 0x7E));
    EXPECT_EQ(config[0x44], 0x7Eu);

    EXPECT_TRUE(pci.devicePresent(0, 0x18, 3));
    EXPECT_TRUE(pci.devicePresentExt(0, 0, 0x18, 3));
    // An empty slot reads all ones without error, and the driver route calls that present.
    EXPECT_TRUE(pci.read32(0, 0x1F, 7, 0, u32));
    EXPECT_EQ(u32, 0xFFFFFFFFu);
    EXPECT_TRUE(pci.devicePresent(0, 0x1F, 7));
}

TEST_F(Accessors, PciFailuresLeaveOutputsAlone)
{
    PCI_win pci;
    // A read that fails is what makes a function absent, in contrast to an empty slot that reads
    // all ones.
    sim_.driver().failConfigRead({0, 0x18, 3});
    EXPECT_FALSE(pci.devicePresent(0, 0x18, 3));

    // The request itself goes through here; the nonzero status in the reply is enough to fail the
    // read and keep the output.
    sim_.driver().setDriverStatus(0xFFF0282C, 2);
    std::uint32_t value = 0x42;
    EXPECT_FALSE(pci.read32(0, 0x18, 0, 0, value));
    EXPECT_EQ(value, 0x42u);
}

}  // namespace
