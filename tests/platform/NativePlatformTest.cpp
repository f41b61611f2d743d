/*
 * Exercises the Linux platform layer, first against a fake device in a temporary class directory,
 * then against the running system. In the transport tests a path is opened to a handle, a control
 * request goes out as one little-endian frame, and a canned reply comes back that must prove
 * consistent before its data reaches the caller's buffer. The remaining tests need no device, so
 * they pass a directory that is not expected to exist.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <cerrno>
#include <chrono>
#include <fstream>

#include "base/LittleEndian.h"
#include "platform/NativePlatform.h"
#include "support/FakeDevice.h"

using base::loadLittle;
using base::storeLittle;
using support::Bytes;
using support::FakeDevice;
using support::TempDir;

namespace {

const std::string kClass = "{36FC3AB9-5ABB-42BA-ABF6-53D32F1C545A}";

// Lays out a 12-byte header, with the success flag at offset 0, the error code at 4 and the
// returned byte count at 8, followed by the data. The count is not derived from the data, so a
// test can make the two disagree.
Bytes reply(std::uint32_t flag, std::uint32_t error, std::uint32_t returned, const Bytes& data = {})
{
    Bytes bytes(12);
    storeLittle<std::uint32_t>(bytes.data(), 0, flag);
    storeLittle<std::uint32_t>(bytes.data(), 4, error);
    storeLittle<std::uint32_t>(bytes.data(), 8, returned);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

class NativeTransport : public ::testing::Test {
protected:
    NativeTransport() { std::filesystem::create_directory(dir.path() / kClass); }

    std::filesystem::path devicePath(const std::string& name) const { return dir.path() / kClass / name; }

    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. After
    // a failed open the test therefore carries on with whatever handle was left.
    platform::Handle open(platform::NativePlatform& os, const std::filesystem::path& path)
    {
        platform::Handle handle = platform::kInvalidHandle;
        std::uint32_t error = 0;
        EXPECT_TRUE(os.openDevice(path.string(), handle, error)) << "errno " << error;
        return handle;
    }

    TempDir dir;
};

TEST_F(NativeTransport, ListsDevicePathsInNameOrder)
{
    // Created out of name order, so the sorted result cannot come from creation order. Plain files
    // are enough, since listing does not need a device behind the path.
    std::ofstream(devicePath("dev1"));
    std::ofstream(devicePath("dev0"));
    std::ofstream(devicePath("a-first"));
    platform::NativePlatform os(dir.path());
    std::vector<std::string> paths;
    // Starts at a nonzero value to show that success resets the error to 0.
    std::uint32_t error = 99;
    ASSERT_TRUE(os.deviceInterfaces(kClass, paths, error));
    EXPECT_EQ(paths,
              (std::vector<std::string>{devicePath("a-first"), devicePath("dev0"), devicePath("dev1")}));
    EXPECT_EQ(error, 0u);
}

TEST_F(NativeTransport, MissingClassDirectoryFailsWithEnoent)
{
    platform::NativePlatform os(dir.path());
    // The old entry must be gone after the failure, so a caller cannot mistake it for a device
    // that was found.
    std::vector<std::string> paths{"stale"};
    std::uint32_t error = 0;
    EXPECT_FALSE(os.deviceInterfaces("{00000000-0000-0000-0000-000000000000}", paths, error));
    EXPECT_EQ(error, static_cast<std::uint32_t>(ENOENT));
    EXPECT_TRUE(paths.empty());
}

TEST_F(NativeTransport, OpeningAPathWithoutADeviceFails)
{
    platform::NativePlatform os(dir.path());
    platform::Handle handle = platform::kInvalidHandle;
    std::uint32_t error = 0;
    EXPECT_FALSE(os.openDevice(devicePath("nobody").string(), handle, error));
    EXPECT_EQ(error, static_cast<std::uint32_t>(ENOENT));
}

TEST_F(NativeTransport, RequestAndReplyAreFramedLittleEndian)
{
    FakeDevice device(devicePath("dev0"), [](const Bytes&) { return reply(1, 0, 3, {0xAA, 0xBB, 0xCC}); });
    platform::NativePlatform os(dir.path());
    const platform::Handle handle = open(os, devicePath("dev0"));

    const std::uint8_t in[2] = {0x12, 0x34};
    // The 0x77 bytes mark the part of the buffer beyond the three returned bytes; writing the full
    // capacity would overwrite them.
    std::uint8_t out[8] = {0, 0, 0, 0x77, 0x77, 0x77, 0x77, 0x77};
    const auto outcome = os.deviceIoControl(handle, 0xFFF02850u, in, sizeof in, out, sizeof out);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.error, 0u);
    EXPECT_EQ(outcome.bytesReturned, 3u);
    // Only the bytes returned are written.
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{0xAA, 0xBB, 0xCC, 0x77, 0x77, 0x77, 0x77, 0x77}));

    const auto requests = device.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The frame is the control code, the input length, the output capacity and then the input
    // bytes. Code 0xFFF02850 goes out as 50 28 F0 FF, followed by 2 and 8 as four bytes each, then
    // 12 34.
    EXPECT_EQ(requests[0], (Bytes{0x50, 0x28, 0xF0, 0xFF, 2, 0, 0, 0, 8, 0, 0, 0, 0x12, 0x34}));
    os.closeHandle(handle);
}

TEST_F(NativeTransport, FailureReplyCarriesTheDriversErrorCode)
{
    FakeDevice device(devicePath("dev0"), [](const Bytes&) { return reply(0, 5, 0); });
    platform::NativePlatform os(dir.path());
    const platform::Handle handle = open(os, devicePath("dev0"));
    std::uint8_t out[4] = {1, 2, 3, 4};
    const auto outcome = os.deviceIoControl(handle, 0xFFF02800u, nullptr, 0, out, sizeof out);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, 5u);
    // The buffer keeps its old contents when the driver reports failure.
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{1, 2, 3, 4}));
}

// Replies that do not hold together are failed requests; nothing of them reaches the caller.
TEST_F(NativeTransport, MalformedRepliesAreFailures)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The output buffer below holds 4 bytes, and each row breaks one rule against it. The row
    // claiming 5 bytes does carry 5, so only the capacity check can catch it. The oversized row is
    // 412 bytes long with its header, although its claim of 4 would fit.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"shorter than the header", {1, 0, 0, 0, 0, 0, 0, 0}},
        {"fewer bytes than it claims", reply(1, 0, 4, {9, 9})},
        {"more bytes than it claims", reply(1, 0, 2, {9, 9, 9, 9})},
        {"claims more than the output buffer", reply(1, 0, 5, {9, 9, 9, 9, 9})},
        {"oversized message", reply(1, 0, 4, Bytes(400, 9))},
        {"success flag neither 0 nor 1", reply(2, 0, 4, {9, 9, 9, 9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice device(devicePath("dev0"), [&](const Bytes&) { return c.bytes; });
        platform::NativePlatform os(dir.path());
        const platform::Handle handle = open(os, devicePath("dev0"));
        std::uint8_t out[4] = {1, 2, 3, 4};
        const auto outcome = os.deviceIoControl(handle, 0xFFF02800u, nullptr, 0, out, sizeof out);
        EXPECT_FALSE(outcome.ok);
        // The code itself is left open; it only has to be nonzero, so that a failure cannot be
        // read as "no error".
        EXPECT_NE(outcome.error, 0u);
        EXPECT_EQ(Bytes(out, out + 4), (Bytes{1, 2, 3, 4}));
        os.closeHandle(handle);
        // The next row puts its device at the same path, so this entry has to go first.
        std::filesystem::remove(devicePath("dev0"));
    }
}

TEST_F(NativeTransport, UnknownOrClosedHandleIsRefused)
{
    FakeDevice device(devicePath("dev0"), [](const Bytes&) { return reply(1, 0, 0); });
    platform::NativePlatform os(dir.path());
    const platform::Handle handle = open(os, devicePath("dev0"));
    os.closeHandle(handle);
    EXPECT_EQ(os.deviceIoControl(handle, 0xFFF0280Cu, nullptr, 0, nullptr, 0).error,
              static_cast<std::uint32_t>(EBADF));
    // Descriptor 1 is normally standard output, so handles must be looked up among the opened
    // devices and not passed on as raw descriptors.
    EXPECT_EQ(os.deviceIoControl(1, 0xFFF0280Cu, nullptr, 0, nullptr, 0).error,
              static_cast<std::uint32_t>(EBADF));
    // Both calls are refused before anything is sent to the device.
    EXPECT_TRUE(device.requests().empty());
}

TEST(NativePlatform, ThreadAffinityStaysInsideTheProcessMask)
{
    platform::NativePlatform os("/nonexistent");
    const std::uint64_t process = os.processAffinityMask();
    ASSERT_NE(process, 0u);
    // Isolates the lowest set bit: for a mask of 1100 in binary the result is 0100. It names one
    // processor that the process may use.
    const std::uint64_t lowest = process & (~process + 1);

    EXPECT_FALSE(os.setThreadAffinityMask(0));
    // With all 64 bits set there is no processor outside the mask to try, and __builtin_ctzll is
    // undefined for zero.
    if (~process != 0) {
        const std::uint64_t outside = std::uint64_t{1} << __builtin_ctzll(~process);
        // One permitted bit does not rescue the request. Linux itself would quietly drop the
        // forbidden processor from such a mask, so the platform layer has to compare it with the
        // process mask.
        EXPECT_FALSE(os.setThreadAffinityMask(lowest | outside));
    }

    ASSERT_TRUE(os.setThreadAffinityMask(lowest));
    cpu_set_t set;
    // A process id of 0 means the calling thread, so this asks the kernel what really took effect.
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(CPU_COUNT(&set), 1);
    EXPECT_TRUE(CPU_ISSET(__builtin_ctzll(lowest), &set));
    // The process mask is what the process started with, not what the thread has now.
    EXPECT_EQ(os.processAffinityMask(), process);
    // Gives the thread its full mask back; otherwise later tests in this program would stay pinned
    // to one processor.
    EXPECT_TRUE(os.setThreadAffinityMask(process));
}

TEST(NativePlatform, SystemFacts)
{
    platform::NativePlatform os("/nonexistent");
    EXPECT_GE(os.processorCount(), 1u);
    EXPECT_GE(os.cpuid(0)[0], 1u);  // every x86-64 processor has leaf 1
    EXPECT_FALSE(os.isWow64Process());
    os.freeConsole();
    EXPECT_EQ(os.freeConsoleCalls(), 1u);
    const auto version = os.productVersion();
    EXPECT_EQ(version.major, TELQUIN_VERSION_MAJOR);
    EXPECT_EQ(version.minor, TELQUIN_VERSION_MINOR);
    EXPECT_EQ(version.build, TELQUIN_VERSION_PATCH);
}

TEST(NativePlatform, SleepSuspendsTheThreadAtLeastThatLong)
{
    platform::NativePlatform os("/nonexistent");
    // The steady clock never goes backwards, so a change of the system time during the sleep
    // cannot spoil the measurement.
    const auto start = std::chrono::steady_clock::now();
    os.sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
