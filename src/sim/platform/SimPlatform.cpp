/*
 * Answers the platform interface from a simulated machine and records what was asked of it. Opens,
 * I/O controls and closes go to the driver, while affinity, CPUID and the virtual clock are
 * handled here. The calling thread's affinity mask picks the processor whose CPUID is read and
 * whose number goes with driver requests. One mutex guards the counters and most of the settings
 * for injected faults; the masks are thread-local and need no lock.
 */
#include "sim/platform/SimPlatform.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace sim {

namespace {

// Atomic, so platforms made on different threads get different numbers. A number is not reused, so
// a mask left by a destroyed platform cannot apply to a new one.
std::atomic<std::uint64_t> nextInstance{1};

// Each thread's simulated affinity, per platform instance. Kept with the thread, so a new
// thread always starts on the process mask even when it reuses an ended thread's id.
thread_local std::unordered_map<std::uint64_t, std::uint64_t> threadMasks;

bool sameInterfaceClass(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    // Case is ignored because the hexadecimal digits of a class may come in either. The cast is
    // needed as tolower is undefined for negative char values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// The parameter has been moved from by the time the driver is made, so the later members read
// machine_. It must stay declared before them, since members are initialised in declaration order.
SimPlatform::SimPlatform(Machine machine)
    : machine_(std::move(machine)), driver_(machine_), instance_(nextInstance++), wow64_(machine_.wow64)
{
}

std::uint64_t SimPlatform::threadMask()
{
    const auto it = threadMasks.find(instance_);
    // A thread that has set no mask on this platform runs under the process mask.
    return it == threadMasks.end() ? machine_.affinityMask : it->second;
}

int SimPlatform::currentProcessor()
{
    const std::uint64_t mask = threadMask();
    // Mask 0Ch gives processor 2. An empty mask is handled apart, as countr_zero would return 64.
    return mask == 0 ? -1 : std::countr_zero(mask);
}

void SimPlatform::refuseAffinity(int processor)
{
    std::lock_guard lock(mutex_);
    // Shifting by a negative count or by 64 is undefined, so such numbers are ignored. Refusals
    // add up over calls.
    if (processor >= 0 && processor < 64) refusedProcessors_ |= std::uint64_t{1} << processor;
}

void SimPlatform::setWow64(bool wow64)
{
    std::lock_guard lock(mutex_);
    wow64_ = wow64;
}

unsigned SimPlatform::openHandleCount() const
{
    return static_cast<unsigned>(driver_.openHandleCount());
}

void SimPlatform::limitOpens(std::optional<unsigned> count)
{
    std::lock_guard lock(mutex_);
    opensLeft_ = count;
}

void SimPlatform::rewriteReplies(ReplyRewriter rewriter)
{
    std::lock_guard lock(mutex_);
    // Taken before the move, after which the parameter's state is unspecified. The flag lets
    // deviceIoControl skip the lock when no rewriter is set.
    rewriting_ = static_cast<bool>(rewriter);
    rewriter_ = std::move(rewriter);
}

std::vector<std::uint64_t> SimPlatform::affinityRequests() const
{
    std::lock_guard lock(mutex_);
    return affinityRequests_;
}

unsigned SimPlatform::cpuidCount() const
{
    std::lock_guard lock(mutex_);
    return cpuidCount_;
}

unsigned SimPlatform::sleepCount() const
{
    std::lock_guard lock(mutex_);
    return sleepCount_;
}

std::uint64_t SimPlatform::elapsedMilliseconds() const
{
    std::lock_guard lock(mutex_);
    return elapsedMilliseconds_;
}

void SimPlatform::clearRecords()
{
    std::lock_guard lock(mutex_);
    affinityRequests_.clear();
    cpuidCount_ = 0;
    sleepCount_ = 0;
}

unsigned SimPlatform::processorCount()
{
    return machine_.reportedCount;
}

std::uint64_t SimPlatform::processAffinityMask()
{
    return machine_.affinityMask;
}

bool SimPlatform::setThreadAffinityMask(std::uint64_t mask)
{
    {
        std::lock_guard lock(mutex_);
        affinityRequests_.push_back(mask);
        // One bad bit refuses the whole mask: with process mask 0Fh and processor 2 refused, 06h
        // fails and the thread keeps its former mask.
        if (mask == 0 || (mask & ~machine_.affinityMask) != 0 || (mask & refusedProcessors_) != 0)
            return false;
    }
    threadMasks[instance_] = mask;
    return true;
}

platform::CpuidRegisters SimPlatform::cpuid(std::uint32_t leaf)
{
    {
        std::lock_guard lock(mutex_);
        ++cpuidCount_;
    }
    const Processor* processor = driver_.processor(currentProcessor());
    // An unknown processor or a leaf the machine does not list gives default registers, not an
    // error.
    if (!processor) return {};
    const auto it = processor->cpuid.find(leaf);
    return it == processor->cpuid.end() ? platform::CpuidRegisters{} : it->second;
}

bool SimPlatform::deviceInterfaces(const platform::InterfaceClass& interfaceClass,
                                   std::vector<std::string>& paths, std::uint32_t& error)
{
    paths.clear();
    if (!machine_.driverPresent || !sameInterfaceClass(interfaceClass, kDriverInterfaceClass)) {
        error = ENOENT;
        return false;
    }
    paths.emplace_back(kDriverPath);
    error = 0;
    return true;
}

bool SimPlatform::openDevice(const std::string& path, platform::Handle& handle, std::uint32_t& error)
{
    // Taken before any check, so a failed open uses up a number too and numbered faults keep their
    // place in the order of requests.
    const std::uint64_t number = driver_.nextNumber();
    const auto fault = driver_.numberedFault(number);
    bool ok = machine_.driverPresent && path == kDriverPath && !fault;
    if (ok) {
        std::lock_guard lock(mutex_);
        // Only an open that would otherwise succeed counts against the limit. Checking and
        // counting under one lock keeps two threads from both taking the last open.
        if (opensLeft_ && *opensLeft_ == 0) {
            ok = false;
        } else {
            if (opensLeft_) --*opensLeft_;
            handle = driver_.openHandle();
        }
    }
    // An injected fault supplies its own code; a wrong path, an absent driver or a used-up limit
    // gives ENOENT.
    error = ok ? 0 : fault.value_or(ENOENT);
    if (trace().enabled()) trace().device(number, currentProcessor(), "open", ok, error);
    return ok;
}

platform::IoControlOutcome SimPlatform::deviceIoControl(platform::Handle handle, std::uint32_t code,
                                                        const void* in, std::uint32_t inSize, void* out,
                                                        std::uint32_t outSize)
{
    const auto outcome = driver_.requestThrough(handle, currentProcessor(), code, in, inSize, out, outSize);
    // The tool's requests come by the ten thousand; only a test that rewrites replies pays for
    // taking the lock.
    if (outcome.ok && rewriting_.load()) {
        // The rewriter is copied and called without the lock, so it may call this platform's
        // locking methods without a deadlock. The copy is tested again because it may have been
        // removed since the flag was read.
        ReplyRewriter rewriter;
        {
            std::lock_guard lock(mutex_);
            rewriter = rewriter_;
        }
        if (rewriter) rewriter(code, out, outSize);
    }
    return outcome;
}

void SimPlatform::closeHandle(platform::Handle handle)
{
    const std::uint64_t number = driver_.nextNumber();
    const bool closed = driver_.closeHandle(handle);
    // An injected failure is reported as a failed close(2) would be: the handle is gone all the same.
    const auto fault = driver_.numberedFault(number);
    // An injected fault takes precedence over EBADF for an unknown handle.
    const std::uint32_t error = fault ? *fault : (closed ? 0 : EBADF);
    if (trace().enabled()) trace().device(number, currentProcessor(), "close", error == 0, error);
}

bool SimPlatform::isWow64Process()
{
    std::lock_guard lock(mutex_);
    return wow64_;
}

void SimPlatform::freeConsole()
{
    ++freeConsoleCalls_;
}

platform::ProductVersion SimPlatform::productVersion()
{
    return {TELQUIN_VERSION_MAJOR, TELQUIN_VERSION_MINOR, TELQUIN_VERSION_PATCH};
}

// No thread is suspended: the clock moves on and the devices of the machine see the time pass,
// so a time-out costs a test nothing.
void SimPlatform::sleep(unsigned milliseconds)
{
    {
        std::lock_guard lock(mutex_);
        ++sleepCount_;
        elapsedMilliseconds_ += milliseconds;
    }
    // Called after the lock is released. Widening before the multiplication matters: from 4294968
    // ms on, the microseconds no longer fit in 32 bits.
    driver_.elapse(std::uint64_t{milliseconds} * 1000);
}

}  // namespace sim
