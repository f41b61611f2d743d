/*
 * Turns driver request trace text into one record per input line, and formats control codes in the
 * trace's spelling so the two compare as plain strings.
 */
#include "support/Trace.h"

#include <cstdio>
#include <sstream>

namespace support {

Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    if (hex == "-") return bytes;
    // Takes whole pairs only, so "0A1" gives the single byte 0x0A.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<TraceLine> parseTrace(const std::string& text)
{
    std::vector<TraceLine> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        std::istringstream fields(line);
        TraceLine parsed;
        // If no number can be read, the stream fails, the field loop is skipped and the line still
        // yields a record of defaults.
        fields >> parsed.number;
        std::string field;
        while (fields >> field) {
            // Without '=', eq + 1 wraps to 0, so key and value both become the whole word.
            const auto eq = field.find('=');
            const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
            if (key == "cpu") parsed.cpu = std::stoi(value);
            if (key == "code") parsed.code = value;
            if (key == "in") parsed.in = fromHex(value);
            if (key == "out") parsed.out = fromHex(value);
            if (key == "ok") parsed.ok = value == "1";
            if (key == "error") parsed.error = static_cast<std::uint32_t>(std::stoul(value));
        }
        lines.push_back(parsed);
    }
    return lines;
}

std::string codeText(std::uint32_t code)
{
    // Ten characters and the terminator take 11 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

}  // namespace support
