/*
 * Builds the text for a status byte by appending its parts to one string.
 */
#include "smbus/ProtocolRegisters.h"

#include "base/Bits.h"

namespace protocol_registers {

std::string statusText(std::uint8_t status, std::span<const StatusCode> codes, const char* alarm,
                       const char* done, const char* notDone)
{
    std::string text;
    if (const char* code = codeText(static_cast<std::uint8_t>(base::bits(status, 4, 0)), codes))
        text += std::string(code) + ". ";
    if (base::bit(status, kAlarmBit)) text += std::string(alarm) + ". ";
    // With a null notDone, a clear done bit adds nothing. Status C0h gives the alarm text, then
    // the done text.
    if (const char* doneText = base::bit(status, kDoneBit) ? done : notDone)
        text += std::string(doneText) + ". ";
    return text;
}

}  // namespace protocol_registers
