/*
 * Runs byte, word and block transactions on a host controller whose bases and port selection
 * depend on the chip generation. The constructor turns device id and revision into that generation
 * and resolves the bases; selectPort then sets the hardware's port bits and points base_ at the
 * matching register set. Every transaction passes through transact, which waits for idle, loads
 * the registers, starts, waits again and lets a callback fetch the result before the status is
 * cleared. The status is saved in status_ first, so getStatusText still describes a finished or
 * failed transaction.
 */
#include "smbus/NYL_HX10_SMB.h"

#include <algorithm>
#include <stdexcept>

#include "base/Bits.h"
#include "hw/accessors.h"
#include "smbus/StatusText.h"

namespace {

constexpr char kNotFound[] = "Could not find NYL HX10/HX20/HX30/HX40 on this system.";

// Configuration registers.
constexpr std::uint32_t kRevisionRegister = 0x08;
constexpr std::uint32_t kMainBaseRegister = 0x90, kSecondBaseRegister = 0x58;
constexpr std::uint32_t kPortSelectRegister = 0xD2;  // bits 7:6 pick the port of the main base
constexpr std::uint16_t kBaseMask = 0xFFF0;

// Power-management registers (generation 3), behind an index/data port pair.
constexpr std::uint16_t kPmIndexPort = 0x0CD6, kPmDataPort = 0x0CD7;
constexpr std::uint8_t kPmMainBase = 0x2C, kPmSecondBase = 0x28;  // low byte, high byte above it
constexpr std::uint8_t kPmPortSelect = 0x2E, kPmPortSelectChoice = 0x2F;

// One known chip: device id and revision must both match, so 0x4385 with revision 0x3A is
// generation 2. A pair without a row makes the constructor throw.
struct Generation {
    std::uint16_t deviceId;
    std::uint8_t revision;
    int generation;
};
constexpr Generation kGenerations[] = {
    {0x4372, 0x03, 0}, {0x4372, 0x04, 0}, {0x4372, 0x10, 0}, {0x4372, 0x11, 0}, {0x4372, 0x80, 0},
    {0x4372, 0x81, 0}, {0x4372, 0x82, 0}, {0x4385, 0x11, 1}, {0x4385, 0x12, 1}, {0x4385, 0x13, 1},
    {0x4385, 0x20, 2}, {0x4385, 0x3A, 2}, {0x4385, 0x3C, 2}, {0x4385, 0x40, 3}, {0x4385, 0x41, 3},
};
// Indexed by generation_, so a further generation needs an entry here.
constexpr int kPortCounts[] = {1, 2, 4, 4};
// Configuration byte D2h bits 7:6 for each port of the main base, port 1 being the second
// base, and the port each value of the bits stands for.
constexpr std::uint8_t kPortBits[] = {0, 0, 1, 2};
// Reverses kPortBits: bits 2 give port 3. Bits 0 can mean port 0 here because getCurrentPort
// answers for port 1 from onSecondBase_ before it uses this table.
constexpr int kPortOfBits[] = {0, 2, 3, -1};

// Registers from the base.
constexpr unsigned kStatus = 0, kSlaveStatus = 1, kControl = 2, kCommand = 3, kAddress = 4, kData = 5,
                   kBlockData = 7;
constexpr unsigned kBusyBit = 0;
constexpr std::uint8_t kErrors = 0x1C;           // bits 4:2
constexpr std::uint8_t kClearable = 0x1E;        // bits 4:1
constexpr std::uint8_t kKeptControlBits = 0xE3;  // all but the protocol
constexpr std::uint8_t kStart = 0x40;
constexpr std::uint8_t kClearAll = 0xFF;
constexpr int kChecks = 101;

// The position is the bit number: entries 2 to 4 are the errors that kErrors tests.
constexpr const char* kStatusTexts[] = {"HostBusy", "SMBusInterrupt", "DeviceErr", "BusCollision",
                                        "Failed",   "Reserved",       "Reserved",  "Reserved"};

}  // namespace

NYL_HX10_SMB::NYL_HX10_SMB(PCI& pci, IO& io, const PCIDeviceList& devices) : SMBusController(io, 0), pci_(pci)
{
    const auto found = find(devices, kDevices);
    if (!found) throw std::runtime_error(kNotFound);
    device_ = *found->device;
    name_ = found->id->name;

    std::uint8_t revision = 0;
    if (!pci_.read8(device_.bus, device_.device, device_.function, kRevisionRegister, revision))
        throw std::runtime_error(kNotFound);
    const auto generation = std::find_if(
        std::begin(kGenerations), std::end(kGenerations),
        [&](const Generation& g) { return g.deviceId == device_.deviceId && g.revision == revision; });
    if (generation == std::end(kGenerations)) throw std::runtime_error(kNotFound);
    generation_ = generation->generation;

    // Every base the chip has must be usable, or transactions would reach unrelated ports.
    const auto configBase = [&](std::uint32_t offset) {
        std::uint32_t value = 0;
        const bool read = pci_.readConfig(device_.bus, device_.device, device_.function, offset, value);
        return ioBase(read, value, kBaseMask, kBlockData);
    };
    const auto pmBase = [&](std::uint8_t index) {
        // The two bytes form one 16-bit value: low 0x01 and high 0x0B give 0x0B01, of which
        // kBaseMask covers 0x0B00.
        std::uint8_t low = 0, high = 0;
        const bool read = readPowerManagement(index, low) && readPowerManagement(index + 1, high);
        return ioBase(read, std::uint32_t{high} << 8 | low, kBaseMask, kBlockData);
    };
    const auto main = generation_ == 3 ? pmBase(kPmMainBase) : configBase(kMainBaseRegister);
    std::optional<std::uint16_t> second;
    if (generation_ == 3)
        second = pmBase(kPmSecondBase);
    else if (generation_ >= 1)
        second = configBase(kSecondBaseRegister);
    // Generation 0 has no second base, so an empty one is an error only from generation 1 on. The
    // 0 stored for it below is never selected, since selectPort rejects port 1 when there is one
    // port.
    if (!main || (generation_ >= 1 && !second)) throw std::runtime_error(kNotFound);
    mainBase_ = *main;
    secondBase_ = second.value_or(0);
    base_ = mainBase_;
}

bool NYL_HX10_SMB::readPowerManagement(std::uint8_t index, std::uint8_t& value)
{
    // The index write decides which register the data port reaches, so the two accesses must stay
    // together and in this order.
    return io_.write8(kPmIndexPort, index) && io_.read8(kPmDataPort, value);
}

bool NYL_HX10_SMB::writePowerManagement(std::uint8_t index, std::uint8_t value)
{
    return io_.write8(kPmIndexPort, index) && io_.write8(kPmDataPort, value);
}

bool NYL_HX10_SMB::portSelectRegister(std::uint8_t& index)
{
    std::uint8_t choice = 0;
    if (!readPowerManagement(kPmPortSelectChoice, choice)) return false;
    // With bit 0 of the choice register clear, the low byte of the main base register doubles as
    // the selector. Its bits 2:1 lie below the bits kBaseMask keeps, so changing the port does not
    // move the base.
    index = base::bit(choice, 0) ? kPmPortSelect : kPmMainBase;
    return true;
}

bool NYL_HX10_SMB::writePortBits(std::uint8_t bits)
{
    std::uint8_t value = 0;
    if (!pci_.read8(device_.bus, device_.device, device_.function, kPortSelectRegister, value)) return false;
    // The lower six bits belong to other settings and are kept: 0xC5 with bits 2 becomes 0x05 |
    // 0x80 = 0x85.
    return pci_.write8(device_.bus, device_.device, device_.function, kPortSelectRegister,
                       static_cast<std::uint8_t>((value & 0x3F) | bits << 6));
}

int NYL_HX10_SMB::getPortCount()
{
    return kPortCounts[generation_];
}

bool NYL_HX10_SMB::selectPort(int port)
{
    if (port < 0 || port >= getPortCount()) return false;
    if (generation_ == 3) {
        std::uint8_t index = 0, value = 0;
        // Generation 3 stores the port number itself in bits 2:1, with the other bits kept: 0x01
        // and port 3 give 0x07.
        if (!portSelectRegister(index) || !readPowerManagement(index, value) ||
            !writePowerManagement(index, static_cast<std::uint8_t>((value & ~0x06) | port << 1)))
            return false;
    } else if (!writePortBits(kPortBits[port])) {
        return false;
    }
    // The software state changes only after the hardware write succeeded, so a failed selection
    // leaves base_ and onSecondBase_ as they were.
    onSecondBase_ = port == 1;
    base_ = onSecondBase_ ? secondBase_ : mainBase_;
    return true;
}

// -1 when the selection cannot be read or names no port.
int NYL_HX10_SMB::getCurrentPort()
{
    if (generation_ == 3) {
        std::uint8_t index = 0, value = 0;
        if (!portSelectRegister(index) || !readPowerManagement(index, value)) return -1;
        return static_cast<int>(base::bits(value, 2, 1));
    }
    if (onSecondBase_) return 1;
    std::uint8_t value = 0;
    if (!pci_.read8(device_.bus, device_.device, device_.function, kPortSelectRegister, value)) return -1;
    return kPortOfBits[base::bits(value, 7, 6)];
}

bool NYL_HX10_SMB::idle(std::uint8_t& status)
{
    // Both the host and the slave side must be free. The last host status goes back to the caller,
    // who has to test the error bits, since idleness alone does not mean success.
    return poll(kChecks, [&] {
               std::uint8_t slave = 0;
               if (!in8(kStatus, status) || !in8(kSlaveStatus, slave)) return Poll::Failed;
               return base::bit(status, kBusyBit) || base::bit(slave, kBusyBit) ? Poll::Again : Poll::Done;
           }) == Poll::Done;
}

template <class Deliver>
bool NYL_HX10_SMB::transact(const Transfer& t, Deliver afterCompletion)
{
    // A rejected address returns before any register is touched, and status_ keeps its earlier
    // value.
    if (!validAddress(t.address)) return false;
    std::uint8_t status = 0;
    // The steps sit in a lambda so that each early return still reaches the saving and clearing of
    // the status below.
    const auto run = [&] {
        if (!idle(status) || (status & kErrors)) return false;
        const auto address = static_cast<std::uint8_t>(t.address << 1 | (t.read ? 1 : 0));
        std::uint8_t control = 0;
        // Bits 4:2 are known to be clear after the check above, so of kClearable only bit 1 can be
        // written back: status 0x42 writes 0x02.
        if (!out8(kStatus, status & kClearable) || !out8(kAddress, address) || !in8(kControl, control))
            return false;
        // Only the protocol field is replaced: control 0x15 for a word becomes 0x01 | 0x0C = 0x0D.
        // The same value with kStart, 0x4D, is written once command and data are in place.
        control = static_cast<std::uint8_t>((control & kKeptControlBits) | t.protocol);
        if (!out8(kControl, control)) return false;
        // Send byte carries its byte where the command goes.
        const std::uint8_t command = t.protocol == kByte ? static_cast<std::uint8_t>(t.data) : t.command;
        if ((t.protocol != kByte || !t.read) && !out8(kCommand, command)) return false;
        if (!t.read) {
            bool written = true;
            if (t.protocol == kByteData) written = out8(kData, static_cast<std::uint8_t>(t.data));
            if (t.protocol == kWordData) written = out16(kData, t.data);
            if (t.protocol == kBlock || t.protocol == kBlockProcessCall) {
                // Reading control sets the block index back to the start.
                std::uint8_t ignored = 0;
                written = in8(kControl, ignored) && out8(kData, static_cast<std::uint8_t>(t.blockLength));
                for (std::uint32_t i = 0; written && i < t.blockLength; ++i)
                    written = out8(kBlockData, t.block[i]);
            }
            if (!written) return false;
        }
        if (!out8(kControl, control | kStart)) return false;
        // A process call first waits for the busy bit to appear. Otherwise the idle check below
        // could see the controller before it began and take the call as finished.
        if (t.protocol == kBlockProcessCall) {
            const Poll started = poll(kChecks, [&] {
                if (!in8(kStatus, status)) return Poll::Failed;
                return base::bit(status, kBusyBit) ? Poll::Done : Poll::Again;
            });
            if (started != Poll::Done) return false;
        }
        if (!idle(status) || (status & kErrors)) return false;
        // The callback runs while the result is still in the registers, and only after an idle
        // status without errors.
        return afterCompletion();
    };
    const bool ok = run();
    status_ = status;
    // Clears the status after failures too, because an error bit left set would make the next
    // transaction fail at its first check. The outcome is already decided, so the result of this
    // write is ignored.
    out8(kStatus, kClearAll);
    return ok;
}

bool NYL_HX10_SMB::readBlock(std::uint8_t* buffer, std::uint32_t& length)
{
    // Reading control sets the block index back to the start; the count comes first.
    std::uint8_t ignored = 0, count = 0;
    if (!in8(kControl, ignored) || !in8(kData, count)) return false;
    // Bytes beyond the caller's buffer are read and dropped, so the block is taken whole.
    std::uint8_t bytes[256];
    // The count is a byte, at most 255, so it cannot run past the 256-byte array.
    for (unsigned i = 0; i < count; ++i)
        if (!in8(kBlockData, bytes[i])) return false;
    // On entry length is the buffer's capacity, on return the bytes copied: a count of 20 with
    // room for 32 gives 20, a count of 32 with room for 16 gives 16. A failed register read above
    // leaves both buffer and length untouched.
    length = std::min<std::uint32_t>(count, length);
    std::copy_n(bytes, length, buffer);
    return true;
}

bool NYL_HX10_SMB::transfer(Operation operation, std::uint8_t address, std::uint8_t command,
                            std::uint16_t data, std::uint16_t& result)
{
    // Indexed by the operation's numeric value. Each read and write pair shares a protocol, as the
    // direction travels in the address byte.
    static constexpr Protocol kProtocols[] = {kByte, kByte, kByteData, kByteData, kWordData, kWordData};
    const Protocol protocol = kProtocols[static_cast<int>(operation)];
    const bool read = reads(operation);
    return transact({address, read, protocol, command, data}, [&] {
        if (!read) return true;
        std::uint16_t value = 0;
        std::uint8_t byte = 0;
        const bool ok = protocol == kWordData ? in16(kData, value) : in8(kData, byte);
        if (ok) result = protocol == kWordData ? value : byte;
        return ok;
    });
}

bool NYL_HX10_SMB::blockRead(std::uint8_t address, std::uint8_t command, std::uint8_t* buffer,
                             std::uint32_t& length)
{
    // Here length is the room in the buffer, and more than kMaxBlock is refused rather than cut
    // down.
    if (length > kMaxBlock) return false;
    return transact({address, true, kBlock, command}, [&] { return readBlock(buffer, length); });
}

bool NYL_HX10_SMB::blockWrite(std::uint8_t address, std::uint8_t command, const std::uint8_t* data,
                              std::uint32_t length)
{
    if (length > kMaxBlock) return false;
    return transact({address, false, kBlock, command, 0, data, length}, [] { return true; });
}

// Only the second register set carries the process call.
bool NYL_HX10_SMB::blockProcessCall(std::uint8_t address, std::uint8_t command, const std::uint8_t* data,
                                    std::uint32_t length, std::uint8_t* buffer, std::uint32_t& bufferLength)
{
    // The call is sent as a write, with the direction bit clear, and the answer is then fetched by
    // readBlock. bufferLength is capacity going in and bytes copied coming out.
    if (!onSecondBase_ || length > kMaxBlock || bufferLength > kMaxBlock) return false;
    return transact({address, false, kBlockProcessCall, command, 0, data, length},
                    [&] { return readBlock(buffer, bufferLength); });
}

std::string NYL_HX10_SMB::getStatusText()
{
    return bitTexts(status_, kStatusTexts);
}
