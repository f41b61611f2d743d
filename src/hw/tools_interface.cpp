/*
 * Packs MSR, port, physical memory, configuration-space and APIC operations into little-endian
 * byte buffers and unpacks what the driver writes back. A call fills a local or caller-given
 * buffer and passes it to send(), mostly through sendInPlace() so that the reply overwrites the
 * request, then copies results out once send() answers true. The calls share one piece of changing
 * state, handle_: send() uses it when the channel is open and otherwise opens and closes the
 * device around the single request, so open() need not come first. A true answer means the system
 * call succeeded; a refusal by the driver shows only in RequestResult::driverStatus.
 */
#include "hw/tools_interface.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "base/Halves.h"
#include "base/LittleEndian.h"

using base::loadLittle;
using base::storeLittle;

namespace {

// Device type FFF0h, any access, buffered transfer, function A00h + n.
constexpr std::uint32_t controlCode(std::uint32_t n)
{
    // The device type fills the top 16 bits, and the function number sits above the two
    // transfer-method bits, hence the shift by 2. For n = 1, A01h << 2 is 2804h, giving FFF02804h.
    // Access and method are both zero and add no bits.
    return 0xFFF00000u | ((0xA00u + n) << 2);
}

constexpr std::uint32_t kReadMsr = controlCode(0x01);
constexpr std::uint32_t kWriteMsr = controlCode(0x02);
constexpr std::uint32_t kReadPort = controlCode(0x05);
constexpr std::uint32_t kWritePort = controlCode(0x06);
constexpr std::uint32_t kReadMemory = controlCode(0x07);
constexpr std::uint32_t kWriteMemory = controlCode(0x08);
constexpr std::uint32_t kSearchMemory = controlCode(0x09);
constexpr std::uint32_t kReadPci = controlCode(0x0B);
constexpr std::uint32_t kWritePci = controlCode(0x0C);
constexpr std::uint32_t kReadApic = controlCode(0x20);
constexpr std::uint32_t kWriteApic = controlCode(0x21);
constexpr std::uint32_t kReadPciExt = controlCode(0x24);
constexpr std::uint32_t kWritePciExt = controlCode(0x25);
constexpr std::uint32_t kMapPhysical = controlCode(0x29);
constexpr std::uint32_t kUnmapPhysical = controlCode(0x2A);
// Pins the packing at compile time with one low, one middle and one high function number, so a
// change to controlCode() cannot silently send different codes.
static_assert(kReadMsr == 0xFFF02804u && kReadApic == 0xFFF02880u && kUnmapPhysical == 0xFFF028A8u);

// MSR request, 20 bytes.
namespace msr {
constexpr std::uint32_t kSize = 20;
// The second auxiliary value lies before the first: kAux2 is at 12 and kAux1 at 16, the reverse of
// the parameter order in readMsr() and writeMsr().
constexpr std::size_t kNumber = 0, kLow = 4, kHigh = 8, kAux2 = 12, kAux1 = 16;
}  // namespace msr

// Port request, 8 bytes.
namespace port {
constexpr std::uint32_t kSize = 8;
constexpr std::size_t kPort = 0, kWidth = 2, kValue = 4;
}  // namespace port

// Memory block request, 268 bytes; the driver reports the bytes it moved in the length field.
namespace block {
constexpr std::uint32_t kSize = 268;
// Data starts at 12 and holds 256 bytes, which gives the 268 of kSize. The length is a 16-bit
// field at 8, directly followed by the 16-bit status at 10.
constexpr std::size_t kAddress = 0, kLength = 8, kStatus = 10, kData = 12;
constexpr std::uint16_t kMaxData = 256;
}  // namespace block

// Search request, 8482 bytes.
namespace search {
constexpr std::uint32_t kSize = 8482;
// The pattern area runs from 34 to 289 and the found bytes from 290 to 8481, so 34 + 256 + 8192 =
// 8482. The two limits below and these offsets must change together.
constexpr std::size_t kStart = 0, kMatch = 8, kRegion = 16, kStep = 20, kPatternLength = 24, kCopyCount = 28,
                      kStatus = 32, kPattern = 34, kFound = 290;
constexpr std::uint32_t kMaxPattern = 256;
constexpr std::uint32_t kMaxCopy = 8192;
}  // namespace search

// Configuration request, 10 bytes.
namespace config {
constexpr std::uint32_t kSize = 10;
// The 32-bit value starts at offset 6, which is not a multiple of 4. The byte-wise layout with
// explicit offsets avoids the padding a plain struct would get.
constexpr std::size_t kBus = 0, kDevice = 1, kFunction = 2, kWidth = 3, kOffset = 4, kStatus = 5, kValue = 6;
}  // namespace config

// Extended configuration request, 12 bytes.
namespace configExt {
constexpr std::uint32_t kSize = 12;
// Differs from the 10-byte layout by the leading segment byte and a 16-bit offset, which can
// address registers beyond the first 256 bytes. The status byte stays at 5, but the offset moves
// behind it.
constexpr std::size_t kSegment = 0, kBus = 1, kDevice = 2, kFunction = 3, kWidth = 4, kStatus = 5,
                      kOffset = 6, kValue = 8;
}  // namespace configExt

// APIC request, 8 bytes.
namespace apic {
constexpr std::uint32_t kSize = 8;
constexpr std::size_t kOffset = 0, kStatus = 2, kExtra = 3, kValue = 4;
}  // namespace apic

// Low 1, 2 or 4 bytes of a port or configuration value.
std::uint32_t lanes(std::uint32_t value, unsigned width)
{
    // Width 1 gives the mask FFh and width 2 gives FFFFh. Width 4 must take the other branch,
    // because shifting a 32-bit one by 32 is undefined. A width of 0 yields a mask of zero, and so
    // the value 0.
    return width >= 4 ? value : value & ((std::uint32_t{1} << (8 * width)) - 1);
}

// Overwrites all four fields at once, so nothing from an earlier request survives in a reused
// result. A null pointer means the caller wants no details.
void fill(RequestResult* result, std::uint32_t code, std::uint16_t status, std::uint32_t error, bool success)
{
    if (result) *result = {code, status, error, success};
}

}  // namespace

// --- MappingRecord ---

MappingRecord MappingRecord::request(std::uint64_t physicalAddress, std::uint32_t length, bool alternative)
{
    // The array is zeroed by its member initialiser, so the status, handle and address fields go
    // out as zero until the driver fills them.
    MappingRecord record;
    storeLittle<std::uint64_t>(record.bytes.data(), kPhysicalAddress, physicalAddress);
    storeLittle<std::uint32_t>(record.bytes.data(), kLength, length);
    record.bytes[kMode] = alternative ? 1 : 0;
    return record;
}

// Builds the short form for unmapping: bytes 16 to 23 carry the handle and the other 25 bytes stay
// zero.
MappingRecord MappingRecord::forHandle(std::uint64_t handle)
{
    MappingRecord record;
    storeLittle<std::uint64_t>(record.bytes.data(), kHandle, handle);
    return record;
}

std::uint64_t MappingRecord::handle() const
{
    return loadLittle<std::uint64_t>(bytes.data(), kHandle);
}
std::uint64_t MappingRecord::address() const
{
    return loadLittle<std::uint64_t>(bytes.data(), kAddress);
}
std::uint16_t MappingRecord::status() const
{
    return loadLittle<std::uint16_t>(bytes.data(), kStatus);
}

// --- ToolsInterface: device ---

ToolsInterface::ToolsInterface() : ToolsInterface(kInterfaceClass) {}

// Only stores the interface class; handle_ keeps its invalid default, so constructing the object
// does not depend on the driver being present.
ToolsInterface::ToolsInterface(platform::InterfaceClass interfaceClass)
    : interfaceClass_(std::move(interfaceClass))
{
}

// Releases a handle kept by an explicit open(). On a closed channel this is a no-op, since close()
// checks isOpen() first.
ToolsInterface::~ToolsInterface()
{
    close();
}

// Both 0 and the platform's invalid value count as closed, so neither is ever passed to
// closeHandle() or used for a request.
bool ToolsInterface::isOpen() const
{
    return handle_ != 0 && handle_ != platform::kInvalidHandle;
}

bool ToolsInterface::open(RequestResult* result)
{
    // Starts from success with control code 0, which marks the result as belonging to the open.
    // The failure paths below replace it.
    fill(result, 0, 0, 0, true);
    // Opening an open channel keeps the handle it has rather than leaking it.
    if (isOpen()) return true;

    auto& os = platform::current();
    std::vector<std::string> paths;
    std::uint32_t error = 0;
    if (!os.deviceInterfaces(interfaceClass_, paths, error)) {
        fill(result, 0, 0, error, false);
        return false;
    }
    // The query can succeed and still find no device, and then `error` holds nothing useful.
    // ENOENT gives the caller a definite code for that case.
    if (paths.empty()) {
        fill(result, 0, 0, ENOENT, false);
        return false;
    }
    // The device is opened into a local and stored in handle_ only on success, so a failed open
    // leaves the channel closed. If several interfaces are found, the first path is used and the
    // others are not tried.
    platform::Handle handle = platform::kInvalidHandle;
    if (!os.openDevice(paths.front(), handle, error)) {
        fill(result, 0, 0, error, false);
        return false;
    }
    handle_ = handle;
    return true;
}

bool ToolsInterface::close(RequestResult* result)
{
    fill(result, 0, 0, 0, true);
    if (isOpen()) platform::current().closeHandle(handle_);
    // Resetting the handle makes a second close(), or the destructor after an explicit close(),
    // skip the system call instead of closing the same handle twice.
    handle_ = platform::kInvalidHandle;
    return true;
}

// The one path to the driver for all requests here. With a status width of 1 or 2, `out` must be
// non-null and reach past the status field; requests without an output buffer pass an empty
// StatusField, which leaves the status at 0.
bool ToolsInterface::send(std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                          std::uint32_t outSize, StatusField status, RequestResult* result)
{
    // Remembers who opened the device, so a channel the caller opened stays open after the
    // request. If the open fails, `result` already holds its error with control code 0, and no
    // request is sent.
    const bool openedHere = !isOpen();
    if (openedHere && !open(result)) return false;

    const platform::IoControlOutcome outcome =
        platform::current().deviceIoControl(handle_, code, in, inSize, out, outSize);
    // The status comes out of the buffer whether or not the call succeeded. It is separate from
    // outcome.ok: a request can go through and still carry a non-zero status.
    std::uint16_t driverStatus = 0;
    if (status.width == 1) driverStatus = loadLittle<std::uint8_t>(out, status.offset);
    if (status.width == 2) driverStatus = loadLittle<std::uint16_t>(out, status.offset);
    fill(result, code, driverStatus, outcome.ok ? 0 : outcome.error, outcome.ok);

    // Called without `result`, because close() would otherwise overwrite the outcome of the
    // request just recorded with its own success.
    if (openedHere) close();
    return outcome.ok;
}

// --- requests the accessors send ---

bool ToolsInterface::readMsr(std::uint32_t msrNumber, std::uint32_t aux1, std::uint32_t aux2,
                             std::uint32_t& low, std::uint32_t& high, RequestResult* result)
{
    std::uint8_t buffer[msr::kSize] = {};
    storeLittle<std::uint32_t>(buffer, msr::kNumber, msrNumber);
    storeLittle<std::uint32_t>(buffer, msr::kAux2, aux2);
    storeLittle<std::uint32_t>(buffer, msr::kAux1, aux1);
    if (!sendInPlace(kReadMsr, buffer, msr::kSize, {}, result)) {
        // Unlike the port, configuration and APIC reads, which leave their outputs untouched on
        // failure, this one clears both halves, so a caller never sees old register contents.
        low = high = 0;
        return false;
    }
    low = loadLittle<std::uint32_t>(buffer, msr::kLow);
    high = loadLittle<std::uint32_t>(buffer, msr::kHigh);
    return true;
}

// Splits the value over two 32-bit fields: 0000000112345678h goes out as low 12345678h and high 1.
// The request has no status field, so driverStatus is reported as 0.
bool ToolsInterface::writeMsr(std::uint32_t msrNumber, std::uint32_t aux1, std::uint32_t aux2,
                              std::uint64_t value, RequestResult* result)
{
    std::uint8_t buffer[msr::kSize] = {};
    storeLittle<std::uint32_t>(buffer, msr::kNumber, msrNumber);
    storeLittle<std::uint32_t>(buffer, msr::kLow, base::lowHalf(value));
    storeLittle<std::uint32_t>(buffer, msr::kHigh, base::highHalf(value));
    storeLittle<std::uint32_t>(buffer, msr::kAux2, aux2);
    storeLittle<std::uint32_t>(buffer, msr::kAux1, aux1);
    return sendInPlace(kWriteMsr, buffer, msr::kSize, {}, result);
}

bool ToolsInterface::readPort(std::uint16_t portNumber, std::uint16_t width, std::uint32_t& value,
                              RequestResult* result)
{
    std::uint8_t buffer[port::kSize] = {};
    storeLittle<std::uint16_t>(buffer, port::kPort, portNumber);
    storeLittle<std::uint16_t>(buffer, port::kWidth, width);
    if (!sendInPlace(kReadPort, buffer, port::kSize, {}, result)) return false;
    // The reply field is 32 bits wide for any width, so the bytes above the requested ones are
    // cleared. A one-byte read with 12345678h in the field gives 78h.
    value = lanes(loadLittle<std::uint32_t>(buffer, port::kValue), width);
    return true;
}

bool ToolsInterface::writePort(std::uint16_t portNumber, std::uint16_t width, std::uint32_t value,
                               RequestResult* result)
{
    std::uint8_t buffer[port::kSize] = {};
    storeLittle<std::uint16_t>(buffer, port::kPort, portNumber);
    storeLittle<std::uint16_t>(buffer, port::kWidth, width);
    // Trims the value before sending, so the bits above the chosen width reach the driver as zero
    // rather than as leftovers of the caller's variable.
    storeLittle<std::uint32_t>(buffer, port::kValue, lanes(value, width));
    return sendInPlace(kWritePort, buffer, port::kSize, {}, result);
}

// Shared loop for reading and writing: readPhysical() passes only a destination and
// writePhysical() only a source, and the null one switches its copy off. A length of 600 goes out
// as requests for 256, 256 and 88 bytes if the driver moves all it is asked to. On a closed
// channel send() opens and closes the device for each block, so long transfers gain from an open()
// beforehand.
bool ToolsInterface::moveBlock(std::uint32_t code, std::uint64_t address, std::uint16_t length,
                               std::uint8_t* destination, const std::uint8_t* source, RequestResult* result)
{
    // Covers a length of 0: the loop is skipped, no request is sent and the call succeeds with
    // this result.
    fill(result, code, 0, 0, true);
    // Widened to 32 bits for std::min. Each pass subtracts a `moved` no larger than `asked`, which
    // is no larger than `remaining`, so the count cannot wrap below zero.
    std::uint32_t remaining = length;
    while (remaining > 0) {
        const auto asked = static_cast<std::uint16_t>(std::min<std::uint32_t>(remaining, block::kMaxData));
        // A fresh zeroed buffer for each block keeps the data and status of the previous reply out
        // of the next request.
        std::uint8_t buffer[block::kSize] = {};
        storeLittle<std::uint64_t>(buffer, block::kAddress, address);
        storeLittle<std::uint16_t>(buffer, block::kLength, asked);
        if (source) std::memcpy(buffer + block::kData, source, asked);
        // A local result is needed because the driver status decides whether the loop goes on,
        // even when the caller passed no `result`. The caller's copy ends up describing the last
        // request sent.
        RequestResult request;
        const bool sent = sendInPlace(code, buffer, block::kSize, {block::kStatus, 2}, &request);
        if (result) *result = request;
        if (!sent) return false;
        // A block the driver refused holds no data; going on would hand the caller a gap
        // that a later good block reports as a success. The status stays in `result`.
        if (request.driverStatus != 0) return true;

        // The length field says how much the driver moved. Zero would never advance and more
        // than asked would overrun the caller's buffer: either makes the request a failure.
        const auto moved = loadLittle<std::uint16_t>(buffer, block::kLength);
        if (moved == 0 || moved > asked) {
            fill(result, code, request.driverStatus, EPROTO, false);
            return false;
        }
        // Copies and steps by what was moved, not by what was asked. If 100 of 256 bytes arrive
        // with 600 remaining, the next pass asks for 256 of the 500 still left, starting 100 bytes
        // further on.
        if (destination) {
            std::memcpy(destination, buffer + block::kData, moved);
            destination += moved;
        }
        if (source) source += moved;
        remaining -= moved;
        // The 64-bit address carries out of its low half; advancing by what was moved keeps
        // the address and the data in step should the driver move less than asked.
        address += moved;
    }
    return true;
}

bool ToolsInterface::readPhysical(std::uint64_t address, std::uint16_t length, void* destination,
                                  RequestResult* result)
{
    return moveBlock(kReadMemory, address, length, static_cast<std::uint8_t*>(destination), nullptr, result);
}

bool ToolsInterface::writePhysical(std::uint64_t address, std::uint16_t length, const void* source,
                                   RequestResult* result)
{
    return moveBlock(kWriteMemory, address, length, nullptr, static_cast<const std::uint8_t*>(source),
                     result);
}

// One request carries both the search and the copy: the reply holds the match address and up to
// 8192 bytes, which are handed out after the status has been checked.
bool ToolsInterface::searchPhysical(std::uint64_t start, std::uint32_t regionLength, const void* pattern,
                                    std::uint32_t patternLength, std::uint32_t step,
                                    std::uint64_t& matchAddress, void* destination, std::uint32_t byteCount,
                                    RequestResult* result)
{
    matchAddress = 0;
    // The request has room for 256 pattern bytes and 8192 found bytes; asking for more would
    // read past the pattern or write past the reply.
    if (patternLength > search::kMaxPattern || byteCount > search::kMaxCopy) {
        fill(result, kSearchMemory, 0, EINVAL, false);
        return false;
    }
    std::uint8_t buffer[search::kSize] = {};
    storeLittle<std::uint64_t>(buffer, search::kStart, start);
    storeLittle<std::uint32_t>(buffer, search::kRegion, regionLength);
    storeLittle<std::uint32_t>(buffer, search::kStep, step);
    storeLittle<std::uint32_t>(buffer, search::kPatternLength, patternLength);
    storeLittle<std::uint32_t>(buffer, search::kCopyCount, byteCount);
    // With a pattern length of 0 the pointer is not touched, so it may be null in that case.
    if (patternLength) std::memcpy(buffer + search::kPattern, pattern, patternLength);

    RequestResult request;
    const bool sent = sendInPlace(kSearchMemory, buffer, search::kSize, {search::kStatus, 2}, &request);
    if (result) *result = request;
    // A non-zero status returns true with matchAddress still 0 and the destination unchanged, so
    // the caller has to look at driverStatus in `result` to tell this from a match.
    if (!sent || request.driverStatus != 0) return sent;
    matchAddress = loadLittle<std::uint64_t>(buffer, search::kMatch);
    // `destination` may be null when only the address is wanted; byteCount still goes to the
    // driver, but the returned bytes are dropped.
    if (byteCount && destination) std::memcpy(destination, buffer + search::kFound, byteCount);
    return true;
}

// The offset is 8 bits here, so only the first 256 bytes of a function's configuration space can
// be named; readPciConfigExt() takes 16 bits. `value` is replaced whenever the request goes
// through, even with a non-zero status, so that status needs checking before the value is used.
bool ToolsInterface::readPciConfig(std::uint8_t bus, std::uint8_t device, std::uint8_t function,
                                   std::uint8_t offset, std::uint8_t width, std::uint32_t& value,
                                   RequestResult* result)
{
    std::uint8_t buffer[config::kSize] = {};
    buffer[config::kBus] = bus;
    buffer[config::kDevice] = device;
    buffer[config::kFunction] = function;
    buffer[config::kWidth] = width;
    buffer[config::kOffset] = offset;
    if (!sendInPlace(kReadPci, buffer, config::kSize, {config::kStatus, 1}, result)) return false;
    value = lanes(loadLittle<std::uint32_t>(buffer, config::kValue), width);
    return true;
}

bool ToolsInterface::writePciConfig(std::uint8_t bus, std::uint8_t device, std::uint8_t function,
                                    std::uint8_t offset, std::uint8_t width, std::uint32_t value,
                                    RequestResult* result)
{
    std::uint8_t buffer[config::kSize] = {};
    buffer[config::kBus] = bus;
    buffer[config::kDevice] = device;
    buffer[config::kFunction] = function;
    buffer[config::kWidth] = width;
    buffer[config::kOffset] = offset;
    // The width byte tells the driver the size of the access, and trimming keeps the value field
    // consistent with it: width 2 and value AABBCCDDh send CCDDh.
    storeLittle<std::uint32_t>(buffer, config::kValue, lanes(value, width));
    return sendInPlace(kWritePci, buffer, config::kSize, {config::kStatus, 1}, result);
}

// Same flow as readPciConfig() with a segment number added. The 16-bit offset needs storeLittle(),
// where the shorter request stores a single byte.
bool ToolsInterface::readPciConfigExt(std::uint8_t segment, std::uint8_t bus, std::uint8_t device,
                                      std::uint8_t function, std::uint16_t offset, std::uint8_t width,
                                      std::uint32_t& value, RequestResult* result)
{
    std::uint8_t buffer[configExt::kSize] = {};
    buffer[configExt::kSegment] = segment;
    buffer[configExt::kBus] = bus;
    buffer[configExt::kDevice] = device;
    buffer[configExt::kFunction] = function;
    buffer[configExt::kWidth] = width;
    storeLittle<std::uint16_t>(buffer, configExt::kOffset, offset);
    if (!sendInPlace(kReadPciExt, buffer, configExt::kSize, {configExt::kStatus, 1}, result)) return false;
    value = lanes(loadLittle<std::uint32_t>(buffer, configExt::kValue), width);
    return true;
}

bool ToolsInterface::writePciConfigExt(std::uint8_t segment, std::uint8_t bus, std::uint8_t device,
                                       std::uint8_t function, std::uint16_t offset, std::uint8_t width,
                                       std::uint32_t value, RequestResult* result)
{
    std::uint8_t buffer[configExt::kSize] = {};
    buffer[configExt::kSegment] = segment;
    buffer[configExt::kBus] = bus;
    buffer[configExt::kDevice] = device;
    buffer[configExt::kFunction] = function;
    buffer[configExt::kWidth] = width;
    storeLittle<std::uint16_t>(buffer, configExt::kOffset, offset);
    storeLittle<std::uint32_t>(buffer, configExt::kValue, lanes(value, width));
    return sendInPlace(kWritePciExt, buffer, configExt::kSize, {configExt::kStatus, 1}, result);
}

bool ToolsInterface::readApic(std::uint16_t offset, std::uint8_t& extra, std::uint32_t& value,
                              RequestResult* result)
{
    std::uint8_t buffer[apic::kSize] = {};
    storeLittle<std::uint16_t>(buffer, apic::kOffset, offset);
    if (!sendInPlace(kReadApic, buffer, apic::kSize, {apic::kStatus, 1}, result)) return false;
    // The extra byte lies between the status and the value. It is handed out unchanged and, like
    // the value, only when the request went through.
    extra = buffer[apic::kExtra];
    value = loadLittle<std::uint32_t>(buffer, apic::kValue);
    return true;
}

bool ToolsInterface::writeApic(std::uint16_t offset, std::uint32_t value, RequestResult* result)
{
    std::uint8_t buffer[apic::kSize] = {};
    storeLittle<std::uint16_t>(buffer, apic::kOffset, offset);
    storeLittle<std::uint32_t>(buffer, apic::kValue, value);
    return sendInPlace(kWriteApic, buffer, apic::kSize, {apic::kStatus, 1}, result);
}

bool ToolsInterface::mapPhysical(std::uint64_t physicalAddress, std::uint32_t length, bool alternative,
                                 MappingRecord& reply, RequestResult* result)
{
    MappingRecord record = MappingRecord::request(physicalAddress, length, alternative);
    if (!sendInPlace(kMapPhysical, record.bytes.data(), MappingRecord::kSize, {MappingRecord::kStatus, 2},
                     result))
        return false;
    // Works on a local record, so `reply` keeps its old contents if the request fails. It is
    // assigned whatever the driver status says, so the status must be checked before the handle or
    // address is used.
    reply = record;
    return true;
}

bool ToolsInterface::unmapPhysical(const MappingRecord& record, RequestResult* result)
{
    // The request is sent in place and the driver may write into the buffer, so the caller's const
    // record is copied first.
    MappingRecord buffer = record;
    return sendInPlace(kUnmapPhysical, buffer.bytes.data(), MappingRecord::kSize, {MappingRecord::kStatus, 2},
                       result);
}

// --- requests no accessor sends ---

bool ToolsInterface::requestA00(std::uint32_t& value, RequestResult* result)
{
    std::uint8_t buffer[4];
    // Output only, with all bits preset. If the driver succeeds without writing the four bytes,
    // the caller gets FFFFFFFFh rather than an uninitialised value.
    storeLittle<std::uint32_t>(buffer, 0, 0xFFFFFFFFu);
    const bool sent = send(controlCode(0x00), nullptr, 0, buffer, sizeof buffer, {}, result);
    if (sent) value = loadLittle<std::uint32_t>(buffer, 0);
    return sent;
}

bool ToolsInterface::requestA03(RequestResult* result)
{
    return send(controlCode(0x03), nullptr, 0, nullptr, 0, {}, result);
}
bool ToolsInterface::requestA04(RequestResult* result)
{
    return send(controlCode(0x04), nullptr, 0, nullptr, 0, {}, result);
}
bool ToolsInterface::requestA1F(RequestResult* result)
{
    return send(controlCode(0x1F), nullptr, 0, nullptr, 0, {}, result);
}

bool ToolsInterface::requestA0A(std::uint16_t in0, std::uint16_t in2, std::array<std::uint8_t, 3>& out,
                                RequestResult* result)
{
    std::uint8_t buffer[8] = {};
    storeLittle<std::uint16_t>(buffer, 0, in0);
    storeLittle<std::uint16_t>(buffer, 2, in2);
    const bool sent = sendInPlace(controlCode(0x0A), buffer, sizeof buffer, {7, 1}, result);
    // Bytes 4, 5 and 6 are the output; the end pointer buffer + 7 excludes the status byte at 7,
    // which send() reports separately.
    if (sent) std::copy(buffer + 4, buffer + 7, out.begin());
    return sent;
}

// Layout of the 22 bytes: five input bytes at 0, the status at 5, and two 64-bit outputs at 6 and
// 14. Both outputs keep their old values if the request fails.
bool ToolsInterface::sendFiveBytes(std::uint32_t code, const std::array<std::uint8_t, 5>& in,
                                   std::uint64_t& out6, std::uint64_t& out14, RequestResult* result)
{
    std::uint8_t buffer[22] = {};
    std::copy(in.begin(), in.end(), buffer);
    const bool sent = sendInPlace(code, buffer, sizeof buffer, {5, 1}, result);
    if (sent) {
        out6 = loadLittle<std::uint64_t>(buffer, 6);
        out14 = loadLittle<std::uint64_t>(buffer, 14);
    }
    return sent;
}

// Uses the same 22-byte layout in the other direction: the value goes in at 6, while the five
// leading bytes and the field at 14 are sent as zero.
bool ToolsInterface::sendValueAt6(std::uint32_t code, std::uint64_t in6, RequestResult* result)
{
    std::uint8_t buffer[22] = {};
    storeLittle<std::uint64_t>(buffer, 6, in6);
    return sendInPlace(code, buffer, sizeof buffer, {5, 1}, result);
}

bool ToolsInterface::requestA0D(const std::array<std::uint8_t, 5>& in, std::uint64_t& out6,
                                std::uint64_t& out14, RequestResult* result)
{
    return sendFiveBytes(controlCode(0x0D), in, out6, out14, result);
}
bool ToolsInterface::requestA0E(std::uint64_t in6, RequestResult* result)
{
    return sendValueAt6(controlCode(0x0E), in6, result);
}
bool ToolsInterface::requestA0F(const std::array<std::uint8_t, 5>& in, std::uint64_t& out6,
                                std::uint64_t& out14, RequestResult* result)
{
    return sendFiveBytes(controlCode(0x0F), in, out6, out14, result);
}
bool ToolsInterface::requestA10(std::uint64_t in6, RequestResult* result)
{
    return sendValueAt6(controlCode(0x10), in6, result);
}

bool ToolsInterface::requestA11(std::uint16_t in0, std::uint16_t in2, std::uint16_t in4,
                                RequestResult* result)
{
    std::uint8_t buffer[6] = {};
    storeLittle<std::uint16_t>(buffer, 0, in0);
    storeLittle<std::uint16_t>(buffer, 2, in2);
    storeLittle<std::uint16_t>(buffer, 4, in4);
    return sendInPlace(controlCode(0x11), buffer, sizeof buffer, {}, result);
}

bool ToolsInterface::requestA12(std::uint8_t in0, std::uint8_t in1, std::uint8_t& out2, RequestResult* result)
{
    // The third byte is the output slot and goes out as zero. No status field is read, so
    // driverStatus stays 0 for this request.
    std::uint8_t buffer[3] = {in0, in1, 0};
    const bool sent = sendInPlace(controlCode(0x12), buffer, sizeof buffer, {}, result);
    if (sent) out2 = buffer[2];
    return sent;
}

bool ToolsInterface::requestA13(std::uint8_t in0, std::uint8_t in1, std::uint8_t in2, RequestResult* result)
{
    std::uint8_t buffer[3] = {in0, in1, in2};
    return sendInPlace(controlCode(0x13), buffer, sizeof buffer, {}, result);
}

bool ToolsInterface::requestA14(std::uint8_t in0, std::uint8_t& out1, RequestResult* result)
{
    // Two bytes go in, eight come back, in the same buffer.
    std::uint8_t buffer[8] = {in0};
    const bool sent = send(controlCode(0x14), buffer, 2, buffer, sizeof buffer, {}, result);
    if (sent) out1 = buffer[1];
    return sent;
}

bool ToolsInterface::requestA15(std::uint8_t in0, std::uint8_t in1, RequestResult* result)
{
    std::uint8_t buffer[2] = {in0, in1};
    return sendInPlace(controlCode(0x15), buffer, sizeof buffer, {}, result);
}

bool ToolsInterface::requestA16(std::uint8_t in0, RequestResult* result)
{
    // Input only: with no output buffer there is nowhere for a reply or a status to land, so the
    // buffer can be const.
    const std::uint8_t buffer[1] = {in0};
    return send(controlCode(0x16), buffer, sizeof buffer, nullptr, 0, {}, result);
}

bool ToolsInterface::requestA17(const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                                RequestResult* result)
{
    return send(controlCode(0x17), in, inSize, out, outSize, {}, result);
}

bool ToolsInterface::requestA17(std::uint64_t in, std::uint64_t& out, RequestResult* result)
{
    std::uint8_t input[8];
    std::uint8_t output[8] = {};
    storeLittle<std::uint64_t>(input, 0, in);
    // Picks the pointer form by its argument count. The input and output are separate arrays, so
    // the reply does not overwrite the value sent.
    const bool sent = requestA17(input, sizeof input, output, sizeof output, result);
    if (sent) out = loadLittle<std::uint64_t>(output, 0);
    return sent;
}

// The 64-bit output takes the first 8 of the 12 bytes and the 16-bit input follows at 8; bytes 10
// and 11 go out as zero. sendInputsAt0() uses the same layout with all fields as input.
bool ToolsInterface::sendOutputAt0(std::uint32_t code, std::uint16_t in8, std::uint64_t& out0,
                                   RequestResult* result)
{
    std::uint8_t buffer[12] = {};
    storeLittle<std::uint16_t>(buffer, 8, in8);
    const bool sent = sendInPlace(code, buffer, sizeof buffer, {}, result);
    if (sent) out0 = loadLittle<std::uint64_t>(buffer, 0);
    return sent;
}

bool ToolsInterface::sendInputsAt0(std::uint32_t code, std::uint64_t in0, std::uint16_t in8,
                                   std::uint8_t in10, std::uint8_t in11, RequestResult* result)
{
    std::uint8_t buffer[12] = {};
    storeLittle<std::uint64_t>(buffer, 0, in0);
    storeLittle<std::uint16_t>(buffer, 8, in8);
    buffer[10] = in10;
    buffer[11] = in11;
    return sendInPlace(code, buffer, sizeof buffer, {}, result);
}

bool ToolsInterface::requestA18(std::uint16_t in8, std::uint64_t& out0, RequestResult* result)
{
    return sendOutputAt0(controlCode(0x18), in8, out0, result);
}
bool ToolsInterface::requestA19(std::uint64_t in0, std::uint16_t in8, std::uint8_t in10, std::uint8_t in11,
                                RequestResult* result)
{
    return sendInputsAt0(controlCode(0x19), in0, in8, in10, in11, result);
}
bool ToolsInterface::requestA1C(std::uint16_t in8, std::uint64_t& out0, RequestResult* result)
{
    return sendOutputAt0(controlCode(0x1C), in8, out0, result);
}
bool ToolsInterface::requestA1D(std::uint64_t in0, std::uint16_t in8, std::uint8_t in10, std::uint8_t in11,
                                RequestResult* result)
{
    return sendInputsAt0(controlCode(0x1D), in0, in8, in10, in11, result);
}

// Five 64-bit fields at 0 to 39, a 32-bit one at 40 and the 16-bit status at 44 make up the 46
// bytes. Packing by offset matters, because Record46 itself may be padded and has no status
// member.
bool ToolsInterface::sendRecord46(std::uint32_t code, Record46& record, RequestResult* result)
{
    std::uint8_t buffer[46] = {};
    storeLittle<std::uint64_t>(buffer, 0, record.in0);
    storeLittle<std::uint64_t>(buffer, 8, record.in8);
    storeLittle<std::uint64_t>(buffer, 16, record.value16);
    storeLittle<std::uint64_t>(buffer, 24, record.value24);
    storeLittle<std::uint64_t>(buffer, 32, record.value32);
    storeLittle<std::uint32_t>(buffer, 40, record.value40);
    const bool sent = sendInPlace(code, buffer, sizeof buffer, {44, 2}, result);
    if (sent) {
        // Only the fields from 16 on are taken back; in0 and in8 remain as the caller set them. On
        // failure the whole record is unchanged.
        record.value16 = loadLittle<std::uint64_t>(buffer, 16);
        record.value24 = loadLittle<std::uint64_t>(buffer, 24);
        record.value32 = loadLittle<std::uint64_t>(buffer, 32);
        record.value40 = loadLittle<std::uint32_t>(buffer, 40);
    }
    return sent;
}

bool ToolsInterface::requestA1A(Record46& record, RequestResult* result)
{
    return sendRecord46(controlCode(0x1A), record, result);
}
bool ToolsInterface::requestA1B(std::uint64_t value32, RequestResult* result)
{
    Record46 record;
    record.value32 = value32;
    // The reply lands in this local record and is discarded, so the caller learns only the outcome
    // and the status in `result`.
    return sendRecord46(controlCode(0x1B), record, result);
}
bool ToolsInterface::requestA27(Record46& record, RequestResult* result)
{
    return sendRecord46(controlCode(0x27), record, result);
}
bool ToolsInterface::requestA28(std::uint64_t value32, RequestResult* result)
{
    Record46 record;
    record.value32 = value32;
    return sendRecord46(controlCode(0x28), record, result);
}

// Sends 32 of the record's 33 bytes, leaving out the mode byte at 32. The reply goes straight into
// the caller's record, without the working copy that mapPhysical() makes, so its earlier contents
// are not preserved.
bool ToolsInterface::sendRecord32(std::uint32_t code, MappingRecord& record, RequestResult* result)
{
    return sendInPlace(code, record.bytes.data(), MappingRecord::kSize - 1, {MappingRecord::kStatus, 2},
                       result);
}

bool ToolsInterface::requestA22(MappingRecord& record, RequestResult* result)
{
    return sendRecord32(controlCode(0x22), record, result);
}
bool ToolsInterface::requestA23(MappingRecord& record, RequestResult* result)
{
    return sendRecord32(controlCode(0x23), record, result);
}

// Sends 12 zero bytes and takes the first two of the reply; the status is the byte at 5.
bool ToolsInterface::requestA26(std::uint8_t& out0, std::uint8_t& out1, RequestResult* result)
{
    std::uint8_t buffer[12] = {};
    const bool sent = sendInPlace(controlCode(0x26), buffer, sizeof buffer, {5, 1}, result);
    if (sent) {
        out0 = buffer[0];
        out1 = buffer[1];
    }
    return sent;
}

// The size given covers both directions, so the buffer must be writable and hold at least that
// many bytes. Its layout is up to the caller, and no status is extracted from it.
bool ToolsInterface::requestA30(void* buffer, std::uint32_t size, RequestResult* result)
{
    return sendInPlace(controlCode(0x30), buffer, size, {}, result);
}

// The reply is written directly into `out`, with no copy step that depends on success, so the
// contents should be used only when the call answers true.
bool ToolsInterface::requestA31(const void* in, std::uint32_t inSize, std::array<std::uint8_t, 120>& out,
                                RequestResult* result)
{
    return send(controlCode(0x31), in, inSize, out.data(), static_cast<std::uint32_t>(out.size()), {},
                result);
}
