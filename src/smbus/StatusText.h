#pragma once

#include <cstdint>
#include <span>
#include <string>

// The status texts of the controllers, from their tables.

// For every set bit of `status` that has a text (bit i, the i-th text), the text and ". ".
// Bits beyond the table have none.
std::string bitTexts(std::uint32_t status, std::span<const char* const> texts);

// A status code and its text.
struct StatusCode {
    std::uint8_t code;
    const char* text;
};
// The text of `code`, or null when the table has none.
const char* codeText(std::uint8_t code, std::span<const StatusCode> table);
