/*
 * Gives access to processors and devices on Linux: affinity masks, CPUID, and devices reached as
 * Unix sockets below a root directory. A caller lists paths with deviceInterfaces, connects with
 * openDevice, exchanges one request and one reply per deviceIoControl call, and ends with
 * closeHandle. The mutex-guarded set of open handles decides which descriptors the device calls
 * accept, and the destructor closes what remains. The process mask is taken once, at construction,
 * and bounds later pinning.
 */
#include "platform/NativePlatform.h"

#include <cpuid.h>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/LittleEndian.h"

namespace platform {

namespace {

using base::loadLittle;
using base::storeLittle;

// Request message: code, input size, output size, then the input bytes.
constexpr std::size_t kRequestHeader = 12;
// Reply message: success flag (0 or 1), error code, bytes returned, then that many output bytes.
constexpr std::size_t kReplyHeader = 12;

std::uint64_t maskOf(const cpu_set_t& set)
{
    std::uint64_t mask = 0;
    // Processors from 64 up have no bit and are left out; processors 0 and 2 give mask 5.
    for (unsigned cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= std::uint64_t{1} << cpu;
    return mask;
}

IoControlOutcome failure(std::uint32_t error)
{
    return {false, error, 0};
}

}  // namespace

NativePlatform::NativePlatform(std::filesystem::path root) : root_(std::move(root))
{
    // Linux keeps affinity per thread; the main thread's mask at start-up stands for the
    // process mask, so pinning the main thread later does not narrow it.
    cpu_set_t set;
    CPU_ZERO(&set);
    // The process id doubles as the main thread's id, whichever thread runs this. On failure the
    // mask is 0, and setThreadAffinityMask then refuses every request.
    processMask_ = sched_getaffinity(getpid(), sizeof set, &set) == 0 ? maskOf(set) : 0;
}

NativePlatform::~NativePlatform()
{
    std::lock_guard lock(handlesMutex_);
    for (Handle handle : handles_) ::close(static_cast<int>(handle));
}

unsigned NativePlatform::processorCount()
{
    // Counts configured processors, including those currently offline.
    const long count = sysconf(_SC_NPROCESSORS_CONF);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

std::uint64_t NativePlatform::processAffinityMask()
{
    return processMask_;
}

bool NativePlatform::setThreadAffinityMask(std::uint64_t mask)
{
    // One processor outside the process mask rejects the whole request: with process mask 3, mask
    // 1 passes and mask 5 fails.
    if (mask == 0 || (mask & ~processMask_) != 0) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (unsigned cpu = 0; cpu < 64; ++cpu)
        if (mask & (std::uint64_t{1} << cpu)) CPU_SET(cpu, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

CpuidRegisters NativePlatform::cpuid(std::uint32_t leaf)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Subleaf 0 is set explicitly because some leaves read it from ECX. The instruction answers
    // for the processor the thread is on, so pin the thread first when that matters.
    __cpuid_count(leaf, 0, eax, ebx, ecx, edx);
    return {eax, ebx, ecx, edx};
}

bool NativePlatform::deviceInterfaces(const InterfaceClass& interfaceClass, std::vector<std::string>& paths,
                                      std::uint32_t& error)
{
    paths.clear();
    const std::filesystem::path directory = root_ / interfaceClass;
    DIR* dir = opendir(directory.c_str());
    if (!dir) {
        error = static_cast<std::uint32_t>(errno);
        return false;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        paths.push_back((directory / name).string());
    }
    closedir(dir);
    // readdir promises no order; sorting keeps the device order stable between calls.
    std::sort(paths.begin(), paths.end());
    error = 0;
    return true;
}

bool NativePlatform::openDevice(const std::string& path, Handle& handle, std::uint32_t& error)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is refused too, because the terminating zero needs the last byte.
    if (path.size() >= sizeof address.sun_path) {
        error = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // SOCK_SEQPACKET keeps message boundaries, so one send carries a whole request and one recvmsg
    // takes a whole reply; deviceIoControl depends on this.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = static_cast<std::uint32_t>(errno);
        return false;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is read before close, which may overwrite it.
        error = static_cast<std::uint32_t>(errno);
        ::close(fd);
        return false;
    }
    // Handle 0 reads as "closed" to the channel, so a descriptor must never be 0.
    if (fd == 0) {
        // Duplicates onto the lowest free descriptor from 1 up.
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
        const int savedErrno = errno;
        ::close(fd);
        if (moved < 0) {
            error = static_cast<std::uint32_t>(savedErrno);
            return false;
        }
        fd = moved;
    }
    handle = static_cast<Handle>(fd);
    std::lock_guard lock(handlesMutex_);
    handles_.insert(handle);
    error = 0;
    return true;
}

bool NativePlatform::isOwnHandle(Handle handle)
{
    std::lock_guard lock(handlesMutex_);
    return handles_.count(handle) != 0;
}

IoControlOutcome NativePlatform::deviceIoControl(Handle handle, std::uint32_t code, const void* in,
                                                 std::uint32_t inSize, void* out, std::uint32_t outSize)
{
    // The lock covers only the lookup, so a slow device does not hold up other handles. Keep the
    // handle open until the call returns, and run calls on one handle one at a time, since a reply
    // does not name its request.
    if (!isOwnHandle(handle)) return failure(EBADF);
    if ((inSize && !in) || (outSize && !out)) return failure(EINVAL);
    const int fd = static_cast<int>(handle);

    std::vector<std::uint8_t> request(kRequestHeader + inSize);
    storeLittle<std::uint32_t>(request.data(), 0, code);
    storeLittle<std::uint32_t>(request.data(), 4, inSize);
    storeLittle<std::uint32_t>(request.data(), 8, outSize);
    if (inSize) std::memcpy(request.data() + kRequestHeader, in, inSize);
    ssize_t sent;
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
    // the process.
    do sent = send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) return failure(static_cast<std::uint32_t>(errno));
    if (static_cast<std::size_t>(sent) != request.size()) return failure(EPROTO);

    // One byte more than the largest valid reply, so that an oversized reply shows itself
    // even where the kernel does not report truncation.
    std::vector<std::uint8_t> reply(kReplyHeader + std::size_t{outSize} + 1);
    iovec vector{reply.data(), reply.size()};
    msghdr message{};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    ssize_t received;
    do received = recvmsg(fd, &message, 0);
    while (received < 0 && errno == EINTR);
    if (received < 0) return failure(static_cast<std::uint32_t>(errno));
    if (received == 0) return failure(ECONNRESET);  // the device went away
    const auto length = static_cast<std::size_t>(received);
    // With an output size of 8 the buffer holds 21 bytes and the largest valid reply is 20, so a
    // full buffer means the reply was too long.
    if ((message.msg_flags & MSG_TRUNC) || length < kReplyHeader || length == reply.size())
        return failure(EPROTO);

    const auto flag = loadLittle<std::uint32_t>(reply.data(), 0);
    const auto error = loadLittle<std::uint32_t>(reply.data(), 4);
    const auto returned = loadLittle<std::uint32_t>(reply.data(), 8);
    // The length must match exactly: 4 returned bytes need a 16-byte reply. Bounding the count by
    // outSize also keeps the copy below inside the caller's buffer.
    if (flag > 1 || returned > outSize || length != kReplyHeader + returned) return failure(EPROTO);
    // A refusal carrying code 0 becomes EIO, so a failed outcome never reports error 0.
    if (flag == 0) return failure(error != 0 ? error : EIO);

    if (returned) std::memcpy(out, reply.data() + kReplyHeader, returned);
    return {true, 0, returned};
}

void NativePlatform::closeHandle(Handle handle)
{
    {
        std::lock_guard lock(handlesMutex_);
        // The handle leaves the set before the descriptor is closed. In the other order, a
        // concurrent openDevice could receive the same number and have its new entry erased. A
        // second close of the same handle ends here.
        if (handles_.erase(handle) == 0) return;
    }
    ::close(static_cast<int>(handle));
}

ProductVersion NativePlatform::productVersion()
{
    return {TELQUIN_VERSION_MAJOR, TELQUIN_VERSION_MINOR, TELQUIN_VERSION_PATCH};
}

void NativePlatform::sleep(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
