#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "smbus/StatusText.h"

// The protocol-register layout of the media and communications processors' SMBus controllers
// (NVDIA_MCP2_SMB, NVIDIA_MCP55_SMB): writing a protocol code starts the transfer; the status
// holds a code in bits 4:0, an alarm in bit 6 and done in bit 7.
namespace protocol_registers {

constexpr unsigned kProtocol = 0, kStatus = 1, kAddress = 2, kCommand = 3, kData = 4;
constexpr unsigned kLastRegister = kData + 1;

enum Code : std::uint8_t {
    kSendByte = 4,
    kReceiveByte = 5,
    kWriteByte = 6,
    kReadByte = 7,
    kWriteWord = 8,
    kReadWord = 9,
};
constexpr std::uint8_t kBusy = 0x1A;
constexpr std::uint8_t kDone = 0x80;
constexpr unsigned kAlarmBit = 6, kDoneBit = 7;

// The code's text and ". " (nothing for a code the table lacks), then the alarm's text and the
// done bit's text (when set, or `notDone` when clear, if given), each followed by ". ".
std::string statusText(std::uint8_t status, std::span<const StatusCode> codes, const char* alarm,
                       const char* done, const char* notDone);

}  // namespace protocol_registers
