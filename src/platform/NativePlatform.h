#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform {

// The platform on a real Linux machine. The driver is reached through Unix-domain
// SOCK_SEQPACKET sockets that the device-interface directory lists, one request message and
// one reply message per I/O-control request.
class NativePlatform : public Platform {
public:
    static constexpr const char* kDefaultRoot = "/run/qvr-tools";

    // `root` holds one directory per interface class; each lists that class's device paths.
    explicit NativePlatform(std::filesystem::path root = kDefaultRoot);
    ~NativePlatform() override;
    NativePlatform(const NativePlatform&) = delete;
    NativePlatform& operator=(const NativePlatform&) = delete;

    unsigned processorCount() override;
    std::uint64_t processAffinityMask() override;
    bool setThreadAffinityMask(std::uint64_t mask) override;
    CpuidRegisters cpuid(std::uint32_t leaf) override;

    bool deviceInterfaces(const InterfaceClass& interfaceClass, std::vector<std::string>& paths,
                          std::uint32_t& error) override;
    bool openDevice(const std::string& path, Handle& handle, std::uint32_t& error) override;
    IoControlOutcome deviceIoControl(Handle handle, std::uint32_t code, const void* in, std::uint32_t inSize,
                                     void* out, std::uint32_t outSize) override;
    void closeHandle(Handle handle) override;

    bool isWow64Process() override { return false; }
    // Linux has no console to release; the call is only counted.
    void freeConsole() override { ++freeConsoleCalls_; }
    ProductVersion productVersion() override;
    void sleep(unsigned milliseconds) override;

    unsigned freeConsoleCalls() const { return freeConsoleCalls_; }

private:
    bool isOwnHandle(Handle handle);

    std::filesystem::path root_;
    std::uint64_t processMask_;
    std::atomic<unsigned> freeConsoleCalls_{0};
    std::mutex handlesMutex_;
    std::set<Handle> handles_;
};

}  // namespace platform
