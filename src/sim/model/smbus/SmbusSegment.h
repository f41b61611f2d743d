#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

// What the machine's SMBus devices and controllers speak: one transfer as the bus carries it,
// whatever the register layout of the controller that started it.

enum class SmbusProtocol { Byte, ByteData, WordData, Block, BlockProcessCall };

// States a profile or a test can put a controller into.
enum class SmbusFault {
    None,
    StuckBusy,    // shows busy for ever and starts nothing
    Collision,    // every transfer loses arbitration
    DeviceError,  // every transfer ends with the device reporting an error
};

enum class SmbusOutcome { Done, NoAcknowledge, DeviceError, Collision };

struct SmbusRequest {
    std::uint8_t address = 0;  // 7-bit slave address
    bool read = false;
    SmbusProtocol protocol = SmbusProtocol::ByteData;
    std::uint8_t command = 0;
    std::uint16_t word = 0;           // the byte or word written
    std::vector<std::uint8_t> block;  // the block written (block write, process call)
};

struct SmbusResult {
    SmbusOutcome outcome = SmbusOutcome::Done;
    std::uint16_t word = 0;           // the byte or word read
    std::vector<std::uint8_t> block;  // the block read; its size is the count the device sent
    std::uint64_t microseconds = 0;   // time the transfer keeps the bus
};

// A serial EEPROM such as the SPD of a memory module: 256 bytes behind an 8-bit pointer that
// wraps. Send byte sets the pointer, receive byte reads at it and moves it on; byte and word
// data read and write at the command; a block read answers 32 bytes from the command; a block
// write stores its bytes from the command; a block process call stores, then answers as a
// block read.
class SmbusEeprom {
public:
    static constexpr std::size_t kSize = 256;
    static constexpr std::size_t kBlockLength = 32;

    // At most 256 bytes; the rest reads FFh, as an erased part.
    explicit SmbusEeprom(const std::vector<std::uint8_t>& contents);

    SmbusResult transfer(const SmbusRequest& request);
    const std::array<std::uint8_t, kSize>& contents() const { return bytes_; }

private:
    std::uint8_t at(unsigned offset) const { return bytes_[offset % kSize]; }
    void store(unsigned offset, std::uint8_t value) { bytes_[offset % kSize] = value; }
    std::vector<std::uint8_t> block(unsigned from) const;

    std::array<std::uint8_t, kSize> bytes_{};
    std::uint8_t pointer_ = 0;
};

// The devices on one controller's bus, by 7-bit address. A transfer to an address nobody
// answers is not acknowledged. Time on the bus is counted in clocks, nine a byte.
class SmbusSegment {
public:
    std::map<std::uint8_t, SmbusEeprom> devices;
    unsigned kilohertz = 100;  // the bus clock; a test may slow it down

    SmbusResult transfer(const SmbusRequest& request, SmbusFault fault);
    // "EEPROM at 50h, EEPROM at 51h", or "no devices".
    std::string describe() const;
};

}  // namespace sim
