#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Everything the tool asks of the operating system, the processor and the driver goes
// through this interface. The native implementation talks to Linux; the simulated one
// answers from a modelled machine.

using Handle = std::uint64_t;
inline constexpr Handle kInvalidHandle = ~Handle{0};

// The four registers one CPUID execution yields, in the order EAX, EBX, ECX, EDX.
using CpuidRegisters = std::array<std::uint32_t, 4>;

// A device-interface class identifier in its registry text form, braces included,
// e.g. "{36FC3AB9-5ABB-42BA-ABF6-53D32F1C545A}".
using InterfaceClass = std::string;

struct IoControlOutcome {
    bool ok = false;
    std::uint32_t error = 0;          // platform error code (errno) when !ok
    std::uint32_t bytesReturned = 0;  // bytes of the output buffer the device wrote
};

struct ProductVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t build = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Logical processors the system reports.
    virtual unsigned processorCount() = 0;
    // Processors the process may run on, one bit per operating-system processor number.
    virtual std::uint64_t processAffinityMask() = 0;
    // Restricts the calling thread; false when the mask is 0 or leaves the process mask.
    virtual bool setThreadAffinityMask(std::uint64_t mask) = 0;
    // Runs CPUID (ECX = 0) on the processor the calling thread is on.
    virtual CpuidRegisters cpuid(std::uint32_t leaf) = 0;

    // Paths of present devices exposing the interface class, in a stable order.
    // False (with an error code) when the enumeration itself fails.
    virtual bool deviceInterfaces(const InterfaceClass& interfaceClass, std::vector<std::string>& paths,
                                  std::uint32_t& error) = 0;
    // Opens a device path for reading and writing; false with an error code on failure.
    virtual bool openDevice(const std::string& path, Handle& handle, std::uint32_t& error) = 0;
    // One synchronous I/O-control request. Input and output may be the same buffer.
    virtual IoControlOutcome deviceIoControl(Handle handle, std::uint32_t code, const void* in,
                                             std::uint32_t inSize, void* out, std::uint32_t outSize) = 0;
    virtual void closeHandle(Handle handle) = 0;

    virtual bool isWow64Process() = 0;
    virtual void freeConsole() = 0;
    virtual ProductVersion productVersion() = 0;

    // Suspends the calling thread for at least this many milliseconds.
    virtual void sleep(unsigned milliseconds) = 0;
};

// The platform the process runs on. Installed once by the executable's launcher (tests may
// swap it); using it before anything was installed is a programming error.
Platform& current();
// Installs a platform (not owned) and returns the one installed before, possibly null.
Platform* install(Platform* platform);

}  // namespace platform
