// The driver-backed accessors on the native platform: the driver found through the
// device-interface directory, or not found at all.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "base/LittleEndian.h"
#include "hw/APIC_win.h"
#include "hw/CPUID_win.h"
#include "hw/IO_win.h"
#include "hw/MMIO_win.h"
#include "hw/MSR_win.h"
#include "hw/Memory_win.h"
#include "hw/PCI_win.h"
#include "hw/accessor_channel.h"
#include "platform/NativePlatform.h"
#include "support/FakeDevice.h"
#include "support/Installed.h"

using base::loadLittle;
using base::storeLittle;
using support::Bytes;
using support::FakeDevice;
using support::TempDir;

namespace {

// Each test gets its own temporary directory as the root of the platform, so the driver exists
// only if the test creates the class directory and puts a device in it.
class Native : public ::testing::Test {
protected:
    Native() : os(dir.path()), installed(os) {}

    std::filesystem::path classDirectory() const { return dir.path() / ToolsInterface::kInterfaceClass; }

    // Declaration order matters: os takes the path of dir and installed takes os, so each must be
    // built after the one it uses and destroyed before it.
    TempDir dir;
    platform::NativePlatform os;
    support::Installed installed;
};

// The text must match exactly, not as a substring. Only std::runtime_error is caught here; another
// type, such as a raw std::bad_alloc, escapes and fails the test.
void expectThrowsWithText(const std::function<void()>& construct, const std::string& text)
{
    try {
        construct();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), text);
    }
}

TEST_F(Native, WithoutTheDriverEveryChannelHoldingAccessorRefusesToBeBuilt)
{
    // No device-interface directory at all, then an empty one.
    for (bool createDirectory : {false, true}) {
        SCOPED_TRACE(createDirectory ? "empty directory" : "no directory");
        // The directory stays for the rest of the test, so the CPUID_win check after the loop also
        // runs without a device.
        if (createDirectory) std::filesystem::create_directories(classDirectory());
        const std::string text = "QVR Tools Driver failed to load.";
        expectThrowsWithText([] { MSR_win accessor; }, text);
        expectThrowsWithText([] { IO_win accessor; }, text);
        expectThrowsWithText([] { Memory_win accessor; }, text);
        expectThrowsWithText([] { MMIO_win accessor; }, text);
        expectThrowsWithText([] { APIC_win accessor; }, text);
        expectThrowsWithText([] { PCI_win accessor; }, text);
    }
    // CPUID_win holds no channel, so it must be constructible even with no driver.
    EXPECT_NO_THROW(CPUID_win{});
}

TEST_F(Native, OpenWithoutDirectoryReportsEnoent)
{
    ToolsInterface channel;
    RequestResult result;
    EXPECT_FALSE(channel.open(&result));
    EXPECT_EQ(result.systemError, static_cast<std::uint32_t>(ENOENT));
    // No request was sent, so there is no control code to report, only the system error of the
    // open.
    EXPECT_EQ(result.controlCode, 0u);
}

TEST_F(Native, ChannelThatCannotBeAllocatedIsOutOfMemory)
{
    // Allocation can fail in two ways, by throwing std::bad_alloc or by yielding a null pointer,
    // and both must end in the same message.
    expectThrowsWithText(
        [] { openAccessorChannel([]() -> std::unique_ptr<ToolsInterface> { throw std::bad_alloc(); }); },
        "Out of memory.");
    expectThrowsWithText([] { openAccessorChannel([]() { return std::unique_ptr<ToolsInterface>(); }); },
                         "Out of memory.");
}

// An MSR read end to end: accessor, channel, socket transport, device.
TEST_F(Native, MsrReadTravelsThroughTheDeviceSocket)
{
    std::filesystem::create_directories(classDirectory());
    FakeDevice device(classDirectory() / "0", [](const Bytes& request) {
        // The reply is a 12-byte header and a 20-byte record. The request's record is copied first
        // and the results are laid over it; the other order would overwrite them. The low half
        // sits at record offset 4, the high half at 8.
        Bytes reply(12 + 20);
        storeLittle<std::uint32_t>(reply.data(), 0, 1);
        storeLittle<std::uint32_t>(reply.data(), 8, 20);
        std::copy(request.begin() + 12, request.end(), reply.begin() + 12);
        storeLittle<std::uint32_t>(reply.data(), 12 + 4, 0x89ABCDEF);
        storeLittle<std::uint32_t>(reply.data(), 12 + 8, 0x01234567);
        return reply;
    });
    MSR_win msr;
    std::uint32_t high = 0, low = 0;
    EXPECT_TRUE(msr.read(0xC0010071, high, low));
    EXPECT_EQ(high, 0x01234567u);
    EXPECT_EQ(low, 0x89ABCDEFu);

    const auto requests = device.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The request has the same shape: the code at 0, the two record sizes at 4 and 8, then the
    // record itself from 12, starting with the MSR number.
    EXPECT_EQ(loadLittle<std::uint32_t>(requests[0].data(), 0), 0xFFF02804u);
    EXPECT_EQ(loadLittle<std::uint32_t>(requests[0].data(), 4), 20u);
    EXPECT_EQ(loadLittle<std::uint32_t>(requests[0].data(), 8), 20u);
    EXPECT_EQ(loadLittle<std::uint32_t>(requests[0].data(), 12), 0xC0010071u);
}

// A device that answers with a truncated reply: the read fails and hands out zeros.
TEST_F(Native, TruncatedReplyFailsTheAccessorOperation)
{
    std::filesystem::create_directories(classDirectory());
    FakeDevice device(classDirectory() / "0", [](const Bytes&) {
        Bytes reply(12 + 8);
        storeLittle<std::uint32_t>(reply.data(), 0, 1);
        storeLittle<std::uint32_t>(reply.data(), 8, 20);  // claims 20 bytes, carries 8
        return reply;
    });
    MSR_win msr;
    // Starting from 5 shows that the failed read itself writes the zeros.
    std::uint32_t high = 5, low = 5;
    EXPECT_FALSE(msr.read(0xC0010071, high, low));
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 0u);
}

}  // namespace
