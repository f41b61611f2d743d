/*
 * Turns saved status values into text, by bit position or by code.
 */
#include "smbus/StatusText.h"

std::string bitTexts(std::uint32_t status, std::span<const char* const> texts)
{
    std::string text;
    // Stops at 32 because a wider shift of status is undefined.
    for (std::size_t bit = 0; bit < texts.size() && bit < 32; ++bit)
        if (status >> bit & 1) text += std::string(texts[bit]) + ". ";
    return text;
}

const char* codeText(std::uint8_t code, std::span<const StatusCode> table)
{
    for (const StatusCode& entry : table)
        if (entry.code == code) return entry.text;
    return nullptr;
}
