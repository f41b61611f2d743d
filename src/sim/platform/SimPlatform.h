#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "sim/driver/SimDriver.h"
#include "sim/model/Machine.h"

namespace sim {

// The platform layer answered by a simulated machine: per-thread affinity, CPUID of the
// processor the thread runs on, the driver's device interface and its I/O control.
class SimPlatform final : public platform::Platform {
public:
    // Device-interface class under which the driver is found.
    static constexpr const char* kDriverInterfaceClass = "{36FC3AB9-5ABB-42BA-ABF6-53D32F1C545A}";
    static constexpr const char* kDriverPath = "sim:qvr-tools/0";

    // Takes the machine over. Throws std::runtime_error for a processor number outside 0 to
    // 63 or given twice.
    explicit SimPlatform(Machine machine);

    // The machine as the driver leaves it. Registers may be changed between requests; the
    // list of processors must keep its size.
    Machine& machine() { return machine_; }
    SimDriver& driver() { return driver_; }
    RequestTrace& trace() { return driver_.trace(); }

    // The operating-system number of the processor the calling thread runs on: the lowest of
    // its affinity mask, -1 when the mask is empty.
    int currentProcessor();
    // Setting an affinity mask that names this processor fails.
    void refuseAffinity(int processor);
    void setWow64(bool wow64);
    unsigned openHandleCount() const;
    unsigned freeConsoleCount() const { return freeConsoleCalls_.load(); }

    // Faults a test asks of the platform itself (the driver's own are in driver()):
    // Opening the driver succeeds `count` more times, then fails with ENOENT; none: no limit.
    void limitOpens(std::optional<unsigned> count);
    // Called with the code and the output buffer after every request the driver answered, so
    // that a test can hand the tool a reply no driver would give. Null: replies as they are.
    using ReplyRewriter = std::function<void(std::uint32_t code, void* out, std::uint32_t outSize)>;
    void rewriteReplies(ReplyRewriter rewriter);

    // What was asked of the platform: every mask given to setThreadAffinityMask (refused ones
    // included), in order, the number of CPUID executions and the number of sleeps.
    std::vector<std::uint64_t> affinityRequests() const;
    unsigned cpuidCount() const;
    unsigned sleepCount() const;
    void clearRecords();

    // The virtual clock: milliseconds slept since the platform was made. Sleeping advances it
    // at once, and the machine's devices see the time pass; it is never reset.
    std::uint64_t elapsedMilliseconds() const;

    unsigned processorCount() override;
    std::uint64_t processAffinityMask() override;
    bool setThreadAffinityMask(std::uint64_t mask) override;
    platform::CpuidRegisters cpuid(std::uint32_t leaf) override;
    bool deviceInterfaces(const platform::InterfaceClass& interfaceClass, std::vector<std::string>& paths,
                          std::uint32_t& error) override;
    bool openDevice(const std::string& path, platform::Handle& handle, std::uint32_t& error) override;
    platform::IoControlOutcome deviceIoControl(platform::Handle handle, std::uint32_t code, const void* in,
                                               std::uint32_t inSize, void* out,
                                               std::uint32_t outSize) override;
    void closeHandle(platform::Handle handle) override;
    bool isWow64Process() override;
    void freeConsole() override;
    platform::ProductVersion productVersion() override;
    void sleep(unsigned milliseconds) override;

private:
    std::uint64_t threadMask();

    Machine machine_;
    SimDriver driver_;
    // Distinguishes this platform's entries in the threads' affinity tables.
    const std::uint64_t instance_;

    mutable std::mutex mutex_;
    std::uint64_t refusedProcessors_ = 0;
    bool wow64_;
    std::atomic<unsigned> freeConsoleCalls_{0};
    std::optional<unsigned> opensLeft_;
    ReplyRewriter rewriter_;
    std::atomic<bool> rewriting_{false};
    std::vector<std::uint64_t> affinityRequests_;
    unsigned cpuidCount_ = 0;
    unsigned sleepCount_ = 0;
    std::uint64_t elapsedMilliseconds_ = 0;
};

}  // namespace sim
