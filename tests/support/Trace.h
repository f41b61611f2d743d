#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

using Bytes = std::vector<std::uint8_t>;

// One line of a driver request trace (the format of telquin-sim --trace).
struct TraceLine {
    int number = 0;
    int cpu = -1;
    std::string code;  // "0xFFF02804", "open" or "close"
    Bytes in;
    Bytes out;
    bool ok = false;
    std::uint32_t error = 0;

    bool isDevice() const { return code == "open" || code == "close"; }
};

std::vector<TraceLine> parseTrace(const std::string& text);

// A control code as the trace writes it: "0x" and eight upper-case hex digits.
std::string codeText(std::uint32_t code);

// Lower-case or upper-case hex digits as bytes; "-" is no bytes.
Bytes fromHex(const std::string& hex);

}  // namespace support
