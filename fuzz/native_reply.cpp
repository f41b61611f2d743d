// Any bytes as the driver's reply to one I/O-control request on the native transport. The
// device is a listening socket served from this same thread: the reply is queued before the
// request is sent, so no thread is needed. The request fails or succeeds with at most the
// caller's output size, never more.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/NativePlatform.h"

namespace {

constexpr char kInterfaceClass[] = "{36FC3AB9-5ABB-42BA-ABF6-53D32F1C545A}";
constexpr std::uint32_t kCode = 0x9C402000;
// The first two input bytes are the caller's output size; the rest is the reply.
constexpr std::size_t kOutSizeBytes = 2;

[[noreturn]] void setupFailed(const char* what)
{
    perror(what);
    std::abort();
}

// One device, its platform and the server end of the one connection, kept for the whole run.
struct Device {
    std::filesystem::path root;
    std::unique_ptr<platform::NativePlatform> native;
    platform::Handle handle = 0;
    int server = -1;

    Device()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "telquin-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) setupFailed("mkdtemp");
        root = pattern;
        std::filesystem::create_directory(root / kInterfaceClass);
        const std::string path = (root / kInterfaceClass / "device0").string();

        const int listening = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (listening < 0 || bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listening, 1) != 0)
            setupFailed("device socket");

        native = std::make_unique<platform::NativePlatform>(root);
        std::uint32_t error = 0;
        if (!native->openDevice(path, handle, error)) setupFailed("openDevice");
        server = accept(listening, nullptr, nullptr);
        if (server < 0) setupFailed("accept");
        close(listening);
    }
    ~Device()
    {
        native.reset();
        close(server);
        std::filesystem::remove_all(root);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Device device;
    if (size < kOutSizeBytes) return 0;
    const std::uint32_t outSize = data[0] | std::uint32_t{data[1]} << 8;
    const std::uint8_t* reply = data + kOutSizeBytes;
    const std::size_t replySize = size - kOutSizeBytes;
    if (send(device.server, reply, replySize, MSG_NOSIGNAL) != static_cast<ssize_t>(replySize))
        setupFailed("send");

    const std::uint8_t in[4] = {1, 2, 3, 4};
    // A guard byte past the caller's buffer shows any write beyond the output size.
    std::vector<std::uint8_t> out(std::size_t{outSize} + 1, 0xA5);
    const auto outcome =
        device.native->deviceIoControl(device.handle, kCode, in, sizeof in, out.data(), outSize);
    if (out[outSize] != 0xA5) __builtin_trap();
    if (outcome.ok && outcome.bytesReturned > outSize) __builtin_trap();

    // Take the request off the server end so that the socket never fills.
    std::uint8_t request[64];
    if (recv(device.server, request, sizeof request, MSG_DONTWAIT) < 0) setupFailed("recv");
    return 0;
}
