/*
 * Checks the simulated platform through the calls a driver client makes: pick a processor, find
 * and open the driver, send requests through the handle, close it, then read the counters or the
 * trace. Tests build their own platforms from a new test machine, so request numbers, affinity and
 * virtual time start over in each. Any change to the machine is made before it is moved into the
 * platform. Within a test the order of calls matters, because the thread's processor, the request
 * count and the clock carry over from one call to the next.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim/TestMachine.h"
#include "sim/model/smbus/NvidiaController.h"

using simtest::Buffer;
using simtest::Session;

TEST(SimPlatform, ThreadAffinityIsPerThreadAndLimitedToTheProcessMask)
{
    sim::SimPlatform p(simtest::testMachine());
    EXPECT_EQ(p.processorCount(), 2u);
    EXPECT_EQ(p.processAffinityMask(), 0b101u);
    EXPECT_EQ(p.currentProcessor(), 0);

    // An empty mask and a mask outside the process mask both fail, and the failure must leave the
    // thread on the processor it had.
    EXPECT_FALSE(p.setThreadAffinityMask(0));
    EXPECT_FALSE(p.setThreadAffinityMask(0b010)) << "processor 1 is outside the process mask";
    EXPECT_EQ(p.currentProcessor(), 0);
    EXPECT_TRUE(p.setThreadAffinityMask(0b100));
    EXPECT_EQ(p.currentProcessor(), 2);
    // The processor numbered 2 has APIC ID 2 + 0x10 = 0x12, which leaf 1 carries in the top byte
    // of EBX. Shifting by 24 therefore shows that the query was answered by the processor just
    // chosen.
    EXPECT_EQ(p.cpuid(1)[1] >> 24, 0x12u);

    // The start value -1 is no processor number, so it cannot pass for an answer. The join comes
    // before the check, which makes the other thread's write visible here.
    int otherThread = -1;
    std::thread([&] { otherThread = p.currentProcessor(); }).join();
    EXPECT_EQ(otherThread, 0) << "a new thread starts on the process mask";
    EXPECT_EQ(p.currentProcessor(), 2);

    // With processor 2 refused, 0b101 fails as a whole even though bit 0 could be honoured; 0b001
    // leaves bit 2 out and succeeds.
    p.refuseAffinity(2);
    EXPECT_FALSE(p.setThreadAffinityMask(0b101));
    EXPECT_TRUE(p.setThreadAffinityMask(0b001));

    sim::SimPlatform fresh(simtest::testMachine());
    EXPECT_EQ(fresh.currentProcessor(), 0) << "affinity belongs to one platform";
}

TEST(SimPlatform, CpuidAnswersZerosForAbsentLeaves)
{
    sim::SimPlatform p(simtest::testMachine());
    EXPECT_EQ(p.cpuid(0)[1], 0x68747541u);
    // The test machine defines leaves 0 and 1, so 0x80000000 has no entry and must read as four
    // zero registers.
    EXPECT_EQ(p.cpuid(0x80000000), (platform::CpuidRegisters{0, 0, 0, 0}));
}

TEST(SimPlatform, DeviceInterfaceOpenAndClose)
{
    sim::SimPlatform p(simtest::testMachine());
    std::vector<std::string> paths;
    std::uint32_t error = 99;
    ASSERT_TRUE(p.deviceInterfaces("{36fc3ab9-5abb-42ba-abf6-53d32f1c545a}", paths, error));
    ASSERT_EQ(paths.size(), 1u);
    // The opens below still use paths[0], so a lookup that fails must leave the earlier result in
    // the vector.
    EXPECT_FALSE(p.deviceInterfaces("{00000000-0000-0000-0000-000000000000}", paths, error));

    platform::Handle a = platform::kInvalidHandle, b = platform::kInvalidHandle;
    ASSERT_TRUE(p.openDevice(paths[0], a, error));
    ASSERT_TRUE(p.openDevice(paths[0], b, error));
    EXPECT_NE(a, b);
    EXPECT_EQ(p.openHandleCount(), 2u);
    p.closeHandle(a);
    EXPECT_EQ(p.openHandleCount(), 1u);
    std::uint32_t value = 0;
    // Both handles come from the same path, yet closing one must not disturb the other: the
    // request through a fails with EBADF, and the same request through b succeeds.
    EXPECT_EQ(p.deviceIoControl(a, 0xFFF02800, nullptr, 0, &value, 4).error,
              static_cast<std::uint32_t>(EBADF));
    EXPECT_TRUE(p.deviceIoControl(b, 0xFFF02800, nullptr, 0, &value, 4).ok);
    EXPECT_FALSE(p.openDevice("/dev/other", a, error));
    EXPECT_EQ(error, static_cast<std::uint32_t>(ENOENT));
}

// Requests are numbered whether traced or not; a numbered fault reaches opening and closing.
TEST(SimPlatform, NumberedFaultsFailOpensAndClosesToo)
{
    sim::SimPlatform p(simtest::testMachine());
    // Opens, closes and control requests share one count that starts at 1. Here the first open is
    // request 1 and fails, the second open is request 2 and succeeds, and the close is request 3
    // and fails.
    p.driver().failRequestNumber(1, EIO);
    p.driver().failRequestNumber(3, EIO);
    platform::Handle h = platform::kInvalidHandle;
    std::uint32_t error = 0;
    EXPECT_FALSE(p.openDevice(sim::SimPlatform::kDriverPath, h, error));
    EXPECT_EQ(error, static_cast<std::uint32_t>(EIO));
    EXPECT_EQ(p.openHandleCount(), 0u);
    ASSERT_TRUE(p.openDevice(sim::SimPlatform::kDriverPath, h, error));
    p.closeHandle(h);
    EXPECT_EQ(p.openHandleCount(), 0u) << "a failed close lets the handle go, as close(2) does";
}

TEST(SimPlatform, AbsentDriverCannotBeFoundOrOpened)
{
    sim::Machine machine = simtest::testMachine();
    machine.driverPresent = false;
    sim::SimPlatform p(std::move(machine));
    std::vector<std::string> paths;
    std::uint32_t error = 0;
    EXPECT_FALSE(p.deviceInterfaces(sim::SimPlatform::kDriverInterfaceClass, paths, error));
    EXPECT_EQ(error, static_cast<std::uint32_t>(ENOENT));
    EXPECT_TRUE(paths.empty());
    platform::Handle h = platform::kInvalidHandle;
    // Reset so that the ENOENT checked below must come from the open and not from the lookup
    // above.
    error = 0;
    EXPECT_FALSE(p.openDevice(sim::SimPlatform::kDriverPath, h, error));
    EXPECT_EQ(error, static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(p.openHandleCount(), 0u);
}

TEST(SimPlatform, Wow64ConsoleAndVersion)
{
    sim::Machine machine = simtest::testMachine();
    machine.wow64 = true;
    sim::SimPlatform p(std::move(machine));
    EXPECT_TRUE(p.isWow64Process());
    p.setWow64(false);
    EXPECT_FALSE(p.isWow64Process());
    EXPECT_EQ(p.freeConsoleCount(), 0u);
    p.freeConsole();
    EXPECT_EQ(p.freeConsoleCount(), 1u);
    const auto v = p.productVersion();
    EXPECT_EQ((std::vector<unsigned>{v.major, v.minor, v.build}),
              (std::vector<unsigned>{TELQUIN_VERSION_MAJOR, TELQUIN_VERSION_MINOR, TELQUIN_VERSION_PATCH}));
}

TEST(SimPlatform, SleepingMovesAVirtualClockThatTheMachinesDevicesSee)
{
    sim::Machine machine = simtest::testMachine();
    sim::SmbusSegment segment;
    segment.devices.emplace(0x50, sim::SmbusEeprom({0x11, 0x22}));
    // The controller has to join the machine before the session takes it over; its ports are then
    // reached through driver requests like any others.
    machine.portDevices.add(
        std::make_unique<sim::NvidiaController>("mcp55", 0x0C40, segment, sim::SmbusFault::None));
    simtest::Session s(std::move(machine));
    // Sends one port request in an 8-byte buffer: the port number at offset 0, a 1 at offset 2 and
    // the value at offset 4. Input and output share the buffer, so a read finds its answer at
    // offset 4, where a write had placed its value.
    const auto port = [&](std::uint32_t code, std::uint16_t number, std::uint8_t value = 0) {
        simtest::Buffer b(8);
        b.put<std::uint16_t>(0, number).put<std::uint16_t>(2, 1).put<std::uint32_t>(4, value);
        EXPECT_TRUE(s.send(code, b).ok);
        return b.get<std::uint8_t>(4);
    };
    constexpr std::uint32_t kPortRead = 0xFFF02814, kPortWrite = 0xFFF02818;
    port(kPortWrite, 0x0C42, 0xA0);  // 50h
    // The command byte is the EEPROM offset. Offset 1 holds 0x22, which is the value expected once
    // the transfer is done.
    port(kPortWrite, 0x0C43, 0x01);
    port(kPortWrite, 0x0C40, 0x07);  // read byte
    EXPECT_EQ(port(kPortRead, 0x0C41), 0x00) << "the transfer needs bus time";

    const auto start = std::chrono::steady_clock::now();
    // The two sleeps add up to 60,001 ms of virtual time, far more than the transfer needs, while
    // the real clock is held to a loose limit of 30 seconds.
    s.platform.sleep(1);
    s.platform.sleep(60'000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "nobody waited a minute";
    EXPECT_EQ(port(kPortRead, 0x0C41), 0x80);
    EXPECT_EQ(port(kPortRead, 0x0C44), 0x22);
    EXPECT_EQ(s.platform.sleepCount(), 2u);
    EXPECT_EQ(s.platform.elapsedMilliseconds(), 60'001u);

    // Clearing the records resets the number of sleeps but not the elapsed time, since devices
    // measure their transfers against that clock.
    s.platform.clearRecords();
    EXPECT_EQ(s.platform.sleepCount(), 0u);
    EXPECT_EQ(s.platform.elapsedMilliseconds(), 60'001u) << "the clock never goes back";
}

TEST(SimPlatform, RejectsProcessorNumbersItCannotAddress)
{
    // Processor numbers are bit positions in an affinity mask: 64 would need a bit beyond a 64-bit
    // mask, and -1 has no bit at all.
    for (int bad : {64, -1}) {
        sim::Machine machine = simtest::testMachine();
        machine.processors[1].number = bad;
        EXPECT_THROW(sim::SimPlatform{std::move(machine)}, std::runtime_error);
    }
    // Two processors numbered 0 would share one mask bit, so a mask could not tell them apart.
    sim::Machine twice = simtest::testMachine();
    twice.processors[1].number = 0;
    EXPECT_THROW(sim::SimPlatform{std::move(twice)}, std::runtime_error);
}

TEST(SimTrace, OneLinePerRequestIncludingOpenAndClose)
{
    // Declared before the platform so that it is destroyed after it; the platform's trace holds a
    // pointer to this stream.
    std::ostringstream trace;
    sim::SimPlatform p(simtest::testMachine());
    p.trace().writeTo(&trace);
    // Moves the thread off its starting processor, so the cpu=2 in each line must come from the
    // thread's current affinity.
    ASSERT_TRUE(p.setThreadAffinityMask(0b100));

    platform::Handle h = platform::kInvalidHandle;
    std::uint32_t error = 0;
    ASSERT_TRUE(p.openDevice(sim::SimPlatform::kDriverPath, h, error));
    Buffer msr(20);
    msr.put<std::uint32_t>(0, simtest::kPStateMsr);
    p.deviceIoControl(h, 0xFFF02804, msr.bytes.data(), 20, msr.bytes.data(), 20);
    // This MSR is not defined on the test machine. The request fails with error 5, and the buffer
    // comes back as it was sent, so the trace shows the same bytes for in and out.
    Buffer absent(20);
    absent.put<std::uint32_t>(0, 0xC0011234);
    p.deviceIoControl(h, 0xFFF02804, absent.bytes.data(), 20, absent.bytes.data(), 20);
    // Starts as all ones, so the zeros in the trace must have been written by the request.
    std::uint32_t value = 0xFFFFFFFF;
    p.deviceIoControl(h, 0xFFF02800, nullptr, 0, &value, 4);
    p.closeHandle(h);

    // Fields of the 20-byte MSR request: number, low, high, aux2, aux1.
    const std::string zeros(8, '0');
    // The trace prints bytes in memory order, so 0xC0010064 appears as 640001c0. Five 4-byte
    // fields of 8 digits each make up the 20 bytes.
    const std::string sent = "640001c0" + zeros + zeros + zeros + zeros;
    // Processor 2 holds 0x8000000000000002 in this MSR: the low half prints as 02000000 and the
    // high half as 00000080.
    const std::string reply =
        "640001c0"
        "02000000"
        "00000080" +
        zeros + zeros;
    const std::string absentMsr = "341201c0" + zeros + zeros + zeros + zeros;
    EXPECT_EQ(trace.str(),
              "1 cpu=2 code=open in=- out=- ok=1 error=0\n"
              "2 cpu=2 code=0xFFF02804 in=" +
                  sent + " out=" + reply +
                  " ok=1 error=0\n"
                  "3 cpu=2 code=0xFFF02804 in=" +
                  absentMsr + " out=" + absentMsr +
                  " ok=0 error=5\n"
                  "4 cpu=2 code=0xFFF02800 in=- out=00000000 ok=1 error=0\n"
                  "5 cpu=2 code=close in=- out=- ok=1 error=0\n");
}

TEST(SimTrace, WritesToAFileOfItsOwn)
{
    sim::SimPlatform p(simtest::testMachine());
    EXPECT_FALSE(p.trace().writeToFile("/nonexistent-directory/trace.txt"));
    // A file that cannot be opened must leave tracing off.
    EXPECT_FALSE(p.trace().enabled());

    const std::string path = ::testing::TempDir() + "sim-trace.txt";
    ASSERT_TRUE(p.trace().writeToFile(path));
    platform::Handle h = platform::kInvalidHandle;
    std::uint32_t error = 0;
    p.openDevice(sim::SimPlatform::kDriverPath, h, error);
    // The platform is still alive and its trace file still open, so this read succeeds only if the
    // line has already been flushed.
    std::ifstream file(path);
    std::string line;
    ASSERT_TRUE(std::getline(file, line)) << "each line reaches the file at once";
    EXPECT_EQ(line, "1 cpu=0 code=open in=- out=- ok=1 error=0");
    std::remove(path.c_str());
}
