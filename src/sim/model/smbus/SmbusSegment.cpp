/*
 * Answers SMBus transfers from simulated EEPROMs and works out how long each one holds the bus. A
 * segment settles a collision or a missing device first, then passes the request to the EEPROM at
 * that address and derives the time from the bytes moved. The data has already changed when a
 * transfer returns; its time is only reported, for the caller to let pass. An EEPROM's bytes and
 * pointer carry over from one transfer to the next.
 */
#include "sim/model/smbus/SmbusSegment.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

constexpr std::uint64_t kClocksPerByte = 9;  // eight bits and the acknowledge
constexpr std::uint64_t kStartAndStop = 2;

std::uint64_t busTime(std::size_t bytes, unsigned kilohertz)
{
    // Clocks times 1000 over kilohertz gives microseconds, rounded down: 4 bytes at 100 kHz are 38
    // clocks, so 380. A clock of 0 counts as 1 kHz, which avoids a division by zero.
    return (kClocksPerByte * bytes + kStartAndStop) * 1000 / std::max(kilohertz, 1u);
}

// Bytes a completed transfer puts on the bus, addresses and counts included.
std::size_t bytesOnBus(const SmbusRequest& request, const SmbusResult& result)
{
    switch (request.protocol) {
        case SmbusProtocol::Byte:
            return 2;
        case SmbusProtocol::ByteData:
            // A read sends the address a second time after the command, hence one byte more than a
            // write.
            return request.read ? 4 : 3;
        case SmbusProtocol::WordData:
            return request.read ? 5 : 4;
        case SmbusProtocol::Block:
            // Both directions carry a count byte besides the data, so a 32-byte block read takes
            // 36 bytes.
            return request.read ? 4 + result.block.size() : 3 + request.block.size();
        case SmbusProtocol::BlockProcessCall:
            return 5 + request.block.size() + result.block.size();
    }
    return 0;
}

}  // namespace

SmbusEeprom::SmbusEeprom(const std::vector<std::uint8_t>& contents)
{
    bytes_.fill(0xFF);
    // Contents beyond 256 bytes are cut off; the smaller size keeps the copy inside both buffers.
    std::copy_n(contents.begin(), std::min(contents.size(), kSize), bytes_.begin());
}

std::vector<std::uint8_t> SmbusEeprom::block(unsigned from) const
{
    std::vector<std::uint8_t> bytes;
    for (unsigned i = 0; i < kBlockLength; ++i) bytes.push_back(at(from + i));
    return bytes;
}

SmbusResult SmbusEeprom::transfer(const SmbusRequest& request)
{
    SmbusResult result;
    const unsigned command = request.command;
    switch (request.protocol) {
        case SmbusProtocol::Byte:
            // The command is ignored here. The pointer has 8 bits, so a read at FFh leaves it at
            // 00h.
            if (request.read)
                result.word = at(pointer_++);
            else
                pointer_ = static_cast<std::uint8_t>(request.word);
            return result;
        case SmbusProtocol::ByteData:
            if (request.read)
                result.word = at(command);
            else
                store(command, static_cast<std::uint8_t>(request.word));
            // A receive byte that follows continues after the byte just accessed.
            pointer_ = static_cast<std::uint8_t>(command + 1);
            return result;
        case SmbusProtocol::WordData:
            // Low byte first, as SMBus sends words.
            if (request.read) {
                // The sum is wider than 8 bits and at() wraps it: a word read at FFh takes its
                // high byte from 00h.
                result.word = static_cast<std::uint16_t>(at(command) | at(command + 1) << 8);
            } else {
                store(command, static_cast<std::uint8_t>(request.word));
                store(command + 1, static_cast<std::uint8_t>(request.word >> 8));
            }
            pointer_ = static_cast<std::uint8_t>(command + 2);
            return result;
        case SmbusProtocol::Block:
        case SmbusProtocol::BlockProcessCall:
            // Storing comes before reading, so a process call gets back the bytes it has just
            // written where the ranges overlap.
            if (!request.read || request.protocol == SmbusProtocol::BlockProcessCall)
                for (std::size_t i = 0; i < request.block.size(); ++i)
                    store(command + static_cast<unsigned>(i), request.block[i]);
            if (request.read || request.protocol == SmbusProtocol::BlockProcessCall)
                result.block = block(command);
            return result;
    }
    return result;
}

SmbusResult SmbusSegment::transfer(const SmbusRequest& request, SmbusFault fault)
{
    SmbusResult result;
    // Arbitration is lost, or nobody answers, at the address byte; a device error comes after
    // the device has taken its address and command.
    if (fault == SmbusFault::Collision) {
        // Decided before the lookup, so a collision is reported even at an address without a
        // device.
        result.outcome = SmbusOutcome::Collision;
        result.microseconds = busTime(1, kilohertz);
        return result;
    }
    const auto device = devices.find(request.address);
    if (device == devices.end()) {
        result.outcome = SmbusOutcome::NoAcknowledge;
        result.microseconds = busTime(1, kilohertz);
        return result;
    }
    // The device is not called, so its bytes and pointer stay as they were.
    if (fault == SmbusFault::DeviceError) {
        result.outcome = SmbusOutcome::DeviceError;
        result.microseconds = busTime(2, kilohertz);
        return result;
    }
    result = device->second.transfer(request);
    // Set after the assignment above, which replaces the whole result, and because a block read's
    // time depends on the bytes returned.
    result.microseconds = busTime(bytesOnBus(request, result), kilohertz);
    return result;
}

std::string SmbusSegment::describe() const
{
    if (devices.empty()) return "no devices";
    std::string text;
    for (const auto& [address, device] : devices) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%sEEPROM at %02Xh", text.empty() ? "" : ", ", address);
        text += entry;
    }
    return text;
}

}  // namespace sim
