/*
 * Answers driver requests against an in-memory Machine. requestThrough checks the handle, numbers
 * the request, hands it to serve and, when tracing, writes a trace line. serve applies planned
 * faults, checks codes and buffer sizes, then lets dispatch pick a handler that reads its fields
 * from a private buffer and writes its results back there. One mutex covers requests, fault
 * settings and handles; serve and the handlers take no lock and rely on requestThrough holding it.
 * A handler either fails the request with a platform error or lets it through with a driver
 * status.
 */
#include "sim/driver/SimDriver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Bits.h"
#include "base/Halves.h"
#include "base/LittleEndian.h"

namespace sim {

namespace {

using base::loadLittle;
using base::storeLittle;

// Platform error codes of failed requests.
constexpr std::uint32_t kErrorInvalid = EINVAL;  // unknown code or wrong buffer size
constexpr std::uint32_t kErrorFault = EFAULT;    // buffer missing
constexpr std::uint32_t kErrorHardware = EIO;    // the access faulted (absent MSR, no processor)

// MSR request: number, value bits 31:0, value bits 63:32, aux2, aux1.
constexpr std::size_t kMsrNumber = 0, kMsrLow = 4, kMsrHigh = 8;
// Port request: port, width, value.
constexpr std::size_t kPortNumber = 0, kPortWidth = 2, kPortValue = 4;
// Memory block request: address, length, status, data.
constexpr std::size_t kBlockAddress = 0, kBlockLength = 8, kBlockData = 12;
// A full block occupies bytes 12 to 267 of the request.
constexpr std::uint16_t kBlockCapacity = 256;
// Search request.
constexpr std::size_t kSearchStart = 0, kSearchMatch = 8, kSearchRegion = 16, kSearchStep = 20,
                      kSearchPatternLength = 24, kSearchCopyCount = 28, kSearchPattern = 34,
                      kSearchFound = 290;
// The pattern area ends where the found bytes begin: 34 + 256 = 290. Clearing or filling the found
// area therefore leaves the pattern intact.
constexpr std::uint32_t kSearchPatternCapacity = 256, kSearchFoundCapacity = 8192;
// Configuration request: bus, device, function, width, offset (8-bit), status, value.
constexpr std::size_t kCfgBus = 0, kCfgDevice = 1, kCfgFunction = 2, kCfgWidth = 3, kCfgOffset = 4,
                      kCfgValue = 6;
// Extended configuration request: segment, bus, device, function, width, status, offset (16-bit), value.
constexpr std::size_t kExtSegment = 0, kExtBus = 1, kExtDevice = 2, kExtFunction = 3, kExtWidth = 4,
                      kExtOffset = 6, kExtValue = 8;
constexpr unsigned kLegacyConfigSize = 256;
// APIC request: offset, status, extra byte, value.
constexpr std::size_t kApicOffset = 0, kApicExtra = 3, kApicValue = 4;
constexpr std::uint16_t kApicLastRegister = 0x3F0, kApicIdRegister = 0x20;
// Mapping request: address, length, status, handle, process address, mode.
constexpr std::size_t kMapAddress = 0, kMapLength = 8, kMapStatus = 12, kMapHandle = 16,
                      kMapProcessAddress = 24;

bool validWidth(unsigned width)
{
    return width == 1 || width == 2 || width == 4;
}

// A PCI bus has 32 devices of up to 8 functions, but the request gives each number a whole byte,
// so larger values have to be refused.
bool validFunction(std::uint8_t device, std::uint8_t function)
{
    return device < 32 && function < 8;
}

}  // namespace

// Indexes the processors by number for the requests. byNumber_ points into machine_.processors, so
// that container must not relocate its elements while the driver is in use. mappings_ likewise
// keeps a reference to space_. An out-of-range or repeated number throws, so each slot stands for
// at most one processor.
SimDriver::SimDriver(Machine& machine)
    : machine_(machine), space_(machine), ports_(machine), mappings_(space_)
{
    for (Processor& processor : machine_.processors) {
        if (processor.number < 0 || processor.number >= static_cast<int>(byNumber_.size()))
            throw std::runtime_error("processor number " + std::to_string(processor.number) +
                                     " is outside 0 to 63");
        if (byNumber_[static_cast<std::size_t>(processor.number)])
            throw std::runtime_error("processor number " + std::to_string(processor.number) +
                                     " appears twice");
        byNumber_[static_cast<std::size_t>(processor.number)] = &processor;
    }
}

// Null for a number that is out of range or unused. Handlers treat that differently: msr and apic
// fail the request, while port carries on with extended configuration access off.
Processor* SimDriver::processor(int number)
{
    if (number < 0 || number >= static_cast<int>(byNumber_.size())) return nullptr;
    return byNumber_[static_cast<std::size_t>(number)];
}

void SimDriver::elapse(std::uint64_t microseconds)
{
    std::lock_guard lock(mutex_);
    ports_.elapse(microseconds);
}

void SimDriver::failRequest(std::uint32_t code, std::uint32_t error)
{
    std::lock_guard lock(mutex_);
    faults_.failRequest(code, error);
}

void SimDriver::failRequestNumber(std::uint64_t number, std::uint32_t error)
{
    std::lock_guard lock(mutex_);
    faults_.failRequestNumber(number, error);
}

// Looks up a fault by number without serving anything, for operations that take their number from
// nextNumber and so never pass through serve.
std::optional<std::uint32_t> SimDriver::numberedFault(std::uint64_t number) const
{
    std::lock_guard lock(mutex_);
    return faults_.numberedError(number);
}

void SimDriver::failMsr(std::uint32_t msr, MsrAccess access, std::optional<int> processor)
{
    std::lock_guard lock(mutex_);
    faults_.failMsr(msr, access, processor);
}

void SimDriver::failConfigRead(PciAddress function, std::optional<std::uint16_t> offset, ConfigRoute routes)
{
    std::lock_guard lock(mutex_);
    faults_.failConfigRead(function, offset, routes);
}

void SimDriver::setDriverStatus(std::uint32_t code, std::uint16_t status)
{
    std::lock_guard lock(mutex_);
    faults_.setDriverStatus(code, status);
}

// Drops every kind of planned fault at once. The request counter keeps running, so faults placed
// by number afterwards must count from the first request, not from here.
void SimDriver::clearFaults()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::size_t SimDriver::mappingCount() const
{
    std::lock_guard lock(mutex_);
    return mappings_.count();
}

// Draws from the same counter as requestThrough, which keeps all numbers in one sequence.
std::uint64_t SimDriver::nextNumber()
{
    std::lock_guard lock(mutex_);
    return ++requests_;
}

platform::Handle SimDriver::openHandle()
{
    std::lock_guard lock(mutex_);
    // Values only go up, so a stale handle does not come to name a later opening.
    const platform::Handle handle = nextHandle_++;
    open_.insert(handle);
    return handle;
}

// False when the handle is not open, which includes closing it a second time.
bool SimDriver::closeHandle(platform::Handle handle)
{
    std::lock_guard lock(mutex_);
    return open_.erase(handle) > 0;
}

std::size_t SimDriver::openHandleCount() const
{
    std::lock_guard lock(mutex_);
    return open_.size();
}

platform::IoControlOutcome SimDriver::requestThrough(platform::Handle handle, int processorNumber,
                                                     std::uint32_t code, const void* in, std::uint32_t inSize,
                                                     void* out, std::uint32_t outSize)
{
    // The input is traced as sent; the output buffer may be the same memory.
    const bool tracing = trace_.enabled();
    const std::string inHex = tracing ? RequestTrace::hex(in, inSize) : std::string();
    // Held from the handle check through serve, so the handle cannot be closed in between and
    // requests act on the machine in the order of their numbers.
    std::unique_lock lock(mutex_);
    // A handle that is not open never reaches the driver: nothing is numbered or traced.
    if (open_.find(handle) == open_.end()) return {false, EBADF, 0};
    const std::uint64_t number = ++requests_;
    const Reply reply = serve(number, processor(processorNumber), code, in, inSize, out, outSize);
    // Released before tracing, so that formatting and flushing a line hold up no other request.
    // Lines of concurrent requests can therefore appear out of numeric order.
    lock.unlock();

    const platform::IoControlOutcome outcome{reply.ok, reply.ok ? 0 : reply.error, reply.ok ? outSize : 0};
    if (tracing)
        trace_.request(number, processorNumber, code, inHex, out, outSize, outcome.ok, outcome.error);
    return outcome;
}

// Takes the first case that applies, and the order matters. Planned faults come before the layout
// check, so they hit even unknown codes or wrong sizes; a fault by number wins over one by code.
// The null layout is ruled out before the later branches dereference it.
SimDriver::Reply SimDriver::serve(std::uint64_t number, Processor* processor, std::uint32_t code,
                                  const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize)
{
    const RequestLayout* layout = findRequest(code);
    Reply reply;
    if (const auto error = faults_.numberedError(number)) {
        reply = {false, *error};
    } else if (const auto error = faults_.requestError(code)) {
        reply = {false, *error};
    } else if (!layout || (layout->inSize != RequestLayout::kCallerSized && inSize != layout->inSize) ||
               (layout->outSize != RequestLayout::kCallerSized && outSize != layout->outSize)) {
        reply = {false, kErrorInvalid};
    } else if ((inSize > 0 && !in) || (outSize > 0 && !out)) {
        reply = {false, kErrorFault};
    } else if (layout->inSize == RequestLayout::kCallerSized ||
               layout->outSize == RequestLayout::kCallerSized) {
        // Only requests the tool never sends have caller-chosen sizes.
        if (outSize > 0) std::memset(out, 0, outSize);
    } else {
        // The driver works on its own copy of the buffer, as the system buffer of buffered
        // I/O, and the caller sees it only when the request succeeds.
        alignas(8) std::uint8_t buffer[kLargestRequest];
        // Taking the whole input first also lets in and out be the same memory.
        if (inSize > 0) std::memcpy(buffer, in, inSize);
        if (const auto status = faults_.driverStatus(code); status && layout->statusWidth > 0) {
            // The request comes back as sent, with only the status changed: a memory block
            // keeps its length field, so a caller that advances by it still moves on.
            reply.status = *status;
        } else {
            reply = dispatch(code, processor, buffer);
        }
        // The status is stored here, after the handler, so handlers only return it. A one-byte
        // field keeps the low byte: 0x0123 is stored as 0x23.
        if (reply.ok) {
            if (layout->statusWidth == 1)
                storeLittle(buffer, layout->statusOffset, static_cast<std::uint8_t>(reply.status));
            else if (layout->statusWidth == 2)
                storeLittle(buffer, layout->statusOffset, reply.status);
            if (outSize > 0) std::memcpy(out, buffer, outSize);
        }
    }
    return reply;
}

// Expects a code that findRequest knows and a buffer already holding the input; both are settled
// by serve. The default case depends on this, since it uses the layout without a null check.
SimDriver::Reply SimDriver::dispatch(std::uint32_t code, Processor* processor, std::uint8_t* buffer)
{
    switch (code) {
        case code::kMsrRead:
            return msr(false, processor, buffer);
        case code::kMsrWrite:
            return msr(true, processor, buffer);
        case code::kPortRead:
            return port(false, processor, buffer);
        case code::kPortWrite:
            return port(true, processor, buffer);
        case code::kMemoryRead:
            return memoryBlock(false, buffer);
        case code::kMemoryWrite:
            return memoryBlock(true, buffer);
        case code::kMemorySearch:
            return memorySearch(buffer);
        case code::kConfigRead:
            return config(false, buffer);
        case code::kConfigWrite:
            return config(true, buffer);
        case code::kConfigReadExt:
            return configExt(false, buffer);
        case code::kConfigWriteExt:
            return configExt(true, buffer);
        case code::kApicRead:
            return apic(false, processor, buffer);
        case code::kApicWrite:
            return apic(true, processor, buffer);
        case code::kMapPhysical:
            return map(buffer);
        case code::kUnmapPhysical:
            return unmap(buffer);
        default: {
            // Requests the tool never sends: through, with zeroed outputs.
            const RequestLayout* layout = findRequest(code);
            // The size is a real one here, because serve handles caller-sized layouts before it
            // reaches dispatch.
            std::memset(buffer, 0, layout->outSize);
            return {};
        }
    }
}

// Reads or replaces a register the processor already has. A write does not create one, so a number
// missing from msrs fails in both directions, just as a planned fault does.
SimDriver::Reply SimDriver::msr(bool write, Processor* processor, std::uint8_t* buffer)
{
    if (!processor) return {false, kErrorHardware};
    const auto number = loadLittle<std::uint32_t>(buffer, kMsrNumber);
    const auto it = processor->msrs.find(number);
    // An MSR the processor lacks faults, and the driver fails the request.
    if (it == processor->msrs.end() ||
        faults_.msrFails(number, write ? MsrAccess::Write : MsrAccess::Read, processor->number))
        return {false, kErrorHardware};
    if (write) {
        // The value travels as two dwords: high 0x1 and low 0x2 join to 0x0000000100000002.
        it->second = base::joinHalves(loadLittle<std::uint32_t>(buffer, kMsrHigh),
                                      loadLittle<std::uint32_t>(buffer, kMsrLow));
    } else {
        storeLittle(buffer, kMsrLow, base::lowHalf(it->second));
        storeLittle(buffer, kMsrHigh, base::highHalf(it->second));
    }
    return {};
}

// Reads the enable bit from the processor's own MSR, so the answer can differ between processors
// and changes as soon as the MSR is written. No processor or no such MSR counts as disabled.
bool SimDriver::extendedConfigEnabled(const Processor* processor) const
{
    if (!processor) return false;
    const auto it = processor->msrs.find(kNorthbridgeConfigMsr);
    return it != processor->msrs.end() && base::bit(it->second, kExtendedConfigBit);
}

SimDriver::Reply SimDriver::port(bool write, Processor* processor, std::uint8_t* buffer)
{
    const auto number = loadLittle<std::uint16_t>(buffer, kPortNumber);
    const auto width = loadLittle<std::uint16_t>(buffer, kPortWidth);
    if (!validWidth(width)) return {false, kErrorInvalid};
    const bool extended = extendedConfigEnabled(processor);
    if (write) {
        ports_.write(number, width, loadLittle<std::uint32_t>(buffer, kPortValue), extended);
        return {};
    }
    // Checked before the read, so a failing one never reaches the ports. A port read matters here
    // only if configTarget resolves it to a configuration register. One byte is enough to hit a
    // fault anywhere in the same dword: a target at 0x42 matches a fault at 0x40. Writes do not
    // consult these faults.
    if (faults_.hasConfigFaults(ConfigRoute::Ports))
        if (const auto target = ports_.configTarget(number, width, extended);
            target && faults_.configReadFails(ConfigRoute::Ports, target->function, target->offset, 1))
            return {false, kErrorHardware};
    storeLittle(buffer, kPortValue, ports_.read(number, width, extended));
    return {};
}

SimDriver::Reply SimDriver::memoryBlock(bool write, std::uint8_t* buffer)
{
    const auto address = loadLittle<std::uint64_t>(buffer, kBlockAddress);
    const auto length = loadLittle<std::uint16_t>(buffer, kBlockLength);
    // Refused outright: a request that went through with nothing moved would leave a
    // caller that advances by the length field stuck.
    if (length == 0 || length > kBlockCapacity ||
        address > std::numeric_limits<std::uint64_t>::max() - length)
        return {false, kErrorInvalid};
    // Data moves directly between the space and the request's data area; the length check above
    // keeps it within the 256 bytes there.
    if (write)
        space_.write(address, buffer + kBlockData, length);
    else
        space_.read(address, buffer + kBlockData, length);
    storeLittle(buffer, kBlockLength, length);
    return {};
}

// Tests start, start + step, and so on for the pattern, and returns the first match with a copy of
// the bytes found there. Bad parameters and a fruitless search both let the request through and
// differ only in status.
SimDriver::Reply SimDriver::memorySearch(std::uint8_t* buffer)
{
    const auto start = loadLittle<std::uint64_t>(buffer, kSearchStart);
    const auto region = loadLittle<std::uint32_t>(buffer, kSearchRegion);
    const auto step = loadLittle<std::uint32_t>(buffer, kSearchStep);
    const auto patternLength = loadLittle<std::uint32_t>(buffer, kSearchPatternLength);
    const auto copyCount = loadLittle<std::uint32_t>(buffer, kSearchCopyCount);
    // Cleared before any check, so a refused or fruitless search returns zeros instead of what the
    // caller sent.
    storeLittle<std::uint64_t>(buffer, kSearchMatch, 0);
    std::memset(buffer + kSearchFound, 0, kSearchFoundCapacity);
    if (patternLength == 0 || patternLength > kSearchPatternCapacity || copyCount > kSearchFoundCapacity ||
        step == 0 || start > std::numeric_limits<std::uint64_t>::max() - region)
        return {true, 0, kStatusInvalidParameter};

    const std::uint8_t* pattern = buffer + kSearchPattern;
    // Exclusive, and free of wrap-around thanks to the check on start and region. A match has to
    // lie wholly below it.
    const std::uint64_t end = start + region;
    // The region is scanned through a window so that a large region costs no large buffer.
    constexpr std::size_t kWindow = 64 * 1024;
    // The added patternLength lets a candidate at the window's edge be compared whole: with 4
    // pattern bytes the window holds 65540, so offsets up to 65536 can be tested.
    std::vector<std::uint8_t> window(kWindow + patternLength);
    std::uint64_t candidate = start;
    // candidate never passes end, so this unsigned subtraction cannot wrap. It also makes span at
    // least patternLength, so the inner loop tests one candidate or more per window and the scan
    // moves on.
    while (end - candidate >= patternLength) {
        // With a step of 64 KiB or more, the next candidate needs a new read anyway, so only the
        // pattern's length is fetched.
        const std::size_t span = static_cast<std::size_t>(std::min<std::uint64_t>(
            end - candidate, step >= kWindow ? patternLength : kWindow + patternLength));
        const std::uint64_t windowStart = candidate;
        space_.read(windowStart, window.data(), span);
        while (candidate - windowStart + patternLength <= span) {
            if (std::memcmp(window.data() + (candidate - windowStart), pattern, patternLength) == 0) {
                storeLittle(buffer, kSearchMatch, candidate);
                // The copy may run past the searched region; it is cut short only where it would
                // wrap the address space. Bytes not copied stay zero.
                const std::uint64_t copyable =
                    std::min<std::uint64_t>(copyCount, std::numeric_limits<std::uint64_t>::max() - candidate);
                space_.read(candidate, buffer + kSearchFound, static_cast<std::size_t>(copyable));
                return {};
            }
            // Stops before a step would pass end. With start 0x1000, region 0x10, step 8 and a
            // 4-byte pattern, 0x1000 and 0x1008 are tested; candidate then reaches 0x1010, which
            // equals end, and both loops finish.
            if (end - candidate < step) return {true, 0, kStatusNotFound};
            candidate += step;
        }
    }
    return {true, 0, kStatusNotFound};
}

// The common end of config and configExt, which must have checked width, function and offset. Only
// reads can hit a planned fault.
SimDriver::Reply SimDriver::configAccess(bool write, PciAddress function, unsigned offset, unsigned width,
                                         std::uint8_t* value)
{
    if (write) {
        writeConfig(machine_, function, offset, value, width);
        return {};
    }
    if (faults_.configReadFails(ConfigRoute::Driver, function, offset, width)) return {false, kErrorHardware};
    // The value field is four bytes wide, so a narrow read must not leave old bytes above it: a
    // one-byte 0x12 returns as 0x00000012.
    std::memset(value, 0, 4);
    readConfig(machine_, function, offset, value, width);
    return {};
}

SimDriver::Reply SimDriver::config(bool write, std::uint8_t* buffer)
{
    const PciAddress function{buffer[kCfgBus], buffer[kCfgDevice], buffer[kCfgFunction]};
    const unsigned width = buffer[kCfgWidth];
    const unsigned offset = buffer[kCfgOffset];
    // The sum is computed in unsigned, so it cannot wrap at 8 bits: offset 0xFE passes with width
    // 2 (256) and is refused with width 4 (258).
    if (!validWidth(width) || !validFunction(function.device, function.function) ||
        offset + width > kLegacyConfigSize)
        return {true, 0, kStatusInvalidParameter};
    return configAccess(write, function, offset, width, buffer + kCfgValue);
}

SimDriver::Reply SimDriver::configExt(bool write, std::uint8_t* buffer)
{
    const PciAddress function{buffer[kExtBus], buffer[kExtDevice], buffer[kExtFunction]};
    const unsigned width = buffer[kExtWidth];
    const unsigned offset = loadLittle<std::uint16_t>(buffer, kExtOffset);
    if (!validWidth(width) || !validFunction(function.device, function.function) ||
        offset + width > kPciFunctionSize)
        return {true, 0, kStatusInvalidParameter};
    // Comes after the parameter check, so a bad width or offset is refused in any segment. Writes
    // to another segment succeed and change nothing; a two-byte read returns 0x0000FFFF.
    if (buffer[kExtSegment] != 0) {
        // The machine has one segment; others are empty and read as all ones.
        if (!write) {
            std::memset(buffer + kExtValue, 0, 4);
            std::memset(buffer + kExtValue, 0xFF, width);
        }
        return {};
    }
    return configAccess(write, function, offset, width, buffer + kExtValue);
}

SimDriver::Reply SimDriver::apic(bool write, Processor* processor, std::uint8_t* buffer)
{
    if (!processor) return {false, kErrorHardware};
    const auto offset = loadLittle<std::uint16_t>(buffer, kApicOffset);
    // Local APIC registers are 16 bytes apart.
    if (offset % 16 != 0 || offset > kApicLastRegister) return {true, 0, kStatusInvalidParameter};
    if (write) {
        // Creates the entry if needed, so any register with a valid offset can be written and then
        // read back.
        processor->apic[offset] = loadLittle<std::uint32_t>(buffer, kApicValue);
        return {};
    }
    // A register with no entry reads as 0, except the ID register, which shows the APIC ID in bits
    // 31:24: ID 5 gives 0x05000000. Once written, the stored value takes over.
    std::uint32_t value = 0;
    if (const auto it = processor->apic.find(offset); it != processor->apic.end())
        value = it->second;
    else if (offset == kApicIdRegister)
        value = processor->apicId << 24;
    buffer[kApicExtra] = 0;
    storeLittle(buffer, kApicValue, value);
    return {};
}

// Tells whether a mapping would cover a failing configuration register. physical + length must not
// wrap; map checks that first. The walk goes function by function, because faults are recorded per
// function.
bool SimDriver::mappedRangeFails(std::uint64_t physical, std::uint32_t length) const
{
    if (!faults_.hasConfigFaults(ConfigRoute::Mapped)) return false;
    const std::uint64_t end = physical + length;
    for (std::uint64_t address = physical; address < end;) {
        const auto location = space_.configAt(address);
        if (!location) {
            // Outside the window: move to its start if it lies ahead, else nothing more to check.
            if (!machine_.mmconfigBase || address >= *machine_.mmconfigBase) break;
            // Happens at most once: from the base onward, an address without a location ends the
            // loop.
            address = *machine_.mmconfigBase;
            continue;
        }
        // Cut at the end of the function, so a range that straddles two functions is checked in
        // two runs, each with its own function and offset.
        const auto run = static_cast<unsigned>(
            std::min<std::uint64_t>(end - address, kPciFunctionSize - location->offset));
        if (faults_.configReadFails(ConfigRoute::Mapped, location->function, location->offset, run))
            return true;
        address += run;
    }
    return false;
}

// Checks for faults before mapping, so a failed request leaves no mapping behind. A range that is
// too long or wraps skips the fault check, and mappings_.map then refuses it, as it does a zero
// length; both come back as an invalid parameter status.
SimDriver::Reply SimDriver::map(std::uint8_t* buffer)
{
    const auto physical = loadLittle<std::uint64_t>(buffer, kMapAddress);
    const auto length = loadLittle<std::uint32_t>(buffer, kMapLength);
    storeLittle<std::uint32_t>(buffer, kMapStatus, 0);
    if (length <= Mappings::kMaxLength && physical <= std::numeric_limits<std::uint64_t>::max() - length &&
        mappedRangeFails(physical, length))
        return {false, kErrorHardware};
    const auto mapped = mappings_.map(physical, length);
    if (!mapped) return {true, 0, kStatusInvalidParameter};
    storeLittle(buffer, kMapHandle, mapped->handle);
    // A pointer in this process, usable until the handle is unmapped.
    storeLittle(buffer, kMapProcessAddress, mapped->address);
    return {};
}

// Writes the caller's changes back and frees the buffer, after which the process address is dead.
// An unknown handle still lets the request through, with a not-found status.
SimDriver::Reply SimDriver::unmap(std::uint8_t* buffer)
{
    const auto handle = loadLittle<std::uint64_t>(buffer, kMapHandle);
    return {true, 0, mappings_.unmap(handle) ? kStatusSuccess : kStatusNotFound};
}

}  // namespace sim
